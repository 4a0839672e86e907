// The laces on the enemy bench, played as global wave 82 at 800 x 480, zoom 1: two mirrored fans
// of six four-point curves; every group three heavy and three young creatures, three on each fan
// on curve sets one apart; every ride from the curve's start to its end at a twentieth a second,
// then the removal.
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "tests/game/waves/trains/TrainWaveBench.h"

namespace wave_bow_knot_2_sided_test
{

using namespace trainwavetest;

// Names the wave class itself, not its probe: these tests start the wave without noting the
// generator.
const char* const FORMATION = "Wave 82 (WaveBowKnot2Sided): ";

using WaveBowKnot2SidedTest = TrainWaveTest;

// The expected coordinates are worked out for a half field of 400 x 240, so 440 is 1.1 half widths
// and 276 is 1.15 half heights. Another bench size or zoom would need other numbers.
TEST_F(WaveBowKnot2SidedTest, TwoMirroredFansEnterFromOppositeSides)
{
    startBench(82, FORMATION);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> curves = all<PathRunner>(peer);
        ASSERT_EQ(curves.size(), 12u);
        for (size_t c = 0; c < 12; ++c) {
            SCOPED_TRACE(c);
            // Fan 0 from beyond the right edge (440) to beyond the left, fan 1 the other way.
            const float d = c < 6 ? 1.0f : -1.0f;
            // Runs from 0 to 1 across the six curves of a fan. Curve 8 is the third of fan 1, so f
            // is 0.4 and d is -1, and its points are (-440, -110.4), (0, 48), (0, 72) and (440,
            // 110.4).
            const float f = float(c % 6) / 5.0f;
            EXPECT_EQ(curves[c]->mode, 0);
            EXPECT_EQ(curves[c]->parent, backLayer(peer));
            const std::vector<V3> points = verticesOf(curves[c]);
            const std::vector<V3> tangents = tangentsOf(curves[c]);
            ASSERT_EQ(points.size(), 4u);
            EXPECT_EQ(points[0], V3(440.0f * d, -276.0f * f, 0.0f));
            EXPECT_EQ(points[1], V3(0.0f, 120.0f * f, 0.0f));
            // The two middle heights trade places across the fan: curve 0 passes 0 and then 120,
            // curve 5 passes 120 and then 0.
            EXPECT_EQ(points[2], V3(0.0f, 120.0f * (1.0f - f), 0.0f));
            EXPECT_EQ(points[3], V3(-440.0f * d, 276.0f * f, 0.0f));
            EXPECT_EQ(tangents[0], V3(0.0f, 200.0f, 0.0f));
            // Mirroring flips the sideways part of the two middle tangents. The end tangents are
            // purely vertical, so they are the same in both fans.
            EXPECT_EQ(tangents[1], V3(200.0f * d, 200.0f, 0.0f));
            EXPECT_EQ(tangents[2], V3(-200.0f * d, 200.0f, 0.0f));
            EXPECT_EQ(tangents[3], V3(0.0f, 200.0f, 0.0f));
        }
    }
}

TEST_F(WaveBowKnot2SidedTest, GroupsOfThreeHeavyAndThreeYoungRideBothFansForwardAndLeave)
{
    startBench(82, FORMATION);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> curves = all<PathRunner>(peer);
        for (EnemyQueueTimed* train : all<EnemyQueueTimed>(peer)) {
            EXPECT_EQ(train->separationDelayMin, 0.75);
            EXPECT_EQ(train->separationDelayMax, 0.75);
        }
        // The queues lead groups too, so asking for the exact class keeps them out of this list.
        // The order by id then gives eight groups for each of the three trains: index 13 is train
        // 1, group 5.
        const std::vector<NavEnemy*> groups = exactly<NavEnemy>(peer);
        ASSERT_EQ(groups.size(), 24u);
        for (size_t g = 0; g < groups.size(); ++g) {
            const int32_t i = int32_t(g) / 8;
            const int32_t j = int32_t(g) % 8;
            SCOPED_TRACE(testing::Message() << "train " << i << ", group " << j);
            const std::vector<Enemy*> members = membersOf(groups[g]);
            ASSERT_EQ(members.size(), 6u);
            int32_t heavies = 0;
            for (size_t m = 0; m < 6; ++m) {
                // Fan 0 first; its curves share the group's parity, fan 1's the other.
                const int32_t h = int32_t(m) / 3;
                // In group 5, members 0 to 2 take curves 1, 3 and 5 of fan 0, and members 3 to 5
                // take curves 0, 2 and 4 of fan 1.
                const int32_t k = (j + h) % 2 + 2 * (int32_t(m) % 3);
                Enemy* member = members[m];
                // The three curves a group uses on one fan share a parity, so its members there
                // are of one kind and those on the other fan are of the other. Train 1, group 5
                // has its young on fan 0 and its heavies on fan 1, which gives the count of 3
                // below.
                if ((i + k) % 2 == 1) {
                    ++heavies;
                    // Must stop the test on a mismatch, because the cast on the next line is
                    // unchecked.
                    ASSERT_EQ(member->getClass(), QuoblinHeavy::staticClass());
                    auto* heavy = static_cast<Quoblin*>(member);
                    EXPECT_EQ(heavy->faceStyle, 1);
                    EXPECT_EQ(heavy->bodyStyle, 0);
                    EXPECT_EQ(heavy->bodyFrame, 8 + 8 * i);
                    EXPECT_EQ(heavy->lookMode, 2);
                } else {
                    EXPECT_EQ(member->getClass(), Quobling::staticClass());
                }
                Navigator* navigator = member->getNavigator();
                EXPECT_EQ(navigator->orientationMode, 1);
                const std::vector<NavCommand*> queue = queueOf(navigator);
                ASSERT_EQ(queue.size(), 2u);
                auto* ride = dynamic_cast<NavPathSegment*>(queue[0]);
                ASSERT_NE(ride, nullptr);
                EXPECT_NE(dynamic_cast<NavKill*>(queue[1]), nullptr);
                // Fan 1 starts at index 6, so member 4 of group 5, with h = 1 and k = 2, rides
                // curve 8.
                EXPECT_EQ(ride->getRunner(), curves[size_t(6 * h + k)]);
                // Both fans are ridden from 0 to 1. The opposite directions come from the mirrored
                // curve points, not from a reversed ride.
                EXPECT_EQ(ride->segmentFrom, 0.0f);
                EXPECT_EQ(ride->segmentTo, 1.0f);
                EXPECT_EQ(ride->segment.type, 11);
                EXPECT_EQ(ride->segment.rate, 0.05f);
            }
            EXPECT_EQ(heavies, 3);
        }
    }
}

} // namespace wave_bow_knot_2_sided_test
