// The message loop on a real (headless) main window: the engine and the game are built on the
// first idle step (with or without the window's focus), a restart builds both again from the
// settings file, and closing tears them down game first and opens the exit web address only after
// the engine's last log line.
#include "game/shell/MessageLoop.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/input/ZeqInput.h"
#include "engine/runtime/Zeq.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/frontend/startup/ContextMainMenu.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/Loader.h"
#include "platform/Headless.h"
#include "support/SdlEvents.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using testsupport::findLine;
using testsupport::logEntries;
using testsupport::readBytes;

class MessageLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = testsupport::makeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        dataFolder = fs::path(home) / "Velmoran" / "KZ5" / "0.01BETA";
        ASSERT_TRUE(window.create("message loop test", 0, 0, 100, 100)) << window.lastError();
    }

    void TearDown() override
    {
        if (global || zeq) destroyZEQ();
        bRestartRequested = false;
        if (!oldPath.empty()) setenv("PATH", oldPath.c_str(), 1);
    }

    // An xdg-open of our own first on the PATH: it records its arguments and the log as it
    // stands when it is started.
    fs::path fakeOpener()
    {
        fs::path dir = fs::path(home) / "bin";
        fs::create_directories(dir);
        fs::path opener = dir / "xdg-open";
        std::ofstream script(opener);
        script << "#!/bin/sh\ncp '" << (dataFolder / "KZ5.log").string() << "' '" << home << "/log-at-open'\n"
               << "printf '%s|%s' \"$#\" \"$1\" > '" << home << "/args.tmp'\nmv '" << home << "/args.tmp' '" << home
               << "/args'\n";
        script.close();
        fs::permissions(opener, fs::perms::owner_all);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
        return fs::path(home) / "args";
    }

    std::string home;
    fs::path dataFolder;
    std::string oldPath;
    platform::MainWindow window;
};

TEST_F(MessageLoopTest, FirstIdleStepBuildsTheEngineAndTheGame)
{
    MessageLoop loop(window);
    EXPECT_TRUE(loop.idleTick());
    ASSERT_NE(zeq, nullptr);
    ASSERT_NE(global, nullptr);
    ASSERT_NE(global->contextManager, nullptr);
    EXPECT_EQ(zeq->hWindowHandle, window.window());
    EXPECT_EQ(zeq->frameCount, 1);
    EXPECT_EQ(global->contextManager->countChildren(), 1) << "the first screen";
    EXPECT_TRUE(loop.idleTick());
    EXPECT_EQ(zeq->frameCount, 2);
    auto lines = logEntries(readBytes(dataFolder / "KZ5.log"));
    EXPECT_GT(findLine(lines, "createZEQ(): Entering game loop."), findLine(lines, "Zeq::Zeq(): Started."));
}

// A window that no window manager (or no click) gives the keyboard's focus: the engine and the
// game are built all the same, and loading starts. Headless runs count the window as in front, so
// the switch is off while the loop looks.
TEST_F(MessageLoopTest, TheFirstIdleStepBuildsTheEngineAndTheGameWithoutTheFocus)
{
    const std::string headless = std::getenv("KZ5_HEADLESS") ? std::getenv("KZ5_HEADLESS") : "";
    setenv("KZ5_HEADLESS", "0", 1);
    const bool bInFront = window.isForeground();
    MessageLoop loop(window);
    const bool bGoesOn = loop.idleTick();
    setenv("KZ5_HEADLESS", headless.c_str(), 1);
    ASSERT_FALSE(bInFront) << "the window has the focus";
    EXPECT_TRUE(bGoesOn);
    ASSERT_NE(zeq, nullptr);
    ASSERT_NE(global, nullptr);
    auto* loader = dynamic_cast<Loader*>(static_cast<ZeqBase*>(global->contextManager->lastChild));
    ASSERT_NE(loader, nullptr);
    EXPECT_GE(loader->step, 1);
}

TEST_F(MessageLoopTest, RestartBuildsBothAgainFromTheSettingsFile)
{
    MessageLoop loop(window);
    loop.idleTick();
    EXPECT_TRUE(zeq->bRelease);
    // Saved at the shut-down, read by the next start.
    zeq->pConfig->setInt(u"Zeq", u"debugCode", Zeq::DEBUG_CODE);
    bRestartRequested = true;
    EXPECT_TRUE(loop.idleTick());
    EXPECT_EQ(zeq, nullptr);
    EXPECT_EQ(global, nullptr);
    EXPECT_FALSE(bRestartRequested);
    EXPECT_TRUE(window.window()) << "the window stays";

    EXPECT_TRUE(loop.idleTick());
    ASSERT_NE(zeq, nullptr);
    ASSERT_NE(global, nullptr);
    EXPECT_FALSE(zeq->bRelease);
    EXPECT_EQ(zeq->frameCount, 1);
}

