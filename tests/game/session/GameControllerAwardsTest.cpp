// The end of a wave and of a game: the career medals, the controller's part of a saved game, in a
// solo game over the emulated network the saves after a wave, the victory awards and the final
// records, made once, and in a network game the own player's high score on each machine.
#include "game/session/GameController.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/MyRootObject.h"
#include "game/session/ProfileManager.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/SoloGame.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"
#include "support/TestWaves.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{

// Turns the output array and count of medalsEarned into a vector, so that a test can compare the
// medal numbers and their order at once.
std::vector<int32_t> medals(const GameStatistics& w, const GameStatistics& p, const GameStatistics& g,
                            bool planetFinished, bool gameWon)
{
    // Sized for the largest result; just the first n entries are filled in and copied.
    int32_t out[GameController::MAX_MEDALS];
    const int32_t n = GameController::medalsEarned(w, p, g, planetFinished, gameWon, out);
    return std::vector<int32_t>(out, out + n);
}

// Members are built in the order they are declared, so the engine exists before the game state and
// outlives it. The profile is added in the constructor body, once they are all in place.
struct GameControllerAwardsTest : ::testing::Test {
    GameControllerAwardsTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game.profiles.addProfile(u"Ace");
    }
    // Returns a reference to the current profile, so a test can set its flags before a game and
    // read them afterwards.
    ProfileData& profile() { return game.profiles.getCurrentProfile(); }
    std::string savePath(int32_t kind)
    {
        return wideToUtf8(profile().getSavegameFile(kind, game.profiles.getProfilesFilePath()));
    }
    // Counts lines that contain the text, not occurrences. The closing bracket in a search such as
    // "WAVE (1)" keeps it from matching "WAVE (10)".
    int32_t countLog(const std::string& text)
    {
        int32_t n = 0;
        for (const std::string& line : engine.logLines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    NetTestEngine engine;
    TestGlobal game;
    // Waves of this class do not end by themselves, which is why the tests below force the end of
    // a wave or of the game.
    testwaves::WaveClassForTest waves{TestWaveHolds::staticClass()};
};

} // namespace

TEST(GameControllerMedalsTest, MedalsNeedEnoughToCountAndTheWholeGameNeeds119Waves)
{
    GameStatistics w, p, g;
    // All nine coins were collected, yet nine are too few to count. With 20 coins, 18 collected
    // (90 %) earns medal 1 and 17 (85 %) does not.
    w.coinsSpawned = 9;
    w.coinsCollected = 9;
    EXPECT_EQ(medals(w, p, g, false, false), std::vector<int32_t>{});
    w.coinsSpawned = 20;
    w.coinsCollected = 18;
    EXPECT_EQ(medals(w, p, g, false, false), std::vector<int32_t>{1});
    w.coinsCollected = 17;
    w.largestMultikill = 30;
    // Nine hits in ten shots are 90 %; together with the multikill of 30 this gives medals 0 and
    // 2.
    w.shotsFired = 10;
    w.shotsImpacted = 9;
    EXPECT_EQ(medals(w, p, g, false, false), (std::vector<int32_t>{0, 2}));

    // A finished planet: no power-up appeared, so none was refused; no deaths, missiles or satellites.
    GameStatistics none;
    EXPECT_EQ(medals(none, p, g, true, false), (std::vector<int32_t>{5, 6, 7}));
    // Three power-ups appeared and none was taken, which adds medal 8; nine kills out of ten add
    // medal 4, and the lost life removes medal 5.
    p.powerupsSpawned = 3;
    p.enemiesSpawned = 10;
    p.enemiesKilled = 9;
    p.livesLost = 1;
    EXPECT_EQ(medals(none, p, g, true, false), (std::vector<int32_t>{4, 6, 7, 8}));
    // Taking a single power-up is enough to lose medal 8.
    p.powerupsCollected = 1;
    EXPECT_EQ(medals(none, p, g, true, false), (std::vector<int32_t>{4, 6, 7}));

    // 119 is the smallest count that earns medals 9 to 11. At 118 medal 12 is left alone, and at
    // 120 the two lost lives cost medal 11 but not the others.
    g.wavesFlown = 119;
    EXPECT_EQ(medals(none, GameStatistics{}, g, false, true), (std::vector<int32_t>{9, 10, 11, 12}));
    g.wavesFlown = 118;
    EXPECT_EQ(medals(none, GameStatistics{}, g, false, true), std::vector<int32_t>{12});
    g.wavesFlown = 120;
    g.livesLost = 2;
    EXPECT_EQ(medals(none, GameStatistics{}, g, false, true), (std::vector<int32_t>{9, 10, 12}));
}

