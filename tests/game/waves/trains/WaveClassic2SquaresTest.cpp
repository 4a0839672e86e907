// The two squares on the enemy bench, played as global wave 110 at 800 x 480, zoom 1: fourteen
// columns fly one after the other from the top centre to their places, left square from its
// outer edge, then the right; each square hollow in the middle with an astronaut at its centre;
// odd rows 20 units to the right in both squares; every member wobbles in its column's frame.
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "tests/game/waves/trains/TrainWaveBench.h"

namespace wave_classic_2_squares_test
{

using namespace trainwavetest;

const char* const FORMATION = "Wave 110 (WaveClassic2Squares): ";

using WaveClassic2SquaresTest = TrainWaveTest;

// Column g's place across: -0.8 to 0.8 half widths (320) in 13 steps, odd columns mirrored.
float columnX(int32_t g)
{
    const float s = g % 2 == 0 ? 1.0f : -1.0f;
    return s * (-320.0f + 640.0f * float(g / 2) / 13.0f);
}

TEST_F(WaveClassic2SquaresTest, FourteenColumnsFlyFromTheTopCentreToTheirPlaces)
{
    startBench(110, FORMATION);
    // The outer columns at -+0.8 half widths, the inner ones at about -+0.062.
    EXPECT_EQ(columnX(0), -320.0f);
    EXPECT_EQ(columnX(1), 320.0f);
    EXPECT_NEAR(columnX(12), -0.062f * 400.0f, 0.2f);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<EnemyQueueTimed*> queues = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(queues.size(), 1u);
        EXPECT_EQ(queues[0]->separationDelayMin, 0.1);
        EXPECT_EQ(queues[0]->separationDelayMax, 0.1);
        EXPECT_EQ(queues[0]->parent, enemyLayer(peer));
        const std::vector<NavEnemy*> columns = exactly<NavEnemy>(peer);
        ASSERT_EQ(columns.size(), 14u);
        for (int32_t g = 0; g < 14; ++g) {
            SCOPED_TRACE(g);
            const float s = g % 2 == 0 ? 1.0f : -1.0f;
            const std::vector<NavCommand*> queue = queueOf(columns[size_t(g)]->getNavigator());
            ASSERT_EQ(queue.size(), 1u);
            auto* flight = dynamic_cast<NavBezier*>(queue[0]);
            ASSERT_NE(flight, nullptr);
            EXPECT_EQ(flight->speed, 0.35f);
            EXPECT_TRUE(flight->bTimeBased);
            EXPECT_EQ(flight->curveEasing, 6);
            V3 from, fromTangent, to, toTangent;
            flight->curve.getVertex(0, &from, &fromTangent);
            flight->curve.getVertex(1, &to, &toTangent);
            EXPECT_EQ(from, V3(0.0f, 276.0f, 0.0f));
            EXPECT_EQ(fromTangent, V3(0.0f, -120.0f, 0.0f));
            EXPECT_EQ(to, V3(columnX(g), 60.0f, 0.0f));
            // Arriving from the inside of its square.
            EXPECT_EQ(toTangent, V3(-200.0f * s, 0.0f, 0.0f));
        }
    }
}

TEST_F(WaveClassic2SquaresTest, HollowSquaresWithAnAstronautAtEachCentreAndOddRowsShiftedRight)
{
    startBench(110, FORMATION);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<NavEnemy*> columns = exactly<NavEnemy>(peer);
        ASSERT_EQ(columns.size(), 14u);
        int32_t astronauts = 0;
        for (int32_t g = 0; g < 14; ++g) {
            SCOPED_TRACE(g);
            const int32_t k = g / 2;
            const bool bMiddleColumn = k >= 2 && k <= 4;
            // The rows the column holds: all seven, or the outer two each side and the centre.
            std::vector<int32_t> rows = {0, 1, 2, 3, 4, 5, 6};
            if (bMiddleColumn) rows = k == 3 ? std::vector<int32_t>{0, 1, 3, 5, 6} : std::vector<int32_t>{0, 1, 5, 6};
            const std::vector<Enemy*> members = membersOf(columns[size_t(g)]);
            ASSERT_EQ(members.size(), rows.size());
            for (size_t m = 0; m < members.size(); ++m) {
                const int32_t c = rows[m];
                SCOPED_TRACE(c);
                const bool bCentre = k == 3 && c == 3;
                if (bCentre) ++astronauts;
                EXPECT_EQ(members[m]->getClass(), bCentre ? Astronaut5::staticClass() : Quobling::staticClass());
                Navigator* navigator = members[m]->getNavigator();
                EXPECT_EQ(navigator->orientationMode, 1);
                // Its cell in the column: rows 40 apart from -120, odd ones 20 to the right on
                // both sides.
                NavCommand* cell = navigator->getPreviousCommand();
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->position, V3(c % 2 == 1 ? 20.0f : 0.0f, -120.0f + 40.0f * float(c), 0.0f));
                EXPECT_EQ(cell->pParent.get(), nullptr);
                const std::vector<NavCommand*> queue = queueOf(navigator);
                ASSERT_EQ(queue.size(), 1u);
                auto* wobble = dynamic_cast<NavLissajous*>(queue[0]);
                ASSERT_NE(wobble, nullptr);
                EXPECT_EQ(wobble->size, 10.0f);
                EXPECT_EQ(wobble->phaseRate, 0.25f);
                EXPECT_EQ(wobble->startPhase, 0.0f);
                EXPECT_EQ(wobble->pParent.get(), columns[size_t(g)]);
            }
        }
        EXPECT_EQ(astronauts, 2);
    }
}

} // namespace wave_classic_2_squares_test
