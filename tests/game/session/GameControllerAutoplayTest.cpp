// The game under its test switches, on the two-peer bed: where a game starts (a global wave or a
// wave class played as wave 0), a wave whose class the program lacks skipped under autoplay, and
// a wave that runs too long ended (a boss fight later than a formation), and a lost last life
// given back in a local test run.
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyDamageStage.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/session/Campaign.h"
#include "game/session/GameController.h"
#include "game/session/ProfileData.h"
#include "game/shell/ContextManager.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace testsupport;

namespace
{

bool logged(const NetTestEngine& engine, const std::string& text)
{
    const auto lines = engine.logLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// A game played here saves when a wave ends; the next one must not resume it.
void forgetSavedGames(TestGlobal& game)
{
    for (int kind : {SAVEGAME_WAVE, SAVEGAME_PLANET})
        std::filesystem::remove(
            wideToUtf8(game.profiles.getCurrentProfile().getSavegameFile(kind, game.profiles.getProfilesFilePath())));
}

struct GameControllerAutoplayTest : ::testing::Test {
    GameControllerAutoplayTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        forgetSavedGames(game);
    }
    ~GameControllerAutoplayTest() override { forgetSavedGames(game); }
    bool logged(const std::string& text) const { return ::logged(engine, text); }
    NetTestEngine engine;
    TestGlobal game;
};

} // namespace

TEST_F(GameControllerAutoplayTest, AStartWaveBeginsTheGameWithThatWavesPlanet)
{
    game.testSwitches.startWave = 25;
    PeerGame peers(engine);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        GameController* gc = peers.controller(peer);
        EXPECT_EQ(gc->wave, 25);
        EXPECT_EQ(gc->planet, 2);
        EXPECT_EQ(gc->waveInPlanet, 5);
        ASSERT_NE(gc->currentWave, nullptr);
        // The test's classes take the global wave as their repeat index.
        EXPECT_EQ(gc->currentWave->repeatIndex, 25);
    }
    const auto& history = peers.controller(Peer::SERVER)->stateHistory;
    EXPECT_NE(std::find(history.begin(), history.end(), GameController::STATE_PLANET_INTRO), history.end());
}

TEST_F(GameControllerAutoplayTest, AStartClassPlaysWaveZeroThenTheCampaignGoesOnFromWaveOne)
{
    game.testSwitches.startWaveClassId = TestWaveEndsAtOnce::staticClass()->classId;
    PeerGame peers(engine);
    ASSERT_TRUE(peers.runUntil([&] {
        GameController* gc = peers.controller(Peer::CLIENT);
        return gc->wave == 1 && gc->state == GameController::STATE_PLAYING;
    }));
    // Wave 0 ended at once; wave 1 is the campaign's (here the bed's holding wave).
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        GameController* gc = peers.controller(peer);
        EXPECT_EQ(gc->wave, 1);
        ASSERT_NE(gc->currentWave, nullptr);
        EXPECT_EQ(gc->currentWave->getClass(), TestWaveHolds::staticClass());
        EXPECT_EQ(gc->currentWave->repeatIndex, 1);
    }
    EXPECT_TRUE(logged("Wave is now 1"));
}

