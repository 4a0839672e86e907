// The quadrants on the enemy bench, played as global wave 80 through the start-wave switch on an
// 800 x 480 screen at zoom 1: the formation every peer and a late joiner build alike with one
// shared draw per barrier sphere, the rippling grid, the six ever larger groups of each quadrant
// growing away from the grid's middle with their entry curves and holds, and a quadrant's next
// group let out only when its group before is gone.
#include "game/waves/columns/WaveQuadrantReinforcements.h"

#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/DamageSkinEnemy.h"
#include "tests/game/waves/columns/ColumnWaveBench.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace wave_quadrant_reinforcements_test
{

using namespace columnwavetest;

COLUMN_WAVE_PROBE(WaveQuadrantReinforcementsProbe, WaveQuadrantReinforcements);

const char* const FORMATION_LINE = "Wave 80 (WaveQuadrantReinforcements): 209 objects: 4 BarrierSphere, "
                                   "4 EnemyQueueKeepN, 24 EnemyQueueTimed, 1 GridFormation, 32 Quoblin, "
                                   "8 QuoblinArmored, 16 QuoblinHeavy, 120 Quobling";
const char* const PROBE_LINE = "Wave 80 (WaveQuadrantReinforcementsProbe): 209 objects: 4 BarrierSphere, "
                               "4 EnemyQueueKeepN, 24 EnemyQueueTimed, 1 GridFormation, 32 Quoblin, "
                               "8 QuoblinArmored, 16 QuoblinHeavy, 120 Quobling";

// Group k of a quadrant: its block in columns x rows, and its members' class.
struct GroupRow {
    int32_t columns, rows;
    const ClassRecord* kind;
};

struct WaveQuadrantReinforcementsTest : ColumnWaveTest {
    // What the queue still holds, first to leave first.
    static std::vector<Enemy*> held(const EnemyHoldQueue* queue)
    {
        std::vector<Enemy*> found;
        queue->forEachHeldObject([&](ZeqBase* o) { found.push_back(dynamic_cast<Enemy*>(o)); });
        return found;
    }
    // The queue's groups, the released ones first, then those held.
    static std::vector<EnemyQueueTimed*> groupsOf(EnemyQueueKeepN* quadrant)
    {
        std::vector<EnemyQueueTimed*> found = childrenOf<EnemyQueueTimed>(quadrant);
        for (Enemy* e : held(quadrant))
            found.push_back(dynamic_cast<EnemyQueueTimed*>(e));
        return found;
    }
    // A group's members, the released ones first, then those held.
    static std::vector<Enemy*> membersOf(EnemyQueueTimed* group)
    {
        std::vector<Enemy*> found = childrenOf<Enemy>(group);
        for (Enemy* e : held(group))
            found.push_back(e);
        return found;
    }
    static NavGlueToGrid* holdOf(Enemy* member)
    {
        for (NavCommand* c : queued(member->getNavigator()))
            if (auto* hold = dynamic_cast<NavGlueToGrid*>(c)) return hold;
        return nullptr;
    }
};

TEST_F(WaveQuadrantReinforcementsTest, PeersAndALateJoinerBuildTheSameQuadrantsDrawingOneTurnPerSphere)
{
    startProbe(WaveQuadrantReinforcementsProbe::staticClass(), 80, PROBE_LINE);
    EXPECT_EQ(scriptDraws(), 4);
    expectJoinerAgrees(PROBE_LINE);
}

TEST_F(WaveQuadrantReinforcementsTest, EachQuadrantsGroupsGrowFromTheGridsMiddleAndFlyInFromItsCorner)
{
    startBench(80, FORMATION_LINE);
    const GroupRow groups[6] = {
        {1, 1, BarrierSphere::staticClass()}, {2, 1, QuoblinArmored::staticClass()},
        {2, 2, QuoblinHeavy::staticClass()},  {4, 2, Quoblin::staticClass()},
        {4, 3, Quobling::staticClass()},      {6, 3, Quobling::staticClass()},
    };
    // Quadrants: upper left, upper right, lower left, lower right; the first member's knot.
    const int32_t firstKnot[4][2] = {{5, 2}, {6, 2}, {5, 3}, {6, 3}};
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        GridFormation* grid = all<GridFormation>(peer).at(0);
        EXPECT_EQ(grid->getParent(), enemyLayer(peer));
        const EditorGridSettings& g = grid->settings;
        EXPECT_EQ(g.knotsX, 12);
        EXPECT_EQ(g.knotsY, 6);
        EXPECT_EQ(g.gridWidth, 600.0f);
        EXPECT_EQ(g.gridHeight, 250.0f);
        EXPECT_TRUE(g.bColumnMajorHeadings);
        EXPECT_FALSE(g.bInvertHeadings);
        EXPECT_TRUE(g.bRippleEnabled);
        EXPECT_EQ(g.rippleCenter, V3(0.0f, -250.0f, 0.0f));
        EXPECT_EQ(g.rippleAmplitude, 50.0f);
        EXPECT_EQ(g.rippleWaveLength, 100.0f);
        EXPECT_EQ(g.rippleDecayDistance, -1.0f);
        EXPECT_FALSE(g.bRipplePositiveOnly);
        EXPECT_EQ(g.rippleTimeFactor, 0.7853981852531433);
        // Held 0.35 half heights of 240 above the centre.
        auto* place = dynamic_cast<NavFixedPoint*>(grid->getNavigator()->getPreviousCommand());
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->position, V3(0.0f, 84.0f, 0.0f));

        const std::vector<EnemyQueueKeepN*> quadrants = all<EnemyQueueKeepN>(peer);
        ASSERT_EQ(quadrants.size(), 4u);
        int32_t members = 0;
        for (int32_t q = 0; q < 4; ++q) {
            SCOPED_TRACE(q);
            const int32_t sx = q % 2 == 0 ? -1 : 1;
            const int32_t sy = q < 2 ? 1 : -1;
            EnemyQueueKeepN* quadrant = quadrants[size_t(q)];
            EXPECT_EQ(quadrant->getParent(), enemyLayer(peer));
            EXPECT_EQ(quadrant->numberN, 1);
            const std::vector<EnemyQueueTimed*> timed = groupsOf(quadrant);
            ASSERT_EQ(timed.size(), 6u);
            for (int32_t k = 0; k < 6; ++k) {
                SCOPED_TRACE(k);
                EnemyQueueTimed* group = timed[size_t(k)];
                EXPECT_EQ(group->batchCount, 1);
                EXPECT_FALSE(group->bForceSpawnIfEmpty);
                EXPECT_EQ(group->separationDelayMin, 0.1);
                EXPECT_EQ(group->separationDelayMax, 0.1);
                const std::vector<Enemy*> block = membersOf(group);
                ASSERT_EQ(block.size(), size_t(groups[k].columns * groups[k].rows));
                members += static_cast<int32_t>(block.size());
                // The block: from the quadrant's innermost knot away from the middle, every knot
                // once; the upper quadrants begin on their outermost row.
                std::set<std::pair<int32_t, int32_t>> knots;
                for (size_t i = 0; i < block.size(); ++i) {
                    Enemy* member = block[i];
                    EXPECT_EQ(member->getClass(), groups[k].kind);
                    NavGlueToGrid* hold = holdOf(member);
                    ASSERT_NE(hold, nullptr);
                    EXPECT_EQ(hold->grid.get(), grid);
                    EXPECT_FALSE(hold->bUseLocalCoordinates);
                    EXPECT_EQ(hold->influenceInterpolation, 2);
                    EXPECT_EQ(hold->influenceRate, 1.0f);
                    knots.emplace(hold->column, hold->row);
                    if (i == 0) {
                        EXPECT_EQ(hold->column, firstKnot[q][0]);
                        EXPECT_EQ(hold->row, sy > 0 ? 3 - groups[k].rows : 3);
                    }
                    // The entry: from beyond the quadrant's corner to the knot's offset from the
                    // grid's centre as built (rippled at phase 0), over after one second.
                    auto* entry = dynamic_cast<NavBezier*>(queued(member->getNavigator()).at(0));
                    ASSERT_NE(entry, nullptr);
                    EXPECT_EQ(entry->speed, 0.5f);
                    EXPECT_EQ(entry->duration, 1.0);
                    V3 tangent;
                    EXPECT_EQ(vertex(entry, 0, &tangent), V3(float(1.1 * sx * 400.0), float(1.15 * sy * 240.0), 0));
                    EXPECT_EQ(tangent, V3(0.0f, -400.0f * float(sy), 0.0f));
                    const V3 plain(600.0f * (float(hold->column) / 11.0f - 0.5f), 125.0f - 50.0f * float(hold->row), 0);
                    const V3 away(plain.x, plain.y + 250.0f, 0.0f);
                    const float d = std::hypot(away.x, away.y);
                    const float push = std::cos(d / 100.0f) * 50.0f;
                    const V3 end = vertex(entry, 1, &tangent);
                    EXPECT_NEAR(end.x, plain.x + push * away.x / d, 0.01f);
                    EXPECT_NEAR(end.y, plain.y + push * away.y / d, 0.01f);
                    EXPECT_EQ(tangent, V3(-100.0f * float(sx), 0.0f, 0.0f));
                }
                const int32_t lowRow = sy > 0 ? 3 - groups[k].rows : 3;
                const int32_t firstColumn = firstKnot[q][0];
                std::set<std::pair<int32_t, int32_t>> expected;
                for (int32_t m = 0; m < groups[k].columns; ++m)
                    for (int32_t j = 0; j < groups[k].rows; ++j)
                        expected.emplace(firstColumn + m * sx, lowRow + j);
                EXPECT_EQ(knots, expected);
            }
        }
        EXPECT_EQ(members, 180);
    }
}

