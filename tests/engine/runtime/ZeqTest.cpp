// The engine object: its settings on a first and a later start, debug mode, the numbered
// shut-down with its leak report, and the engine modes that focus and the device drive.
#include "engine/runtime/Zeq.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/object/BasicLink.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/Console.h"
#include "engine/runtime/WMhooks.h"
#include "platform/GfxDevice.h"

#include "support/ManualTimeSource.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using testsupport::findLine;
using testsupport::ManualTimeSource;
using testsupport::TestEngine;

// Builds the text of a settings file: the UTF-8 byte order mark, the [Zeq] header, then the given
// keys. Several keys are joined with \r\n by the caller, and the last one needs no line end
// because it is added here.
std::string settings(const std::string& zeqKeys)
{
    return "\xEF\xBB\xBF[Zeq]\r\n" + zeqKeys + "\r\n";
}

// Starts without a settings text, so the values checked are the defaults. The fields are read
// while the engine is alive, and the settings file is examined after the shut-down.
TEST(ZeqTest, FirstStartWritesTheEngineDefaults)
{
    TestEngine engine("zeq-first");
    EXPECT_EQ(zeq, engine.get());
    EXPECT_TRUE(engine->bRelease);
    EXPECT_EQ(engine->debugLevel, 0);
    EXPECT_EQ(engine->defaultLanguage, -2);
    EXPECT_FALSE(engine->bTickWhilePaused);
    EXPECT_EQ(engine->zeqMode, MODE_OK);
    EXPECT_TRUE(engine->bFocus);
    EXPECT_EQ(engine->frameCount, 0);
    EXPECT_DOUBLE_EQ(engine->maxTickDelta, 0.05);
    EXPECT_TRUE(engine->bVerifyFiles);
    // The shipped static configuration: several languages offered, no dithering.
    EXPECT_EQ(engine->singleLanguage, -1);
    EXPECT_EQ(engine->ditherDepth, 0);
    EXPECT_TRUE(engine->languageMask.empty());
    ASSERT_NE(engine->pConsole, nullptr);
    ASSERT_NE(engine->pConfig, nullptr);
    ASSERT_NE(engine->pZeqNetwork, nullptr);

    // Everything read through the engine pointer has to come before this call, since the global
    // zeq is null afterwards. The log lines and the settings file can still be read.
    auto lines = engine.shutdown();
    EXPECT_EQ(zeq, nullptr);
    EXPECT_LT(findLine(lines, "Zeq::Zeq(): Started."), findLine(lines, "Zeq::~Zeq(): Initiating shutdown..."));
    // Every service keeps its own section; the engine's holds its five keys with their defaults.
    const std::string cfg = engine.settingsFile();
    EXPECT_EQ(cfg.rfind("\xEF\xBB\xBF", 0), 0u);
    size_t at = cfg.find("[Zeq]\r\n");
    ASSERT_NE(at, std::string::npos) << cfg;
    // Cuts the section from its header up to and including the blank line that ends it; the 4
    // covers the \r\n\r\n itself. Comparing the whole text means that an extra key, a missing key
    // or a different order fails the test.
    EXPECT_EQ(cfg.substr(at, cfg.find("\r\n\r\n", at) + 4 - at),
              "[Zeq]\r\n"
              "bTickWhilePaused=No\r\n"
              "debugCode=1\r\n"
              "debugLevel=0\r\n"
              "defaultLanguage=-2\r\n"
              "warning=Do NOT modify this file unless you are explicitly instructed to do so!\r\n"
              "\r\n");
    for (const char* section : {"[ZeqGraphics]\r\n", "[ZeqAudio]\r\n", "[ZeqNetwork]\r\n"})
        EXPECT_NE(cfg.find(section), std::string::npos) << section;
}