TEST_F(GameControllerAutoplayTest, AWaveWhoseClassIsNotBuiltIsSkippedUnderAutoplay)
{
    // A wave whose class this program lacks: one of a planet without a level if there is one, else
    // one of a planet with a level (whose file the bed does not have).
    int32_t skipped = -1;
    for (bool bLevelPlanets : {false, true})
        for (int32_t w = 1; w < Campaign::WAVE_COUNT && skipped < 0; ++w) {
            const int32_t planet = w / 10;
            const bool bLevel = planet == 3 || planet == 5 || planet == 7 || planet == 10;
            if (bLevel == bLevelPlanets && !Campaign::findWaveClass(w)) skipped = w;
        }
    if (skipped < 0) GTEST_SKIP() << "every wave class is built";
    const Campaign::WaveEntry& entry = Campaign::waveEntry(skipped);
    game.testSwitches.autoplay = 1;
    game.testSwitches.startWave = skipped;
    // The bed holds no pictures for a planet's screen overlays (the water's caustics): the lowest
    // detail shows none.
    game.configuration.detail = 0;
    PeerGame peers(engine, false);
    GameController::waveFactory = nullptr;
    ASSERT_TRUE(peers.runUntil([&] { return peers.controller(Peer::CLIENT)->wave > skipped; }, 30.0));

    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", entry.classId);
    EXPECT_TRUE(logged("Autoplay: wave " + std::to_string(skipped) + " (" + N(UString(entry.className)) + ", " + hex +
                       ") is not built; skipped."));
    EXPECT_TRUE(logged("Wave is now " + std::to_string(skipped + 1)));
    // On both peers the wave ended as it started: no build, no play.
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        const auto& history = peers.controller(peer)->stateHistory;
        auto start = std::find(history.begin(), history.end(), GameController::STATE_WAVE_START);
        ASSERT_NE(start, history.end());
        ASSERT_NE(start + 1, history.end());
        EXPECT_EQ(*(start + 1), GameController::STATE_WAVE_END);
    }
    peers.expectSameObjects();
}

TEST(AutoplayGuardTest, AWaveStillRunningAtItsLimitIsEndedOnlyUnderAutoplayABossFightAfterLonger)
{
    // A formation gets 180 s of game time, a boss fight 600 s or what its wave asks for beyond
    // that (a formation's wave cannot ask for more); what holds the wave is logged as it ends, a
    // boss with its health.
    struct Case {
        int32_t autoplay;
        bool bBossFight;
        double fightTime;
        double limit;
        bool bEnded;
    };
    const Case cases[] = {
        {0, false, 0.0, 180.0, false},   {1, false, 0.0, 180.0, true},  {0, true, 0.0, 600.0, false},
        {1, true, 0.0, 600.0, true},     {1, true, 300.0, 600.0, true}, {1, true, 5400.0, 5400.0, true},
        {1, false, 5400.0, 180.0, true},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.autoplay) + (c.bBossFight ? "-boss-" : "-formation-") +
                                 std::to_string(static_cast<int>(c.fightTime));
        SCOPED_TRACE(name);
        NetTestEngine engine("autoplay-guard-" + name);
        TestGlobal game;
        forgetSavedGames(game);
        game.testSwitches.autoplay = c.autoplay;
        PeerGame peers(engine);
        GameController* server = peers.controller(Peer::SERVER);
        ASSERT_EQ(server->state, GameController::STATE_PLAYING);
        ASSERT_NE(server->currentWave, nullptr);
        server->currentWave->bBossWave = c.bBossFight;
        server->currentWave->autoplayFightTime = c.fightTime;
        EXPECT_EQ(server->autoplayWaveLimit(), c.limit);
        // What holds it: one staged enemy, worn down by a third.
        auto* boss = new EnemyDamageStage;
        boss->maxHealth = 160000;
        boss->health = 106667;
        boss->position = V3(12.0f, 345.0f, 0.0f);
        server->enemyLayer->addChild(boss);
        // The bed's wave never finishes by itself.
        for (double before : {179.5, 599.5, c.limit - 0.5}) {
            if (before >= c.limit) continue;
            server->timeInState = before;
            peers.frames(20);
            EXPECT_EQ(server->state, GameController::STATE_PLAYING) << "not before " << c.limit << " s";
        }
        peers.frames(30);
        EXPECT_EQ(server->state != GameController::STATE_PLAYING, c.bEnded);
        char line[96];
        std::snprintf(line, sizeof line, "Autoplay: wave 0 (TestWaveHolds) still running after %.0f s; ended.",
                      c.limit);
        EXPECT_EQ(logged(engine, line), c.bEnded);
        EXPECT_EQ(
            logged(engine, "Autoplay: left in the wave: EnemyDamageStage at (12, 345), 106,667 of 160,000 health."),
            c.bEnded);
        forgetSavedGames(game);
    }
}