TEST_F(WaveQuadrantReinforcementsTest, AQuadrantsNextGroupComesOnlyWhenItsGroupBeforeIsGone)
{
    startBench(80, FORMATION_LINE);
    // Three seconds on, each quadrant's sphere is out and on its knot; the rest waits.
    bench->step(24);
    std::vector<int32_t> spheres, armoured;
    for (EnemyQueueKeepN* quadrant : all<EnemyQueueKeepN>(Peer::SERVER)) {
        const std::vector<EnemyQueueTimed*> timed = groupsOf(quadrant);
        ASSERT_EQ(timed.size(), 6u);
        spheres.push_back(membersOf(timed[0]).at(0)->objectUID);
        for (Enemy* e : membersOf(timed[1]))
            armoured.push_back(e->objectUID);
    }
    ASSERT_EQ(spheres.size(), 4u);
    ASSERT_EQ(armoured.size(), 8u);
    std::set<float> turns;
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        GridFormation* grid = all<GridFormation>(peer).at(0);
        for (int32_t id : spheres) {
            auto* sphere = lookup<BarrierSphere>(peer, id);
            ASSERT_NE(sphere, nullptr);
            EXPECT_FALSE(sphere->bIntangible);
            NavGlueToGrid* hold = holdOf(sphere);
            ASSERT_NE(hold, nullptr);
            const V3 knot = grid->getKnotPosition(hold->column, hold->row, nullptr, false);
            EXPECT_LT(std::hypot(sphere->position.x - knot.x, sphere->position.y - knot.y), 3.0f);
            EXPECT_GE(sphere->mount.rotationOffset, 0.0f);
            EXPECT_LT(sphere->mount.rotationOffset, 2.0f * std::numbers::pi_v<float>);
            turns.insert(sphere->mount.rotationOffset);
        }
        for (int32_t id : armoured)
            EXPECT_TRUE(lookup<QuoblinArmored>(peer, id)->bIntangible) << id;
    }
    EXPECT_EQ(turns.size(), 4u) << "a turn of its own for each sphere, alike on every peer";

    // The upper left sphere falls: that quadrant's armoured pair comes out, no other.
    killOnServer({lookup<Enemy>(Peer::SERVER, spheres[0])});
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            return !lookup<Enemy>(Peer::CLIENT, armoured[0])->bIntangible &&
                   !lookup<Enemy>(Peer::CLIENT, armoured[1])->bIntangible;
        },
        3.0));
    bench->step(8);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        for (size_t i = 0; i < armoured.size(); ++i)
            EXPECT_EQ(lookup<QuoblinArmored>(peer, armoured[i])->bIntangible, i >= 2) << i;
        for (size_t q = 1; q < 4; ++q)
            EXPECT_FALSE(lookup<BarrierSphere>(peer, spheres[q])->bDead) << q;
    }
    bench->game->expectSameObjects();
}

} // namespace wave_quadrant_reinforcements_test
