// Solo games of the real program that its autopilot plays, from an empty data folder and wave by
// wave: the server and the client build the same formation, the wave ends by itself and the
// program closes cleanly after the wave asked.
#include "support/TestSupport.h"
#include "tests/game/main/ProgramRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace programrun;

namespace
{

TEST(ProgramAutoplayTest, StartsASoloGameFromTheMenuAndPlaysTheFirstWavesThrough)
{
    // From an empty data folder, as a first start; the ship flies itself, ten times as fast.
    ChildRun run("program-solo",
                 headless({{"KZ5_START_GAME", "solo"}, {"KZ5_AUTOPLAY", "10"}, {"KZ5_STOP_AFTER_WAVE", "1"}}));
    ASSERT_EQ(run.wait(180.0), 0) << run.output();
    const auto lines = run.logLines();
    int at = -1;
    for (const char* text : {"ContextNetManager::ContextNetManager(): Starting net manager for gametype 0, "
                             "bFriendsGame=0, bDoNotMatch=0",
                             "ContextNetManager::onStateChange(): State=6",
                             "ContextNetManager::onStateChange(): State=7", "MessageViewer::addMessage(): > Play!"}) {
        const int next = findLine(lines, text, at + 1);
        ASSERT_GT(next, at) << text;
        at = next;
    }
    // The server and the client each built the first wave's formation, and built it alike.
    const std::string formation = "Wave::logFormation(): Wave 0 (WaveFirst): 48 objects: 1 EnemyQueueKeepN, 9 "
                                  "EnemyQueueTimed, 3 GridFormation, 6 NavEnemy, 5 Quoblin, 24 Quobling";
    EXPECT_EQ(countLines(lines, "Wave::logFormation(): "), 4);
    const int server = findLine(lines, formation, at + 1);
    ASSERT_GT(server, at);
    const int client = findLine(lines, formation, server + 1);
    ASSERT_GT(client, server);
    // The ship shot every creature down: the wave ended by itself, and the game closed after it.
    EXPECT_EQ(countLines(lines, "still running after 180 s"), 0);
    EXPECT_EQ(countLines(lines, "Autoplay: wave "), 0);
    const int next = findLine(lines, "GameController::enterWaveEnd(): Wave is now 1", client + 1);
    ASSERT_GT(next, client);
    // Then the second wave, its grid of cells, built alike too, and shot down as well.
    const std::string second = "Wave::logFormation(): Wave 1 (WaveClassic2x2D): 32 objects: 16 Quoblin, 16 Quobling";
    const int server2 = findLine(lines, second, next + 1);
    ASSERT_GT(server2, next);
    const int client2 = findLine(lines, second, server2 + 1);
    ASSERT_GT(client2, server2);
    const int after = findLine(lines, "GameController::enterWaveEnd(): Wave is now 2", client2 + 1);
    ASSERT_GT(after, client2);
    EXPECT_GT(findLine(lines, "GameController::enterWaveEnd(): Wave 1 has ended; closing.", after + 1), after);
    expectCleanShutdown(lines);
}

TEST(ProgramAutoplayTest, AutoplayPlaysALevelWaveAndClosesAfterTheWaveAsked)
{
    // A wave of the first planet with a level: its level-playing wave is played, not skipped (a
    // wave whose class the program lacks is skipped: the autoplay tests of the controller show
    // that, as long as there is one).
    ChildRun run("program-autoplay",
                 headless({{"KZ5_START_GAME", "solo"},
                           {"KZ5_AUTOPLAY", "10"},
                           {"KZ5_START_WAVE", "30"},
                           {"KZ5_STOP_AFTER_WAVE", "30"}}),
                 {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(240.0), 0) << run.output();
    const auto lines = run.logLines();
    EXPECT_EQ(countLines(lines, "is not built"), 0);
    const int formation = lineWith(lines, "Wave::logFormation(): Wave 30 (WavePlayLevel): 0 objects");
    ASSERT_GE(formation, 0);
    const int next = lineWith(lines, "Wave is now 31", formation);
    EXPECT_GT(next, formation);
    EXPECT_GT(lineWith(lines, "Wave 30 has ended; closing.", next), next);
    // The game began at wave 30: no other wave was made.
    EXPECT_EQ(countLines(lines, "Wave::logFormation(): Wave 31"), 0);
    expectCleanShutdown(lines);
}

// What the server logs when a scripted run loses its last ship before its stop wave ended (the
// program then closes).
const std::string GAME_OVER_LINE = "Game over in wave ";

TEST(ProgramAutoplayTest, AutoplayPlaysEachEarlyWaveThroughAlike)
{
    // Each wave alone, from an empty data folder, the ship flying itself ten times as fast; the
    // copies run side by side. The formation lines begin as given (whole, but for random sizes), at
    // the headless screen's size.
    struct Row {
        int wave;
        const char* formation;
    };
    const Row rows[] = {
        {1, "Wave 1 (WaveClassic2x2D): 32 objects: 16 Quoblin, 16 Quobling"},
        {2, "Wave 2 (WaveBarrierIntroduction5): 41 objects: 16 Barrier5Type0, 6 EnemyQueueTimed, 1 GridFormation, "
            "2 PathRunner, 16 Quoblin"},
        // Half the headless screen's 480 high: rows of 3, 5, 6, 7, 9, 10, 12 and 13.
        {3, "Wave 3 (WaveAmphitheatre): 75 objects: 1 EnemyQueueKeepN, 8 NavEnemy, 1 PathRunner, 35 Quoblin, "
            "30 Quobling"},
        {5, "Wave 5 (WaveSurfing): 234 objects: 1 EnemyQueueKeepN, 4 EnemyQueueTimed, 64 NavEnemy, 5 PathRunner, "
            "96 Quoblin, 64 Quobling"},
        // Random school sizes: the start of the line.
        {22, "Wave 22 (WaveSwimming5): "},
        // The blocks come up through the bottom of the screen, where the ship flies: it dodges them.
        {63, "Wave 63 (WaveUShape): 157 objects: 1 EnemyQueueKeepN, 6 GridFormation, 6 NavEnemy, 52 Quoblin, "
             "92 Quobling"},
    };
    std::vector<std::unique_ptr<ChildRun>> runs;
    for (const Row& row : rows) {
        const std::string n = std::to_string(row.wave);
        runs.push_back(std::make_unique<ChildRun>("program-wave-" + n,
                                                  headless({{"KZ5_START_GAME", "solo"},
                                                            {"KZ5_AUTOPLAY", "10"},
                                                            {"KZ5_START_WAVE", n},
                                                            {"KZ5_STOP_AFTER_WAVE", n}}),
                                                  std::vector<std::string>{}, programPath(), WINDOWED));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.wave);
        ASSERT_EQ(runs[i]->wait(WAVE_RUN_LIMIT), 0) << runs[i]->output();
        const auto lines = runs[i]->logLines();
        // The server and the client each logged the formation, the same line.
        const std::string prefix = "Wave::logFormation(): ";
        ASSERT_EQ(countLines(lines, prefix), 2);
        const int server = lineWith(lines, prefix);
        const int client = lineWith(lines, prefix, server + 1);
        EXPECT_EQ(lines[size_t(server)], lines[size_t(client)]);
        const std::string logged = lines[size_t(server)].substr(lines[size_t(server)].find(prefix));
        EXPECT_EQ(logged.rfind(prefix + row.formation, 0), 0u) << logged;
        EXPECT_GT(lineWith(lines, "Wave is now " + std::to_string(row.wave + 1), client), client);
        EXPECT_EQ(countLines(lines, "still running after 180 s"), 0);
        EXPECT_EQ(countLines(lines, GAME_OVER_LINE), 0) << "the ship lived through the wave";
        EXPECT_EQ(countLines(lines, "Autoplay: wave "), 0) << "every wave on the way is built";
        expectCleanShutdown(lines);
    }
}

// Plays global wave `wave` alone from an empty data folder, the ship flying itself ten times as
// fast: both roles log the same formation line (`formation`, whole), the wave ends before the 180 s
// limit, the next wave follows and the program closes cleanly after it.
void playWaveAloneAndExpectItAlike(const std::string& runName, int wave, const std::string& formation)
{
    const std::string n = std::to_string(wave);
    ChildRun run(
        runName,
        headless(
            {{"KZ5_START_GAME", "solo"}, {"KZ5_AUTOPLAY", "10"}, {"KZ5_START_WAVE", n}, {"KZ5_STOP_AFTER_WAVE", n}}),
        {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(WAVE_RUN_LIMIT), 0) << run.output();
    const auto lines = run.logLines();
    ASSERT_EQ(countLines(lines, "Wave::logFormation(): "), 2);
    const int server = lineWith(lines, formation);
    ASSERT_GE(server, 0);
    const int client = lineWith(lines, formation, server + 1);
    ASSERT_GT(client, server);
    EXPECT_EQ(countLines(lines, "still running after 180 s"), 0);
    EXPECT_EQ(countLines(lines, "Autoplay: wave "), 0);
    const int next =
        lineWith(lines, "GameController::enterWaveEnd(): Wave is now " + std::to_string(wave + 1), client + 1);
    ASSERT_GT(next, client);
    EXPECT_GT(lineWith(lines, "GameController::enterWaveEnd(): Wave " + n + " has ended; closing.", next + 1), next);
    expectCleanShutdown(lines);
}

TEST(ProgramAutoplayTest, AutoplayPlaysTheCornFireworksThroughAlike)
{
    // Alone, so that the copies above keep their share of the machine: twelve fireworks rise one
    // after another under the reversed camera, the ship flying itself ten times as fast.
    playWaveAloneAndExpectItAlike(
        "program-wave-47", 47,
        "Wave::logFormation(): Wave 47 (WaveCornFireworks): 13 objects: 12 CornFirework, 1 EnemyQueueTimed");
}

TEST(ProgramAutoplayTest, AutoplayPlaysTheCrossingsAlikeUntilTheWaveOrTheShipIsDone)
{
    // The crossers and their bombs fly through the pilot's low patrol: the run ends with the wave
    // (about 6,400 frames; the program then closes) or, should the pilot lose its last ship, with
    // the game over (the program closes then too), either way after both peers built the same
    // formation.
    ChildRun run("program-wave-61",
                 headless({{"KZ5_START_GAME", "solo"},
                           {"KZ5_AUTOPLAY", "10"},
                           {"KZ5_START_WAVE", "61"},
                           {"KZ5_STOP_AFTER_WAVE", "61"},
                           {"KZ5_QUIT_AFTER_FRAMES", "12000"}}),
                 {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(WAVE_RUN_LIMIT), 0) << run.output();
    const auto lines = run.logLines();
    const std::string formation = "Wave::logFormation(): Wave 61 (Wave360Crossing): 31 objects: 1 EnemyQueueTimed, 15 "
                                  "Quobling, 15 UfoPilotBomber";
    ASSERT_EQ(countLines(lines, "Wave::logFormation(): "), 2);
    const int server = lineWith(lines, formation);
    ASSERT_GE(server, 0);
    const int client = lineWith(lines, formation, server + 1);
    ASSERT_GT(client, server);
    const bool bEnded = lineWith(lines, "Wave is now 62", client) > client;
    const bool bGameOver = lineWith(lines, GAME_OVER_LINE, client) > client;
    EXPECT_TRUE(bEnded || bGameOver);
    EXPECT_EQ(countLines(lines, "still running after 180 s"), 0);
    expectCleanShutdown(lines);
}

TEST(ProgramAutoplayTest, AutoplayPlaysATrafficWaveThroughAlike)
{
    // As the early waves: alone from an empty data folder, the ship flying itself ten times as fast.
    // The formation line is the same on the server and the client, whole at the headless screen's
    // size.
    struct Row {
        int wave;
        const char* formation;
    };
    const Row rows[] = {
        {41, "Wave 41 (Wave4Astronauts): 25 objects: 4 Astronaut5, 2 EnemyQueueTimed, 3 PathRunner, 16 Quobling"},
    };
    std::vector<std::unique_ptr<ChildRun>> runs;
    for (const Row& row : rows) {
        const std::string n = std::to_string(row.wave);
        runs.push_back(std::make_unique<ChildRun>("program-traffic-" + n,
                                                  headless({{"KZ5_START_GAME", "solo"},
                                                            {"KZ5_AUTOPLAY", "10"},
                                                            {"KZ5_START_WAVE", n},
                                                            {"KZ5_STOP_AFTER_WAVE", n}}),
                                                  std::vector<std::string>{}, programPath(), WINDOWED));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.wave);
        ASSERT_EQ(runs[i]->wait(WAVE_RUN_LIMIT), 0) << runs[i]->output();
        const auto lines = runs[i]->logLines();
        const std::string prefix = "Wave::logFormation(): ";
        ASSERT_EQ(countLines(lines, prefix), 2);
        int last = -1;
        for (int at = lineWith(lines, prefix); at >= 0; at = lineWith(lines, prefix, at + 1)) {
            EXPECT_EQ(lines[size_t(at)].substr(lines[size_t(at)].find(prefix)), prefix + row.formation);
            last = at;
        }
        EXPECT_GT(lineWith(lines, "Wave is now " + std::to_string(row.wave + 1), last), last);
        EXPECT_EQ(countLines(lines, "still running after 180 s"), 0);
        EXPECT_EQ(countLines(lines, "Autoplay: wave "), 0);
        expectCleanShutdown(lines);
    }
}

TEST(ProgramAutoplayTest, AutoplayPlaysTheLaneMergeThroughAlike)
{
    // The four-lane merge alone from an empty data folder, the ship flying itself ten times as fast:
    // whatever it does not shoot leaves at the far side, so the four phases pass one after another
    // and the wave ends by itself, after both peers built the same formation.
    playWaveAloneAndExpectItAlike("program-lanes-26", 26,
                                  "Wave::logFormation(): Wave 26 (Wave4LaneCrossing): 245 objects: 1 EnemyQueueKeepN, "
                                  "4 EnemyQueueTimed, 48 NavEnemy, 80 Quoblin, 100 Quobling, 12 UfoPilotBomber");
}

TEST(ProgramAutoplayTest, AutoplayPlaysOnFromWaveThreeThroughTheSafeboxFlybyIntoWaveFive)
{
    // The campaign's fifth wave is the first safebox fly-by; a solo game started at wave 3 plays
    // it next and goes on, the ship flying itself ten times as fast. On its first use the fly-by
    // holds only the barriers and the safebox, whose pass (or its destruction) ends the wave.
    ChildRun run("program-safebox-flyby",
                 headless({{"KZ5_START_GAME", "solo"},
                           {"KZ5_AUTOPLAY", "10"},
                           {"KZ5_START_WAVE", "3"},
                           {"KZ5_STOP_AFTER_WAVE", "4"}}),
                 {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(WAVE_RUN_LIMIT), 0) << run.output();
    const auto lines = run.logLines();
    const std::string prefix = "Wave::logFormation(): ";
    ASSERT_EQ(countLines(lines, prefix), 4);
    const int third = lineWith(lines, prefix + "Wave 3 (WaveAmphitheatre): ");
    ASSERT_GE(third, 0);
    const int fourth = lineWith(lines, "GameController::enterWaveEnd(): Wave is now 4", third);
    ASSERT_GT(fourth, third);
    // Both roles built the fly-by alike, then the game went on to wave 5 and closed after wave 4.
    const std::string flyby = prefix + "Wave 4 (WaveSafeboxFlyby): 53 objects: 12 Barrier5Type3, 39 EnemyQueueKeepN, "
                                       "1 GridFormation, 1 Safebox";
    const int server = lineWith(lines, flyby, fourth);
    ASSERT_GT(server, fourth);
    const int client = lineWith(lines, flyby, server + 1);
    ASSERT_GT(client, server);
    const int fifth = lineWith(lines, "GameController::enterWaveEnd(): Wave is now 5", client);
    ASSERT_GT(fifth, client);
    EXPECT_GT(lineWith(lines, "GameController::enterWaveEnd(): Wave 4 has ended; closing.", fifth + 1), fifth);
    EXPECT_EQ(countLines(lines, "still running after 180 s"), 0);
    EXPECT_EQ(countLines(lines, "Autoplay: wave "), 0) << "every wave on the way is built";
    expectCleanShutdown(lines);
}

TEST(ProgramAutoplayTest, AutoplayPlaysTheSplitCurtainsOfTheRoamingWavesThroughAlike)
{
    // Alone from an empty data folder, the ship flying itself ten times as fast: the curtains'
    // three stages pour down their curves and leave by themselves, so the wave ends without the
    // pilot having to shoot them all. Both peers log the same formation, whole at the headless
    // screen's size, and the game closes after the wave.
    playWaveAloneAndExpectItAlike("program-roamers-12", 12,
                                  "Wave::logFormation(): Wave 12 (WaveSplitCurtains): 184 objects: 1 EnemyQueueKeepN, "
                                  "3 EnemyQueueTimed, 24 NavEnemy, 12 PathRunner, 72 Quoblin, 72 Quobling");
}

TEST(ProgramAutoplayTest, AutoplayPlaysTheBowTieThroughAlike)
{
    // The bow tie's three trains ride their curves once and leave: the wave ends whether or not the
    // pilot shoots them, after both peers built the same formation, and the game then closes.
    playWaveAloneAndExpectItAlike("program-trains-15", 15,
                                  "Wave::logFormation(): "
                                  "Wave 15 (WaveBowKnot): 154 objects: 1 EnemyQueueKeepN, 3 EnemyQueueTimed, "
                                  "36 NavEnemy, 6 PathRunner, 54 Quoblin, 54 Quobling");
}

TEST(ProgramAutoplayTest, AutoplayPlaysAColumnWaveThroughAlike)
{
    // The parade alone from an empty data folder, the ship flying itself ten times as fast: both
    // roles log the same formation, whole at the headless screen's size, and the wave ends by
    // itself before the program closes.
    playWaveAloneAndExpectItAlike(
        "program-columns-40", 40,
        "Wave::logFormation(): Wave 40 (WavePilotIntroduction): 41 objects: 9 NavFollower, 32 QuoblinHeavy");
}

TEST(ProgramAutoplayTest, AutoplayFightsTheFirstMothershipAndCloses)
{
    // The first boss alone from an empty data folder, the ship flying itself ten times as fast: both
    // roles put the same one boss on the field and the server logs its fight. The boss comes back
    // into view on every loop, so the pilot wears it down and the wave ends by itself (docs/CAMPAIGN.md
    // has its time in a current run), before the autopilot's limit for this fight; then the program
    // closes cleanly. The frame limit (some 640 s of game time at 100 frames a second) only stops a
    // run that hangs.
    ChildRun run("program-boss-9",
                 headless({{"KZ5_START_GAME", "solo"},
                           {"KZ5_AUTOPLAY", "10"},
                           {"KZ5_START_WAVE", "9"},
                           {"KZ5_STOP_AFTER_WAVE", "9"},
                           {"KZ5_QUIT_AFTER_FRAMES", "64000"}}),
                 {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(2.0 * WAVE_RUN_LIMIT), 0) << run.output();
    const auto lines = run.logLines();
    const std::string formation = "Wave::logFormation(): Wave 9 (WaveBossMothershipA): 1 objects: 1 BossMothershipA";
    ASSERT_EQ(countLines(lines, "Wave::logFormation(): "), 2);
    const int server = lineWith(lines, formation);
    ASSERT_GE(server, 0);
    const int client = lineWith(lines, formation, server + 1);
    ASSERT_GT(client, server);
    EXPECT_GT(lineWith(lines, "Boss BossMothershipA: state"), 0);
    EXPECT_EQ(countLines(lines, "is not built"), 0);
    EXPECT_GT(lineWith(lines, "Autoplay: done with wave 9 (WaveBossMothershipA) after", client), client);
    EXPECT_EQ(countLines(lines, "still running after"), 0);
    EXPECT_GT(lineWith(lines, "Wave is now 10", client), client);
    expectCleanShutdown(lines);
}

TEST(ProgramAutoplayTest, AutoplayPlaysTheOneCreatureTestWaveByItsClassId)
{
    // Started by its class id, the test wave is wave 0 with one young creature; the pilot shoots it
    // (or the 180 s limit ends the wave), and the program closes after wave 0.
    ChildRun run("program-test-quobling",
                 headless({{"KZ5_START_GAME", "solo"},
                           {"KZ5_AUTOPLAY", "10"},
                           {"KZ5_START_WAVE", "0x8fc48f73"},
                           {"KZ5_STOP_AFTER_WAVE", "0"}}),
                 {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(WAVE_RUN_LIMIT), 0) << run.output();
    const auto lines = run.logLines();
    const std::string formation = "Wave::logFormation(): Wave 0 (WaveTestQuobling): 1 objects: 1 Quobling";
    ASSERT_EQ(countLines(lines, "Wave::logFormation(): "), 2);
    const int server = lineWith(lines, formation);
    ASSERT_GE(server, 0);
    const int client = lineWith(lines, formation, server + 1);
    ASSERT_GT(client, server);
    EXPECT_GT(lineWith(lines, "GameController::enterWaveEnd(): Wave 0 has ended; closing.", client + 1), client);
    expectCleanShutdown(lines);
}

TEST(ProgramAutoplayTest, AutoplayStartsTheCaveBossTestWaveByItsClassId)
{
    // Started by its class id, the cave-boss test wave is wave 0 with the boss and one young
    // creature alike on both roles. The boss lives far longer than the run: the frame limit closes
    // the program some 20 s of game time into the fight (the frames before the wave vary from run
    // to run by a few hundred), after the boss has entered at 4 s and spat its first pollen at 9 s.
    ChildRun run("program-test-cave",
                 headless({{"KZ5_START_GAME", "solo"},
                           {"KZ5_AUTOPLAY", "10"},
                           {"KZ5_START_WAVE", "0xf5bb296a"},
                           {"KZ5_STOP_AFTER_WAVE", "0"},
                           {"KZ5_QUIT_AFTER_FRAMES", "4500"}}),
                 {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(WAVE_RUN_LIMIT), 0) << run.output();
    const auto lines = run.logLines();
    const std::string formation =
        "Wave::logFormation(): Wave 0 (WaveTestCaveSpitter): 2 objects: 1 BossCaveSpitter, 1 Quobling";
    const int server = lineWith(lines, formation);
    ASSERT_GE(server, 0);
    const int client = lineWith(lines, formation, server + 1);
    ASSERT_GT(client, server);
    EXPECT_GT(lineWith(lines, "Boss BossCaveSpitter: state 1 at 4.0", client), client);
    EXPECT_GT(lineWith(lines, "Boss BossCaveSpitter: state 3 at 9.0", client), client);
    EXPECT_EQ(countLines(lines, "Could not find resource"), 0);
    expectCleanShutdown(lines);
}

} // namespace
