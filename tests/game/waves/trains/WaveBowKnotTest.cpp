// The bow tie on the enemy bench at 800 x 480, as global waves 15 (zoom 1) and 91 (its repeat, at
// zoom 1.25): the six curves across the field the zoom gives; every group of one kind on
// alternate curves, the kinds and looks by train and repeat; the direction of each ride, by curve
// on the first use and by train on the repeat; each ride ends in its removal.
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "tests/game/waves/trains/TrainWaveBench.h"

namespace wave_bow_knot_test
{

using namespace trainwavetest;

using WaveBowKnotTest = TrainWaveTest;

// A wave and the half width and half height its zoom should give. At zoom 1.25 the half field of
// 400 x 240 grows to 500 x 300.
struct Field {
    int32_t wave;
    float hw;
    float hh;
};
// 800 x 480 at zoom 1 and at 1.25.
const Field FIELDS[] = {{15, 400.0f, 240.0f}, {91, 500.0f, 300.0f}};

// Runs the same geometry at both zooms, so the vertices must scale with the visible field while
// the tangents keep fixed lengths.
TEST_F(WaveBowKnotTest, SixCurvesCrossTheFieldLikeABowTie)
{
    for (const Field& field : FIELDS) {
        SCOPED_TRACE(field.wave);
        startBench(field.wave, "Wave " + std::to_string(field.wave) + " (WaveBowKnot): ");
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            EXPECT_EQ(gc(peer)->halfVisibleWidth(), field.hw);
            EXPECT_EQ(gc(peer)->halfVisibleHeight(), field.hh);
            const std::vector<PathRunner*> curves = all<PathRunner>(peer);
            ASSERT_EQ(curves.size(), 6u);
            for (size_t p = 0; p < 6; ++p) {
                SCOPED_TRACE(p);
                // Runs from 0 to 1 over the six curves. For wave 91 and curve 2, f is 0.4 and the
                // points are (-550, -138), (0, 90) and (550, 207).
                const float f = float(p) / 5.0f;
                EXPECT_EQ(curves[p]->mode, 0);
                EXPECT_EQ(curves[p]->rate, 0.0f);
                EXPECT_EQ(curves[p]->parent, backLayer(peer));
                const std::vector<V3> points = verticesOf(curves[p]);
                const std::vector<V3> tangents = tangentsOf(curves[p]);
                ASSERT_EQ(points.size(), 3u);
                // The factor is multiplied in double and rounded to float before f is applied.
                // Writing the constants as floats could change the last bit of the expected value.
                EXPECT_EQ(points[0], V3(float(-1.1 * field.hw), float(-1.15 * field.hh) * f, 0.0f));
                EXPECT_EQ(points[1], V3(0.0f, float(0.75 * field.hh) * f, 0.0f));
                // The right end uses 1 - f, so the fan is turned over: curve 0 starts at height 0
                // and ends highest, while curve 5 starts lowest and ends at 0.
                EXPECT_EQ(points[2], V3(float(1.1 * field.hw), float(1.15 * field.hh) * (1.0f - f), 0.0f));
                EXPECT_EQ(tangents[0], V3(0.0f, 200.0f, 0.0f));
                // Points left although the vertices run from left to right, so each curve doubles
                // back at its middle vertex.
                EXPECT_EQ(tangents[1], V3(-400.0f, 200.0f, 0.0f));
                EXPECT_EQ(tangents[2], V3(0.0f, 200.0f, 0.0f));
            }
        }
        // Drops this bench before the next field starts its own. The curves and peers read above
        // belong to it and must not be kept past this point.
        bench.reset();
    }
}

