// The engine on the enemy bench, played as global wave 90 through the start-wave switch on a
// 1000 x 600 screen, whose wider field (zoom 1.25) is 1250 x 750 units: the formation every peer
// and a late joiner build alike, the places cut to whole units, the carrier's glide, and the
// grids' strokes taking turns and then repeating every 9 s.
#include "game/waves/traffic/Wave3DescendingGroups.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <cmath>

namespace wave3_descending_groups_test
{

using namespace plainwavetest;

// Three grids of 4 x 5 knots hold 60 creatures, half of them of each kind; with 8 barriers, 3
// grids and the carrier that makes 72.
const char* const FORMATION_LINE = "Wave 90 (Wave3DescendingGroups): 72 objects: 8 Barrier5Type3, 3 GridFormation, "
                                   "1 NavFollower, 30 Quoblin, 30 Quobling";

using Wave3DescendingGroupsTest = PlainWaveTest;

TEST_F(Wave3DescendingGroupsTest, PeersAndALateJoinerBuildTheSameEngineInTheWiderField)
{
    makeBench(90, 1000, 600, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Three-Stroke Engine"));
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), FORMATION_LINE) == 2; }, 20.0))
        << formationLines();
    // The wave's own zoom and the controller's are separate fields, and both must have the wider
    // value on each peer.
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(gc(peer)->currentWave->zoom, 1.25f);
        EXPECT_EQ(gc(peer)->zoom, 1.25f);
    }
    expectLateJoinerAgrees(FORMATION_LINE);
    // The start reads no repeat index: a second use would be as wide.
    Wave* wave = gc(Peer::SERVER)->currentWave;
    // Spoils the zoom, sets variant 1 and runs the start again: 1.25 must come back. This stays
    // last because it restarts the wave on the server alone, after which the peers could no longer
    // be compared fairly.
    bench->onServer([&] {
        wave->zoom = 1.0f;
        wave->local_setVariant(1);
        wave->local_start();
    });
    EXPECT_EQ(wave->zoom, 1.25f);
}

