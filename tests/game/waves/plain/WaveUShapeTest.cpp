// The inverted U on the enemy bench, played as global wave 63 through the start-wave switch on an
// 800 x 480 screen at zoom 1: the danger strips on the client only, the formation every peer and a
// late joiner build alike, the paths and patterns of the blocks, and the rows crossing at the top.
#include "game/waves/plain/WaveUShape.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <cmath>

namespace wave_u_shape_test
{

using namespace plainwavetest;

namespace
{

// The first test waits until this exact line has been logged twice. The counts add up: 1 + 6 + 6 +
// 52 + 92 = 157, and the 144 creatures fill six blocks of 12 x 2 seats, of which 2 x (6 + 8 + 12)
// = 52 hold a Quoblin.
const char* const FORMATION_LINE = "Wave 63 (WaveUShape): 157 objects: 1 EnemyQueueKeepN, 6 GridFormation, "
                                   "6 NavEnemy, 52 Quoblin, 92 Quobling";

// One call of the strip factory, kept as plain values because the recording factory returns null
// and leaves no object to look at.
struct Strip {
    bool bServer;
    V3 at;
    float size;
    bool bSafe;
};

// Wave::warningStripFactory is shared static state, so the fixture swaps in a recorder for the
// length of one test. The recorder captures this and must not outlive the fixture.
struct WaveUShapeTest : PlainWaveTest {
    WaveUShapeTest()
    {
        saved = Wave::warningStripFactory;
        Wave::warningStripFactory = [this](const V3& at, float size, bool bSafe) -> ZeqBase* {
            NetRoleBase* current = NetRoleBase::current();
            // A call made while no role is current counts as not from the server.
            strips.push_back(Strip{current && current->isServer(), at, size, bSafe});
            return nullptr;
        };
    }
    // This body runs before strips and the base fixture are destroyed, so nothing called during
    // their teardown can push into a vector that is gone.
    ~WaveUShapeTest() override { Wave::warningStripFactory = saved; }

    Wave::WarningStripFactory saved;
    std::vector<Strip> strips;
};

} // namespace

TEST_F(WaveUShapeTest, DangerStripsOnTheClientAndTheSameFormationOnEveryPeer)
{
    makeBench(63, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Overarching Quoblins"));
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), FORMATION_LINE) == 2; }, 20.0))
        << formationLines();
    // 0.35 screen widths either side and 0.35 screen heights below the centre, on the client only.
    ASSERT_EQ(strips.size(), 2u);
    // The two records are the total over both peers, so strips asked for on the server as well
    // would already have failed the size check.
    for (const Strip& s : strips) {
        EXPECT_FALSE(s.bServer);
        EXPECT_EQ(s.size, 100.0f);
        EXPECT_FALSE(s.bSafe);
    }
    EXPECT_EQ(strips[0].at, V3(-280.0f, -168.0f, 0.0f));
    EXPECT_EQ(strips[1].at, V3(280.0f, -168.0f, 0.0f));
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveUShapeTest, EachBlockRidesAnInvertedUAndHoldsItsGroupsPattern)
{
    startBench(63, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<GridFormation*> grids = all<GridFormation>(peer);
        // Grids and paths are paired by index. The size checks keep the indexing in range, and the
        // owner check in the loop proves the pairing.
        const std::vector<NavGotoBezier*> paths = all<NavGotoBezier>(peer);
        ASSERT_EQ(grids.size(), 6u);
        ASSERT_EQ(paths.size(), 6u);
        EXPECT_EQ(all<NavKill>(peer).size(), 6u);
        for (size_t g = 0; g < 6; ++g) {
            SCOPED_TRACE(g);
            // The sign of the side a block starts from: g = 0 starts at x = 300 x -1 = -300, g = 1
            // at 300.
            const float s = g % 2 == 0 ? -1.0f : 1.0f;
            EXPECT_EQ(grids[g]->settings.knotsX, 12);
            EXPECT_EQ(grids[g]->settings.knotsY, 2);
            // Twelve columns over 550 stand 550 / 11 = 50 apart, and the two rows 100 apart; the
            // row heights in the crossing test rest on these sizes.
            EXPECT_EQ(grids[g]->settings.gridWidth, 550.0f);
            EXPECT_EQ(grids[g]->settings.gridHeight, 100.0f);
            NavGotoBezier* path = paths[g];
            EXPECT_EQ(path->getOwner(), grids[g]);
            EXPECT_EQ(path->curveEasing, 12);
            EXPECT_EQ(path->offCenterStart, 0.5f);
            EXPECT_EQ(path->offCenterStop, 0.5f);
            EXPECT_EQ(path->offCenterInterpolation, 1);
            // At 800 x 480: through (-300, -607.2), (-300, -276), (0, 120), (300, -276), (300, -607.2)
            // for the left block, mirrored for the right.
            const V3 points[5] = {V3(300.0f * s, float(240.0 * 1.15 * -2.2), 0.0f), V3(300.0f * s, -276.0f, 0.0f),
                                  V3(0.0f, 120.0f, 0.0f), V3(-300.0f * s, -276.0f, 0.0f),
                                  V3(-300.0f * s, float(240.0 * 1.15 * -2.2), 0.0f)};
            for (int32_t v = 0; v < 5; ++v) {
                V3 at;
                path->curve.getVertex(v, &at, nullptr);
                // Vertices are compared exactly, so the outer height is worked out in double and
                // narrowed once; a literal -607.2f might differ in its last bit.
                EXPECT_EQ(at, points[v]) << v;
            }
            EXPECT_NEAR(points[0].y, -607.2f, 1e-3f);
            // The pattern of grown creatures: more in every group.
            const int32_t k = int32_t(g / 2);
            int32_t grown = 0;
            for (NavGlueToGrid* glue : all<NavGlueToGrid>(peer)) {
                // The list holds the seats of all six blocks, so those of the other grids are
                // passed over to keep the count per block.
                if (glue->grid.get() != grids[g]) continue;
                const bool bGrown = dynamic_cast<Quoblin*>(glue->getOwner()) != nullptr;
                // With k = 0 the divisor is 4: row 0 is grown at columns 0, 4 and 8, row 1 at 3, 7
                // and 11. The row index shifts the pattern by one column.
                EXPECT_EQ(bGrown, (glue->column + glue->row) % (4 - k) == 0);
                grown += bGrown ? 1 : 0;
            }
            // Divisors 4, 3 and 2 over 24 seats give 6, 8 and 12. The total also catches missing
            // seats, which the check on each seat cannot notice.
            const int32_t grownPerGroup[3] = {6, 8, 12};
            EXPECT_EQ(grown, grownPerGroup[k]);
        }
    }
}

