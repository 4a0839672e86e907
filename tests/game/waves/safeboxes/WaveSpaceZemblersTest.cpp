// The marching block on the enemy bench, played as global wave 97 on an 800 x 480 screen: the
// closed zig-zag path, the cover dropping to its places, the block easing onto the path with its
// marchers on their knots, and the saucer's wait and crossing repeated; every peer and a late
// joiner build alike without a draw of the wave's own, and the path comes round every 20 s.
#include "game/waves/safeboxes/WaveSpaceZemblers.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/safeboxes/SafeboxWaveBench.h"

#include <numbers>

namespace wave_space_zemblers_test
{

using namespace safeboxwavetest;

class WaveSpaceZemblersProbe : public WaveSpaceZemblers
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        recordBuild([this] { WaveSpaceZemblers::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(WaveSpaceZemblersProbe, WaveSpaceZemblers);

const char* const FORMATION_LINE = "Wave 97 (WaveSpaceZemblersProbe): 25 objects: 4 Barrier5Type2, 1 GridFormation, 1 "
                                   "PathRunner, 18 QuoblinArmored, 1 UfoPilot";

using WaveSpaceZemblersTest = SafeboxWaveTest;

TEST_F(WaveSpaceZemblersTest, TheBlockTheCoverAndTheSaucerAreBuiltAlikeWithoutADraw)
{
    startWave(WaveSpaceZemblersProbe::staticClass(), 97, 0, FORMATION_LINE);
    EXPECT_EQ(waveDraws(), 0);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // The zig-zag from (-50, 120) in steps of 40 down, closed back to its start.
        PathRunner* path = all<PathRunner>(peer).at(0);
        EXPECT_EQ(path->getParent(), backLayer(peer));
        EXPECT_EQ(path->mode, 1);
        EXPECT_EQ(path->rate, 0.05f);
        EXPECT_TRUE(path->bLoop);
        const V3 corners[] = {{-50.0f, 120.0f, 0.0f}, {50.0f, 120.0f, 0.0f}, {50.0f, 80.0f, 0.0f},
                              {-50.0f, 80.0f, 0.0f},  {-50.0f, 40.0f, 0.0f}, {50.0f, 40.0f, 0.0f},
                              {50.0f, 0.0f, 0.0f},    {-50.0f, 0.0f, 0.0f},  {-50.0f, 120.0f, 0.0f}};
        ASSERT_EQ(path->path.segmentCount(), 8);
        for (int32_t v = 0; v < 9; ++v) {
            V3 at;
            path->path.getVertex(v, &at, nullptr);
            EXPECT_EQ(at, corners[v]) << v;
        }

        // The cover: optional, upside down, dropping in 3 s from above the top to y -120.
        const std::vector<Barrier5Type2*> cover = all<Barrier5Type2>(peer);
        ASSERT_EQ(cover.size(), 4u);
        const float landing[] = {-240.0f, -80.0f, 80.0f, 240.0f};
        for (size_t i = 0; i < cover.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "barrier " << i);
            EXPECT_TRUE(cover[i]->bOptional);
            EXPECT_EQ(cover[i]->getParent(), enemyLayer(peer));
            EXPECT_NEAR(cover[i]->mount.rotationOffset, std::numbers::pi_v<float>, 2e-3f);
            auto* drop = dynamic_cast<NavBezier*>(cover[i]->getNavigator()->getActiveCommand());
            ASSERT_NE(drop, nullptr);
            EXPECT_EQ(drop->speed, 1.0f / 3.0f);
            EXPECT_TRUE(drop->bTimeBased);
            V3 from, to;
            drop->curve.getVertex(0, &from, nullptr);
            drop->curve.getVertex(1, &to, nullptr);
            EXPECT_EQ(from, V3(0.0f, 276.0f, 0.0f));
            EXPECT_NEAR(to.x, landing[i], 1e-3f);
            EXPECT_EQ(to.y, -120.0f);
        }

        // The block: from two half heights up, easing onto the path over 4 s.
        GridFormation* block = all<GridFormation>(peer).at(0);
        EXPECT_EQ(block->settings.knotsX, 6);
        EXPECT_EQ(block->settings.knotsY, 3);
        EXPECT_EQ(block->settings.gridWidth, 400.0f);
        EXPECT_EQ(block->settings.gridHeight, 100.0f);
        EXPECT_EQ(block->getNavigator()->orientationMode, 0);
        EXPECT_EQ(block->getNavigator()->getPreviousCommand()->position, V3(0.0f, 480.0f, 0.0f));
        const std::vector<NavOnPath*> marches = all<NavOnPath>(peer);
        ASSERT_EQ(marches.size(), 1u);
        EXPECT_EQ(marches[0]->getOwner(), block);
        EXPECT_EQ(marches[0]->getRunner(), path);
        EXPECT_EQ(marches[0]->offset, 0.0f);
        EXPECT_EQ(marches[0]->influenceInterpolation, 1);
        EXPECT_EQ(marches[0]->influenceRate, 0.25f);

        // The marchers, row by row, on their knots from the start.
        const std::vector<NavGlueToGrid*> glues = all<NavGlueToGrid>(peer);
        ASSERT_EQ(glues.size(), 18u);
        for (size_t n = 0; n < glues.size(); ++n) {
            const int32_t r = int32_t(n) / 6, c = int32_t(n) % 6;
            SCOPED_TRACE(testing::Message() << "knot " << c << "," << r);
            EXPECT_EQ(glues[n]->column, c);
            EXPECT_EQ(glues[n]->row, r);
            EXPECT_EQ(glues[n]->grid.as<GridFormation>(), block);
            EXPECT_EQ(glues[n]->influenceInterpolation, 0);
            auto* marcher = dynamic_cast<QuoblinArmored*>(glues[n]->getOwner());
            ASSERT_NE(marcher, nullptr);
            EXPECT_EQ(marcher->bodyStyle, Quoblin::BODY_METAL);
            EXPECT_EQ(marcher->bodyFrame, 28 + 4 * r);
            EXPECT_EQ(marcher->faceStyle, 3);
            EXPECT_EQ(marcher->lookMode, Quoblin::LOOK_AT_PLAYER);
        }

        // The saucer waits 3 s beyond the left edge and crosses beyond the right, for ever.
        UfoPilot* saucer = all<UfoPilot>(peer).at(0);
        Navigator* saucerNavigator = saucer->getNavigator();
        EXPECT_EQ(saucerNavigator->loopMode, 1);
        EXPECT_EQ(saucerNavigator->orientationMode, 0);
        const std::vector<NavFixedPoint*> waits = exactly<NavFixedPoint>(peer, saucer);
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(waits[0]->position, V3(-440.0f, 179.4f, 0.0f));
        EXPECT_EQ(waits[0]->duration, 3.0);
        const std::vector<NavGoto*> crossings = all<NavGoto>(peer);
        ASSERT_EQ(crossings.size(), 1u);
        EXPECT_EQ(crossings[0]->getOwner(), saucer);
        EXPECT_EQ(crossings[0]->to, V3(440.0f, 179.4f, 0.0f));
        EXPECT_EQ(crossings[0]->speed, 100.0f);
        EXPECT_FALSE(crossings[0]->bTimeBased);
        EXPECT_GT(crossings[0]->objectUID, waits[0]->objectUID);
    }
    expectSamePlaces<Enemy>();
    expectJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveSpaceZemblersTest, ThePathComesRoundEveryTwentySeconds)
{
    startWave(WaveSpaceZemblersProbe::staticClass(), 97, 0, FORMATION_LINE, NetRole::GAME_LOCAL);
    const int32_t id = all<PathRunner>(Peer::SERVER).at(0)->objectUID;
    auto point = [&](Peer peer) { return lookup<PathRunner>(peer, id)->getPosition(0.0f, nullptr); };
    // Just begun: on the first step, rightwards from (-50, 120).
    const V3 start = point(Peer::CLIENT);
    EXPECT_EQ(start.y, 120.0f);
    EXPECT_GE(start.x, -50.0f);
    EXPECT_LT(start.x, 0.0f);
    // Half way round (ten seconds, eighty steps) it is on the far side of its loop; twenty seconds
    // on, back where it was.
    bench->step(80);
    EXPECT_GT(std::hypot(point(Peer::CLIENT).x - start.x, point(Peer::CLIENT).y - start.y), 30.0f);
    bench->step(80);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_NEAR(point(peer).x, start.x, 0.05f);
        EXPECT_NEAR(point(peer).y, start.y, 0.05f);
    }
}

TEST(WaveSpaceZemblersCampaignTest, PlaysWaveNinetySevenUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(97), WaveSpaceZemblers::staticClass());
    EXPECT_EQ(WaveSpaceZemblers::staticClass()->parent, Wave::staticClass());
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x729dfec5u);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveSpaceZemblersCreateWave"));
    EXPECT_EQ(WaveSpaceZemblers().nameTextId, 1108);
}

} // namespace wave_space_zemblers_test
