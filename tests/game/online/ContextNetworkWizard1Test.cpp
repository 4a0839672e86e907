// The connection-test page against a small web server run by the test on 127.0.0.1, which answers
// the test's request with whatever reply the case sets: structured replies, plain text, junk and
// failures, and what each leaves in the log and the configuration.
#include "game/online/ContextNetworkWizard1.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/text/Md5.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/net/NetAddress.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MessageViewer.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

using namespace testsupport;

namespace
{

// Answers every request with the status and body set last.
class WebDouble
{
public:
    // Port 0 (left by the zeroed address) lets the system choose a free port, and getsockname
    // reads the choice back into `port`. The socket already listens before the worker starts, so a
    // connection made at once waits in the backlog instead of being refused.
    WebDouble()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 8);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Started last: the mutex and reply fields are declared after the thread but are built
        // before this body runs, so serve() finds them ready.
        worker = std::thread([this] { serve(); });
    }
    ~WebDouble()
    {
        // shutdown wakes the worker out of a blocked accept, which then fails and ends serve();
        // without that the join below could wait for ever.
        shutdown(listener, SHUT_RDWR);
        close(listener);
        worker.join();
    }
    void set(int newStatus, const std::string& newBody)
    {
        // Status and body change under one lock, so the worker can't pair a new status with an old
        // body.
        std::lock_guard<std::mutex> lock(mutex);
        status = newStatus;
        body = newBody;
    }
    std::string lastPath()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return path;
    }
    int port = 0;

private:
    // Handles one connection at a time, reading the whole request before answering, until accept
    // fails on the closed listener.
    void serve()
    {
        for (;;) {
            int client = accept(listener, nullptr, nullptr);
            if (client < 0) return;
            std::string raw;
            char buffer[4096];
            size_t headerEnd = std::string::npos, wanted = 0;
            // The first test also keeps npos out of the sum. With the blank line found at offset
            // 100 and a Content-Length of 20, reading goes on until 124 bytes are in: headers, the
            // 4-byte separator and the body.
            while (headerEnd == std::string::npos || raw.size() < headerEnd + 4 + wanted) {
                ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                raw.append(buffer, size_t(n));
                if (headerEnd == std::string::npos && (headerEnd = raw.find("\r\n\r\n")) != std::string::npos) {
                    // A match beyond the headers is body text and is ignored; without the header
                    // `wanted` stays 0 and the request ends at the blank line. 16 is the length of
                    // the searched text, and stoul stops at the carriage return after the digits.
                    size_t at = raw.find("Content-Length: ");
                    if (at != std::string::npos && at < headerEnd) wanted = std::stoul(raw.substr(at + 16));
                }
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // The path is what lies between the first two spaces of the request line. If
                // nothing was received, find gives npos, the added 1 wraps to 0 and the path is
                // simply empty.
                path = raw.substr(raw.find(' ') + 1);
                path = path.substr(0, path.find(' '));
                // The length is counted in bytes from the string's size, so bodies with binary
                // bytes go out whole. "X" fills the reason phrase for every status.
                answer = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body;
            }
            // Sent after the lock is released. MSG_NOSIGNAL turns a client that has already hung
            // up into an error return, where SIGPIPE would end the whole test process.
            send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            close(client);
        }
    }
    int listener = -1;
    std::thread worker;
    std::mutex mutex;
    int status = 200;
    std::string body;
    std::string path;
};

// A structured reply around the payload; `lengthError` is added to the length field.
std::string structured(const std::string& payload, int lengthError = 0)
{
    // Layout: 4 marker bytes, 4 length bytes in the machine's own byte order, 16 digest bytes,
    // then the payload.
    std::string reply("\x04\x03\x02\x01", 4);
    // The sum is done in int so that -1 works: "message=hidden" has 14 bytes and is announced as
    // 13. The digest below still covers all 14.
    const uint32_t n = uint32_t(int(payload.size()) + lengthError);
    reply.append(reinterpret_cast<const char*>(&n), 4);
    uint8_t digest[16];
    md5Digest(payload.data(), long(payload.size()), digest);
    reply.append(reinterpret_cast<const char*>(digest), 16);
    return reply + payload;
}

