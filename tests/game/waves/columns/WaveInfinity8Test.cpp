// The figure eights on the enemy bench, played as global wave 25 through the start-wave switch on
// an 800 x 480 screen at zoom 1: the formation every peer and a late joiner build alike without a
// shared draw of its own, each snake's grid on its figure eight with its members on their knots,
// the second snake dormant in the queue until the first leader has gone, and the wave's own build
// call refused when a client sends it.
#include "game/waves/columns/WaveInfinity8.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "tests/game/waves/columns/ColumnWaveBench.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace wave_infinity8_test
{

using namespace columnwavetest;

COLUMN_WAVE_PROBE(WaveInfinity8Probe, WaveInfinity8);

const char* const FORMATION_LINE = "Wave 25 (WaveInfinity8): 103 objects: 24 Barrier5Type0, 1 EnemyQueueKeepN, "
                                   "2 GridFormation, 4 NavEnemy, 36 Quoblin, 36 Quobling";
const char* const PROBE_LINE = "Wave 25 (WaveInfinity8Probe): 103 objects: 24 Barrier5Type0, 1 EnemyQueueKeepN, "
                               "2 GridFormation, 4 NavEnemy, 36 Quoblin, 36 Quobling";

// A snake as it was made: its leader, the holder of its creatures and its grid.
struct Snake {
    NavEnemy* leader;
    NavEnemy* holder;
    GridFormation* grid;
};

struct WaveInfinity8Test : ColumnWaveTest {
    // The peer's snakes, in the order made (leaders and holders alternate among the leaders).
    std::vector<Snake> snakes(Peer peer) const
    {
        const std::vector<NavEnemy*> leaders = exactly<NavEnemy>(peer);
        const std::vector<GridFormation*> grids = all<GridFormation>(peer);
        std::vector<Snake> found;
        for (size_t k = 0; k < grids.size() && 2 * k + 1 < leaders.size(); ++k)
            found.push_back(Snake{leaders[2 * k], leaders[2 * k + 1], grids[k]});
        return found;
    }
};

TEST_F(WaveInfinity8Test, PeersAndALateJoinerBuildTheSameSnakesWithoutADrawOfTheirOwn)
{
    startProbe(WaveInfinity8Probe::staticClass(), 25, PROBE_LINE);
    EXPECT_EQ(scriptDraws(), 0);
    expectJoinerAgrees(PROBE_LINE);
}

TEST_F(WaveInfinity8Test, EachSnakeRidesAFigureEightAroundItsLeaderWithItsMembersOnTheKnots)
{
    startBench(25, FORMATION_LINE);
    constexpr float QUARTER = std::numbers::pi_v<float> / 2.0f;
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EnemyQueueKeepN* queue = all<EnemyQueueKeepN>(peer).at(0);
        EXPECT_EQ(queue->numberN, 1);
        EXPECT_EQ(queue->getParent(), enemyLayer(peer));
        const std::vector<Snake> made = snakes(peer);
        ASSERT_EQ(made.size(), 2u);
        for (int32_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            const Snake& s = made[size_t(k)];
            EXPECT_EQ(s.leader->getGroupLeader(), queue);
            EXPECT_EQ(s.holder->getParent(), s.leader);
            EXPECT_EQ(s.grid->getParent(), s.leader);
            EXPECT_EQ(s.grid->linkedObject.get(), s.holder);
            // The descent: 2.1 half heights (of 240) above the centre down to it, in 8 s.
            auto* descent = dynamic_cast<NavBezier*>(queued(s.leader->getNavigator()).at(0));
            ASSERT_NE(descent, nullptr);
            EXPECT_EQ(descent->speed, 0.125f);
            V3 tangent;
            EXPECT_EQ(vertex(descent, 0, &tangent), V3(0.0f, float(2.1 * 240.0), 0.0f));
            EXPECT_EQ(tangent, V3(0.0f, -200.0f, 0.0f));
            EXPECT_EQ(vertex(descent, 1, &tangent), V3(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(tangent, V3(0.0f, -1.0f, 0.0f));
            // The grid: 12 x 4 over 550 x 150, its front end on the curve's point, on a closed
            // figure eight in the leader's frame, a lap in 16 s, for ever.
            EXPECT_EQ(s.grid->settings.knotsX, 12);
            EXPECT_EQ(s.grid->settings.knotsY, 4);
            EXPECT_EQ(s.grid->settings.gridWidth, 550.0f);
            EXPECT_EQ(s.grid->settings.gridHeight, 150.0f);
            EXPECT_EQ(s.grid->settings.deformBezierAlignment, 1.0f);
            Navigator* gridNavigator = s.grid->getNavigator();
            EXPECT_EQ(gridNavigator->orientationMode, 0);
            EXPECT_EQ(gridNavigator->loopMode, 1);
            auto* eight = dynamic_cast<NavGotoBezier*>(queued(gridNavigator).at(0));
            ASSERT_NE(eight, nullptr);
            EXPECT_EQ(eight->speed, 0.0625f);
            EXPECT_EQ(eight->getParentObject(), s.leader);
            EXPECT_TRUE(eight->curve.bLooping);
            ASSERT_EQ(eight->curve.segmentCount(), 4);
            const V3 points[5] = {V3(200, 200, 0), V3(200, -200, 0), V3(-200, 200, 0), V3(-200, -200, 0),
                                  V3(200, 200, 0)};
            const V3 tangents[5] = {V3(200, 0, 0), V3(-200, 0, 0), V3(-200, 0, 0), V3(200, 0, 0), V3(200, 0, 0)};
            for (int32_t v = 0; v < 5; ++v) {
                EXPECT_EQ(vertex(eight, v, &tangent), points[v]) << v;
                EXPECT_EQ(tangent, tangents[v]) << v;
            }
        }

        // Every knot holds one member: by row and snake, a young or grown creature in the holder's
        // group or a barrier facing out of the second snake in the leader's.
        std::map<std::pair<GridFormation*, int32_t>, GameObject*> onKnot;
        for (NavGlueToGrid* glue : all<NavGlueToGrid>(peer)) {
            EXPECT_FALSE(glue->bUseLocalCoordinates);
            const bool bFresh =
                onKnot
                    .emplace(std::pair{glue->grid.as<GridFormation>(), glue->column * 4 + glue->row}, glue->getOwner())
                    .second;
            EXPECT_TRUE(bFresh) << "a knot held twice";
        }
        ASSERT_EQ(onKnot.size(), 96u);
        for (int32_t k = 0; k < 2; ++k)
            for (int32_t c = 0; c < 12; ++c)
                for (int32_t r = 0; r < 4; ++r) {
                    SCOPED_TRACE(testing::Message() << "snake " << k << " knot " << c << "," << r);
                    const Snake& s = made[size_t(k)];
                    GameObject* member = onKnot[{s.grid, c * 4 + r}];
                    ASSERT_NE(member, nullptr);
                    const bool bEdge = r == 0 || r == 3;
                    if (bEdge && k == 1) {
                        auto* barrier = dynamic_cast<Barrier5Type0*>(member);
                        ASSERT_NE(barrier, nullptr);
                        EXPECT_EQ(barrier->getParent(), s.leader);
                        EXPECT_EQ(barrier->mount.parentObject.get(), s.holder);
                        EXPECT_EQ(barrier->mount.bend, 0.0f);
                        // As the construct call carries it, a 16-bit float.
                        EXPECT_NEAR(barrier->mount.rotationOffset, r == 0 ? QUARTER : -QUARTER, 1e-3f);
                        continue;
                    }
                    EXPECT_EQ(member->getParent(), s.holder);
                    const bool bYoung = bEdge || (k == 1 && c % 2 == 0);
                    if (bYoung) {
                        EXPECT_EQ(member->getClass(), Quobling::staticClass());
                        continue;
                    }
                    auto* grown = dynamic_cast<Quoblin*>(member);
                    ASSERT_NE(grown, nullptr);
                    EXPECT_EQ(grown->getClass(), Quoblin::staticClass());
                    EXPECT_EQ(grown->bodyStyle, Quoblin::BODY_PLAIN);
                    EXPECT_EQ(grown->bodyFrame, 32 * k);
                    EXPECT_EQ(grown->lookMode, Quoblin::LOOK_AT_PLAYER);
                    // From half in the first column to full in the last (the creature cuts its byte).
                    EXPECT_EQ(grown->tint, uint8_t(255.0f * (0.5f + 0.5f * (float(c) / 11.0f))));
                }
    }
}

TEST_F(WaveInfinity8Test, TheSecondSnakeSleepsInTheQueueUntilTheFirstLeaderHasGone)
{
    startBench(25, FORMATION_LINE);
    bench->step(8);
    const std::vector<Snake> made = snakes(Peer::SERVER);
    ASSERT_EQ(made.size(), 2u);
    const int32_t firstLeader = made[0].leader->objectUID;
    const int32_t secondLeader = made[1].leader->objectUID;
    std::vector<int32_t> secondMembers;
    for (NavGlueToGrid* glue : all<NavGlueToGrid>(Peer::SERVER))
        if (glue->grid.get() == made[1].grid) secondMembers.push_back(glue->getOwner()->objectUID);
    ASSERT_EQ(secondMembers.size(), 48u);

    // While the first snake lives the second is held: dormant and intangible, members included.
    auto expectSecondSnake = [&](bool bOut) {
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            auto* leader = lookup<NavEnemy>(peer, secondLeader);
            ASSERT_NE(leader, nullptr);
            EnemyQueueKeepN* queue = all<EnemyQueueKeepN>(peer).at(0);
            EXPECT_EQ(leader->getParent() == queue, bOut);
            EXPECT_EQ(queue->countHeld(), bOut ? 0 : 1);
            EXPECT_EQ(leader->bIntangible, !bOut);
            for (int32_t id : secondMembers) {
                auto* member = lookup<Enemy>(peer, id);
                ASSERT_NE(member, nullptr);
                EXPECT_EQ(member->bIntangible, !bOut) << id;
            }
        }
    };
    expectSecondSnake(false);

    // The first snake's creatures fall; its leader, its grid's leader, goes, and the second is out.
    std::vector<Enemy*> firstCreatures;
    for (NavGlueToGrid* glue : all<NavGlueToGrid>(Peer::SERVER))
        if (glue->grid.get() == made[0].grid) firstCreatures.push_back(dynamic_cast<Enemy*>(glue->getOwner()));
    ASSERT_EQ(firstCreatures.size(), 48u);
    killOnServer(firstCreatures);
    expectSecondSnake(false);
    ASSERT_TRUE(bench->stepUntil([&] { return lookup<NavEnemy>(Peer::CLIENT, firstLeader) == nullptr; }, 5.0));
    ASSERT_TRUE(bench->stepUntil([&] { return !lookup<NavEnemy>(Peer::CLIENT, secondLeader)->bIntangible; }, 2.0));
    bench->step();
    expectSecondSnake(true);
    bench->game->expectSameObjects();
}

TEST_F(WaveInfinity8Test, AClientThatSendsTheWavesOwnBuildCallIsRefusedAndNothingIsBuilt)
{
    startBench(25, FORMATION_LINE);
    bench->game->on(Peer::CLIENT, [&] {
        ClassRecord* record = RuntimeClassManager::getInstance()->findClassId(0x1c517d7fu);
        ASSERT_NE(record, nullptr);
        std::unique_ptr<RPC> call(record->create<RPC>());
        call->target = gc(Peer::CLIENT)->currentWave;
        // Past the stub, which would not send it.
        bench->game->client->sendRPC(*call);
    });
    bench->step(4);
    EXPECT_EQ(logged("'_1c517d7f' may not be called by a client"), 1);
    EXPECT_EQ(logged("Wave 25 (WaveInfinity8)"), 2) << "nothing was built again";
    EXPECT_EQ(all<GridFormation>(Peer::SERVER).size(), 2u);
    EXPECT_EQ(all<NavGlueToGrid>(Peer::SERVER).size(), 96u);
}

} // namespace wave_infinity8_test
