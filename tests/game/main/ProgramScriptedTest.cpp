// The real program played on the keyboard through input scripts: a first start through the menus
// and the hub into a solo game, every options page and the career screens, a changed option that
// outlives a restart in the configuration record, and a script that does not parse.
#include "engine/core/files/FileManager.h"
#include "engine/core/files/SaveBlob.h"
#include "support/TestSupport.h"
#include "tests/game/main/ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace programrun;

namespace
{

// The index of the first of `expected` that is not found, each line exactly, after the one before
// it; -1 when all are there in that order.
int firstOutOfOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    int from = -1;
    for (size_t i = 0; i < expected.size(); ++i) {
        const int next = exactLine(lines, expected[i], from + 1);
        if (next <= from) return int(i);
        from = next;
    }
    return -1;
}

// A new player's first start played on the keyboard alone: the splash, the intro and the beta
// notice skipped with Escape, a name typed into the name entry that opens by itself, the players
// screen opened from the greeting and left again, then the start button, the hub's fly mission and
// NEXT: a solo game begins.
TEST(ProgramScriptedTest, AFirstStartPlayedOnTheKeyboardNamesThePlayerAndReachesASoloGame)
{
    const std::string script =
        writeScript("program-script-first-start", "1 Escape\n"
                                                  "2 Escape\n"
                                                  "3 Escape # the beta notice\n"
                                                  "5 A\n"
                                                  "5.5 N\n"
                                                  "6 N\n"
                                                  "7 Return\n"
                                                  "9 Up # the first arrow lands on the nearest item, the greeting\n"
                                                  "9.4 Up\n"
                                                  "9.8 Up\n"
                                                  "10.2 Up # nothing above the greeting: it stays\n"
                                                  "10.6 Up\n"
                                                  "11 Up\n"
                                                  "12 Return\n"
                                                  "13 Escape\n"
                                                  "14 Down # from the greeting onto the start button\n"
                                                  "15 Return\n"
                                                  "16 Return # the hub: fly mission\n"
                                                  "17 Right # from continue (disabled) to the first difficulty\n"
                                                  "18 Right # on to NEXT\n"
                                                  "19 Return\n");
    // Game time ten times as fast: the script's seconds count frames, so that a busy machine that
    // slows the start cannot move a key onto another screen than the one it is meant for. The run
    // ends as the game begins, before the ship could fly by itself.
    ChildRun run("program-first-start", headless({{"KZ5_INPUT_SCRIPT", script}, {"KZ5_AUTOPLAY", "10"}}), {},
                 programPath(), WINDOWED);
    const std::string playing = "MessageViewer::addMessage(): > Play!";
    // Until the game plays, or the program has ended without it.
    bool bPlaying = false;
    testsupport::waitUntil(
        [&] {
            const auto lines = run.logLines();
            bPlaying = findLine(lines, playing) >= 0;
            return bPlaying || findLine(lines, "Zeq::~Zeq(): Initiating shutdown...") >= 0;
        },
        std::chrono::seconds(120));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    const auto lines = run.logLines();
    ASSERT_TRUE(bPlaying);
    const std::string top = "ContextManager::tickContents(): Top screen: ";
    int at = -1;
    const std::vector<std::string> expected = {
        top + "Context",
        "MessageLoop::feedInputScript(): Input script line 1: Escape press",
        top + "ContextIntro",
        top + "ContextBetaNotice",
        "MessageViewer::addMessage(): > This is an evaluation BETA build of KZ5!",
        "MessageViewer::addMessage(): > ",
        "MessageViewer::addMessage(): > This is not a finished product.",
        "MessageViewer::addMessage(): > - DO NOT DISTRIBUTE - ",
        top + "MyMainMenu",
        "Global::saveUserData(): Saving.",
        top + "ContextPlayerName",
        "MessageLoop::feedInputScript(): Input script line 4: A press",
        "ProfileManager::onCurrentProfileChanged(): Changing profile to 'ann'...",
        top + "MyMainMenu",
        "Global::saveUserData(): Saving.",
        top + "ContextPlayers",
        top + "MyMainMenu",
        "Global::saveUserData(): Saving.",
        top + "ContextStartGame",
        top + "ContextFlyMission",
        "MessageLoop::feedInputScript(): Input script done.",
        "ContextNetManager::ContextNetManager(): Starting net manager for gametype 0, bFriendsGame=0, bDoNotMatch=0",
        top + "ContextNetManager",
        playing};
    for (const std::string& text : expected) {
        const int next = exactLine(lines, text, at + 1);
        ASSERT_GT(next, at) << text;
        at = next;
    }
    expectCleanShutdown(lines);
}