struct ContextNetworkWizard1Test : GameFixture {
    // Frames enough for a change of the presentation (window or full screen), which holds the
    // engine still for one frame, and the tick after it.
    static constexpr int SETTLE = 4;
    void SetUp() override
    {
        GameFixture::SetUp();
        // `web` is a member, so it is built and its port known before SetUp runs.
        zeq->pConfig->setString(u"Online", u"netTestServer", W("http://127.0.0.1:" + std::to_string(web.port)));
        // Windowed by default, so that the first NEXT starts the test directly, as runTest
        // expects.
        global->configuration.bFullScreen = false;
    }
    ContextNetworkWizard1* open()
    {
        auto* page = new ContextNetworkWizard1;
        game->contextManager->addChildContext(page);
        frame();
        return page;
    }
    // NEXT, then frames until the page has handled the outcome.
    void runTest(ContextNetworkWizard1* page)
    {
        page->nextButton->clicked = true;
        frame();
        // A failed ASSERT returns from this helper only, not from the calling test.
        ASSERT_TRUE(page->request);
        // NEXT is disabled while the request runs; its coming back is the sign the wait below
        // relies on.
        EXPECT_TRUE(page->nextButton->disabled);
        ASSERT_TRUE(waitUntil([&] {
            frame();
            return !page->nextButton->disabled;
        }));
    }
    std::vector<std::string> linesSince(size_t from) const
    {
        // The min keeps the start inside the log: if it now holds fewer lines than `from`, the
        // result is empty.
        auto lines = engine->logLines();
        return std::vector<std::string>(lines.begin() + long(std::min(from, lines.size())), lines.end());
    }
    static bool has(const std::vector<std::string>& lines, const std::string& text)
    {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    WebDouble web;
};

TEST(ContextNetworkWizard1Reply, AddressesAreTakenOnlyWhenPlainAndUsable)
{
    struct Row {
        const char16_t* text;
        bool bTaken;
    } rows[] = {
        {u"10.0.0.1:27900", true},     {u"255.255.255.255:65535", true},
        {u"300.1.1.1:0", false},       {u"300.1.1.1:27900", false},
        {u"10.0.0.1:0", false},        {u"10.0.0.1:65536", false},
        {u"0.0.0.0:27900", false},     {u"10.0.0.1", false},
        {u"10.0.1:27900", false},      {u" 10.0.0.1:27900", false},
        {u"10.0.0.1:27900x", false},   {u"-1.0.0.1:27900", false},
        {u"10.0.0.1:99999999", false}, {u"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(wideToUtf8(row.text));
        SocketAddressIPv4 address;
        EXPECT_EQ(parseMasterServerAddress(row.text, address), row.bTaken);
        EXPECT_EQ(NetAddress(address).toString(), UString(row.bTaken ? row.text : u"0.0.0.0:0"));
    }
}

TEST(ContextNetworkWizard1Reply, StructuredRepliesMustHoldTheirLengthAndDigest)
{
    MemoryBlock payload;
    const std::string empty = structured("");
    // 4 + 4 + 16 bytes of header and no payload, the shortest reply that decodes.
    ASSERT_EQ(empty.size(), 24u);
    EXPECT_TRUE(decodeTestReply(reinterpret_cast<const uint8_t*>(empty.data()), 24, payload));
    EXPECT_EQ(payload.size, 0);
    // The payload has 9 bytes, so the length field claims 8, then 10; both must be refused.
    for (int error : {-1, 1}) {
        const std::string bad = structured("message=x", error);
        EXPECT_FALSE(decodeTestReply(reinterpret_cast<const uint8_t*>(bad.data()), int32_t(bad.size()), payload));
    }
    // The size still agrees with the length field here, which leaves the digest alone to give the
    // change away.
    std::string tampered = structured("message=x");
    tampered.back() = 'y';
    EXPECT_FALSE(decodeTestReply(reinterpret_cast<const uint8_t*>(tampered.data()), int32_t(tampered.size()), payload));
    EXPECT_FALSE(decodeTestReply(reinterpret_cast<const uint8_t*>(empty.data()), 23, payload));

    // 0x7F passes as printable, and the 0x01 in fifth place goes unread; the same byte on its own
    // is refused.
    const uint8_t printable[] = {'O', 'K', 0x7F, ' ', 0x01};
    EXPECT_TRUE(isPrintableReply(printable, 5)); // only the first four count
    EXPECT_FALSE(isPrintableReply(printable + 4, 1));
    // These bytes open a structured reply, so one that fails to decode can't pass as plain text
    // instead.
    const uint8_t marker[] = {0x04, 0x03, 0x02, 0x01};
    EXPECT_FALSE(isPrintableReply(marker, 4));
}

// Message text must come through literally, with its percent signs and angle brackets, while the
// 0x1E that would begin a colour code is dropped and the braces stay.
TEST_F(ContextNetworkWizard1Test, RepliesReachTheLogAndTheConfigurationOnlyWhenSound)
{
    struct Row {
        const char* name;
        int status;
        std::string body;
        std::vector<std::string> expected;
        std::vector<std::string> absent;
        const char16_t* masterServer;
    } rows[] = {
        {"empty structured",
         200,
         structured(""),
         {"> Connection test was successful.", "> Done."},
         {"Could not decode reply!"},
         u"0.0.0.0:0"},
        {"length one short",
         200,
         structured("message=hidden", -1),
         {"ContextNetworkWizard1::tickContents(): Could not decode reply!", "> Done."},
         {"> hidden"},
         u"0.0.0.0:0"},
        {"length one long",
         200,
         structured("message=hidden", 1),
         {"ContextNetworkWizard1::tickContents(): Could not decode reply!"},
         {"> hidden"},
         u"0.0.0.0:0"},
        {"address and message",
         200,
         structured("masterServer=10.0.0.1:27900\r\nmessage=Hi %s %d <b>\r\n"),
         {"> Connection test was successful.", "> Hi %s %d <b>", "> Done."},
         {},
         u"10.0.0.1:27900"},
        {"unusable address", 200, structured("masterServer=300.1.1.1:0\n"), {"> Done."}, {}, u"0.0.0.0:0"},
        {"colour code in the message",
         200,
         structured("message=red \x1e{FF0000}alert\r\n"),
         {"> red {FF0000}alert"},
         {},
         u"0.0.0.0:0"},
        {"plain text", 200, "OK", {"> Connection test was successful.", "> OK", "> Done."}, {}, u"0.0.0.0:0"},
        {"junk",
         200,
         std::string("\x01\x02junk", 6),
         {"Received unprintable reply!", "> Done."},
         {"junk"},
         u"0.0.0.0:0"},
        {"failure",
         404,
         "nope",
         {"> Failed with HTTP status code 404", "> Please check your internet connection and try again.",
          "> You can continue, but some network features will be unavailable."},
         {"> Done.", "nope"},
         u"0.0.0.0:0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        web.set(row.status, row.body);
        global->configuration.masterServer = NetAddress(0x01020304u, 1);
        // Taken before the page opens, so lines logged by earlier rows can't satisfy or spoil this
        // one.
        const size_t from = engine->logLines().size();
        ContextNetworkWizard1* page = open();
        runTest(page);
        EXPECT_EQ(web.lastPath(), "/kz4/nettest.php");
        const auto lines = linesSince(from);
        for (const std::string& text : row.expected)
            EXPECT_TRUE(has(lines, text)) << text;
        for (const std::string& text : row.absent)
            EXPECT_FALSE(has(lines, text)) << text;
        EXPECT_EQ(NetAddress(global->configuration.masterServer).toString(), UString(row.masterServer));
        // NEXT after the test closes the page.
        page->nextButton->clicked = true;
        frames(SETTLE);
        // The page may be gone by now, so its pointer is compared but not followed.
        EXPECT_NE(top(), page);
    }
}

TEST_F(ContextNetworkWizard1Test, TheTitleHeadsThePageInTheLargeFont)
{
    ContextNetworkWizard1* page = open();
    TextLabel* title = nullptr;
    // Walks the page's children through their sibling links and stops at the first label with this
    // text.
    for (ZeqBase* c = static_cast<ZeqBase*>(page->firstChild); c && !title; c = static_cast<ZeqBase*>(c->next))
        if (auto* label = dynamic_cast<TextLabel*>(c); label && label->text == u"Network Wizard") title = label;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->pFont, global->fontLarge);
    EXPECT_EQ(uint32_t(title->color), 0xFFFFFFFFu);
    EXPECT_EQ(title->position, V3(0.0f, float(page->layoutHalfHeight), 0.0f));
    EXPECT_EQ(title->flags & (TEXT_CENTER_X | TEXT_CENTER_Y), TEXT_CENTER_X | TEXT_CENTER_Y);
    // Above the introduction, which is laid out round the middle of the page.
    EXPECT_GT(title->position.y, page->messageViewer->position.y +
                                     float(page->messageViewer->lines.size()) * page->messageViewer->lineSpacing);
    // Still there, and not expired, after the page has run a while.
    frames(30);
    EXPECT_FALSE(title->bDead);
}

TEST_F(ContextNetworkWizard1Test, FullScreenPlayersMayFirstSwitchToAWindow)
{
    web.set(200, "OK");
    int frameRatePages = 0;
    // Replaces the page's hook with a counter held in a local variable, so it has to be cleared
    // before this test returns.
    ContextNetworkWizard1::openFrameRateTest = [&] { ++frameRatePages; };
    global->configuration.bFullScreen = true;
    global->configuration.bCountrySelected = false;
    ContextNetworkWizard1* page = open();
    EXPECT_FALSE(page->runOnDesktopBox->bHidden);
    EXPECT_TRUE(page->bRunTestOnDesktop);
    page->nextButton->clicked = true;
    frames(SETTLE);
    // The first NEXT only leaves full screen and hides the checkbox; the second, in runTest, sends
    // the request. Closing the page then restores full screen and calls the hook once.
    EXPECT_FALSE(page->request);
    EXPECT_FALSE(global->configuration.bFullScreen);
    EXPECT_TRUE(page->runOnDesktopBox->bHidden);
    runTest(page);
    page->nextButton->clicked = true;
    frames(SETTLE);
    EXPECT_NE(top(), page);
    EXPECT_TRUE(global->configuration.bFullScreen);
    EXPECT_EQ(frameRatePages, 1);
    ContextNetworkWizard1::openFrameRateTest = nullptr;

    // Windowed: no checkbox, and the first NEXT starts the test.
    global->configuration.bFullScreen = false;
    page = open();
    EXPECT_TRUE(page->runOnDesktopBox->bHidden);
    runTest(page);
}

} // namespace