// Reads the formation as built, on both peers. Grids and barriers have their places in the
// carrier's frame, so the positions below are offsets from the carrier and not places on the
// screen.
TEST_F(Wave3DescendingGroupsTest, GridsAndBarriersStandOnTheCarrierAtWholeUnits)
{
    startBench(90, FORMATION_LINE, 1000, 600);
    // At 1000 x 600 and zoom 1.25: 0.666 x 625 = 416.25 and 0.333 x 625 = 208.125 are cut to 416
    // and 208; the barrier rows run from -0.4 x 375 = -150 in steps of 100.
    const float gridX[3] = {-416.0f, 0.0f, 416.0f};
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<NavFollower*> carriers = all<NavFollower>(peer);
        ASSERT_EQ(carriers.size(), 1u);
        NavFollower* carrier = carriers[0];
        EXPECT_EQ(carrier->getNavigator()->orientationMode, 0);
        // The carrier's glide is a single curve segment, so its two vertices describe it fully:
        // from 750, twice the half-height of 375, down to 100 above the centre.
        auto* glide = dynamic_cast<NavBezier*>(carrier->getNavigator()->getActiveCommand());
        ASSERT_NE(glide, nullptr);
        V3 at[2], tangent[2];
        for (int32_t v = 0; v < 2; ++v)
            glide->curve.getVertex(v, &at[v], &tangent[v]);
        EXPECT_EQ(at[0], V3(0.0f, 750.0f, 0.0f));
        // The division by a negative number makes the tangent point down the screen: 375 x 1.15 /
        // -3 = -143.75.
        EXPECT_EQ(tangent[0], V3(0.0f, float(375.0 * 1.15 / -3.0), 0.0f));
        EXPECT_EQ(at[1], V3(0.0f, 100.0f, 0.0f));
        EXPECT_EQ(tangent[1], V3(0.0f, -1.0f, 0.0f));
        EXPECT_EQ(glide->speed, 0.5f);
        EXPECT_TRUE(glide->bTimeBased);

        const std::vector<GridFormation*> grids = all<GridFormation>(peer);
        ASSERT_EQ(grids.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            GridFormation* grid = grids[k];
            EXPECT_EQ(grid->settings.knotsX, 4);
            EXPECT_EQ(grid->settings.knotsY, 5);
            EXPECT_EQ(grid->settings.gridWidth, 200.0f);
            EXPECT_EQ(grid->settings.gridHeight, 250.0f);
            EXPECT_TRUE(grid->settings.bWaveEnabled);
            EXPECT_EQ(grid->settings.waveAmplitude, 10.0f);
            EXPECT_EQ(grid->settings.waveIntensity[0], 0.0f);
            EXPECT_EQ(grid->settings.waveIntensity[1], 1.0f);
            Navigator* navigator = grid->getNavigator();
            EXPECT_EQ(navigator->loopMode, 3);
            // The fixed point is already the previous command when the formation is looked at, so
            // the grid's place is read from there and not from the active command.
            auto* point = dynamic_cast<NavFixedPoint*>(navigator->getPreviousCommand());
            ASSERT_NE(point, nullptr);
            EXPECT_EQ(point->position, V3(gridX[k], 0.0f, 0.0f));
            EXPECT_EQ(point->getParentObject(), carrier);
            // The stroke's commands, all in the carrier's frame.
            int32_t n = 0;
            // Walks the navigator's child list; n serves both as the index in a failure message
            // and as the count checked afterwards. A command outside the carrier's frame would
            // pull the grid away from the moving carrier.
            for (ZeqBase* c = navigator->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next), ++n)
                EXPECT_EQ(static_cast<NavCommand*>(c)->getParentObject(), carrier) << n;
            EXPECT_EQ(n, 4);
            // The second command in the list is the downstroke. Its -250 is measured from the
            // carrier, which ends at 100, so the grid's lowest place on the screen is -150, as the
            // next test measures.
            auto* down = dynamic_cast<NavGoto*>(static_cast<ZeqBase*>(navigator->getFirstChild()->next));
            ASSERT_NE(down, nullptr);
            EXPECT_EQ(down->to, V3(gridX[k], -250.0f, 0.0f));
            // The chequer: grown creatures where column + row is odd, in frame 36 - 8k.
            int32_t members = 0;
            // The list holds the glue of all three grids, 60 in all, so those of the other two are
            // skipped before counting.
            for (NavGlueToGrid* glue : all<NavGlueToGrid>(peer)) {
                if (glue->grid.get() != grid) continue;
                ++members;
                auto* grown = dynamic_cast<Quoblin*>(glue->getOwner());
                // A failed cast means the small kind. Knot (1, 0) has an odd sum and holds a grown
                // creature, (1, 1) a small one; of 20 knots, 10 are odd.
                EXPECT_EQ(grown != nullptr, (glue->column + glue->row) % 2 == 1);
                if (grown) {
                    // Gives 36, 28 and 20 for the grids from left to right.
                    EXPECT_EQ(grown->bodyFrame, 36 - 8 * int32_t(k));
                    EXPECT_EQ(grown->lookMode, Quoblin::LOOK_AT_PLAYER);
                }
                // The members are children of the enemy layer; the glue command, not the object
                // tree, ties them to their grid.
                EXPECT_EQ(glue->getOwner()->parent, enemyLayer(peer));
            }
            EXPECT_EQ(members, 20);
        }

        const std::vector<Barrier5Type3*> barriers = all<Barrier5Type3>(peer);
        ASSERT_EQ(barriers.size(), 8u);
        for (size_t b = 0; b < 8; ++b) {
            SCOPED_TRACE(b);
            EXPECT_TRUE(barriers[b]->bOptional);
            auto* point = dynamic_cast<NavFixedPoint*>(barriers[b]->getNavigator()->getPreviousCommand());
            ASSERT_NE(point, nullptr);
            // The first four barriers form the left row and the last four the right one, each
            // standing at -150, -50, 50 and 150. The rows lie midway between the middle grid and
            // the outer ones.
            const float x = b < 4 ? -208.0f : 208.0f;
            EXPECT_EQ(point->position, V3(x, -150.0f + 100.0f * float(b % 4), 0.0f));
            EXPECT_EQ(point->getParentObject(), carrier);
        }
    }
}

