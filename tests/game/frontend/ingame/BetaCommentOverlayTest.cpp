// The testers' comment dialog in a solo game run as the program runs it: F4 opens it over the
// frozen game only in a debug build; typing keeps the allowed characters and draws them; Send
// saves the screenshot and, with an https upload address, closes the traffic log and posts the
// seven parts to a local TLS server run by the test (a self-signed "localhost" certificate); with
// no address nothing is sent, the log goes on, and the player is told where the screenshot lies.
#include "game/frontend/ingame/BetaCommentOverlay.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/object/ClassRecord.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/PlatformUtils.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetPlayback.h"
#include "engine/net/NetRole.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/online/ContextNetManager.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace beta_comment_overlay_test
{

namespace fs = std::filesystem;

// A TLS server for "localhost" with a fresh self-signed certificate that keeps every request it is
// sent as a file "request-<n>" of its folder (the method and path on the first line, then the
// body) and answers 200.
struct UploadServer {
    UploadServer()
    {
        dir = testsupport::makeTempDir("comment-upload-server");
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                                 "-addext subjectAltName=DNS:localhost -keyout '" +
                                 (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() +
                                 "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        testsupport::writeBytes((dir / "server.py").string(), R"(import http.server, os, ssl, sys
folder = sys.argv[1]
count = [0]
class Keep(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        count[0] += 1
        with open(os.path.join(folder, "request-%d" % count[0]), "wb") as f:
            f.write(("%s %s\n" % (self.command, self.path)).encode() + body)
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Keep)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem"))
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.serve_forever()
)");
        pid = fork();
        if (pid == 0) {
            execlp("python3", "python3", (dir / "server.py").c_str(), dir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        bReady = testsupport::waitUntil([&] { return fs::exists(dir / "port"); });
        if (bReady) port = std::stoi(testsupport::readBytes((dir / "port").string()));
    }
    ~UploadServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string request(int n) const
    {
        const fs::path path = dir / ("request-" + std::to_string(n));
        return fs::exists(path) ? testsupport::readBytes(path.string()) : std::string();
    }
    fs::path dir;
    int port = 0;
    pid_t pid = -1;
    bool bReady = false;
};

struct Part {
    std::string fileName;
    std::string bytes;
};

// The parts of a multipart body in their order, as (name, part).
std::vector<std::pair<std::string, Part>> partsOf(const std::string& body)
{
    const std::string delimiter = "\r\n-----------------------------7d33992b80330";
    std::vector<std::pair<std::string, Part>> parts;
    size_t at = body.find(delimiter);
    while (at != std::string::npos) {
        const size_t head = at + delimiter.size();
        if (body.compare(head, 2, "--") == 0) break;
        const size_t headEnd = body.find("\r\n\r\n", head);
        const size_t next = body.find(delimiter, headEnd);
        if (headEnd == std::string::npos || next == std::string::npos) break;
        const std::string header = body.substr(head, headEnd - head);
        auto quoted = [&](const std::string& key) {
            const size_t k = header.find(key + "=\"");
            if (k == std::string::npos) return std::string();
            const size_t from = k + key.size() + 2;
            return header.substr(from, header.find('"', from) - from);
        };
        parts.push_back({quoted("name"), {quoted("filename"), body.substr(headEnd + 4, next - headEnd - 4)}});
        at = next;
    }
    return parts;
}

struct BetaCommentOverlayTest : testsupport::GameFixture {
    bool runUntil(const std::function<bool()>& done, int maxFrames = 3000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    // A solo game in play, at global wave 7 on both peers.
    void play()
    {
        // The first planet's interlude would stand between the start and the play.
        MyRootObject::interludeFactory = nullptr;
        // The game's start is not looked at: one frame in a hundred reaches the rasterizer until
        // the game is in play, then every frame again.
        Zeq::get()->drawOneFrameIn = 100;
        screen = new ContextNetManager(NetRole::GAME_LOCAL, false, false);
        game->contextManager->addChildContext(screen);
        ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_PLAYING; }));
        // Past the first planet's interlude.
        ASSERT_TRUE(runUntil([&] {
            MyRootObject* root = rootOf(screen->client);
            return root && root->gameController && !root->contextOverlay &&
                   root->gameController->state == GameController::STATE_PLAYING;
        }));
        for (NetRole* role : {static_cast<NetRole*>(screen->server), static_cast<NetRole*>(screen->client)})
            rootOf(role)->gameController->wave = 7;
        Zeq::get()->drawOneFrameIn = 1;
    }
    static MyRootObject* rootOf(NetRole* role) { return dynamic_cast<MyRootObject*>(role->root); }
    BetaCommentOverlay* overlay() const
    {
        return dynamic_cast<BetaCommentOverlay*>(rootOf(screen->client)->contextOverlay);
    }
    // The player presses F4 on the client; frames until the dialog shows or a second has passed.
    BetaCommentOverlay* pressF4()
    {
        NetRoleBase* saved = NetRoleBase::current();
        NetRoleBase::setCurrent(screen->client);
        PlayerInfo* own = rootOf(screen->client)->findSoloPlayerInfo();
        NetRoleBase::setCurrent(saved);
        if (!own) return nullptr;
        own->pendingKey = MyRootObject::KEY_F4;
        runUntil([&] { return overlay() != nullptr; }, 100);
        // Past the first tenth of a second, in which the dialog does not close.
        frames(15);
        return overlay();
    }
    void type(const std::u16string& text)
    {
        for (char16_t c : text) {
            zeq->pZeqInput->lastChar = c;
            frame();
        }
    }
    void send(BetaCommentOverlay* dialog)
    {
        pointAt(dialog->worldToPointer(dialog->sendButton->position));
        frame();
        click();
    }
    GameController::HudMessage& line3() const
    {
        return *rootOf(screen->client)->gameController->hudMessage(BetaCommentOverlay::MESSENGER);
    }

    ContextNetManager* screen = nullptr;
};

// One game for the whole road, as each start costs seconds: F4 in a release build, then in a debug
// build with typing; Send without an https address twice; then the upload.
TEST_F(BetaCommentOverlayTest, F4OpensItInADebugBuildAndSendKeepsOrUploadsTheComment)
{
    UploadServer server;
    // 25 frames a second: the start of a game takes fewer frames to draw.
    zeq->timer.period = 0.04;
    play();
    ASSERT_TRUE(screen->client->startRecording());
    game->configuration.installationId = 0x00c0ffeeu;
    zeq->bRelease = true;
    EXPECT_EQ(pressF4(), nullptr);
    zeq->bRelease = false;
    BetaCommentOverlay* dialog = pressF4();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getClass()->classId, BetaCommentOverlay::CLASS_ID);
    EXPECT_NE(dynamic_cast<BetaCommentOverlay*>(rootOf(screen->server)->contextOverlay), nullptr);

    // Backspace on nothing, two characters that cannot be typed, a sentence and two backspaces.
    type(u"\b~`Hi' there\b\be!");
    EXPECT_EQ(dialog->text, u"Hi' thee!");
    struct Row {
        uint16_t c;
        bool ok;
    } rows[] = {{' ', true},   {'!', true},   {'}', true},   {'~', false}, {'`', false},
                {0x7F, false}, {0x1E, false}, {'\n', false}, {0xE9, false}};
    for (const Row& row : rows)
        EXPECT_EQ(BetaCommentOverlay::isCommentCharacter(row.c), row.ok) << row.c;

    // The comment shows on the panel, left-aligned from an eighth of the width in, with its cursor.
    frames(2);
    ZeqGraphics* g = zeq->pZeqGraphics;
    g->beginFrame();
    g->clear(0xff000000u);
    game->contextManager->renderEntry();
    std::unique_ptr<CapturedImage> image(g->captureBackBuffer());
    const float w = float(g->screenWidth), h = float(g->screenHeight);
    const float lineY = BetaCommentOverlay::FIRST_LINE_Y + dialog->layoutShift();
    ASSERT_LT(lineY, h / 2.0f);
    int lit = 0;
    for (float y = lineY - 16.0f; y <= lineY + 2.0f; y += 1.0f)
        for (float x = -0.375f * w; x < -0.375f * w + 100.0f; x += 1.0f) {
            const float k = float(image->width) / w;
            const uint32_t p = image->at(int((x + w / 2.0f) * k), int((h / 2.0f - y) * k)) & 0xFFFFFFu;
            lit += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
        }
    EXPECT_GT(lit, 10);
    EXPECT_EQ(dialog->textLines->countChildren(), 1);

    // No address, then a plain http one: the screenshot is kept, nothing is sent, the log goes on.
    const std::string folder = wideToUtf8(getUserDataFolder());
    const std::string shot = folder + "W007.KZ5.0.01BETA.betacomment.jpg";
    for (const std::string& address : {std::string(), "http://localhost:" + std::to_string(server.port)}) {
        SCOPED_TRACE(address);
        zeq->pConfig->setString(u"Online", u"betaCommentServer", W(address));
        if (!dialog) dialog = pressF4();
        ASSERT_NE(dialog, nullptr);
        send(dialog);
        EXPECT_TRUE(runUntil([&] { return overlay() == nullptr; }, 100));
        dialog = nullptr;
        EXPECT_NE(screen->client->netRecorder, nullptr) << "the traffic log goes on";
        EXPECT_EQ(line3().text, u"Comment saved as W007.KZ5.0.01BETA.betacomment.jpg (no upload address set)");
        EXPECT_TRUE(fs::exists(shot));
        fs::remove(shot);
    }
    if (!server.bReady) GTEST_SKIP() << "no openssl or python3 to run a TLS server";
    EXPECT_TRUE(server.request(1).empty()) << "nothing was sent";

    zeq->pConfig->setString(u"Online", u"betaCommentServer", W("https://localhost:" + std::to_string(server.port)));
    dialog = pressF4();
    ASSERT_NE(dialog, nullptr);
    dialog->caFile = (server.dir / "cert.pem").string();
    send(dialog);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !server.request(1).empty(); }));
    EXPECT_EQ(screen->client->netRecorder, nullptr);
    EXPECT_EQ(line3().text, u"Thank you!");
    EXPECT_DOUBLE_EQ(line3().duration, 2.0);
    EXPECT_TRUE(runUntil([&] { return overlay() == nullptr; }, 100)) << "the dialog closes";

    const std::string request = server.request(1);
    ASSERT_EQ(request.substr(0, request.find('\n')), "POST /kz4/betacommentupload.php");
    const auto parts = partsOf(request);
    const std::string jpeg = testsupport::readBytes(shot);
    const std::string traffic = testsupport::readBytes(folder + "crash.KZ5.net");
    ASSERT_GT(jpeg.size(), 1000u);
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    ASSERT_GT(traffic.size(), 0u);
    const std::vector<std::pair<std::string, Part>> expected = {
        {"platform", {"", wideToUtf8(getPlatformName())}},
        {"gameName", {"", "KZ5"}},
        {"gameVersion", {"", "0.01BETA"}},
        {"gamePatch", {"", "a"}},
        {"id", {"", "00c0ffee"}},
        {"screenshot", {"W007.KZ5.0.01BETA.betacomment.jpg", jpeg}},
        {"netTraffic", {"W007.KZ5.0.01BETA.net", traffic}},
    };
    ASSERT_EQ(parts.size(), expected.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(parts[i].first, expected[i].first);
        EXPECT_EQ(parts[i].second.fileName, expected[i].second.fileName);
        EXPECT_TRUE(parts[i].second.bytes == expected[i].second.bytes) << parts[i].second.bytes.size();
    }
}

} // namespace beta_comment_overlay_test
