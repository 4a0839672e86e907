// The debug console: its scroll-back (capped, following the newest line unless scrolled back),
// and its commands, typed lines that never act as format strings.
#include "engine/runtime/Console.h"

#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "platform/KeyCodes.h"

#include "support/TestEngine.h"
#include "support/TestSupport.h"

namespace
{

using testsupport::findLine;
using testsupport::TestEngine;

// An index of -1 on an empty list is one less than the line count, just like an index on the
// newest line, so the first print moves the view to 0. Once the index is set back to 0 with two
// lines present, it no longer equals the last index, and the third print leaves it alone.
TEST(ConsoleTest, PrintingFollowsTheNewestLineUnlessScrolledBack)
{
    TestEngine engine("console-print");
    Console& console = *engine->pConsole;
    // Lines and index are reset together, so the positions below count from zero whatever the
    // console already holds.
    console.lines.clear();
    console.scrollIndex = -1;

    console.print(u"first %d", 1);
    EXPECT_EQ(console.scrollIndex, 0);
    console.print(u"second");
    EXPECT_EQ(console.scrollIndex, 1);
    console.scrollIndex = 0; // as after Page Up
    console.print(u"third");
    EXPECT_EQ(console.scrollIndex, 0);
    EXPECT_EQ(console.lines, (std::vector<UString>{u"first 1", u"second", u"third"}));
    // A printed line also reaches the engine's log, with "> " in front.
    EXPECT_GE(findLine(engine.logLines(), "> first 1"), 0);
}

TEST(ConsoleTest, ScrollBackIsCappedAndTheViewKeepsItsLine)
{
    TestEngine engine("console-cap");
    Console& console = *engine->pConsole;
    console.lines.clear();
    console.scrollIndex = -1;
    const int total = static_cast<int>(Console::MAX_LINES) + 10;
    for (int i = 0; i < total; ++i)
        console.print(u"line %d", i);
    ASSERT_EQ(console.lines.size(), Console::MAX_LINES);
    EXPECT_EQ(console.lines.front(), formatString(u"line %d", 10));
    EXPECT_EQ(console.lines.back(), formatString(u"line %d", total - 1));
    EXPECT_EQ(console.scrollIndex, static_cast<int>(Console::MAX_LINES) - 1);

    // Scrolled back: the view stays on its line while that line is kept, then on the oldest.
    console.scrollIndex = 5;
    console.print(u"more");
    EXPECT_EQ(console.scrollIndex, 4);
    EXPECT_EQ(console.lines[console.scrollIndex], formatString(u"line %d", 15));
    for (int i = 0; i < 10; ++i)
        console.print(u"more");
    EXPECT_EQ(console.scrollIndex, 0);
}

TEST(ConsoleTest, CommandsChangeTheEngineOrAreReportedUnknown)
{
    TestEngine engine("console-commands");
    Console& console = *engine->pConsole;

    console.executeCommand(u"debug 5");
    EXPECT_EQ(engine->debugLevel, 5);
    console.executeCommand(u"rel 0");
    EXPECT_FALSE(engine->bRelease);
    console.executeCommand(u"rel 1");
    EXPECT_TRUE(engine->bRelease);

    // Names match exactly and in lower case: "debug" needs its number, "debugx 5" is not taken for
    // "debug", and "crash" accepts nothing after it. The percent signs must come back unchanged in
    // the reply.
    const UString unknown[] = {u"debug", u"DEBUG 5", u"debugx", u"debugx 5", u"100% %s %n", u"crash now"};
    for (const UString& line : unknown) {
        // Growth by one can only be seen while the list is below MAX_LINES, as a full list keeps
        // its size.
        size_t before = console.lines.size();
        console.executeCommand(line);
        ASSERT_EQ(console.lines.size(), before + 1) << N(line);
        EXPECT_EQ(console.lines.back(), u"Unknown command: " + line);
    }
    EXPECT_EQ(engine->debugLevel, 5);

    size_t before = console.lines.size();
    console.executeCommand(u"");
    EXPECT_EQ(console.lines.size(), before);
}

TEST(ConsoleTest, CrashEndsThroughTheFatalReporter)
{
    TestEngine engine("console-crash", "[Zeq]\r\ndebugCode=31742\r\n");
    // The command runs twice because each check matches one piece of the report: first the
    // message, then the function that raised it.
    EXPECT_FATAL(engine->pConsole->executeCommand(u"crash"), "Error: Crash requested.");
    EXPECT_FATAL(engine->pConsole->executeCommand(u"crash"), "Function: Console::executeCommand()");
    engine->bShuttingDown = false;
}

// Keys as the input service would report them after its update: `down` held now, `before` held
// at the update before.
void keys(std::initializer_list<int> down, std::initializer_list<int> before = {})
{
    ZeqInput* input = zeq->pZeqInput;
    // Both arrays are wiped first, so each call describes the whole keyboard and no key carries
    // over from an earlier call.
    std::fill(std::begin(input->keyState), std::end(input->keyState), 0);
    std::fill(std::begin(input->previousKeyState), std::end(input->previousKeyState), 0);
    for (int k : down)
        input->keyState[k] = 0x80;
    for (int k : before)
        input->previousKeyState[k] = 0x80;
    // Without this, a character left by an earlier `type` would be entered again on the next tick.
    input->lastChar = 0;
}

// Feeds one character through one console tick. `keys` must come first, since it clears lastChar.
void type(Console& console, UChar c)
{
    keys({});
    zeq->pZeqInput->lastChar = c;
    console.tickEntry(0, 0);
}

TEST(ConsoleDeathTest, CrashEndsTheProgramWithStatus255)
{
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork. The engine is built inside the statement, so it exists only in that child, and so does
    // the removal of the hook.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ErrorManager::setTestHook(nullptr);
            TestEngine engine("console-crash-exit", "[Zeq]\r\ndebugCode=31742\r\n");
            engine->pConsole->executeCommand(u"crash");
        },
        ::testing::ExitedWithCode(255), "Error: Crash requested\\.");
}