TEST_F(WaveUShapeTest, TheBlocksCrossAtTheTopWithTheirRowsAtDifferentHeights)
{
    startBench(63, FORMATION_LINE);
    const std::vector<GridFormation*> grids = all<GridFormation>(Peer::SERVER);
    ASSERT_EQ(grids.size(), 6u);
    // Ids rather than pointers are carried across the steps, because one id finds the block on
    // either peer.
    const int32_t left = grids[0]->objectUID;
    const int32_t right = grids[1]->objectUID;
    // Until the left block's path point reaches the middle.
    ASSERT_TRUE(bench->stepUntil([&] { return lookup<GridFormation>(Peer::SERVER, left)->position.x >= 0.0f; }, 20.0));
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        auto* l = lookup<GridFormation>(peer, left);
        auto* r = lookup<GridFormation>(peer, right);
        ASSERT_TRUE(l && r);
        EXPECT_NEAR(l->position.y, 120.0f, 5.0f);
        EXPECT_NEAR(r->position.y, 120.0f, 5.0f);
        // The wait watches only the left block, so finding the right one here too shows that the
        // pair moves in step.
        EXPECT_NEAR(l->position.x, 0.0f, 25.0f);
        EXPECT_NEAR(r->position.x, 0.0f, 25.0f);
        // The middle columns' rows: 25 to one side of the path line and 75 to the other.
        const auto rowHeight = [](GridFormation* g, int32_t row) {
            // Columns 5 and 6 lie evenly about the block's centre, so their mean gives the row's
            // height there even if the block is tilted.
            return (g->getKnotPosition(5, row, nullptr, false).y + g->getKnotPosition(6, row, nullptr, false).y) / 2.0f;
        };
        // Together the rows lie at 45, 95, 145 and 195, an even 50 apart, so the blocks pass
        // through each other with their rows interleaved. Row 0 is the upper row on the left block
        // and the lower one on the right.
        EXPECT_NEAR(rowHeight(l, 0), 145.0f, 6.0f);
        EXPECT_NEAR(rowHeight(l, 1), 45.0f, 6.0f);
        EXPECT_NEAR(rowHeight(r, 0), 95.0f, 6.0f);
        EXPECT_NEAR(rowHeight(r, 1), 195.0f, 6.0f);
    }
}

TEST(WaveUShapeCampaignTest, PlaysWaveSixtyThreeUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(63), WaveUShape::staticClass());
    // The ids are spelled out instead of being read from the classes, so a changed id or name
    // fails here.
    for (auto [id, name] :
         {std::pair{0xe729ddcau, u"RPCWaveUShapeStart"}, std::pair{0x03833323u, u"RPCWaveUShapeCreateWave"}}) {
        ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->getReadableName(), UString(name));
    }
}

} // namespace wave_u_shape_test
