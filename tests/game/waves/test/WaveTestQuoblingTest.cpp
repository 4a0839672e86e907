// The one-creature test wave on the enemy bench, started by its class id: both peers build the
// one creature, no title line shows, no campaign wave plays it, and it ends when the creature dies.
#include "game/waves/test/WaveTestQuobling.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

namespace wave_test_quobling_test
{

using namespace plainwavetest;

namespace
{

// Wave 0, because the wave is chosen by class id and not by a campaign number. The tests wait for
// this line twice, once from each peer.
const char* const QUOBLING_LINE = "Wave 0 (WaveTestQuobling): 1 objects: 1 Quobling";

using WaveTestQuoblingTest = PlainWaveTest;

} // namespace

TEST(WaveTestQuoblingCampaignTest, OnlyItsClassIdStartsIt)
{
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    ClassRecord* wave = registry->findClassId(0x8fc48f73u);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave, WaveTestQuobling::staticClass());
    EXPECT_EQ(wave->parent, Wave::staticClass());
    EXPECT_EQ(registry->findClassId(0xef20dc24u)->getReadableName(), UString(u"RPCWaveTestQuoblingStart"));
    EXPECT_EQ(registry->findClassId(0xef513fbdu)->getReadableName(), UString(u"RPCWaveTestQuoblingCreateWave"));
    // Goes through the whole campaign table, since one entry with this id would be enough to bring
    // the test wave into normal play.
    for (int32_t w = 0; w < Campaign::WAVE_COUNT; ++w)
        EXPECT_NE(Campaign::waveEntry(w).classId, 0x8fc48f73u) << w;
}

TEST_F(WaveTestQuoblingTest, OneCreatureWithoutATitleThatEndsTheWaveByDying)
{
    // Must be set before the bench is made, as the 0 passed to makeBench does not pick this wave.
    game.testSwitches.startWaveClassId = WaveTestQuobling::staticClass()->classId;
    makeBench(0);
    // The title slots are read while the client is in the start state, when a title would show;
    // later they could be empty for another reason.
    ASSERT_TRUE(bench->stepUntil([&] { return gc(Peer::CLIENT)->state == GameController::STATE_WAVE_START; }, 20.0));
    EXPECT_TRUE(gc(Peer::CLIENT)->hudMessage(2)->text.empty());
    EXPECT_TRUE(gc(Peer::CLIENT)->hudMessage(3)->text.empty());
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), QUOBLING_LINE) == 2; }, 30.0))
        << formationLines();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        Wave* wave = gc(peer)->currentWave;
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(wave->getClass(), WaveTestQuobling::staticClass());
        EXPECT_EQ(wave->zoom, 1.0f);
        EXPECT_FALSE(wave->bBossWave);
        EXPECT_EQ(wave->nameTextId, 0);
        const auto creatures = childrenOf<Quobling>(enemyLayer(peer));
        ASSERT_EQ(creatures.size(), 1u);
    }
    bench->game->expectSameObjects();

    // Searches the history instead of the current state, so an end state that was entered and left
    // between two looks still counts.
    const auto ended = [&](Peer peer) {
        const auto& history = gc(peer)->stateHistory;
        return std::find(history.begin(), history.end(), GameController::STATE_WAVE_END) != history.end();
    };
    // Without this wait the test would also pass for a wave that ends by itself.
    bench->step(16);
    EXPECT_FALSE(ended(Peer::SERVER)) << "the creature still lives";
    // Keeps the id and looks the creature up again for the kill, which is made on the server
    // alone. The client has to reach the end state as well, within the same 2 s.
    const int32_t id = childrenOf<Quobling>(enemyLayer(Peer::SERVER))[0]->objectUID;
    bench->onServer([&] { lookup<Enemy>(Peer::SERVER, id)->onKilled(nullptr); });
    EXPECT_TRUE(bench->stepUntil([&] { return ended(Peer::SERVER) && ended(Peer::CLIENT); }, 2.0));
}

} // namespace wave_test_quobling_test