// The walk from an empty data folder through the menus into a solo game and out of it again, one
// key a second: the start-up screens skipped and a name given, the main menu's start button, the
// hub's fly mission, NEXT; in the game Escape pauses it and Resume goes on, then Escape again and
// Quit game returns to the hub.
TEST(ProgramScriptedTest, TheMenusLeadThroughTheHubIntoASoloGameThatPausesResumesAndQuits)
{
    std::string text;
    double at = 1.0;
    const auto keys = [&](int count, const char* key) {
        for (int i = 0; i < count; ++i, at += 1.0)
            text += std::to_string(int(at)) + " " + key + "\n";
    };
    keys(3, "Escape"); // the splash, the intro, the beta notice
    keys(1, "A");      // the name entry
    keys(1, "Return");
    keys(6, "Up"); // the main menu: onto the greeting
    keys(1, "Down");
    keys(1, "Return"); // start: the hub
    keys(6, "Up");     // fly mission
    keys(1, "Return");
    keys(6, "Right"); // continue (disabled), the first difficulty, NEXT
    keys(1, "Return");
    at = 45.0;
    keys(1, "Escape"); // pause
    keys(3, "Up");     // resume
    keys(1, "Return");
    at = 52.0;
    keys(1, "Escape");
    keys(3, "Up");
    keys(1, "Down"); // quit game
    keys(1, "Return");
    const std::string script = writeScript("program-script-walk", text);
    ChildRun run("program-walk", headless({{"KZ5_INPUT_SCRIPT", script}}), {}, programPath(), WINDOWED);
    const std::string top = "ContextManager::tickContents(): Top screen: ";
    const auto backAtHub = [&] {
        const auto lines = run.logLines();
        return countLines(lines, top + "ContextStartGame") >= 2 ||
               findLine(lines, "Zeq::~Zeq(): Initiating shutdown...") >= 0;
    };
    testsupport::waitUntil(backAtHub, std::chrono::milliseconds(int(WAVE_RUN_LIMIT * 1000.0)));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    const auto lines = run.logLines();
    const std::vector<std::string> expected = {
        top + "MyMainMenu",
        top + "ContextPlayerName",
        top + "MyMainMenu",
        top + "ContextStartGame",
        top + "ContextFlyMission",
        "ContextNetManager::ContextNetManager(): Starting net manager for gametype 0, bFriendsGame=0, bDoNotMatch=0",
        top + "ContextNetManager",
        "MessageViewer::addMessage(): > Play!",
        "MyRootObject::local_setOverlay(): Overlay: ContextPauseMenu",
        "MyRootObject::local_removeOverlay(): Overlay closed",
        "MyRootObject::local_setOverlay(): Overlay: ContextPauseMenu",
        top + "ContextStartGame"};
    const int missing = firstOutOfOrder(lines, expected);
    ASSERT_LT(missing, 0) << expected[size_t(missing)];
    // The first planet's interlude (the opening's placeholder) came and went by itself before the
    // game was paused.
    const int interlude = exactLine(lines, "MyRootObject::local_setOverlay(): Overlay: ContextInterlude");
    ASSERT_GE(interlude, 0);
    const int interludeClosed = exactLine(lines, "MyRootObject::local_removeOverlay(): Overlay closed", interlude + 1);
    EXPECT_GT(interludeClosed, interlude);
    EXPECT_LT(interludeClosed, exactLine(lines, "MyRootObject::local_setOverlay(): Overlay: ContextPauseMenu"));
    // The interlude, and the pause menu resumed once: the second menu was left by quitting the game.
    EXPECT_EQ(countLines(lines, "Overlay closed"), 2);
    expectCleanShutdown(lines);
}