// Watches the grids move for 17 s. That is long enough for two plunges of each grid and too short
// for a third, which would first come at 19 s.
TEST_F(Wave3DescendingGroupsTest, GridsPlungeInTurnsAfterOneFourAndSevenSecondsAndThenEveryNine)
{
    startBench(90, FORMATION_LINE, 1000, 600);
    const std::vector<GridFormation*> grids = all<GridFormation>(Peer::SERVER);
    ASSERT_EQ(grids.size(), 3u);
    // When each grid's plunge begins, counted from the build.
    std::vector<double> plunges[3];
    bool bWasDown[3] = {};
    double elapsed = 0.0;
    float lowest[3] = {1e9f, 1e9f, 1e9f};
    // The condition never comes true on purpose: stepUntil serves as a sampler that runs for the
    // full time, so its result is not checked.
    bench->stepUntil(
        [&] {
            for (size_t k = 0; k < 3; ++k) {
                Navigator* navigator = grids[k]->getNavigator();
                auto* active = dynamic_cast<NavGoto*>(navigator->getActiveCommand());
                // A move counts as the plunge only when its target lies below the carrier; the way
                // back up and the pauses do not match.
                const bool bDown = active && active->to.y < 0.0f;
                // Notes just the change from not plunging to plunging, so a stroke that lasts many
                // steps is entered once.
                if (bDown && !bWasDown[k]) plunges[k].push_back(elapsed);
                bWasDown[k] = bDown;
                lowest[k] = std::fmin(lowest[k], grids[k]->position.y);
            }
            elapsed += EnemyBench::STEP;
            return false;
        },
        17.0);
    // The grids start 3 s apart and three of them fill the period of 9 s, so the first comes round
    // again at 1 + 9 = 10 s, 3 s after the third.
    const std::vector<double> expected[3] = {{1.0, 10.0}, {4.0, 13.0}, {7.0, 16.0}};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Has to stop the test on a wrong count, because the loop below indexes both lists by the
        // expected length.
        ASSERT_EQ(plunges[k].size(), expected[k].size());
        for (size_t i = 0; i < expected[k].size(); ++i)
            EXPECT_NEAR(plunges[k][i], expected[k][i], 0.5) << i;
        // 250 below the carrier, which stopped 100 above the centre.
        EXPECT_NEAR(lowest[k], -150.0f, 15.0f);
    }
    // The client's grids stand where the server's do.
    for (size_t k = 0; k < 3; ++k) {
        // Finds the client's copy of the same grid. Its motion is compared within one unit and not
        // exactly, since each peer moves its own copy.
        GridFormation* copy = bench->twin(grids[k], Peer::CLIENT);
        ASSERT_NE(copy, nullptr);
        EXPECT_NEAR(copy->position.y, grids[k]->position.y, 1.0f) << k;
    }
}

TEST(Wave3DescendingGroupsCampaignTest, PlaysWaveNinetyUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(90), Wave3DescendingGroups::staticClass());
    EXPECT_EQ(Wave3DescendingGroups::staticClass()->classId, 0xb7dffb7au);
    const std::pair<uint32_t, const char16_t*> calls[] = {{0x4dc92aebu, u"RPCWave3DescendingGroupsStart"},
                                                          {0x40ebabe4u, u"RPCWave3DescendingGroupsCreateWave"}};
    for (const auto& [id, name] : calls) {
        ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
        // Ends the test on an unknown id, before the name is read through the pointer.
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->getReadableName(), UString(name));
    }
}

} // namespace wave3_descending_groups_test