TEST_F(MessageLoopTest, TheProgramsLoopSetsTheDrawingOnEveryEngineItBuilds)
{
    // Headless, about one frame a second of game time at the default 100 frames a second.
    const int32_t sparse = platform::isHeadless() ? 100 : 1;
    EXPECT_EQ(MessageLoop::drawOneFrameIn(true), 100);
    EXPECT_EQ(MessageLoop::drawOneFrameIn(false), 1);
    {
        MessageLoop loop(window);
        loop.idleTick();
        EXPECT_EQ(Zeq::get()->drawOneFrameIn, 1) << "tests that read the back buffer get every frame";
        destroyZEQ();
    }
    MessageLoop loop(window);
    loop.bDrawOnlyFramesSeen = true;
    loop.idleTick();
    EXPECT_EQ(Zeq::get()->drawOneFrameIn, sparse);
    bRestartRequested = true;
    loop.idleTick();
    loop.idleTick();
    ASSERT_NE(zeq, nullptr);
    EXPECT_EQ(Zeq::get()->drawOneFrameIn, sparse) << "and on the engine a restart builds";
}

TEST_F(MessageLoopTest, LastScreenClosingQuitsAndTheExitAddressOpensAfterShutDown)
{
    fs::path args = fakeOpener();
    MessageLoop loop(window);
    loop.idleTick();
    global->exitUrl = u"https://example.com/thanks";
    static_cast<Context*>(global->contextManager->lastChild)->bDone = true;
    EXPECT_FALSE(loop.idleTick()) << "no screen left";

    platform::WindowEvent close;
    close.type = platform::WindowEvent::CLOSE;
    EXPECT_TRUE(loop.windowProc(close));
    EXPECT_EQ(global, nullptr);
    EXPECT_EQ(zeq, nullptr);
    EXPECT_FALSE(window.window());

    EXPECT_TRUE(testsupport::waitUntil([&] { return fs::exists(args); }));
    EXPECT_EQ(readBytes(args), "1|https://example.com/thanks");
    auto atOpen = logEntries(readBytes(fs::path(home) / "log-at-open"));
    ASSERT_FALSE(atOpen.empty());
    EXPECT_EQ(atOpen.back(), "Zeq::~Zeq(): Done. Clean exit.");
}

TEST_F(MessageLoopTest, ClosingWithoutAnExitAddressOpensNothing)
{
    MessageLoop loop(window);
    std::vector<std::string> opened;
    loop.openWebAddress = [&](const std::string& address) {
        opened.push_back(address);
        return true;
    };
    loop.idleTick();
    platform::WindowEvent close;
    close.type = platform::WindowEvent::CLOSE;
    EXPECT_TRUE(loop.windowProc(close));
    EXPECT_EQ(zeq, nullptr);
    EXPECT_TRUE(opened.empty());
}

TEST_F(MessageLoopTest, ClosingBeforeTheEngineExistsOnlyClosesTheWindow)
{
    MessageLoop loop(window);
    platform::WindowEvent close;
    close.type = platform::WindowEvent::CLOSE;
    EXPECT_TRUE(loop.windowProc(close));
    EXPECT_EQ(zeq, nullptr);
    EXPECT_FALSE(window.window());
}