// The environment of a scripted run that stays in the menus: headless, and game time ten times as
// fast. A script's seconds are game time and the frames keep their period, so the menus see the
// same keys in the same frames as at normal speed, only without waiting a real second for each.
// Not for a run that enters a game: there the ship would fly itself instead of taking the keys.
std::map<std::string, std::string> menusOnly(std::map<std::string, std::string> extra)
{
    extra["KZ5_AUTOPLAY"] = "10";
    return headless(std::move(extra));
}

// A script of one key a second from 1 s on, as (count, key name) steps.
std::string keyEverySecond(const std::vector<std::pair<int, const char*>>& steps)
{
    std::string text;
    int at = 1;
    for (const auto& [count, key] : steps)
        for (int i = 0; i < count; ++i, ++at)
            text += std::to_string(at) + " " + key + "\n";
    return text;
}

// A name whose letters all reach the program between two frames, as a quick typist's on a slow
// machine: the name entry takes every one of them.
TEST(ProgramScriptedTest, ANameTypedWithinOneFrameNamesThePlayerWhole)
{
    const std::string script = writeScript("program-script-one-frame-name", "1 Escape\n"
                                                                            "2 Escape\n"
                                                                            "3 Escape # the beta notice\n"
                                                                            "5 M\n"
                                                                            "5 I\n"
                                                                            "5 K\n"
                                                                            "5 A\n"
                                                                            "6 Return\n");
    ChildRun run("program-one-frame-name", menusOnly({{"KZ5_INPUT_SCRIPT", script}}), {}, programPath(), WINDOWED);
    const std::string entry = "ContextManager::tickContents(): Top screen: ContextPlayerName";
    const std::string named = "ProfileManager::onCurrentProfileChanged(): Changing profile to ";
    // The profile the entry makes, after the one the program starts with.
    const auto namedAt = [&](const std::vector<std::string>& lines) {
        const int at = findLine(lines, entry);
        return at < 0 ? -1 : findLine(lines, named, at + 1);
    };
    testsupport::waitUntil(
        [&] {
            const auto lines = run.logLines();
            return namedAt(lines) >= 0 || findLine(lines, "Zeq::~Zeq(): Initiating shutdown...") >= 0;
        },
        std::chrono::seconds(60));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    const auto lines = run.logLines();
    const int at = namedAt(lines);
    ASSERT_GE(at, 0);
    EXPECT_EQ(exactLine(lines, named + "'mika'...", at), at) << lines[size_t(at)];
    expectCleanShutdown(lines);
}

// The configuration record a run left in its data folder; empty when there is none.
std::vector<uint8_t> savedConfiguration(const fs::path& folder)
{
    SaveBlob blob;
    if (!blob.readFile(utf8ToWide((folder / "KZ5.hst").string()), FileManager::makeBlobKey(u"KZ5.hst", u"0.01BETA")))
        return {};
    return blob.bytes;
}

// Where the "In-game help" switch lies in the configuration record.
constexpr size_t TUTORIAL_OFFSET = 3097;