TEST(AutoplayStopTest, AGameOverBeforeTheStopWaveClosesTheProgram)
{
    // A scripted run waiting for a wave that will never end must not sit in the menus after a
    // game over; without the switch a game over closes nothing.
    struct Case {
        int32_t stopAfterWave;
        bool bQuits;
    };
    for (const Case& c : {Case{-1, false}, Case{5, true}}) {
        SCOPED_TRACE(c.stopAfterWave);
        NetTestEngine engine("autoplay-stop-" + std::to_string(c.stopAfterWave + 1));
        TestGlobal game;
        forgetSavedGames(game);
        game.contextManager = new ContextManager();
        game.testSwitches.autoplay = 1;
        game.testSwitches.stopAfterWave = c.stopAfterWave;
        PeerGame peers(engine);
        peers.on(Peer::SERVER,
                 [&] { peers.controller(Peer::SERVER)->netGotoState(GameController::STATE_GAME_OVER, 0.0); });
        peers.frames(10);
        EXPECT_EQ(game.contextManager->bQuit, c.bQuits);
        EXPECT_EQ(logged(engine, "Game over in wave 0, before wave 5 ended; closing."), c.bQuits);
        // Wave 0 never ended.
        EXPECT_FALSE(logged(engine, "Wave is now 1"));
        forgetSavedGames(game);
    }
}

TEST_F(GameControllerAutoplayTest, ALostLastLifeComesBackAsACheatOnlyUnderAutoplayInALocalGame)
{
    struct Row {
        int32_t autoplay;
        int32_t gameType;
        bool bBack;
    };
    const Row rows[] = {
        {10, NetRole::GAME_LOCAL, true},
        {0, NetRole::GAME_LOCAL, false},
        {10, NetRole::GAME_LAN, false},
    };
    const std::string line = "Autoplay: the last life was lost in wave 0; it is given back, counted as a cheat.";
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.autoplay) + " " + std::to_string(row.gameType));
        game.testSwitches.autoplay = row.autoplay;
        const size_t before = engine.logLines().size();
        PeerGame peers(engine);
        for (const char16_t* name : {u"smoke", u"explosion", u"debrisNut", u"debrisScrew", u"debrisPanel"})
            peers.addSprite(name, 128, 32, 4);
        peers.addSprite(u"sparkB", 32, 32, 1);
        auto ship = [&](Peer peer) { return dynamic_cast<PlayerObject*>(peers.player(peer)->ship.get()); };
        ASSERT_TRUE(peers.runUntil([&] { return ship(Peer::CLIENT)->state == PlayerObject::ACTIVE; }, 5.0));
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            peers.role(peer).gameType = row.gameType;
        peers.on(Peer::SERVER, [&] {
            peers.player(Peer::SERVER)->setLives(1);
            ship(Peer::SERVER)->attachedObjects->netDeleteChildren();
            ship(Peer::SERVER)->netGotoState(PlayerObject::ACTIVE, 0.0);
        });
        peers.frames(2);
        peers.on(Peer::SERVER, [&] { ship(Peer::SERVER)->takeDamage(nullptr, 1, 0, V3(), nullptr); });
        peers.frames(4);
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            EXPECT_EQ(peers.player(peer)->bOutOfLives, !row.bBack);
            EXPECT_EQ(peers.player(peer)->lives.get(), row.bBack ? 1 : 0);
            EXPECT_EQ(peers.controller(peer)->cheatCount.get(), row.bBack ? 1 : 0) << "no record from such a run";
        }
        const auto lines = engine.logLines();
        EXPECT_EQ(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                                [&](const std::string& l) { return l.find(line) != std::string::npos; }),
                  row.bBack ? 1 : 0);
        if (row.bBack) {
            EXPECT_TRUE(peers.runUntil([&] { return ship(Peer::CLIENT)->state == PlayerObject::ACTIVE; }, 5.0))
                << "the ship comes back";
        }
    }
}