TEST(ConsoleTest, ChordOpensAndClosesOnlyInDebugMode)
{
    TestEngine engine("console-chord", "[Zeq]\r\ndebugCode=31742\r\n");
    Console& console = *engine->pConsole;
    keys({DIK_LSHIFT, DIK_GRAVE});
    console.tickEntry(0, 0);
    EXPECT_TRUE(console.bOpen);
    // With both keys also down in the previous state, this is a held chord, not a new press.
    keys({DIK_LSHIFT, DIK_GRAVE}, {DIK_LSHIFT, DIK_GRAVE});
    console.tickEntry(0, 0);
    EXPECT_TRUE(console.bOpen) << "holding the chord toggles once";
    keys({DIK_GRAVE});
    console.tickEntry(0, 0);
    EXPECT_TRUE(console.bOpen) << "the grave key alone does nothing";
    keys({DIK_LSHIFT, DIK_GRAVE});
    console.tickEntry(0, 0);
    EXPECT_FALSE(console.bOpen);

    // Switched to release mode while open, it stays open and working but cannot be closed.
    keys({DIK_LSHIFT, DIK_GRAVE});
    console.tickEntry(0, 0);
    ASSERT_TRUE(console.bOpen);
    type(console, u'r');
    for (UChar c : UString(u"el 1"))
        type(console, c);
    type(console, 13);
    EXPECT_TRUE(engine->bRelease);
    // The same fresh press closed the console earlier; only bRelease differs now.
    keys({DIK_LSHIFT, DIK_GRAVE});
    console.tickEntry(0, 0);
    EXPECT_TRUE(console.bOpen);
}

TEST(ConsoleTest, TypingEditsTheLineAndEnterRunsIt)
{
    TestEngine engine("console-typing");
    Console& console = *engine->pConsole;
    type(console, u'x');
    EXPECT_TRUE(console.inputLine.empty()) << "a closed console takes no keys";
    console.bOpen = true;
    // The surplus "g" is there for the Backspace (8) to remove, leaving "debug" before the space
    // and the 6.
    for (UChar c : UString(u"debugg"))
        type(console, c);
    type(console, 8);
    type(console, u' ');
    type(console, u'6');
    EXPECT_EQ(console.inputLine, u"debug 6");
    type(console, 13);
    EXPECT_TRUE(console.inputLine.empty());
    EXPECT_EQ(engine->debugLevel, 6);

    // Tab and Escape are characters like any other; Backspace on an empty line does nothing.
    type(console, 8);
    type(console, 9);
    type(console, 27);
    EXPECT_EQ(console.inputLine, UString(u"\t\x1b"));
}

TEST(ConsoleTest, PageKeysScrollOneLinePerFrameWithinTheLines)
{
    TestEngine engine("console-scroll");
    Console& console = *engine->pConsole;
    console.lines.clear();
    console.scrollIndex = -1;
    for (int i = 0; i < 3; ++i)
        console.print(u"%d", i);
    console.bOpen = true;
    // The view starts on index 2, the newest of three lines. Five ticks with Page Up down take it
    // to 1, then 0, where it stays.
    keys({DIK_PRIOR});
    for (int frame = 0; frame < 5; ++frame)
        console.tickEntry(0, 0);
    EXPECT_EQ(console.scrollIndex, 0);
    keys({DIK_NEXT});
    // A single tick shows the step is one line; the five that follow must stop at 2, the last
    // index.
    console.tickEntry(0, 0);
    EXPECT_EQ(console.scrollIndex, 1);
    for (int frame = 0; frame < 5; ++frame)
        console.tickEntry(0, 0);
    EXPECT_EQ(console.scrollIndex, 2);
}

TEST(ConsoleTest, CameraShowsOneViewportPixelPerUnit)
{
    TestEngine engine("console-camera");
    Console& console = *engine->pConsole;
    ZeqGraphics* graphics = engine->pZeqGraphics;
    // The aspect below divides by the width, so zero has to end the test here.
    ASSERT_GT(graphics->viewportWidth, 0);
    // Half the width seen from a distance of half the width spans 45 degrees each side: a 1024
    // pixel viewport puts the eye at -512. The aspect is height over width, not the more usual
    // reverse.
    EXPECT_EQ(console.camera->eye.z, -static_cast<float>(graphics->viewportWidth / 2));
    EXPECT_FLOAT_EQ(console.camera->aspect,
                    static_cast<float>(graphics->viewportHeight) / static_cast<float>(graphics->viewportWidth));
}

} // namespace