// Every options page reached from the main menu on the keyboard, from an empty data folder: the
// hub, gameplay (where "In-game help" is switched off), controls and player 1's keys, graphics and
// its advanced page, sound, and back to the main menu, which saves. The same run goes on to the
// hall of fame, its "More options..." and the reset answered YES, the credits, and the hub's HELP,
// whose Documentation ends the program and leaves the readme beside the program to the desktop's
// opener (a stand-in first on the search path, with a stand-in browser beside it). A second start
// from the files the first left keeps the switch off.
TEST(ProgramScriptedTest, TheOptionsPagesAreWalkedOnTheKeyboardAndAChangedValueOutlivesARestart)
{
    const fs::path opener = testsupport::makeTempDir("program-opener");
    const fs::path record = opener / "args.txt";
    testsupport::writeBytes((opener / "xdg-open").string(), "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" +
                                                                record.string() + ".tmp'\nmv '" + record.string() +
                                                                ".tmp' '" + record.string() + "'\n");
    fs::permissions(opener / "xdg-open", fs::perms::owner_all);
    // A browser for the opener to fall back to: without one the game would stay and say so.
    testsupport::writeBytes((opener / "x-www-browser").string(), "#!/bin/sh\n");
    fs::permissions(opener / "x-www-browser", fs::perms::owner_all);
    const std::string script =
        writeScript("program-script-options",
                    keyEverySecond({{3, "Escape"}, {1, "A"},      {1, "Return"}, // start-up screens, the name
                                    {6, "Up"},     {3, "Down"},   {1, "Return"}, // the main menu's options button
                                    {6, "Up"},     {1, "Return"},                // gameplay
                                    {1, "Up"},     {1, "Return"}, {1, "Escape"}, // "In-game help" off
                                    {1, "Down"},   {1, "Return"},                // controls
                                    {4, "Up"},     {2, "Down"},   {1, "Return"}, {2, "Escape"}, // player 1's keys
                                    {1, "Down"},   {1, "Return"}, {1, "Down"},                  // graphics; BACK
                                    {1, "Right"},  {1, "Return"}, {2, "Escape"},                // advanced
                                    {1, "Down"},   {1, "Return"}, {2, "Escape"},                // sound
                                    {6, "Up"},     {2, "Down"},   {1, "Return"},                // the hall of fame
                                    {3, "Right"},  {1, "Return"},                               // "More options..."
                                    {3, "Up"},     {1, "Return"},                               // reset scores
                                    {3, "Left"},   {1, "Return"}, {2, "Escape"},                // YES; back to the menu
                                    {2, "Down"},   {1, "Return"}, {1, "Escape"},                // the credits
                                    {1, "Up"},     {1, "Return"},                               // the options hub
                                    {6, "Up"},     {3, "Down"},   {2, "Right"},  {1, "Return"}, // HELP
                                    {3, "Up"},     {1, "Return"}}));                            // Documentation
    const char* path = std::getenv("PATH");
    ChildRun run("program-options",
                 menusOnly({{"KZ5_INPUT_SCRIPT", script}, {"PATH", opener.string() + ":" + (path ? path : "")}}), {},
                 programPath(), WINDOWED);
    const std::string top = "ContextManager::tickContents(): Top screen: ";
    ASSERT_EQ(run.wait(240.0), 0) << run.output();
    const auto lines = run.logLines();
    const std::vector<std::string> expected = {top + "MyMainMenu",
                                               top + "ContextOptions",
                                               top + "ContextGameplayOptions",
                                               top + "ContextOptions",
                                               top + "ContextControls",
                                               top + "ContextKeyBindings",
                                               top + "ContextControls",
                                               top + "ContextOptions",
                                               top + "ContextGraphicsOptions",
                                               top + "ContextAdvancedOptions",
                                               top + "ContextGraphicsOptions",
                                               top + "ContextOptions",
                                               top + "ContextSoundOptions",
                                               top + "ContextOptions",
                                               top + "MyMainMenu",
                                               "Global::saveUserData(): Saving.",
                                               top + "ContextHighScores",
                                               top + "ContextHighScoreOptions",
                                               top + "ContextPopup",
                                               top + "ContextHighScoreOptions",
                                               top + "ContextHighScores",
                                               top + "MyMainMenu",
                                               top + "ContextCredits",
                                               top + "MyMainMenu",
                                               top + "ContextOptions",
                                               top + "ContextHelp",
                                               "Zeq::~Zeq(): Initiating shutdown..."};
    const int missing = firstOutOfOrder(lines, expected);
    ASSERT_LT(missing, 0) << expected[size_t(missing)];
    const std::string readme = fs::canonical(fs::path(programPath()).parent_path() / "readme.htm").string();
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(record); }));
    EXPECT_EQ(testsupport::readBytes(record), "1|" + readme);
    // Closing the video page unchanged resets nothing.
    EXPECT_EQ(countLines(lines, "Restarting to apply configuration."), 0);
    expectCleanShutdown(lines);
    const std::vector<uint8_t> first = savedConfiguration(run.dataFolder());
    ASSERT_EQ(first.size(), 3288u);
    EXPECT_EQ(first[TUTORIAL_OFFSET], 0) << "switched off on the gameplay page";

    // The second start: the start-up screens skipped, the main menu saves what was loaded.
    std::map<std::string, std::string> files;
    for (const char* name : {"KZ5.hst", "KZ5.pro", "KZ5.cfg"})
        files[name] = testsupport::readBytes(run.dataFolder() / name);
    const std::string again = writeScript("program-script-options-again", keyEverySecond({{3, "Escape"}}));
    ChildRun second("program-options-again", headless({{"KZ5_INPUT_SCRIPT", again}}), {}, programPath(), "", files);
    testsupport::waitUntil(
        [&] {
            const auto lines = second.logLines();
            const int menu = findLine(lines, top + "MyMainMenu");
            return (menu >= 0 && findLine(lines, "Global::saveUserData(): Saving.", menu) >= 0) ||
                   findLine(lines, "Zeq::~Zeq(): Initiating shutdown...") >= 0;
        },
        std::chrono::seconds(60));
    kill(second.pid, SIGTERM);
    ASSERT_EQ(second.wait(), 0) << second.output();
    EXPECT_LT(findLine(second.logLines(), top + "ContextPlayerName"), 0) << "the player is known";
    const std::vector<uint8_t> kept = savedConfiguration(second.dataFolder());
    ASSERT_EQ(kept.size(), 3288u);
    EXPECT_EQ(kept[TUTORIAL_OFFSET], 0) << "read back from the file";
}

