// The cave-boss test wave on the enemy bench, started by its class id: both peers build the boss
// and the young creature, the boss held halfway to the right edge, no title shows, and no campaign
// wave plays it.
#include "game/waves/test/WaveTestCaveSpitter.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/bosses/cave/BossCaveSpitter.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

namespace wave_test_cave_spitter_test
{

using namespace plainwavetest;

namespace
{

const char* const FORMATION_LINE = "Wave 0 (WaveTestCaveSpitter): 2 objects: 1 BossCaveSpitter, 1 Quobling";

using WaveTestCaveSpitterTest = PlainWaveTest;

} // namespace

TEST(WaveTestCaveSpitterCampaignTest, OnlyItsClassIdStartsIt)
{
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    ClassRecord* wave = registry->findClassId(0xf5bb296au);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave, WaveTestCaveSpitter::staticClass());
    EXPECT_EQ(wave->parent, Wave::staticClass());
    EXPECT_EQ(registry->findClassId(0xf6ff2c5bu)->getReadableName(), UString(u"RPCWaveTestCaveSpitterStart"));
    EXPECT_EQ(registry->findClassId(0x77d3a354u)->getReadableName(), UString(u"RPCWaveTestCaveSpitterCreateWave"));
    // The boss it fields, by the ids the wave's peers agree on.
    EXPECT_EQ(registry->findClassId(0x1e3e9897u), BossCaveSpitter::staticClass());
    EXPECT_EQ(registry->findClassId(0x4dd1473fu)->getReadableName(), UString(u"RPCBossCaveSpitterConstruct"));
    for (int32_t w = 0; w < Campaign::WAVE_COUNT; ++w)
        EXPECT_NE(Campaign::waveEntry(w).classId, 0xf5bb296au) << w;
}

TEST_F(WaveTestCaveSpitterTest, TheBossStandsRightOfCentreBesideOneCreatureWithoutATitle)
{
    game.testSwitches.startWaveClassId = WaveTestCaveSpitter::staticClass()->classId;
    makeBench(0, 800, 480);
    ASSERT_TRUE(bench->stepUntil([&] { return gc(Peer::CLIENT)->state == GameController::STATE_WAVE_START; }, 20.0));
    EXPECT_TRUE(gc(Peer::CLIENT)->hudMessage(2)->text.empty());
    EXPECT_TRUE(gc(Peer::CLIENT)->hudMessage(3)->text.empty());
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), FORMATION_LINE) == 2; }, 30.0))
        << formationLines();
    bench->step();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        Wave* wave = gc(peer)->currentWave;
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(wave->getClass(), WaveTestCaveSpitter::staticClass());
        EXPECT_EQ(wave->zoom, 1.0f);
        EXPECT_EQ(wave->nameTextId, 0);
        const auto bosses = childrenOf<BossCaveSpitter>(enemyLayer(peer));
        ASSERT_EQ(bosses.size(), 1u);
        // Half a half-width right of the centre (800 x 480 at zoom 1), facing up the screen.
        EXPECT_EQ(bosses[0]->position.x, 200.0f);
        EXPECT_EQ(bosses[0]->position.y, 0.0f);
        EXPECT_FLOAT_EQ(bosses[0]->rotation.z, 1.5707964f);
        EXPECT_EQ(childrenOf<Quobling>(enemyLayer(peer)).size(), 1u);
        // The boss was made first.
        EXPECT_LT(bosses[0]->objectUID, childrenOf<Quobling>(enemyLayer(peer))[0]->objectUID);
    }
    bench->game->expectSameObjects();
}

} // namespace wave_test_cave_spitter_test
