// The flowers on the enemy bench, played as global wave 86 through the start-wave switch on an
// 800 x 600 screen: the formation every peer and a late joiner build alike, the shared petal loop,
// the anchors, rings and centres of each flower, and the first ring running round its flower.
#include "game/waves/props/WaveFlowers.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/props/ToyWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_flowers_test
{

using namespace toywavetest;
using plainwavetest::childrenOf;

const char* const FORMATION_LINE = "Wave 86 (WaveFlowers): 229 objects: 6 EnemyQueueKeepN, 12 EnemyQueueTimed, "
                                   "6 NavFollower, 1 PathRunner, 12 Quoblin, 192 Quobling";
constexpr float PI = std::numbers::pi_v<float>;

using WaveFlowersTest = ToyWaveTest;

// The command that holds or moves a dormant enemy first: its first queued one.
template <class C> C* firstQueued(Enemy* enemy)
{
    return childrenOf<C>(enemy->getNavigator()).empty() ? nullptr : childrenOf<C>(enemy->getNavigator())[0];
}

TEST_F(WaveFlowersTest, PeersAndALateJoinerBuildTheSameThreeFlowers)
{
    makeToyBench(86, 800, 600, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Flower Power"));
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), FORMATION_LINE) == 2; }, 20.0))
        << formationLines();
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveFlowersTest, OneClosedLoopOfLongAndShortPointsCarriesEveryPetal)
{
    startToyBench(86, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> loops = childrenOf<PathRunner>(backLayer(peer));
        ASSERT_EQ(loops.size(), 1u);
        PathRunner* loop = loops[0];
        EXPECT_EQ(loop->rate, 0.0625f);
        EXPECT_EQ(loop->angleOffset, -PI / 2.0f);
        EXPECT_TRUE(loop->path.bLooping);
        ASSERT_EQ(loop->path.segmentCount(), 12);
        // Vertex 0 lies at angle 0; radius 100 and 50 by turns, tangents of 20 across.
        for (int32_t i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            V3 at, tangent;
            loop->path.getVertex(i, &at, &tangent);
            const float a = 2.0f * PI * float(i) / 12.0f;
            const float d = i % 2 == 0 ? 100.0f : 50.0f;
            EXPECT_NEAR(std::hypot(at.x, at.y), d, 1e-3f);
            EXPECT_NEAR(std::atan2(at.y, at.x), std::atan2(std::sin(a), std::cos(a)), 1e-4f);
            EXPECT_NEAR(tangent.x, -20.0f * std::sin(a), 1e-3f);
            EXPECT_NEAR(tangent.y, 20.0f * std::cos(a), 1e-3f);
        }
        // Each petal rides it, a sixteenth behind the one before in its ring.
        const std::vector<NavOnPath*> rides = all<NavOnPath>(peer);
        ASSERT_EQ(rides.size(), 192u);
        for (size_t n = 0; n < rides.size(); ++n) {
            NavOnPath* ride = rides[n];
            EXPECT_EQ(ride->getRunner(), loop);
            EXPECT_EQ(ride->offset, -float(n % 16) / 16.0f) << n;
            EXPECT_EQ(ride->influenceInterpolation, 1);
            EXPECT_EQ(ride->influenceRate, 0.5f);
            EXPECT_EQ(ride->duration, 6.0);
            EXPECT_NE(dynamic_cast<Quobling*>(ride->getOwner()), nullptr);
        }
    }
}