TEST(GameControllerSaveStateTest, TheSavedPartRoundTripsAndADamagedOneStaysInRange)
{
    NetTestEngine engine("controller-save-state");
    GameController written;
    // Wave 57 is split into planet 5 and wave 7 of that planet, which the byte check and the
    // values read back below rely on.
    written.local_setWave(57);
    written.difficulty = 2;
    written.cheatCount = 3;
    written.missionUnlockables[5] = written.missionUnlockables[27] = true;
    written.planetStatistics.coinsCollected = 7;
    written.gameStatistics.score = 123456;

    ObjectPacket wavePacket;
    written.serializeSaveState(0, wavePacket);
    ObjectPacket planetPacket;
    written.serializeSaveState(1, planetPacket);
    // The planet save leaves out the two 280-byte statistics records.
    EXPECT_EQ(wavePacket.getLength() - planetPacket.getLength(), 560);
    const uint8_t* bytes = wavePacket.data();
    // The save opens with wave 57 (0x39), planet 5, wave 7 within the planet and difficulty 2, one
    // byte each. The progress follows as a float, the wave divided by 119.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0x39, 0x05, 0x07, 0x02}));
    float progress;
    std::memcpy(&progress, bytes + 4, 4);
    EXPECT_EQ(progress, 57.0f / 119.0f);

    GameController read;
    // A packet built from existing bytes makes the same serializeSaveState call read instead of
    // write, so both directions share one field order.
    ObjectPacket in(0, wavePacket.data(), wavePacket.getLength());
    read.serializeSaveState(0, in);
    EXPECT_FALSE(in.hasReadError());
    // Nothing may be left over: reading has to take exactly as many bytes as writing produced.
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_EQ(read.wave, 57);
    EXPECT_EQ(read.planet, 5);
    EXPECT_EQ(read.waveInPlanet, 7);
    EXPECT_EQ(read.difficulty, 2);
    EXPECT_EQ(read.cheatCount.get(), 3);
    EXPECT_TRUE(read.missionUnlockables[5] && read.missionUnlockables[27] && !read.missionUnlockables[6]);
    EXPECT_EQ(read.planetStatistics.coinsCollected.get(), 7);
    EXPECT_EQ(read.gameStatistics.score.get(), 123456);

    // Values no game writes come back in range.
    const uint8_t damaged[] = {0x3f, 0x7f, 0x01, 0x3f};
    GameController other;
    // Four bytes are far fewer than a save holds, so reading runs past the end and sets the error.
    // Wave and difficulty must still be usable as indexes afterwards.
    ObjectPacket bad(0, damaged, sizeof damaged);
    other.serializeSaveState(1, bad);
    EXPECT_TRUE(bad.hasReadError());
    EXPECT_GE(other.wave, 0);
    EXPECT_LE(other.wave, 119);
    EXPECT_LE(other.difficulty, 2);
}

