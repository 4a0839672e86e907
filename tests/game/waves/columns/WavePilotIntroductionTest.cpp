// The parade on the enemy bench, played as global wave 40 through the start-wave switch on an
// 800 x 480 screen at zoom 1: the formation every peer and a late joiner build alike without a
// shared draw of its own, the anchors and the swoops that end on each creature's place in its
// column, and the block of 500 x 200 units it makes once every creature has arrived.
#include "game/waves/columns/WavePilotIntroduction.h"

#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "tests/game/waves/columns/ColumnWaveBench.h"

#include <cmath>

namespace wave_pilot_introduction_test
{

using namespace columnwavetest;

COLUMN_WAVE_PROBE(WavePilotIntroductionProbe, WavePilotIntroduction);

const char* const FORMATION_LINE = "Wave 40 (WavePilotIntroduction): 41 objects: 9 NavFollower, 32 QuoblinHeavy";
const char* const PROBE_LINE = "Wave 40 (WavePilotIntroductionProbe): 41 objects: 9 NavFollower, 32 QuoblinHeavy";

// The columns' places in the anchor's frame and the rows' in a column's, in world units.
const float COLUMN_X[8] = {-250.0f, -178.57143f, -107.14285f, -35.71428f, 35.714294f, 107.14285f, 178.57144f, 250.0f};
const float ROW_Y[4] = {220.0f, 153.33333f, 86.66666f, 20.0f};
// The anchor's loop carries the block about 10 units in a step of the bench.
constexpr float STEP_SWAY = 10.0f;

using WavePilotIntroductionTest = ColumnWaveTest;

TEST_F(WavePilotIntroductionTest, PeersAndALateJoinerBuildTheSameParadeWithoutADrawOfItsOwn)
{
    startProbe(WavePilotIntroductionProbe::staticClass(), 40, PROBE_LINE);
    EXPECT_EQ(scriptDraws(), 0);
    expectJoinerAgrees(PROBE_LINE);
}

TEST_F(WavePilotIntroductionTest, EightColumnsOfFourSwoopInToTheirPlacesAndSwayAsOneBlock)
{
    startBench(40, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<NavFollower*> anchors = all<NavFollower>(peer);
        const std::vector<QuoblinHeavy*> pilots = all<QuoblinHeavy>(peer);
        ASSERT_EQ(anchors.size(), 9u);
        ASSERT_EQ(pilots.size(), 32u);
        // The anchor is never placed: it circles its closed loop, 8 s a lap, for ever.
        NavFollower* anchor = anchors[0];
        Navigator* anchorNavigator = anchor->getNavigator();
        EXPECT_EQ(anchorNavigator->orientationMode, 4);
        EXPECT_EQ(anchorNavigator->loopMode, 1);
        EXPECT_EQ(dynamic_cast<NavFixedPoint*>(anchorNavigator->getPreviousCommand()), nullptr);
        auto* loop = dynamic_cast<NavBezier*>(queued(anchorNavigator).at(0));
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(loop->speed, 0.125f);
        EXPECT_TRUE(loop->curve.bLooping);
        EXPECT_EQ(loop->influenceInterpolation, 0);
        EXPECT_EQ(vertex(loop, 0), V3(100.0f, 0.0f, 0.0f));
        EXPECT_EQ(vertex(loop, 1), V3(-100.0f, 0.0f, 0.0f));

        // Column by column: its anchor, then its creatures from the top row down.
        for (int32_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            NavFollower* column = anchors[size_t(1 + i)];
            EXPECT_EQ(column->getParent(), enemyLayer(peer));
            EXPECT_EQ(column->getNavigator()->orientationMode, 5);
            auto* place = dynamic_cast<NavFixedPoint*>(column->getNavigator()->getPreviousCommand());
            ASSERT_NE(place, nullptr);
            EXPECT_FLOAT_EQ(place->position.x, COLUMN_X[i]);
            EXPECT_EQ(place->position.y, 0.0f);
            EXPECT_EQ(place->getParentObject(), anchor);
            for (int32_t j = 0; j < 4; ++j) {
                SCOPED_TRACE(j);
                QuoblinHeavy* pilot = pilots[size_t(4 * i + j)];
                EXPECT_LT(column->objectUID, pilot->objectUID);
                EXPECT_EQ(pilot->getParent(), enemyLayer(peer));
                EXPECT_EQ(pilot->faceStyle, 1);
                EXPECT_EQ(pilot->bodyStyle, Quoblin::BODY_PILOT);
                EXPECT_EQ(pilot->bodyFrame, 13);
                EXPECT_EQ(pilot->tint, 178) << "255 x 0.7, cut to a byte";
                EXPECT_EQ(pilot->lookMode, Quoblin::LOOK_AT_PLAYER);
                EXPECT_EQ(pilot->getNavigator()->orientationMode, 1);
                EXPECT_EQ(pilot->getNavigator()->loopMode, 0);
                // Twice the column's distance out and 1.15 half heights of 240 above the row, down
                // to the row's place in the column in 4 s.
                auto* swoop = dynamic_cast<NavBezier*>(queued(pilot->getNavigator()).at(0));
                ASSERT_NE(swoop, nullptr);
                EXPECT_EQ(swoop->speed, 0.25f);
                EXPECT_EQ(swoop->getParentObject(), column);
                V3 tangent;
                const V3 from = vertex(swoop, 0, &tangent);
                EXPECT_FLOAT_EQ(from.x, 2.0f * COLUMN_X[i]);
                EXPECT_FLOAT_EQ(from.y, float(double(ROW_Y[j]) + 276.0));
                EXPECT_EQ(tangent, V3(0.0f, -300.0f, 0.0f));
                const V3 to = vertex(swoop, 1, &tangent);
                EXPECT_EQ(to.x, 0.0f);
                EXPECT_FLOAT_EQ(to.y, ROW_Y[j]);
                EXPECT_EQ(tangent, V3(0.0f, 300.0f, 0.0f));
            }
        }
    }

    // Five seconds on, every creature stands on its place in its column, which moves with the
    // anchor: a block 500 units wide and 200 high, however the anchor turns it (within what the
    // anchor moves in a step, which a peer may trail by).
    bench->step(40);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<NavFollower*> anchors = all<NavFollower>(peer);
        const std::vector<QuoblinHeavy*> pilots = all<QuoblinHeavy>(peer);
        auto at = [&](int32_t i, int32_t j) { return pilots[size_t(4 * i + j)]->position; };
        for (int32_t i = 0; i < 8; ++i)
            for (int32_t j = 0; j < 4; ++j) {
                const V3 place = anchors[size_t(1 + i)]->local2world(V3(0.0f, ROW_Y[j], 0.0f));
                EXPECT_LT(std::hypot(at(i, j).x - place.x, at(i, j).y - place.y), STEP_SWAY) << i << " " << j;
            }
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_NEAR(std::hypot(at(7, j).x - at(0, j).x, at(7, j).y - at(0, j).y), 500.0f, STEP_SWAY) << j;
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_NEAR(std::hypot(at(i, 0).x - at(i, 3).x, at(i, 0).y - at(i, 3).y), 200.0f, STEP_SWAY) << i;
    }
}

} // namespace wave_pilot_introduction_test
