// The debug console: its scroll-back (capped, following the newest line unless scrolled back),
// and its commands, typed lines that never act as format strings.
#include "engine/core/Console.h"

#include "support/TestEngine.h"
#include "support/TestSupport.h"

namespace
{

using testsupport::findLine;
using testsupport::TestEngine;

// Drives the console of a TestEngine through print and executeCommand, then checks the kept lines,
// the index of the line in view and the engine fields that commands change. The two printing tests
// first empty the lines and set scrollIndex to -1, so that their expected indices count from their
// own first line. The command tests leave the existing lines alone and compare the count before
// and after instead.
TEST(ConsoleTest, PrintingFollowsTheNewestLineUnlessScrolledBack)
{
    TestEngine engine("console-print");
    Console& console = *engine->pConsole;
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
    // Ten more lines would carry the index from 4 to -6; it has to stop at 0.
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

    // Near misses: a missing argument, wrong case, a longer word, an extra argument. The line with
    // %s and %n would read arguments that do not exist if it were used as a format.
    const UString unknown[] = {u"debug", u"DEBUG 5", u"debugx", u"debugx 5", u"100% %s %n", u"crash now"};
    for (const UString& line : unknown) {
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
    // Each check runs the command again and looks for one part of the report.
    EXPECT_FATAL(engine->pConsole->executeCommand(u"crash"), "Error: Crash requested.");
    EXPECT_FATAL(engine->pConsole->executeCommand(u"crash"), "Function: Console::executeCommand()");
    engine->bShuttingDown = false;
}

} // namespace
