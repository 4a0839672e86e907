// The fence rows on the enemy bench, played as global wave 16 through the start-wave switch on an
// 800 x 600 screen: the title, the formation every peer and a late joiner build alike, the grid's
// descent, each row's posts, holders, creatures, barriers and fences, and the rows coming out
// every six seconds and leaving once their knots have crossed the screen.
#include "game/waves/obstacles/WaveFenceRows.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/hazards/Fence.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/obstacles/ObstacleWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_fence_rows_test
{

using namespace obstaclewavetest;

const char* const FORMATION_LINE =
    "Wave 16 (WaveFenceRows): 182 objects: 36 Barrier5Type0, 1 EnemyQueueTimed, 45 Fence, "
    "1 GridFormation, 45 NavEnemy, 18 NavFollower, 36 Quoblin";

constexpr float PI = std::numbers::pi_v<float>;

using WaveFenceRowsTest = ObstacleWaveTest;

// A row as a peer holds it: its leader and its six members (post, four holders, post).
struct Row {
    NavEnemy* leader = nullptr;
    std::vector<Enemy*> members;
    std::vector<Fence*> fences;
};

// The rows in the order they were made (row 8 first): the leaders are the group leaders that hold
// a post.
std::vector<Row> rowsOf(ObstacleWaveTest& t, Peer peer)
{
    std::vector<Row> rows;
    for (NavEnemy* leader : t.exactly<NavEnemy>(peer)) {
        Row row{leader, {}, {}};
        leader->forEachMember([&](Enemy* e) {
            if (auto* fence = dynamic_cast<Fence*>(e))
                row.fences.push_back(fence);
            else
                row.members.push_back(e);
        });
        if (!row.members.empty() && dynamic_cast<NavFollower*>(row.members.front())) rows.push_back(row);
    }
    return rows;
}

TEST_F(WaveFenceRowsTest, PeersAndALateJoinerBuildTheSameRowsUnderItsTitle)
{
    makeBench(16, 800, 600, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Energy Fences"));
    ASSERT_TRUE(bench->stepUntil([&] { return logged(FORMATION_LINE) == 2; }, 20.0)) << formationLines();
    EXPECT_EQ(logged("Wave 16 (WaveFenceRows)"), 2) << formationLines();
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST(WaveFenceRowsCrossingTest, AKnotCrossesFromBeyondTheTopToBeyondTheBottomAtTwentyFiveASecond)
{
    struct Case {
        float halfHeight;
        float top, bottom;
        double seconds;
    };
    for (const Case& c : {Case{300.0f, 420.0f, -420.0f, 33.6}, Case{240.0f, 351.0f, -351.0f, 28.08},
                          Case{375.0f, 506.25f, -506.25f, 40.5}}) {
        SCOPED_TRACE(c.halfHeight);
        const WaveFenceRows::Crossing crossing = WaveFenceRows::crossing(c.halfHeight);
        EXPECT_EQ(crossing.top, c.top);
        EXPECT_EQ(crossing.bottom, c.bottom);
        EXPECT_DOUBLE_EQ(crossing.seconds, c.seconds);
    }
}

TEST_F(WaveFenceRowsTest, NineRowsOfPostsHoldersAndFencesOnADescendingGrid)
{
    startBench(16, FORMATION_LINE, 800, 600);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // The grid: 960 wide, from (0, 1020) down to (0, -1020) at 25 a second.
        GridFormation* grid = all<GridFormation>(peer).at(0);
        EXPECT_EQ(grid->settings.knotsX, 6);
        EXPECT_EQ(grid->settings.knotsY, 9);
        EXPECT_EQ(grid->settings.gridWidth, 960.0f);
        EXPECT_EQ(grid->settings.gridHeight, 1200.0f);
        EXPECT_TRUE(grid->settings.bColumnMajorHeadings);
        EXPECT_TRUE(grid->settings.bWaveEnabled);
        EXPECT_EQ(grid->settings.waveAmplitude, 75.0f);
        Navigator* gridNav = grid->getNavigator();
        EXPECT_EQ(gridNav->orientationMode, Navigator::ORIENT_NONE);
        auto* start = dynamic_cast<NavFixedPoint*>(gridNav->getPreviousCommand());
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->position, V3(0.0f, 1020.0f, 0.0f));
        const std::vector<NavGoto*> descents = exactly<NavGoto>(peer);
        ASSERT_EQ(descents.size(), 1u);
        EXPECT_EQ(descents[0]->getOwner(), grid);
        EXPECT_EQ(descents[0]->to, V3(0.0f, -1020.0f, 0.0f));
        EXPECT_EQ(descents[0]->speed, 25.0f);
        EXPECT_FALSE(descents[0]->bTimeBased);

        auto holds = commandsByOwner<NavGlueToGrid>(peer);
        auto kills = commandsByOwner<NavKill>(peer);
        auto points = commandsByOwner<NavFixedPoint>(peer);
        const std::vector<Row> rows = rowsOf(*this, peer);
        ASSERT_EQ(rows.size(), 9u);
        for (size_t n = 0; n < rows.size(); ++n) {
            // Row 8 is made (and let out) first, row 0 last.
            const int32_t r = 8 - int32_t(n);
            SCOPED_TRACE(testing::Message() << "row " << r);
            const Row& row = rows[n];
            ASSERT_EQ(row.members.size(), 6u);
            ASSERT_EQ(row.fences.size(), 5u);
            for (int32_t i = 0; i < 6; ++i) {
                SCOPED_TRACE(testing::Message() << "column " << i);
                Enemy* m = row.members[size_t(i)];
                // Each holds its knot for the 33.6 s a knot takes to cross the screen, then goes.
                ASSERT_EQ(holds[m].size(), 1u);
                NavGlueToGrid* hold = holds[m][0];
                EXPECT_EQ(hold->grid.as<GridFormation>(), grid);
                EXPECT_EQ(hold->column, i);
                EXPECT_EQ(hold->row, r);
                EXPECT_FALSE(hold->bUseLocalCoordinates);
                EXPECT_DOUBLE_EQ(hold->duration, 33.6);
                EXPECT_EQ(kills[m].size(), 1u);
                EXPECT_GT(kills[m].at(0)->objectUID, hold->objectUID);
                if (i == 0 || i == 5) {
                    EXPECT_EQ(m->getClass(), NavFollower::staticClass());
                    continue;
                }
                // A holder: its creature on it, its barrier hanging 40 below.
                ASSERT_EQ(m->getClass(), NavEnemy::staticClass());
                std::vector<Enemy*> carried;
                static_cast<NavEnemy*>(m)->forEachMember([&](Enemy* e) { carried.push_back(e); });
                ASSERT_EQ(carried.size(), 2u);
                auto* creature = dynamic_cast<Quoblin*>(carried[0]);
                ASSERT_NE(creature, nullptr);
                EXPECT_EQ(creature->bodyFrame, 4 * (8 - r));
                EXPECT_EQ(creature->lookMode, Quoblin::LOOK_RANDOM);
                auto* barrier = dynamic_cast<Barrier5Type0*>(carried[1]);
                ASSERT_NE(barrier, nullptr);
                EXPECT_FALSE(barrier->bOptional);
                EXPECT_NEAR(barrier->mount.bend, PI / 8.0f, 2e-3f);
                EXPECT_NEAR(barrier->mount.rotationOffset, -PI, 2e-3f);
                auto* seat = dynamic_cast<NavFixedPoint*>(creature->getNavigator()->getPreviousCommand());
                ASSERT_NE(seat, nullptr);
                EXPECT_EQ(seat->getParentObject(), m);
                EXPECT_EQ(seat->position, V3());
                auto* hang = dynamic_cast<NavFixedPoint*>(barrier->getNavigator()->getPreviousCommand());
                ASSERT_NE(hang, nullptr);
                EXPECT_EQ(hang->getParentObject(), m);
                EXPECT_EQ(hang->position, V3(0.0f, -40.0f, 0.0f));
            }
            // The fences link the members in order, each switching on a second after the one before.
            for (size_t j = 0; j < 5; ++j) {
                SCOPED_TRACE(testing::Message() << "fence " << j);
                Fence* fence = row.fences[j];
                EXPECT_EQ(fence->endpointA.as<Enemy>(), row.members[j]);
                EXPECT_EQ(fence->endpointB.as<Enemy>(), row.members[j + 1]);
                EXPECT_EQ(fence->endpointInset, 32.0f);
                EXPECT_EQ(fence->onTime, 4.0);
                EXPECT_EQ(fence->offTime, 2.0);
            }
        }
    }
}

TEST_F(WaveFenceRowsTest, ARowComesOutEverySixSecondsAndLeavesOnceItsKnotsHaveCrossed)
{
    // On 800 x 480 a knot crosses in 28.08 s.
    startBench(16, FORMATION_LINE);
    const std::vector<Row> rows = rowsOf(*this, Peer::SERVER);
    ASSERT_EQ(rows.size(), 9u);
    std::vector<int32_t> leaders, creatures, firstFences;
    for (Fence* fence : rows[0].fences)
        firstFences.push_back(fence->objectUID);
    for (const Row& row : rows) {
        leaders.push_back(row.leader->objectUID);
        static_cast<NavEnemy*>(row.members[1])->forEachMember([&](Enemy* e) {
            if (dynamic_cast<Quoblin*>(e)) creatures.push_back(e->objectUID);
        });
    }
    const auto out = [&](size_t n) {
        auto* leader = lookup<NavEnemy>(Peer::SERVER, leaders[n]);
        return leader && dynamic_cast<EnemyQueueTimed*>(leader->getParent()) != nullptr;
    };
    const auto alive = [&](Peer peer, int32_t id) { return lookup<Enemy>(peer, id) != nullptr; };
    ASSERT_TRUE(bench->stepUntil([&] { return out(0); }, 1.0));
    EXPECT_FALSE(out(1));
    // The first row's creature rides its holder on its knot.
    bench->step(24);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        GridFormation* grid = all<GridFormation>(peer).at(0);
        auto* creature = lookup<Quoblin>(peer, creatures[0]);
        ASSERT_NE(creature, nullptr);
        const V3 knot = grid->getKnotPosition(1, 8, nullptr, false);
        EXPECT_NEAR(creature->position.x, knot.x, 8.0f);
        EXPECT_NEAR(creature->position.y, knot.y, 8.0f);
    }
    ASSERT_TRUE(bench->stepUntil([&] { return out(1); }, 4.0));
    EXPECT_FALSE(out(2));
    // Gone once its knots have crossed: 28.08 s after it came out, the second row a little later.
    ASSERT_TRUE(bench->stepUntil([&] { return !alive(Peer::CLIENT, creatures[0]); }, 26.0));
    EXPECT_TRUE(alive(Peer::CLIENT, creatures[1]));
    // Its fences go with their endpoints.
    for (int32_t id : firstFences)
        EXPECT_TRUE(bench->stepUntil([&] { return !alive(Peer::CLIENT, id); }, 1.0));
    EXPECT_TRUE(alive(Peer::CLIENT, creatures[1]));
}

TEST(WaveFenceRowsCampaignTest, PlaysWaveSixteenUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(16), WaveFenceRows::staticClass());
    EXPECT_EQ(WaveFenceRows::staticClass()->parent, Wave::staticClass());
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0xe7924009u);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveFenceRowsCreateWave"));
}

} // namespace wave_fence_rows_test