TEST_F(GameControllerAwardsTest, AFinishedWaveIsRecordedAndSavedForTheNextWave)
{
    SoloGame solo(engine);
    ASSERT_TRUE(solo.playing());
    // Removes a file left by an earlier run, so that finding one below proves this game wrote it.
    std::filesystem::remove(savePath(SAVEGAME_WAVE));
    solo.asServer([&] { solo.serverGc()->waveStatistics.coinsSpawned = 3; });
    // Ends the held wave by hand on the server; the wait below is for the client, which follows
    // over the emulated network.
    solo.asServer([&] { solo.serverGc()->netGotoState(GameController::STATE_WAVE_END, 0.0); });
    ASSERT_TRUE(solo.runUntil([&] { return solo.clientGc()->state == GameController::STATE_WAVE_START; }));
    // Two controllers run in this process, but the save must be made once. The number is that of
    // the wave to be played next.
    EXPECT_EQ(countLog("Saving progress: WAVE (1)"), 1);
    EXPECT_EQ(countLog("Saving progress: PLANET"), 0);
    EXPECT_TRUE(std::filesystem::exists(savePath(SAVEGAME_WAVE)));
    EXPECT_TRUE(profile().bSavedWave);
    const GameStatistics& record = profile().waveStatistics[0 * STATISTICS_WAVE_COUNT + 0];
    EXPECT_EQ(record.wavesFlown.get(), 1);
    EXPECT_EQ(record.coinsSpawned.get(), 3);
    for (GameController* gc : {solo.serverGc(), solo.clientGc()}) {
        EXPECT_EQ(gc->wave, 1);
        // The counters of the finished wave have been added to the planet and game totals and
        // cleared for the new wave, on both sides.
        EXPECT_EQ(gc->waveStatistics.wavesFlown.get(), 0);
        EXPECT_EQ(gc->planetStatistics.wavesFlown.get(), 1);
        EXPECT_EQ(gc->gameStatistics.wavesFlown.get(), 1);
    }

    // The saved game reads back to the next wave.
    GameController resumed;
    // Reads the file through the profile into a controller that took no part in the game, so the
    // values can have come from the save alone.
    ASSERT_TRUE(profile().readSavegame(
        SAVEGAME_WAVE,
        [&](ObjectPacket& packet) {
            resumed.serializeSaveState(SAVEGAME_WAVE, packet);
            return true;
        },
        game.profiles.getProfilesFilePath()));
    EXPECT_EQ(resumed.wave, 1);
    EXPECT_EQ(resumed.gameStatistics.wavesFlown.get(), 1);
}

TEST_F(GameControllerAwardsTest, AFinishedPlanetIsSavedTooAndItsStatisticsStartAgain)
{
    SoloGame solo(engine);
    ASSERT_TRUE(solo.playing());
    // A planet has ten waves, so wave 9 is the last of planet 0. Its end brings both a wave save
    // for wave 10 and a planet save for planet 1.
    solo.asServer([&] { solo.serverGc()->setWave(9); });
    solo.asServer([&] { solo.serverGc()->netGotoState(GameController::STATE_WAVE_END, 0.0); });
    ASSERT_TRUE(solo.runUntil([&] { return solo.clientGc()->state == GameController::STATE_LEAVING_PLANET; }));
    EXPECT_EQ(countLog("Saving progress: WAVE (10)"), 1);
    EXPECT_EQ(countLog("Saving progress: PLANET (1)"), 1);
    EXPECT_TRUE(std::filesystem::exists(savePath(SAVEGAME_PLANET)));
    EXPECT_TRUE(profile().bSavedPlanet);
    // The planet's counters start again at zero, while the total for the game keeps the finished
    // wave.
    EXPECT_EQ(solo.serverGc()->planetStatistics.wavesFlown.get(), 0);
    EXPECT_EQ(solo.serverGc()->gameStatistics.wavesFlown.get(), 1);
}

TEST_F(GameControllerAwardsTest, VictoryTurnsLivesAndMissilesIntoPointsAndEndsTheGameOnce)
{
    // Both flags are set beforehand so that the test can see the victory clear them.
    profile().bSavedWave = profile().bSavedPlanet = true;
    SoloGame solo(engine);
    ASSERT_TRUE(solo.playing());
    solo.asServer([&] {
        // 119 is the last wave of the campaign, so its end leads to victory and not to another
        // wave.
        solo.serverGc()->setWave(119);
        PlayerInfo* p = solo.root(*solo.server)->findSoloPlayerInfo();
        p->setLives(3);
        p->setMissiles(2);
    });
    solo.frame();
    solo.frame();
    // Taken after the setup, so the difference below is the award alone: 3 lives bring 75,000
    // points and 2 missiles 20,000, which is 25,000 and 10,000 apiece.
    const int32_t before = solo.player(*solo.server)->score.get();
    solo.asServer([&] { solo.serverGc()->netGotoState(GameController::STATE_WAVE_END, 0.0); });
    ASSERT_TRUE(solo.runUntil([&] { return solo.clientGc()->state == GameController::STATE_VICTORY; }));
    for (NetRole* role : {static_cast<NetRole*>(solo.server.get()), static_cast<NetRole*>(solo.client.get())})
        EXPECT_EQ(solo.player(*role)->score.get(), before + 75000 + 20000);

    // One completed mission reaches the career; the won game leaves no saved game behind.
    EXPECT_EQ(profile().careerStatistics.missionsFlown.get(), 1);
    EXPECT_EQ(profile().careerStatistics.missionsCompleted.get(), 1);
    EXPECT_EQ(profile().careerStatistics.wavesFlown.get(), 1);
    EXPECT_FALSE(profile().bSavedWave);
    EXPECT_FALSE(profile().bSavedPlanet);
    // The game was won after a jump to the last wave with one wave flown, so this is the medal
    // that does not ask for 119 waves.
    EXPECT_EQ(profile().medals[0 * MEDAL_COUNT + 12].counter.get(), 1);
    EXPECT_EQ(countLog("Saving progress"), 0);
    EXPECT_GE(game.newHighScoreIndex, 0);
    // One line from the server's controller and one from the client's. The career counters above
    // still rose by one, not two.
    EXPECT_EQ(countLog("Finalizing game."), 2);

    // Asking again must do nothing: neither the career record nor the number of log lines may
    // grow.
    solo.asServer([&] { solo.serverGc()->finalizeGame(true); });
    EXPECT_EQ(profile().careerStatistics.missionsCompleted.get(), 1);
    EXPECT_EQ(countLog("Finalizing game."), 2);
}

