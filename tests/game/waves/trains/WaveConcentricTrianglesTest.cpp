// The concentric triangles on the enemy bench, played as global wave 115 at 800 x 480, zoom 1:
// six closed triangles of radius 50 to 300 around (0, 50), pointing down; group n has a member on
// ring r when 6 - r divides n, in the ring's kind and look; each flies in from beyond an upper
// corner and rides its ring lap after lap, neighbouring rings turning opposite ways.
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "tests/game/waves/trains/TrainWaveBench.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace wave_concentric_triangles_test
{

using namespace trainwavetest;

const char* const FORMATION = "Wave 115 (WaveConcentricTriangles): ";

using WaveConcentricTrianglesTest = TrainWaveTest;

void expectNear(const V3& got, const V3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f) << "x";
    EXPECT_NEAR(got.y, want.y, 1e-3f) << "y";
    EXPECT_EQ(got.z, 0.0f);
}

TEST_F(WaveConcentricTrianglesTest, SixClosedTrianglesPointDownAroundACentreAboveTheMiddle)
{
    startBench(115, FORMATION);
    const float halfRoot3 = std::sqrt(3.0f) / 2.0f;
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> rings = all<PathRunner>(peer);
        ASSERT_EQ(rings.size(), 6u);
        for (size_t r = 0; r < 6; ++r) {
            SCOPED_TRACE(r);
            const float radius = 50.0f + 50.0f * float(r);
            EXPECT_EQ(rings[r]->mode, 2);
            EXPECT_EQ(rings[r]->rate, 0.0f);
            EXPECT_EQ(rings[r]->parent, backLayer(peer));
            EXPECT_TRUE(rings[r]->path.bLooping);
            const std::vector<V3> points = verticesOf(rings[r]);
            const std::vector<V3> tangents = tangentsOf(rings[r]);
            ASSERT_EQ(points.size(), 4u) << "three corners, closed by the first";
            // The lowest corner, then the upper right and the upper left; tangents a third of the
            // radius, counter-clockwise.
            expectNear(points[0], V3(0.0f, 50.0f - radius, 0.0f));
            expectNear(points[1], V3(radius * halfRoot3, 50.0f + radius / 2.0f, 0.0f));
            expectNear(points[2], V3(-radius * halfRoot3, 50.0f + radius / 2.0f, 0.0f));
            expectNear(points[3], points[0]);
            expectNear(tangents[0], V3(radius / 3.0f, 0.0f, 0.0f));
            expectNear(tangents[1], V3(-radius / 6.0f, radius / 3.0f * halfRoot3, 0.0f));
        }
    }
}

TEST_F(WaveConcentricTrianglesTest, GroupsManTheRingsByDivisibilityAndRideThemLapAfterLap)
{
    startBench(115, FORMATION);
    // The rings of some groups, as the wave's notes give them.
    const std::map<int32_t, std::vector<int32_t>> named = {
        {0, {0, 1, 2, 3, 4, 5}}, {1, {5}}, {5, {1, 5}}, {6, {0, 3, 4, 5}}, {12, {0, 2, 3, 4, 5}}};
    const ClassRecord* kinds[6] = {Quobling::staticClass(),     QuoblinArmored::staticClass(), Quobling::staticClass(),
                                   QuoblinHeavy::staticClass(), Quobling::staticClass(),       Quoblin::staticClass()};
    // Body style and face of the grown kinds by ring.
    const int32_t styles[6] = {-1, 2, -1, 1, -1, 0};
    const int32_t faces[6] = {0, 3, 0, 1, 0, 0};
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> rings = all<PathRunner>(peer);
        const std::vector<EnemyQueueTimed*> timed = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(timed.size(), 1u);
        EXPECT_EQ(timed[0]->separationDelayMin, 0.3);
        EXPECT_EQ(timed[0]->separationDelayMax, 0.3);
        const std::vector<NavEnemy*> groups = exactly<NavEnemy>(peer);
        ASSERT_EQ(groups.size(), 32u);
        for (int32_t n = 0; n < 32; ++n) {
            SCOPED_TRACE(testing::Message() << "group " << n);
            std::vector<int32_t> onRings;
            for (Enemy* member : membersOf(groups[size_t(n)])) {
                Navigator* navigator = member->getNavigator();
                const std::vector<NavCommand*> queue = queueOf(navigator);
                ASSERT_EQ(queue.size(), 2u);
                auto* entry = dynamic_cast<NavBezier*>(queue[0]);
                auto* lap = dynamic_cast<NavPathSegment*>(queue[1]);
                ASSERT_NE(entry, nullptr);
                ASSERT_NE(lap, nullptr);
                const auto at = std::find(rings.begin(), rings.end(), lap->getRunner());
                ASSERT_NE(at, rings.end());
                const int32_t r = int32_t(at - rings.begin());
                SCOPED_TRACE(testing::Message() << "ring " << r);
                onRings.push_back(r);

                EXPECT_EQ(member->getClass(), kinds[r]);
                if (styles[r] >= 0) {
                    auto* quoblin = static_cast<Quoblin*>(member);
                    EXPECT_EQ(quoblin->bodyStyle, styles[r]);
                    EXPECT_EQ(quoblin->bodyFrame, 2 * n);
                    EXPECT_EQ(quoblin->faceStyle, faces[r]);
                    EXPECT_EQ(quoblin->lookMode, 2);
                }
                EXPECT_EQ(navigator->loopMode, 2);
                EXPECT_EQ(navigator->orientationMode, 1);

                // In from beyond the upper left (even rings) or right (odd), 50 further out and
                // lower for each pair of rings.
                const float s = r % 2 == 0 ? -1.0f : 1.0f;
                const float h = float(r / 2);
                EXPECT_EQ(entry->speed, 0.25f);
                EXPECT_EQ(entry->duration, 2.0);
                V3 from, fromTangent, to, toTangent;
                entry->curve.getVertex(0, &from, &fromTangent);
                entry->curve.getVertex(1, &to, &toTangent);
                EXPECT_EQ(from, V3(440.0f * s + 50.0f * h * s, 276.0f + 50.0f * (4.0f - h), 0.0f));
                EXPECT_EQ(to, V3(50.0f * h * s, 50.0f * (4.0f - h), 0.0f));
                EXPECT_EQ(fromTangent, V3(0.0f, -400.0f, 0.0f));
                EXPECT_EQ(toTangent, V3(0.0f, 100.0f, 0.0f));

                // Even rings counter-clockwise, odd ones clockwise facing their way; 16 s a lap.
                const bool bBack = r % 2 == 1;
                EXPECT_EQ(lap->segmentFrom, bBack ? 1.0f : 0.0f);
                EXPECT_EQ(lap->segmentTo, bBack ? 0.0f : 1.0f);
                EXPECT_EQ(lap->bHalfTurn, bBack);
                EXPECT_EQ(lap->segment.type, 1);
                EXPECT_EQ(lap->segment.rate, 0.0625f);
                EXPECT_EQ(lap->influenceInterpolation, 2);
                EXPECT_EQ(lap->influenceRate, 0.5f);
            }
            std::vector<int32_t> expected;
            for (int32_t r = 0; r < 6; ++r)
                if (n % (6 - r) == 0) expected.push_back(r);
            EXPECT_EQ(onRings, expected);
            if (named.count(n)) {
                EXPECT_EQ(onRings, named.at(n));
            }
        }
    }
}

} // namespace wave_concentric_triangles_test