TEST(ZeqTest, DebugModeNeedsTheDebugCode)
{
    // The level is honoured only together with the one matching code. The second row misses it by
    // one and stays in release mode at level 0, the fourth shows that the code alone leaves
    // release mode even at level 0, and the last leaves the code out, so its default of 1 applies.
    struct Row {
        const char* keys;
        bool bRelease;
        int debugLevel;
    } rows[] = {
        {"debugLevel=7\r\ndebugCode=1", true, 0},
        {"debugLevel=7\r\ndebugCode=31741", true, 0},
        {"debugLevel=7\r\ndebugCode=31742", false, 7},
        {"debugLevel=0\r\ndebugCode=31742", false, 0},
        {"debugLevel=7", true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        // Local to the loop body, so each row's engine is torn down before the next row starts its
        // own.
        TestEngine engine("zeq-debug", settings(row.keys));
        EXPECT_EQ(engine->bRelease, row.bRelease);
        EXPECT_EQ(engine->debugLevel, row.debugLevel);
    }
}

TEST(ZeqTest, SavedSettingsAreReadBackAndTheLanguageChoiceIsSaved)
{
    TestEngine engine("zeq-saved", settings("defaultLanguage=0\r\nbTickWhilePaused=Yes"));
    EXPECT_EQ(engine->defaultLanguage, 0);
    EXPECT_TRUE(engine->bTickWhilePaused);
    // The new value differs from both the loaded 0 and the default -2, so finding -1 in the file
    // shows that the shut-down wrote the changed field.
    engine->defaultLanguage = -1;
    engine.shutdown();
    EXPECT_NE(engine.settingsFile().find("defaultLanguage=-1\r\n"), std::string::npos);
}

TEST(ZeqTest, ShutDownRunsTheNumberedStepsAndReportsLeaksOnlyInDebugMode)
{
    {
        TestEngine engine("zeq-release");
        auto lines = engine.shutdown();
        EXPECT_EQ(findLine(lines, "Zeq::~Zeq(): Rendered"), -1) << "no frame ran";
        int at = findLine(lines, "Zeq::~Zeq(): Initiating shutdown...");
        ASSERT_GE(at, 0);
        // Each search begins one line after the previous hit, so the steps must appear in rising
        // order, not merely be present.
        for (int step = 1; step <= 14; ++step) {
            int next = findLine(lines, "Zeq::~Zeq(): " + std::to_string(step) + "...", at + 1);
            ASSERT_GT(next, at) << step;
            at = next;
        }
        EXPECT_EQ(at + 1, static_cast<int>(lines.size()) - 1) << "release mode: no leak report";
        EXPECT_EQ(lines.back(), "Zeq::~Zeq(): Done. Clean exit.");
    }
    {
        // The matching code is enough to get the report; no debugLevel is given.
        TestEngine engine("zeq-leaks", settings("debugCode=31742"));
        // The engine's own objects are gone by the time of the report; these three are not.
        auto* root = new ZeqBase();
        // The report lists objects in order of creation: root is 0, this child is 1 and names its
        // parent as [0], and the orphan below is 2. The BasicLink holder is not counted, hence a
        // total of 3.
        root->addChild(new ZeqBase());
        // A parent that is not one of the listed objects counts as gone.
        BasicLink holder;
        auto* orphan = new ZeqBase();
        holder.addChild(orphan);
        auto lines = engine.shutdown();
        int report = findLine(lines, "Zeq::~Zeq(): Objects still allocated (memory leaks?): 3");
        ASSERT_GT(report, findLine(lines, "Zeq::~Zeq(): 14..."));
        // The heading, three object lines and the closing line: the last line sits exactly 4 after
        // the heading, so no further object was listed.
        ASSERT_EQ(report + 4, static_cast<int>(lines.size()) - 1);
        EXPECT_EQ(lines[report + 1], "Zeq::~Zeq():        0. ZeqBase\t\t\t(uid=-1 --)");
        EXPECT_EQ(lines[report + 2], "Zeq::~Zeq():        1. ZeqBase\t\t\t(uid=-1 parent=[0])");
        EXPECT_EQ(lines[report + 3], "Zeq::~Zeq():        2. ZeqBase\t\t\t(uid=-1 parent=***FREED***)");
        EXPECT_EQ(lines.back(), "Zeq::~Zeq(): Done. Clean exit.");
        // The objects outlive the engine without harm.
        holder.removeChild(orphan);
        delete orphan;
        delete root;
    }
}

// Records the mode changes it is told about.
class ModeWatcher : public ZeqBase
{
public:
    // Constructing a watcher is enough to be notified; the tests never register one. It must exist
    // before the mode change it is meant to see.
    void onZEQmodeChange(int oldMode, int newMode) override { seen.emplace_back(oldMode, newMode); }
    std::vector<std::pair<int, int>> seen;
};

TEST(ZeqTest, FocusLossPausesAndFocusRegainResumes)
{
    ManualTimeSource clock;
    TestEngine engine("zeq-focus", "", &clock);
    ModeWatcher watcher;
    engine->frame(nullptr);
    EXPECT_EQ(engine->frameCount, 1);

    WMhooks::windowFocusLost();
    EXPECT_FALSE(engine->bFocus);
    // Losing focus only clears bFocus; the mode follows in the next frame. That frame does not
    // tick either, so frameCount is still 1 further down.
    engine->frame(nullptr);
    EXPECT_EQ(engine->zeqMode, MODE_PAUSED);
    // Drops the sleeps of earlier frames, so that the check below sees those of one paused frame
    // only: a single sleep of 500 ms.
    clock.sleeps.clear();
    engine->frame(nullptr); // sleeps, does not tick
    EXPECT_EQ(engine->frameCount, 1);
    EXPECT_EQ(clock.sleeps, std::vector<int64_t>{500});

    WMhooks::windowFocusGained();
    // The frame that resumes only changes the mode. The one after it ticks and brings frameCount
    // to 2.
    engine->frame(nullptr);
    EXPECT_EQ(engine->zeqMode, MODE_OK);
    engine->frame(nullptr);
    EXPECT_EQ(engine->frameCount, 2);
    EXPECT_EQ(watcher.seen, (std::vector<std::pair<int, int>>{{3, 2}, {2, 3}}));

    auto lines = engine.logLines();
    int lost = findLine(lines, "WMhooks::windowFocusLost(): Window focus lost.");
    // Each search starts from the line found before it, which ties the request, the step, the
    // notification and the completion to this one focus loss.
    int request = findLine(lines, "Zeq::changeZEQmode(): Change request from 3 to 2 (t=", lost);
    int step = findLine(lines, "Zeq::changeZEQmode(): Changing mode from 3 to 2.", request);
    int notify = findLine(lines, "Zeq::changeZEQmode(): Notifying ", step);
    int done = findLine(lines, "Zeq::changeZEQmode(): Mode change complete.", notify);
    EXPECT_TRUE(lost >= 0 && request > lost && step > request && notify > step && done > notify);
    int gained = findLine(lines, "WMhooks::windowFocusGained(): Window focus gained.", done);
    EXPECT_GT(findLine(lines, "Zeq::changeZEQmode(): Change request from 2 to 3 (t=", gained), gained);
}

TEST(ZeqTest, TickWhilePausedKeepsTickingWithoutFocus)
{
    TestEngine engine("zeq-tickpaused", settings("bTickWhilePaused=Yes"));
    WMhooks::windowFocusLost();
    engine->frame(nullptr);
    EXPECT_EQ(engine->zeqMode, MODE_PAUSED);
    engine->frame(nullptr);
    engine->frame(nullptr);
    // Three frames ran without focus, but the first was spent on changing to paused mode, so two
    // ticks are counted.
    EXPECT_EQ(engine->frameCount, 2);
}

TEST(ZeqTest, FrozenFramesWaitOnTheEngineClockUntilTheDeviceIsBack)
{
    ManualTimeSource clock;
    TestEngine engine("zeq-frozen", "", &clock);
    GfxDevice* device = engine->pZeqGraphics->dxDevice;
    engine->changeZEQmode(MODE_FROZEN);
    // The rows are successive frames of one engine and depend on their order: each starts from the
    // mode, focus and device state that the row before it left.
    struct Row {
        const char* what;
        std::function<void()> before;
        int mode;
        // Expected sleeps of the frame in milliseconds; empty when the frame must not wait.
        std::vector<int64_t> sleeps;
        const char* logged;
    } rows[] = {
        {"no focus", [] { WMhooks::windowFocusLost(); }, MODE_FROZEN, {100}, nullptr},
        {"device lost",
         [&] {
             // Focus has to return first, or the frame would take the 100 ms wait of the row above
             // and not get as far as testing the device.
             WMhooks::windowFocusGained();
             device->simulateDeviceLoss(1);
         },
         MODE_FROZEN,
         {1000},
         "Zeq::frame(): FROZEN dxDevice->TestCooperativeLevel() returned "},
        {"reset fails",
         [&] { device->simulateResetFailures(1); },
         MODE_FROZEN,
         {1000},
         "Zeq::frame(): restorePresentation() failed. Aborting..."},
        {"reset", [] {}, MODE_PAUSED, {}, nullptr},
        {"running", [] {}, MODE_OK, {}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.before();
        clock.sleeps.clear();
        int64_t before = clock.nanoseconds;
        engine->frame(nullptr);
        EXPECT_EQ(engine->zeqMode, row.mode);
        EXPECT_EQ(clock.sleeps, row.sleeps);
        int64_t slept = 0;
        for (int64_t ms : row.sleeps)
            slept += ms * 1000000;
        // The manual clock counts nanoseconds, so a sleep of 100 ms must move it by 100000000. Any
        // other change would mean that the frame waited in some way the list of sleeps does not
        // show.
        EXPECT_EQ(clock.nanoseconds - before, slept);
        if (row.logged) {
            EXPECT_GE(findLine(engine.logLines(), row.logged), 0);
        }
    }
    EXPECT_EQ(engine->frameCount, 0) << "no frame ticked on the way";
}

TEST(ZeqTest, PresentationChangeFreezesThroughPausedAndComesBack)
{
    TestEngine engine("zeq-presentation");
    ModeWatcher watcher;
    engine->bPresentationChangePending = true;
    // A single frame takes both steps down, 3 to 2 and 2 to 1, and clears the request. The way
    // back takes one frame for each step.
    engine->frame(nullptr);
    EXPECT_FALSE(engine->bPresentationChangePending);
    EXPECT_EQ(engine->zeqMode, MODE_FROZEN);
    engine->frame(nullptr);
    EXPECT_EQ(engine->zeqMode, MODE_PAUSED);
    engine->frame(nullptr);
    EXPECT_EQ(engine->zeqMode, MODE_OK);
    EXPECT_EQ(watcher.seen, (std::vector<std::pair<int, int>>{{3, 2}, {2, 1}, {1, 2}, {2, 3}}));

    // Outside running mode a pending change is a broken invariant.
    engine->zeqMode = MODE_PAUSED;
    // Without focus the engine stays paused, and with bTickWhilePaused it ticks anyway. Together
    // they let a frame get to the pending change while the mode is not MODE_OK.
    engine->bFocus = false;
    engine->bTickWhilePaused = true;
    engine->bPresentationChangePending = true;
    EXPECT_FATAL(engine->frame(nullptr), "zeqMode==MODE_OK");
    engine->bShuttingDown = false;
}

TEST(ZeqTest, ModeChangesAreRefusedDuringShutDown)
{
    TestEngine engine("zeq-shutting");
    ModeWatcher watcher;
    // Set by hand, so the refusal can be tested on an engine that is still whole and can be
    // inspected.
    engine->bShuttingDown = true;
    engine->changeZEQmode(MODE_FROZEN);
    EXPECT_EQ(engine->zeqMode, MODE_OK);
    EXPECT_TRUE(watcher.seen.empty());
    auto lines = engine.logLines();
    int request = findLine(lines, "Zeq::changeZEQmode(): Change request from 3 to 1 (t=");
    // The request is logged even when it is refused, and the refusal must be the very next line,
    // with no mode step between them.
    EXPECT_EQ(lines.at(request + 1), "Zeq::changeZEQmode(): Shutdown in progress -- ignoring.");
}

TEST(ZeqTest, DeadAndDisabledObjectsAreNotToldOfModeChanges)
{
    TestEngine engine("zeq-skipdead");
    ModeWatcher live, disabled;
    // The flag sits on the watcher's node in the list of all objects, so the watcher stays in
    // existence but is passed over. The live one next to it shows that the notification did go
    // out.
    disabled.allObjectsNode.bDisabled = true;
    engine->changeZEQmode(MODE_PAUSED);
    EXPECT_EQ(live.seen.size(), 1u);
    EXPECT_TRUE(disabled.seen.empty());
}

} // namespace