TEST_F(WaveFlowersTest, EachFlowerDriftsInItsThirdWithRingsOfPetalsAndCentresOneAtATime)
{
    startToyBench(86, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<NavFollower*> anchors = all<NavFollower>(peer);
        ASSERT_EQ(anchors.size(), 6u);
        const std::vector<NavCurveFollow*> drifts = all<NavCurveFollow>(peer);
        ASSERT_EQ(drifts.size(), 3u);
        const std::vector<EnemyQueueKeepN*> keeps = all<EnemyQueueKeepN>(peer);
        ASSERT_EQ(keeps.size(), 6u);
        const std::vector<NavFixedPoint*> holds = all<NavFixedPoint>(peer);
        for (int32_t f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            NavFollower* drifting = anchors[size_t(2 * f)];
            NavFollower* riding = anchors[size_t(2 * f + 1)];
            // The drifting anchor: at -200, 0 or 200, looping for ever over a box in its third.
            EXPECT_EQ(drifting->getNavigator()->loopMode, 2);
            NavCurveFollow* drift = drifts[size_t(f)];
            EXPECT_EQ(drift->getOwner(), drifting);
            const float third = -0.5f + 0.5f * float(f);
            EXPECT_EQ(drift->speed, 25.0f);
            EXPECT_FALSE(drift->bTimeBased);
            EXPECT_EQ(drift->x1, third - 0.25f);
            EXPECT_EQ(drift->y1, 0.8f);
            EXPECT_EQ(drift->x2, third + 0.25f);
            EXPECT_EQ(drift->y2, 0.0f);
            EXPECT_EQ(drift->tangentLength, 200.0f);
            // The petals' anchor rides the drifting one, upright.
            EXPECT_EQ(riding->getNavigator()->orientationMode, 0);
            NavCommand* ride = riding->getNavigator()->getActiveCommand()
                                   ? riding->getNavigator()->getActiveCommand()
                                   : riding->getNavigator()->getPreviousCommand();
            ASSERT_NE(ride, nullptr);
            EXPECT_EQ(ride->getParentObject(), drifting);
            // Petals: four timed rings of sixteen in a keep-one queue, each ring a second late and
            // a petal every quarter second, all on the riding anchor.
            EnemyQueueKeepN* rings = keeps[size_t(2 * f)];
            EXPECT_EQ(rings->numberN, 1);
            int32_t ringCount = 0;
            auto checkRing = [&](ZeqBase* object) {
                auto* ring = dynamic_cast<EnemyQueueTimed*>(object);
                ASSERT_NE(ring, nullptr);
                ++ringCount;
                EXPECT_EQ(ring->separationDelayMin, 0.25);
                EXPECT_EQ(ring->separationDelayMax, 0.25);
                EXPECT_EQ(ring->batchCount, 1);
                int32_t petals = 0;
                ring->forEachHeldObject([&](ZeqBase* petal) {
                    ++petals;
                    auto* onPath = firstQueued<NavOnPath>(static_cast<Enemy*>(petal));
                    ASSERT_NE(onPath, nullptr);
                    EXPECT_EQ(onPath->getParentObject(), riding);
                });
                // The first ring is out and may have let petals go.
                if (ringCount > 1) {
                    EXPECT_EQ(petals, 16);
                }
            };
            for (ZeqBase* c = rings->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
                if (dynamic_cast<EnemyQueueTimed*>(c)) checkRing(c);
            rings->forEachHeldObject(checkRing);
            EXPECT_EQ(ringCount, 4);
            // Centres: frames 12, 16, 20 and 24 in turn, upright, held on the drifting anchor.
            EnemyQueueKeepN* centres = keeps[size_t(2 * f + 1)];
            EXPECT_EQ(centres->numberN, 1);
            std::vector<Quoblin*> order;
            for (Quoblin* q : childrenOf<Quoblin>(centres))
                order.push_back(q);
            centres->forEachHeldObject([&](ZeqBase* q) { order.push_back(dynamic_cast<Quoblin*>(q)); });
            ASSERT_EQ(order.size(), 4u);
            for (int32_t c = 0; c < 4; ++c) {
                SCOPED_TRACE(c);
                ASSERT_NE(order[size_t(c)], nullptr);
                EXPECT_EQ(order[size_t(c)]->bodyFrame, 12 + 4 * c);
                EXPECT_EQ(order[size_t(c)]->bodyStyle, Quoblin::BODY_PLAIN);
                EXPECT_EQ(order[size_t(c)]->lookMode, Quoblin::LOOK_AT_PLAYER);
                EXPECT_EQ(order[size_t(c)]->getNavigator()->orientationMode, 1);
            }
            int32_t centreHolds = 0;
            for (NavFixedPoint* hold : holds)
                if (hold->getParentObject() == drifting && dynamic_cast<Quoblin*>(hold->getOwner())) {
                    ++centreHolds;
                    EXPECT_EQ(hold->angle, PI / 2.0f);
                    EXPECT_EQ(hold->influenceInterpolation, 6);
                    EXPECT_EQ(hold->influenceRate, 0.5f);
                }
            EXPECT_EQ(centreHolds, 4);
        }
    }
}

TEST_F(WaveFlowersTest, TheFirstRingRunsRoundEachFlowerAndTheCentreSitsOnIt)
{
    startToyBench(86, FORMATION_LINE);
    const std::vector<NavFollower*> anchors = all<NavFollower>(Peer::SERVER);
    ASSERT_EQ(anchors.size(), 6u);
    // A second late, sixteen petals a quarter second apart, six seconds to blend in.
    bench->step(static_cast<int>(12.0 / EnemyBench::STEP));
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        for (int32_t f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            auto* drifting = lookup<NavFollower>(peer, anchors[size_t(2 * f)]->objectUID);
            auto* riding = lookup<NavFollower>(peer, anchors[size_t(2 * f + 1)]->objectUID);
            ASSERT_TRUE(drifting && riding);
            // Its drift aims at points of its own box (its third, in the upper half: x within 100
            // of its place, y from 0 to 240) along curves whose 200-unit handles can carry it past
            // the box's edge by as much, never further: the curve keeps within its control points.
            constexpr float HANDLE = 200.0f;
            EXPECT_NEAR(drifting->position.x, -200.0f + 200.0f * float(f), 100.0f + HANDLE);
            EXPECT_GE(drifting->position.y, -HANDLE);
            EXPECT_LE(drifting->position.y, 240.0f + HANDLE);
            int32_t petals = 0;
            for (NavOnPath* ride : all<NavOnPath>(peer)) {
                auto* petal = dynamic_cast<Quobling*>(ride->getOwner());
                if (ride->getParentObject() != riding || !petal || !petal->getParent() || ride->elapsed < 6.0) continue;
                ++petals;
                const float d =
                    std::hypot(petal->position.x - riding->position.x, petal->position.y - riding->position.y);
                EXPECT_LE(d, 110.0f);
                EXPECT_GE(d, 40.0f);
            }
            EXPECT_GT(petals, 8);
        }
    }
}

TEST(WaveFlowersCampaignTest, PlaysWaveEightySixUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(86), WaveFlowers::staticClass());
    EXPECT_EQ(WaveFlowers::staticClass()->classId, 0xd24d0855u);
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x3b3a8cdfu);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveFlowersCreateWave"));
}

} // namespace wave_flowers_test