// Checks the same grouping on both uses of the wave; the repeat changes the second kind of
// creature and the rule for the direction.
TEST_F(WaveBowKnotTest, GroupsOfOneKindRideAlternateCurvesTheirWayAndLeave)
{
    for (int32_t repeat : {0, 1}) {
        SCOPED_TRACE(repeat);
        const int32_t wave = repeat == 0 ? 15 : 91;
        startBench(wave, "Wave " + std::to_string(wave) + " (WaveBowKnot): ");
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            const std::vector<PathRunner*> curves = all<PathRunner>(peer);
            const std::vector<EnemyQueueTimed*> trains = all<EnemyQueueTimed>(peer);
            ASSERT_EQ(trains.size(), 3u);
            for (EnemyQueueTimed* train : trains) {
                // Equal lower and upper delays leave no random spread between the groups of a
                // train.
                EXPECT_EQ(train->separationDelayMin, 0.25);
                EXPECT_EQ(train->separationDelayMax, 0.25);
                EXPECT_EQ(train->batchCount, 1);
            }
            const std::vector<NavEnemy*> groups = exactly<NavEnemy>(peer);
            ASSERT_EQ(groups.size(), 36u);
            for (size_t g = 0; g < groups.size(); ++g) {
                // The groups come in id order, twelve to a train, so index 29 is train 2, group 5.
                const int32_t i = int32_t(g) / 12;
                const int32_t j = int32_t(g) % 12;
                SCOPED_TRACE(testing::Message() << "train " << i << ", group " << j);
                const std::vector<Enemy*> members = membersOf(groups[g]);
                ASSERT_EQ(members.size(), 3u);
                // One kind a group: grown where train and group differ in parity.
                const bool bGrown = (i + j) % 2 == 1;
                for (size_t m = 0; m < 3; ++m) {
                    // Even groups ride curves 0, 2 and 4, odd groups 1, 3 and 5.
                    const int32_t k = j % 2 + 2 * int32_t(m);
                    Enemy* member = members[m];
                    // Can be null for a member that is no Quoblin, so it is used only in the
                    // branches that have first asserted the member's class.
                    auto* quoblin = dynamic_cast<Quoblin*>(member);
                    if (bGrown) {
                        ASSERT_EQ(member->getClass(), Quoblin::staticClass());
                        EXPECT_EQ(quoblin->bodyStyle, 0);
                        // The frame moves on by 8 with each train: 32, 40, 48. The armored kind
                        // below does the same from 16.
                        EXPECT_EQ(quoblin->bodyFrame, 32 + 8 * i);
                        EXPECT_EQ(quoblin->lookMode, 2);
                    } else if (repeat == 0) {
                        EXPECT_EQ(member->getClass(), Quobling::staticClass());
                    } else {
                        ASSERT_EQ(member->getClass(), QuoblinArmored::staticClass());
                        EXPECT_EQ(quoblin->bodyStyle, 2);
                        EXPECT_EQ(quoblin->bodyFrame, 16 + 8 * i);
                        EXPECT_EQ(quoblin->faceStyle, 3);
                        EXPECT_EQ(quoblin->lookMode, 2);
                    }
                    Navigator* navigator = member->getNavigator();
                    EXPECT_EQ(navigator->orientationMode, 1);
                    const std::vector<NavCommand*> queue = queueOf(navigator);
                    // Guards the two indexed reads below and shows that nothing else is queued
                    // besides the ride and the removal.
                    ASSERT_EQ(queue.size(), 2u);
                    auto* ride = dynamic_cast<NavPathSegment*>(queue[0]);
                    ASSERT_NE(ride, nullptr);
                    EXPECT_NE(dynamic_cast<NavKill*>(queue[1]), nullptr);
                    EXPECT_EQ(ride->getRunner(), curves[size_t(k)]) << k;
                    // First use: even curves left to right; repeat: trains 0 and 2 left to right.
                    const bool bForward = repeat == 0 ? k % 2 == 0 : i % 2 == 0;
                    // A backward ride swaps the two ends on the same curve. Train 2, group 5 rides
                    // odd curves, so it goes from 1 to 0 on the first use, but from 0 to 1 on the
                    // repeat because its train is even.
                    EXPECT_EQ(ride->segmentFrom, bForward ? 0.0f : 1.0f);
                    EXPECT_EQ(ride->segmentTo, bForward ? 1.0f : 0.0f);
                    EXPECT_EQ(ride->segment.type, 11);
                    EXPECT_EQ(ride->segment.rate, 1.0f / 12.0f);
                    EXPECT_FALSE(ride->bHalfTurn);
                }
            }
        }
        // Ends the first use's bench, so the repeat is built on a fresh one.
        bench.reset();
    }
}

} // namespace wave_bow_knot_test