TEST_F(GameControllerAwardsTest, ALostGameKeepsThePlanetSaveButNotTheWaveSave)
{
    profile().bSavedWave = profile().bSavedPlanet = true;
    SoloGame solo(engine);
    ASSERT_TRUE(solo.playing());
    // Set directly on the server's player; the controllers find the game lost from this and move
    // to the game over message.
    solo.player(*solo.server)->bOutOfLives = true;
    ASSERT_TRUE(solo.runUntil([&] { return solo.clientGc()->state == GameController::STATE_GAME_OVER_MESSAGE; }));
    // The wave save goes with the lost game, but the player may still start again from the last
    // planet reached.
    EXPECT_FALSE(profile().bSavedWave);
    EXPECT_TRUE(profile().bSavedPlanet);
    EXPECT_EQ(profile().careerStatistics.missionsFlown.get(), 1);
    EXPECT_EQ(profile().careerStatistics.missionsCompleted.get(), 0);
}

// In a network game each machine's table takes its own player's score once the game is over: the
// client's role enters it, once (the server's leaves the table alone), under this machine's
// profile's name; a score too low for the table leaves it as it was.
TEST_F(GameControllerAwardsTest, ANetworkGameOverEntersTheOwnPlayersScoreInThisMachinesTable)
{
    // The place is the expected index in the table, or -1 for none. 55,000 lies between 60,000 at
    // index 4 and 50,000 at index 5, so it takes index 5; 5,000 is below the last entry.
    struct Row {
        int32_t score;
        int32_t place;
    };
    // The new table's scores run from 100,000 down to 10,000; a tie goes below the older entry.
    for (const Row& row : {Row{55000, 5}, Row{5000, -1}}) {
        SCOPED_TRACE(row.score);
        game.configuration.resetHighScores();
        // The game state is shared by both rows, so the index of the first would otherwise still
        // be there when the second expects -1.
        game.newHighScoreIndex = -1;
        PeerGameOptions options;
        options.gameType = NetRole::GAME_LAN;
        PeerGame net(engine, true, options);
        net.on(Peer::SERVER, [&] {
            PlayerInfo* own = net.player(Peer::SERVER);
            own->addScore(row.score);
            own->bOutOfLives = true;
        });
        // Waits for the client because its role makes the entry; the server reaching the end would
        // not be enough.
        ASSERT_TRUE(net.runUntil([&] { return net.controller(Peer::CLIENT)->bGameFinalized; }));
        EXPECT_EQ(game.newHighScoreIndex, row.place);
        int entries = 0;
        for (const HighScoreEntry& entry : game.configuration.highScores)
            entries += entry.score == row.score ? 1 : 0;
        // Both roles share one table in this process, so an entry made by each would show up here
        // as two equal scores.
        EXPECT_EQ(entries, row.place >= 0 ? 1 : 0);
        if (row.place >= 0) {
            EXPECT_STREQ(game.configuration.highScores[row.place].name, "Ace");
        }
    }
}
