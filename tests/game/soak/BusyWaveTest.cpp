// A busy wave over the emulated network: four autopiloted players in one of the campaign's fullest
// waves, and a fifth who joins in its middle and takes the state of every object at once. No
// datagram any peer sends or receives may be larger than 1,200 bytes, which passes below the
// common path MTUs without being split by IP: larger messages go out as more datagrams.
#include "support/BusyWave.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "game/session/GameController.h"
#include "game/session/ProfileData.h"
#include "support/TestGlobal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace busy_wave_test
{

using namespace testsupport;

constexpr int32_t LARGEST_DATAGRAM = 1200;

struct BusyWaveTest : ::testing::Test {
    BusyWaveTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()) { forget(); }
    ~BusyWaveTest() override { forget(); }
    // A game played here saves when a wave ends; the next one must not resume it.
    void forget()
    {
        for (int kind : {SAVEGAME_WAVE, SAVEGAME_PLANET})
            std::filesystem::remove(wideToUtf8(
                game.profiles.getCurrentProfile().getSavegameFile(kind, game.profiles.getProfilesFilePath())));
    }
    NetTestEngine engine;
    TestGlobal game;
};

TEST_F(BusyWaveTest, NoDatagramOfAFullWaveOrOfAJoinInItsMiddleIsLargerThan1200Bytes)
{
    BusyWaveOptions options;
    options.wave = 26;
    options.clients = 4;
    options.maxClients = 5;
    // Losses and duplicates bring resends and gap requests into the datagrams.
    options.link = LinkConditions{0.1, 0.1, 0.05, 0.1};
    BusyWave run(engine, options);
    ASSERT_TRUE(run.start()) << run.problem;

    // The formations fly in; the wave must be busy for the check to mean anything.
    int32_t peak = 0;
    for (int i = 0; i < 8 * 60 && !run.waveOver(); ++i) {
        run.frame();
        peak = std::max(peak, run.objectCount());
    }
    ASSERT_FALSE(run.gameLost());
    EXPECT_GE(peak, 300) << "the wave never filled";
    EXPECT_LE(run.largestDatagram(), LARGEST_DATAGRAM);

    // A fifth player joins: the state of every object comes in one message, in many datagrams.
    PeerClient& late = run.connect("Late");
    bool bJoined = false;
    for (int i = 0; i < 20 * 60 && !bJoined; ++i) {
        run.frame();
        bJoined = run.joined(late);
    }
    ASSERT_TRUE(bJoined) << "the fifth player never held the world";
    const Traffic joining = Traffic::of(*late.connection);
    EXPECT_GT(joining.bytesIn, 20 * LARGEST_DATAGRAM) << "the world came in a few datagrams only";
    EXPECT_GT(joining.datagramsIn, 20);
    EXPECT_LE(run.largestDatagram(), LARGEST_DATAGRAM);
    // Every connection counted what it sent and received.
    for (PeerClient* c : run.clients()) {
        const Traffic t = Traffic::of(*c->connection);
        EXPECT_GT(t.largestIn, 0);
        EXPECT_LE(t.largestIn, LARGEST_DATAGRAM);
        EXPECT_LE(t.largestOut, LARGEST_DATAGRAM);
    }
    const Traffic server = Traffic::of(*run.game->server->connection);
    EXPECT_GT(server.largestOut, 0);
    EXPECT_LE(server.largestOut, LARGEST_DATAGRAM);
}

} // namespace busy_wave_test