// The whole way out as a player takes it: Escape on the menu, the arrow key to YES, Enter; the
// loop then asks for the window to close and the program shuts down cleanly.
TEST_F(MessageLoopTest, EscapeAndYesOnTheMenuEndTheProgramCleanly)
{
    MessageLoop loop(window);
    auto topScreen = [] { return static_cast<ZeqBase*>(global->contextManager->lastChild); };
    for (int i = 0; i < 50 && !(global && topScreen() && !dynamic_cast<Loader*>(topScreen())); ++i)
        ASSERT_TRUE(loop.idleTick());
    // Past the start-up screens to the main menu, with a player named so that it stays on top.
    global->profiles.addProfile(u"Tester");
    for (int i = 0; i < 10 && !dynamic_cast<ContextMainMenu*>(topScreen()); ++i) {
        static_cast<Context*>(topScreen())->bDone = true;
        ASSERT_TRUE(loop.idleTick());
    }
    ASSERT_NE(dynamic_cast<ContextMainMenu*>(topScreen()), nullptr);
    auto key = [&](SDL_Scancode code) {
        testsupport::pushKeyEvent(code, true);
        EXPECT_TRUE(loop.idleTick());
        testsupport::pushKeyEvent(code, false);
        EXPECT_TRUE(loop.idleTick());
        EXPECT_TRUE(loop.idleTick());
        EXPECT_TRUE(loop.idleTick());
    };
    key(SDL_SCANCODE_ESCAPE);
    ASSERT_NE(dynamic_cast<ContextPopup*>(topScreen()), nullptr) << "Are you sure?";
    zeq->pZeqInput->setPointerPosition(V3(400, 240, 0));
    key(SDL_SCANCODE_LEFT);
    testsupport::pushKeyEvent(SDL_SCANCODE_RETURN, true);
    EXPECT_TRUE(loop.idleTick());
    testsupport::pushKeyEvent(SDL_SCANCODE_RETURN, false);
    bool bClosing = false;
    for (int i = 0; i < 10 && !bClosing; ++i)
        bClosing = !loop.idleTick();
    EXPECT_TRUE(bClosing);
    EXPECT_TRUE(global->contextManager->bQuit);

    platform::WindowEvent close;
    close.type = platform::WindowEvent::CLOSE;
    EXPECT_TRUE(loop.windowProc(close));
    auto lines = logEntries(readBytes(dataFolder / "KZ5.log"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Zeq::~Zeq(): Done. Clean exit.");
    EXPECT_TRUE(fs::exists(dataFolder / "KZ5.pro"));
    EXPECT_TRUE(fs::exists(dataFolder / "KZ5.hst"));
}

TEST_F(MessageLoopTest, QuitAfterFramesAsksForTheWindowToClose)
{
    MessageLoop loop(window);
    loop.quitAfterFrames = 3;
    EXPECT_TRUE(loop.idleTick());
    EXPECT_TRUE(loop.idleTick());
    EXPECT_FALSE(loop.idleTick());
}

TEST_F(MessageLoopTest, ACloseFromOutsideAsksFirstButTheFrameLimitsCloseDoesNot)
{
    MessageLoop loop(window);
    int asked = 0;
    loop.mayClose = [&] {
        ++asked;
        return false;
    };
    loop.quitAfterFrames = 3;
    EXPECT_TRUE(loop.idleTick());
    platform::WindowEvent close;
    close.type = platform::WindowEvent::CLOSE;
    EXPECT_FALSE(loop.windowProc(close)) << "kept open";
    EXPECT_EQ(asked, 1);
    EXPECT_NE(zeq, nullptr);
    EXPECT_TRUE(loop.idleTick());
    EXPECT_FALSE(loop.idleTick());
    EXPECT_TRUE(loop.windowProc(close));
    EXPECT_EQ(asked, 1) << "the frame limit closes without asking";
    EXPECT_EQ(zeq, nullptr);
}

} // namespace

TEST_F(MessageLoopTest, TheFirstScreenClosedByEscapeIsFreedBeforeTheLeakReport)
{
    fs::create_directories(dataFolder);
    std::ofstream(dataFolder / "KZ5.cfg", std::ios::binary) << "[Zeq]\r\ndebugCode=31742\r\n";
    MessageLoop loop(window);
    loop.idleTick();
    ASSERT_FALSE(zeq->bRelease);
    static_cast<Context*>(global->contextManager->lastChild)->bDone = true;
    EXPECT_FALSE(loop.idleTick());
    platform::WindowEvent close;
    close.type = platform::WindowEvent::CLOSE;
    EXPECT_TRUE(loop.windowProc(close));

    std::string log = readBytes(dataFolder / "KZ5.log");
    size_t report = log.find("Objects still allocated (memory leaks?)");
    ASSERT_NE(report, std::string::npos) << log;
    std::string leaks = log.substr(report);
    EXPECT_EQ(leaks.find(". Context\t"), std::string::npos) << leaks;
    EXPECT_EQ(leaks.find(". Camera\t"), std::string::npos) << leaks;
}

// A script's seconds count the frames when game time is fast-forwarded: its key falls in the frame
// whose game time reaches it, at whatever speed the frames come (on the engine's clock, two seconds
// would be two thousand frames of a millisecond here).
TEST_F(MessageLoopTest, AFastForwardedScriptCountsItsSecondsInFramesOfTheNormalPeriod)
{
    platform::InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("2 Down\n", "script.txt", error)) << error;
    MessageLoop loop(window);
    loop.inputScript = &script;
    for (int i = 0; i < 50 && loop.scriptClockStart < 0.0; ++i)
        ASSERT_TRUE(loop.idleTick());
    ASSERT_GE(loop.scriptClockStart, 0.0) << "the loader is gone";
    zeq->timer.fastForward = 10.0;
    const long start = loop.scriptFramesStart;
    // Two seconds of game time: the key goes down in the frame after them and up in the next.
    const long due = std::lround(std::ceil(2.0 / zeq->timer.period - 1e-9));
    long finishedAt = -1;
    for (int i = 0; i < 1000 && finishedAt < 0; ++i) {
        ASSERT_TRUE(loop.idleTick());
        if (script.finished()) finishedAt = loop.framesRun;
    }
    ASSERT_GE(finishedAt, 0);
    EXPECT_GE(finishedAt - start, due);
    EXPECT_LE(finishedAt - start, due + 2);
}
