// Four players over a hostile network: the world digest that tells where two peers' worlds first
// differ, the short soak through the campaign's first waves (a late joiner and a player who leaves
// and comes back among them), and a planted extra draw of the shared generator that the soak must
// catch at the next checkpoint.
#include "support/NetworkSoak.h"
#include "engine/net/NetRole.h"
#include "game/player/PlayerInfo.h"
#include "game/session/Campaign.h"
#include "game/session/GameController.h"
#include "game/session/ProfileData.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"
#include "support/WorldDigest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

namespace network_soak_test
{

using namespace testsupport;

// A game played here saves when a wave ends; the next one must not resume it.
void forgetSavedGames(TestGlobal& game)
{
    for (int kind : {SAVEGAME_WAVE, SAVEGAME_PLANET})
        std::filesystem::remove(
            wideToUtf8(game.profiles.getCurrentProfile().getSavegameFile(kind, game.profiles.getProfilesFilePath())));
}

struct NetworkSoakTest : ::testing::Test {
    NetworkSoakTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        forgetSavedGames(game);
    }
    ~NetworkSoakTest() override { forgetSavedGames(game); }
    NetTestEngine engine;
    TestGlobal game;
};

void expectClean(const SoakResult& r)
{
    for (const std::string& line : r.reconnects)
        std::cout << "soak: " << line << std::endl;
    for (const std::string& m : r.mismatches)
        ADD_FAILURE() << m;
    for (const std::string& p : r.problems)
        ADD_FAILURE() << p;
    for (const std::string& d : r.endDifferences)
        ADD_FAILURE() << "at the end: " << d;
}

TEST_F(NetworkSoakTest, TheDigestNamesTheFirstObjectFieldAndBothValuesWhereTwoPeersDiffer)
{
    PeerGame peers(engine);
    const WorldDigest same = WorldDigest::take(*peers.server);
    EXPECT_EQ(WorldDigest::firstDifference(same, "server", WorldDigest::take(*peers.client), "client"), "");
    EXPECT_EQ(same.hash(), WorldDigest::take(*peers.client).hash());

    PlayerInfo* player = peers.player(Peer::CLIENT);
    ASSERT_NE(player, nullptr);
    const std::string record = "object " + std::to_string(player->objectUID) + " (PlayerInfo): ";
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
        std::string expected;
    };
    const int32_t score = player->score.get();
    const int32_t index = peers.client->netRandom.index;
    const NetRandom saved = peers.client->netRandom;
    const Case cases[] = {
        {"score", [&] { player->score = score + 250; }, [&] { player->score = score; },
         record + "score is " + std::to_string(score) + " on server, " + std::to_string(score + 250) + " on client"},
        {"generator", [&] { peers.client->netRandom.next(); }, [&] { peers.client->netRandom = saved; },
         "NetRandom: index is " + std::to_string(index) + " on server, "},
        {"generator words", [&] { peers.client->netRandom.state[0] ^= 1u; }, [&] { peers.client->netRandom = saved; },
         "NetRandom: state is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const WorldDigest changed = WorldDigest::take(*peers.client);
        EXPECT_NE(changed.hash(), same.hash());
        const std::string difference = WorldDigest::firstDifference(same, "server", changed, "client");
        EXPECT_EQ(difference.rfind(c.expected, 0), 0u) << difference;
        c.undo();
        EXPECT_EQ(WorldDigest::firstDifference(same, "server", WorldDigest::take(*peers.client), "client"), "");
    }

    // An object one side lacks is named as such, and the objects after it still line up.
    WorldDigest fewer = same;
    ASSERT_GT(fewer.entries.size(), 2u);
    const DigestEntry gone = fewer.entries[1];
    fewer.entries.erase(fewer.entries.begin() + 1);
    EXPECT_EQ(WorldDigest::firstDifference(same, "server", fewer, "client 3"),
              "object " + std::to_string(gone.id) + " (" + gone.className + ") is on server but not on client 3");
}

TEST_F(NetworkSoakTest, APlayerJoiningLateTakesTheKillCountsSoFar)
{
    PeerGameOptions options;
    options.gameType = NetRole::GAME_LAN;
    PeerGame peers(engine, true, options);
    GameController* server = peers.controller(Peer::SERVER);
    // Kills counted on every peer by the kill calls so far (the wave's, the planet's, the game's).
    peers.on(Peer::SERVER, [&] {
        server->waveStatistics.enemiesKilled = 7;
        server->planetStatistics.enemiesKilled = 19;
        server->gameStatistics.enemiesKilled = 40;
    });
    ASSERT_TRUE(peers.join());
    GameController* joiner = peers.controller(Peer::JOINER);
    EXPECT_EQ(joiner->waveStatistics.enemiesKilled.get(), 7);
    EXPECT_EQ(joiner->planetStatistics.enemiesKilled.get(), 19);
    EXPECT_EQ(joiner->gameStatistics.enemiesKilled.get(), 40);
    EXPECT_EQ(WorldDigest::firstDifference(WorldDigest::take(*peers.server), "server", WorldDigest::take(*peers.joiner),
                                           "joiner"),
              "");
}

