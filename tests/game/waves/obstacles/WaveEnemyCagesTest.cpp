// The cages on the enemy bench, played as global wave 6 and its repeat, wave 85 (taller cages of
// armoured barriers at zoom 1.25), through the start-wave switch on an 800 x 480 screen: the title,
// the formation every peer and a late joiner build alike, each cage's groups, grid and knots, the
// cage holding together as it wanders, and two cages out at a time.
#include "game/waves/obstacles/WaveEnemyCages.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/obstacles/ObstacleWaveBench.h"

#include <cmath>
#include <numbers>
#include <set>

namespace wave_enemy_cages_test
{

using namespace obstaclewavetest;

// Each cage adds 17 objects: 8 barriers, a grid, three NavEnemy groups, one Quoblin and four
// Quoblings. Five cages make 85, and the queue that holds them brings the total to 86. A change to
// a cage's make-up has to be carried into these counts.
const char* const WAVE_6_LINE = "Wave 6 (WaveEnemyCages): 86 objects: 40 Barrier5Type0, 1 EnemyQueueKeepN, "
                                "5 GridFormation, 15 NavEnemy, 5 Quoblin, 20 Quobling";
// A cage here is 29 objects: 10 barriers, a grid, three groups, 3 Quoblins and 12 Quoblings. Six
// of them and the queue make 175.
const char* const WAVE_85_LINE = "Wave 85 (WaveEnemyCages): 175 objects: 60 Barrier5Type2, 1 EnemyQueueKeepN, "
                                 "6 GridFormation, 18 NavEnemy, 18 Quoblin, 72 Quobling";

constexpr float PI = std::numbers::pi_v<float>;

using WaveEnemyCagesTest = ObstacleWaveTest;

// A cage as a peer holds it: its leader, the group of its walls, its grid and its inmates' leader.
struct Cage {
    NavEnemy* leader = nullptr;
    NavEnemy* walls = nullptr;
    GridFormation* grid = nullptr;
    NavEnemy* inmates = nullptr;
};

// Rebuilds the cages from two flat lists, relying on their order: each cage takes three NavEnemy
// in a row (leader, walls, inmates) and one grid. The parent checks in the grid test confirm that
// the trios were split correctly.
std::vector<Cage> cagesOf(ObstacleWaveTest& t, Peer peer)
{
    std::vector<Cage> cages;
    const std::vector<NavEnemy*> leaders = t.exactly<NavEnemy>(peer);
    const std::vector<GridFormation*> grids = t.all<GridFormation>(peer);
    // Fifteen groups give k = 0, 3, 6, 9, 12 and so grids 0 to 4. The bounds drop an incomplete
    // trio or one without a grid, so a short formation shows up as a wrong cage count instead of
    // an out-of-range read.
    for (size_t k = 0; k + 2 < leaders.size() && k / 3 < grids.size(); k += 3)
        cages.push_back(Cage{leaders[k], leaders[k + 1], grids[k / 3], leaders[k + 2]});
    return cages;
}

TEST_F(WaveEnemyCagesTest, PeersAndALateJoinerBuildTheSameCagesUnderItsTitle)
{
    makeBench(6, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Caged Animals"));
    ASSERT_TRUE(bench->stepUntil([&] { return logged(WAVE_6_LINE) == 2; }, 20.0)) << formationLines();
    // The shorter text matches whatever counts follow it, so a total of 2 again means no formation
    // line with different counts was logged for this wave.
    EXPECT_EQ(logged("Wave 6 (WaveEnemyCages)"), 2) << formationLines();
    expectLateJoinerAgrees(WAVE_6_LINE);
}

TEST_F(WaveEnemyCagesTest, EachCageIsAGridLinedWithBarriersOnEveryOtherBorderKnot)
{
    struct Case {
        int32_t wave;
        const char* line;
        int32_t cages;
        int32_t rows;
        float zoom;
        // Half the screen size times the zoom: 800 x 480 gives 400 and 240 at zoom 1, and 500 and
        // 300 at zoom 1.25.
        float hw, hh;
        const ClassRecord* barrier;
    };
    const Case cases[] = {
        {6, WAVE_6_LINE, 5, 3, 1.0f, 400.0f, 240.0f, Barrier5Type0::staticClass()},
        {85, WAVE_85_LINE, 6, 5, 1.25f, 500.0f, 300.0f, Barrier5Type2::staticClass()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        bench.reset();
        startBench(c.wave, c.line);
        EXPECT_EQ(gc(Peer::SERVER)->currentWave->zoom, c.zoom);
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            const std::vector<Cage> cages = cagesOf(*this, peer);
            ASSERT_EQ(int32_t(cages.size()), c.cages);
            auto holds = commandsByOwner<NavGlueToGrid>(peer);
            auto wanders = commandsByOwner<NavCurveFollow>(peer);
            // Equal values collapse in a set, so its size reaches the number of cages only if no
            // two start at the same x.
            std::set<float> xs;
            for (int32_t k = 0; k < c.cages; ++k) {
                SCOPED_TRACE(testing::Message() << "cage " << k);
                const Cage& cage = cages[size_t(k)];
                // Two leaders are out of the keep-two queue at once, the others held in it; the
                // walls and the grid are a leader's members, the inmates' leader one of the walls'.
                EXPECT_EQ(dynamic_cast<EnemyQueueKeepN*>(cage.leader->getParent()) != nullptr, k < 2);
                EXPECT_EQ(cage.walls->getParent(), cage.leader);
                EXPECT_EQ(cage.grid->getParent(), cage.leader);
                EXPECT_EQ(cage.inmates->getParent(), cage.walls);
                // The grid is a member of the leader but linked to the walls. The last test
                // expects it to disappear once the walls and inmates have been killed.
                EXPECT_EQ(cage.grid->linkedObject.as<NavEnemy>(), cage.walls);
                // The grid: upright above the top edge at a random x, then wandering the upper half.
                GridFormation* grid = cage.grid;
                EXPECT_EQ(grid->settings.knotsX, 7);
                EXPECT_EQ(grid->settings.knotsY, c.rows);
                // 30 units for each of the 7 columns, the same measure as the rows below: 90 high
                // for 3 rows, 150 for 5.
                EXPECT_EQ(grid->settings.gridWidth, 210.0f);
                EXPECT_EQ(grid->settings.gridHeight, 30.0f * float(c.rows));
                EXPECT_FALSE(grid->settings.bColumnMajorHeadings);
                EXPECT_TRUE(grid->settings.bThicknessBulgeEnabled);
                EXPECT_EQ(grid->settings.thicknessLeftValue, 0.7f);
                EXPECT_EQ(grid->settings.thicknessRightValue, 0.7f);
                EXPECT_EQ(grid->settings.thicknessSineAmplitude, 0.5f);
                Navigator* nav = grid->getNavigator();
                EXPECT_EQ(nav->loopMode, 2);
                auto* start = dynamic_cast<NavFixedPoint*>(nav->getPreviousCommand());
                ASSERT_NE(start, nullptr);
                EXPECT_GE(start->position.x, -c.hw);
                EXPECT_LT(start->position.x, c.hw);
                xs.insert(start->position.x);
                // Half a half-height beyond the top edge: y = 360 on the first wave's screen, 450
                // on the repeat's.
                EXPECT_FLOAT_EQ(start->position.y, 1.5f * c.hh);
                EXPECT_FLOAT_EQ(start->angle, -PI / 2.0f);
                ASSERT_EQ(wanders[grid].size(), 1u);
                NavCurveFollow* wander = wanders[grid][0];
                EXPECT_EQ(wander->speed, 100.0f);
                EXPECT_FALSE(wander->bAbsolute);
                // The corners are relative, not absolute, so the same numbers serve both zooms.
                // With y running from 0.9 down to 0, the box stays out of the lower half.
                EXPECT_EQ(V3(wander->x1, wander->y1, 0.0f), V3(-0.9f, 0.9f, 0.0f));
                EXPECT_EQ(V3(wander->x2, wander->y2, 0.0f), V3(0.9f, 0.0f, 0.0f));
                EXPECT_EQ(wander->tangentLength, 200.0f);

                // The knots: creatures inside, barriers on every other border knot, each held on
                // its knot in the grid's frame.
                std::map<std::pair<int32_t, int32_t>, Enemy*> byKnot;
                // The holds were gathered for every cage on this peer, so they are filtered by
                // grid before being filed under column and row.
                for (auto& [owner, commands] : holds)
                    for (NavGlueToGrid* hold : commands)
                        if (hold->grid.as<GridFormation>() == grid) {
                            EXPECT_TRUE(hold->bUseLocalCoordinates);
                            EXPECT_EQ(hold->getParentObject(), grid);
                            byKnot[{hold->column, hold->row}] = dynamic_cast<Enemy*>(owner);
                        }
                int32_t barriers = 0, grown = 0, young = 0;
                for (int32_t i = 0; i < 7; ++i)
                    for (int32_t j = 0; j < c.rows; ++j) {
                        SCOPED_TRACE(testing::Message() << "knot " << i << "," << j);
                        // Leaves out the outermost columns and rows. Three rows leave only row 1,
                        // which is 5 knots; five rows leave rows 1 to 3, which is 15.
                        const bool bInside = i > 0 && i < 6 && j > 0 && j < c.rows - 1;
                        const auto at = byKnot.find({i, j});
                        // Border knots with an even sum stay empty. That covers all four corners,
                        // since columns 0 and 6 and the first and last rows are all even: (0,0),
                        // (6,0), (0,2) and (6,2) with three rows.
                        if (!bInside && (i + j) % 2 == 0) {
                            EXPECT_EQ(at, byKnot.end()) << "an empty border knot";
                            continue;
                        }
                        ASSERT_NE(at, byKnot.end());
                        Enemy* e = at->second;
                        if (bInside) {
                            EXPECT_EQ(e->getParent(), cage.inmates);
                            EXPECT_EQ(e->getNavigator()->orientationMode, Navigator::ORIENT_TILT_HALF);
                            if (i == 3) {
                                auto* q = dynamic_cast<Quoblin*>(e);
                                ASSERT_NE(q, nullptr);
                                EXPECT_EQ(q->bodyFrame, 24 + 4 * k);
                                EXPECT_EQ(q->lookMode, Quoblin::LOOK_AT_PLAYER);
                                ++grown;
                            } else {
                                EXPECT_EQ(e->getClass(), Quobling::staticClass());
                                ++young;
                            }
                            continue;
                        }
                        // Has to stop the test on a mismatch, because the static_cast below is
                        // only valid for a barrier class.
                        ASSERT_EQ(e->getClass(), c.barrier);
                        auto* barrier = static_cast<Barrier5*>(e);
                        EXPECT_EQ(e->getParent(), cage.walls);
                        // Membership and mount differ: a barrier belongs to the walls' group but
                        // is mounted on the inmates' leader.
                        EXPECT_EQ(barrier->mount.parentObject.as<NavEnemy>(), cage.inmates);
                        // The side columns are tested before the rows, but the order decides
                        // nothing, as corners never get this far. Column 0 turns by PI, column 6
                        // by 0, row 0 by PI/2 and the last row by -PI/2.
                        const float turn = i == 0 ? PI : i == 6 ? 0.0f : j == 0 ? PI / 2.0f : -PI / 2.0f;
                        // Between 2 and 4 a 16-bit float moves in steps of 1/512, about 0.00195,
                        // so PI can arrive off by nearly that much. A tighter tolerance could fail
                        // on the client.
                        EXPECT_NEAR(barrier->mount.rotationOffset, turn, 2e-3f) << "sent as a 16-bit float";
                        EXPECT_FALSE(barrier->bOptional);
                        ++barriers;
                    }
                // The first and last rows each have barriers at columns 1, 3 and 5. Each side
                // column adds one at row 1, and with five rows another at row 3: 6 + 2 = 8, or 6 +
                // 4 = 10.
                EXPECT_EQ(barriers, c.rows == 3 ? 8 : 10);
                EXPECT_EQ(grown, c.rows - 2);
                EXPECT_EQ(young, 4 * (c.rows - 2));
            }
            EXPECT_EQ(int32_t(xs.size()), c.cages) << "every cage draws its own x";
        }
    }
}

TEST_F(WaveEnemyCagesTest, TwoCagesWanderHeldTogetherAndTheNextComesWhenOneIsGone)
{
    startBench(6, WAVE_6_LINE);
    // Ids are kept instead of pointers, because the first leader is expected to be gone by the end
    // and a lookup can then answer with null.
    std::vector<int32_t> leaders;
    for (const Cage& cage : cagesOf(*this, Peer::SERVER))
        leaders.push_back(cage.leader->objectUID);
    ASSERT_EQ(leaders.size(), 5u);
    // True only while the leader exists and its direct parent is the keep-two queue itself. A
    // leader still held in the queue has another parent, and a removed one counts as not out.
    const auto out = [&](size_t k) {
        auto* leader = lookup<NavEnemy>(Peer::SERVER, leaders[k]);
        return leader && dynamic_cast<EnemyQueueKeepN*>(leader->getParent()) != nullptr;
    };
    const auto gone = [&](size_t k) { return lookup<NavEnemy>(Peer::SERVER, leaders[k]) == nullptr; };
    ASSERT_TRUE(bench->stepUntil([&] { return out(0) && out(1); }, 2.0));
    EXPECT_FALSE(out(2));
    // After 8 s of wandering every member still sits on its knot of its moving grid. The walls
    // tick before the grid, so a member stands where its knot was a step before (give or take a
    // creature's bob).
    bench->step(63);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // Each pass of this loop takes a step of its own further down, so holds and knots are
        // collected afresh for each peer just before that step.
        auto holds = commandsByOwner<NavGlueToGrid>(peer);
        std::map<Enemy*, V3> knots;
        for (const Cage& cage : cagesOf(*this, peer)) {
            const auto knotOf = [&](Enemy* member) {
                // The inmates' leader is itself a member of the walls' group but sits on no knot,
                // so asking for its first hold would fail.
                if (member == cage.inmates) return;
                NavGlueToGrid* hold = holds[member].at(0);
                knots[member] = cage.grid->getKnotPosition(hold->column, hold->row, nullptr, false);
            };
            // Cages still waiting in the queue are intangible and are left out. The count of 26
            // below shows that exactly two cages passed.
            if (!cage.leader->bIntangible) {
                cage.walls->forEachMember(knotOf);
                cage.inmates->forEachMember(knotOf);
            }
        }
        bench->step();
        // Eight barriers and five creatures a cage. Without this count, the loop below would pass
        // on an empty map.
        ASSERT_EQ(knots.size(), 2u * 13u) << "the members of two cages";
        for (auto& [member, knot] : knots) {
            EXPECT_NEAR(member->position.x, knot.x, 5.0f) << member->objectUID;
            EXPECT_NEAR(member->position.y, knot.y, 5.0f) << member->objectUID;
        }
    }
    // The players break the first cage: its walls and inmates go, the grid with them, and the
    // third cage comes out.
    std::vector<int32_t> victims;
    const Cage first = cagesOf(*this, Peer::SERVER)[0];
    // The ids are collected before anyone is killed, so no group is walked while its members are
    // being removed. The five creatures come first, then the eight barriers.
    first.inmates->forEachMember([&](Enemy* e) { victims.push_back(e->objectUID); });
    first.walls->forEachMember([&](Enemy* e) {
        // Neither the inmates' leader nor the cage's own leader is killed directly, so the check
        // that the cage is gone shows that a leader goes once its members have.
        if (e != first.inmates) victims.push_back(e->objectUID);
    });
    // Read now, while the grid still exists; the pointers in the copied cage must not be followed
    // after the kills.
    const int32_t gridId = first.grid->objectUID;
    for (int32_t id : victims)
        bench->onServer([&] { lookup<Enemy>(Peer::SERVER, id)->onKilled(nullptr); });
    ASSERT_TRUE(bench->stepUntil([&] { return out(2); }, 5.0));
    EXPECT_TRUE(gone(0));
    // Looked up on the client although the kills ran on the server, so this also covers the
    // removal reaching the other peer.
    EXPECT_EQ(lookup<GridFormation>(Peer::CLIENT, gridId), nullptr);
    EXPECT_TRUE(out(1));
    // One cage replaces one: the second and third are now out, and the fourth still waits.
    EXPECT_FALSE(out(3));
}

TEST(WaveEnemyCagesCampaignTest, PlaysWavesSixAndEightyFiveUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(6), WaveEnemyCages::staticClass());
    EXPECT_EQ(Campaign::findWaveClass(85), WaveEnemyCages::staticClass());
    EXPECT_EQ(Campaign::waveEntry(85).repeatIndex, 1);
    EXPECT_EQ(WaveEnemyCages::staticClass()->parent, Wave::staticClass());
    // Each remote call is looked up by its number and then compared by name, so a change to either
    // side of the pair fails here.
    for (auto [id, name] :
         {std::pair{0xd059cbe5u, u"RPCWaveEnemyCagesStart"}, std::pair{0x1dd55f1eu, u"RPCWaveEnemyCagesCreateWave"}}) {
        ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->getReadableName(), UString(name));
    }
}

} // namespace wave_enemy_cages_test