// The hub's language button opens the language screen over the options, and Escape leaves it as
// it leaves every page: the options show again, with a screenshot (F9) of each, and the program
// is not started again.
TEST(ProgramScriptedTest, TheLanguageScreenFromTheOptionsIsLeftWithEscapeWithoutARestart)
{
    // From the hub's first button five rows down: controls, graphics, sound, the network wizard's
    // and Help's, the language.
    const std::string text = keyEverySecond({{3, "Escape"},
                                             {1, "A"},
                                             {1, "Return"},
                                             {6, "Up"},
                                             {3, "Down"},
                                             {1, "Return"},
                                             {6, "Up"},
                                             {5, "Down"},
                                             {1, "Return"},
                                             {1, "F9"},
                                             {1, "Escape"},
                                             {1, "F9"}});
    const std::string script = writeScript("program-script-language", text);
    ChildRun run("program-language", menusOnly({{"KZ5_INPUT_SCRIPT", script}}), {}, programPath(), WINDOWED);
    const std::string top = "ContextManager::tickContents(): Top screen: ";
    testsupport::waitUntil(
        [&] {
            const auto lines = run.logLines();
            return findLine(lines, "MessageLoop::feedInputScript(): Input script done.") >= 0 ||
                   findLine(lines, "Zeq::~Zeq(): Initiating shutdown...") >= 0;
        },
        std::chrono::seconds(90));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    const auto lines = run.logLines();
    // One engine from the first start on: a restart would have written the log anew.
    const std::vector<std::string> expected = {"Loader::loadStuff(): Multilanguage mode (-2).",
                                               top + "MyMainMenu",
                                               top + "ContextOptions",
                                               top + "ContextLanguageSelect",
                                               top + "ContextOptions",
                                               "MessageLoop::feedInputScript(): Input script done."};
    const int missing = firstOutOfOrder(lines, expected);
    ASSERT_LT(missing, 0) << expected[size_t(missing)];
    EXPECT_EQ(countLines(lines, "Zeq::Zeq(): Started."), 1);
    EXPECT_EQ(countLines(lines, top + "ContextLanguageSelect"), 1);
    int shots = 0;
    for (const auto& entry : fs::directory_iterator(run.dataFolder()))
        shots += entry.path().extension() == ".bmp";
    EXPECT_EQ(shots, 2) << "the language screen, then the options after Escape";
    expectCleanShutdown(lines);
}