TEST_F(NetworkSoakTest, ANetworkGamesWaveEndsOnEveryPeerWithoutASoloPlayer)
{
    // The server records the wave's results when it ends; a network game has no one player to
    // save progress for or to give medals to, and must not stop looking for one.
    PeerGameOptions options;
    options.gameType = NetRole::GAME_LAN;
    PeerGame peers(engine, true, options);
    ASSERT_TRUE(peers.join());
    peers.on(Peer::SERVER, [&] { peers.controller(Peer::SERVER)->netGotoState(GameController::STATE_WAVE_END, 0.0); });
    EXPECT_TRUE(peers.runUntil([&] {
        for (Peer peer : {Peer::SERVER, Peer::CLIENT, Peer::JOINER}) {
            const GameController* gc = peers.controller(peer);
            if (gc->wave != 1 || gc->state < GameController::STATE_WAVE_START ||
                gc->state > GameController::STATE_PLAYING)
                return false;
        }
        return true;
    }));
    const auto& history = peers.controller(Peer::SERVER)->stateHistory;
    EXPECT_NE(std::find(history.begin(), history.end(), GameController::STATE_RESULTS), history.end());
    const auto lines = engine.logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("Saving progress") != std::string::npos; }),
              0);
}

TEST_F(NetworkSoakTest, FourAutoplayedClientsOverALossyLaggyLinkKeepOneWorldThroughTheFirstTwoWaves)
{
    // The pilots fly through the input service, as players do.
    HeldKeys keys(engine);
    SoakOptions options;
    options.firstWave = 0;
    options.lastWave = 1;
    options.progress = [](const std::string& line) { std::cout << "soak: " << line << std::endl; };
    const SoakResult r = runNetworkSoak(engine, options);
    std::cout << "soak: " << r.summary() << std::endl;
    expectClean(r);
    EXPECT_GE(r.wavesEnded, 2);
    EXPECT_GT(r.comparisons, r.checkpoints) << "every client compares most checkpoints";
    EXPECT_GT(r.lateJoinerCompared, 0) << "the late joiner never reached a checkpoint";
    EXPECT_GT(r.rejoinerCompared, 0) << "the player who came back never reached a checkpoint";
    EXPECT_TRUE(r.reconnects.empty()) << "a lost accept costs a second, not the join";
    ASSERT_EQ(r.clientBytes.size(), 4u);
    for (int64_t bytes : r.clientBytes)
        EXPECT_GT(bytes, 0);
}

TEST_F(NetworkSoakTest, AnExtraSharedDrawOnOneClientFailsTheNextCheckpointNamingTheWaveAndTheClient)
{
    // The pilots fly through the input service, as players do.
    HeldKeys keys(engine);
    SoakOptions options;
    options.firstWave = 0;
    options.lastWave = 1;
    options.plantWave = 1;
    options.plantClient = 1;
    options.bStopAtMismatch = true;
    const SoakResult r = runNetworkSoak(engine, options);
    ASSERT_GE(r.plantedAfter, 0) << "the client never played wave 1";
    ASSERT_FALSE(r.mismatches.empty()) << "the extra draw went unnoticed";
    EXPECT_EQ(r.firstMismatch, r.plantedAfter + 1) << r.mismatches.front();
    EXPECT_NE(r.mismatches.front().find("(wave 1, "), std::string::npos) << r.mismatches.front();
    EXPECT_NE(r.mismatches.front().find("on client 2"), std::string::npos) << r.mismatches.front();
    EXPECT_NE(r.mismatches.front().find("NetRandom"), std::string::npos) << r.mismatches.front();
}

// The campaign's last wave keeps its number when it ends: the game is won, every peer's game ends
// with it, and the run must end there too, with the late joiner in, instead of taking the ended
// games for lost links and waiting for a next wave that never comes.
TEST_F(NetworkSoakTest, TheCampaignsLastWaveEndsTheRunWithTheGameWon)
{
    HeldKeys keys(engine);
    SoakOptions options;
    options.firstWave = Campaign::WAVE_COUNT - 1;
    options.lastWave = Campaign::WAVE_COUNT - 1;
    options.endWavesAfter = options.lateJoinAfter + 4.0;
    options.maxSeconds = 120.0;
    const SoakResult r = runNetworkSoak(engine, options);
    std::cout << "soak: " << r.summary() << std::endl;
    expectClean(r);
    EXPECT_TRUE(r.bCampaignWon);
    EXPECT_EQ(r.wavesEnded, 1);
    EXPECT_EQ(r.lastWave, Campaign::WAVE_COUNT - 1);
    EXPECT_TRUE(r.reconnects.empty()) << r.reconnects.front();
    EXPECT_GT(r.lateJoinerCompared, 0);
    EXPECT_LT(r.gameSeconds, 60.0) << "the run went on after the game was won";
}

// The long run: every built wave. Not part of the test runs (it takes hours); docs/SOAK.md has the
// command and its last result.
TEST_F(NetworkSoakTest, DISABLED_EveryBuiltWave)
{
    int32_t last = 0;
    for (int32_t w = 0; w < Campaign::WAVE_COUNT; ++w)
        if (Campaign::findWaveClass(w)) last = w;
    // The pilots fly through the input service, as players do.
    HeldKeys keys(engine);
    SoakOptions options;
    options.lastWave = last;
    options.maxSeconds = 200.0 * (last + 1);
    // The pilots fly on a view a second late and would lose the game within the first planets: the
    // server gives a player on its last life more lives, the same on every peer.
    options.refillLivesAt = 1;
    options.progress = [](const std::string& line) { std::cout << "soak: " << line << std::endl; };
    const SoakResult r = runNetworkSoak(engine, options);
    std::cout << "soak: " << r.summary() << std::endl;
    for (const std::string& m : r.mismatches)
        std::cout << "soak: mismatch: " << m << std::endl;
    expectClean(r);
    EXPECT_TRUE(r.lastWave > last || r.bCampaignWon) << "every built wave ended";
}

} // namespace network_soak_test