// The career screens from an empty data folder, one key a second: the start-up screens skipped
// and a name given, the main menu's start button, then from the hub's fly mission one row down at a
// time into the customization, the unlockables, the medals and the statistics, each with a
// screenshot (F9) and left with Escape.
TEST(ProgramScriptedTest, TheHubLeadsIntoEachCareerScreenAndBackFromAFirstStart)
{
    std::string text;
    double at = 1.0;
    const auto keys = [&](int count, const char* key) {
        for (int i = 0; i < count; ++i, at += 1.0)
            text += std::to_string(int(at)) + " " + key + "\n";
    };
    keys(3, "Escape"); // the splash, the intro, the beta notice
    keys(1, "A");      // the name entry
    keys(1, "Return");
    keys(6, "Up"); // the main menu: onto the greeting
    keys(1, "Down");
    keys(1, "Return"); // start: the hub
    keys(6, "Up");     // fly mission
    keys(1, "Down");   // customize
    keys(1, "Return");
    keys(1, "F9");
    keys(1, "Escape");
    for (int screen = 0; screen < 3; ++screen) { // unlockables, medals, statistics
        keys(1, "Down");
        keys(1, "Return");
        keys(1, "F9");
        keys(1, "Escape");
    }
    const std::string script = writeScript("program-script-career", text);
    ChildRun run("program-career", menusOnly({{"KZ5_INPUT_SCRIPT", script}}), {}, programPath(), WINDOWED);
    const std::string top = "ContextManager::tickContents(): Top screen: ";
    // Until the hub is back after the last screen (its fifth time on top), or the program has ended.
    const auto done = [&] {
        const auto lines = run.logLines();
        return countLines(lines, top + "ContextStartGame") >= 5 ||
               findLine(lines, "Zeq::~Zeq(): Initiating shutdown...") >= 0;
    };
    testsupport::waitUntil(done, std::chrono::seconds(120));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    const auto lines = run.logLines();
    const std::vector<std::string> expected = {top + "MyMainMenu",
                                               top + "ContextPlayerName",
                                               top + "MyMainMenu",
                                               top + "ContextStartGame",
                                               top + "ContextCustomization",
                                               top + "ContextStartGame",
                                               top + "ContextCareerUnlockables",
                                               top + "ContextStartGame",
                                               top + "ContextCareerMedals",
                                               top + "ContextStartGame",
                                               top + "ContextCareerStatistics",
                                               top + "ContextStartGame"};
    const int missing = firstOutOfOrder(lines, expected);
    ASSERT_LT(missing, 0) << expected[size_t(missing)];
    EXPECT_EQ(countLines(lines, "Top screen: ContextFlyMission"), 0);
    expectCleanShutdown(lines);
}

TEST(ProgramScriptedTest, AScriptLineThatDoesNotParseStopsTheProgramBeforeItsWindow)
{
    const std::string script = writeScript("program-script-bad", "1 Escape\n2 Escape\n3 Retrun\n");
    ChildRun run("program-script-bad-run", headless({{"KZ5_INPUT_SCRIPT", script}}));
    EXPECT_EQ(run.wait(), 1);
    EXPECT_EQ(run.output(), "KZ5_INPUT_SCRIPT: " + script + ":3: unknown key 'Retrun'\n");
    EXPECT_FALSE(fs::exists(run.logPath()));
}

TEST(ProgramScriptedTest, AnEndlessScriptStopsTheProgramBeforeItsWindowWithOneLine)
{
    // Read whole, /dev/zero would fill the memory before the window opens.
    ChildRun run("program-script-endless", headless({{"KZ5_INPUT_SCRIPT", "/dev/zero"}}));
    EXPECT_EQ(run.wait(), 1);
    EXPECT_EQ(run.output(), "KZ5_INPUT_SCRIPT: /dev/zero:1: line without end (longer than 1024 bytes)\n");
    EXPECT_FALSE(fs::exists(run.logPath()));
}

} // namespace
