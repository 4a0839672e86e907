// The centipede on the enemy bench, played as global wave 42 at 800 x 480, zoom 1: the zigzag of
// 25 vertices on straight chords from (-440, -190) to beyond the top edge; four trains of 12, 24,
// 36 and 48 creatures 0.2 s apart, their kinds and looks; every creature rides the whole path once
// in 16 s and is removed at its end.
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "tests/game/waves/trains/TrainWaveBench.h"

namespace wave_centipede_test
{

using namespace trainwavetest;

const char* const FORMATION = "Wave 42 (WaveCentipede): ";

using WaveCentipedeTest = TrainWaveTest;

TEST_F(WaveCentipedeTest, TheZigzagNarrowsRowByRowAndLeavesUpTheMiddle)
{
    startBench(42, FORMATION);
    // Rows 100 apart from 50 above the bottom edge (-240), each 50 narrower a side; the last
    // return sweep stops in the middle.
    const std::vector<V3> zigzag = {{-440, -190, 0}, {0, -190, 0},   {440, -190, 0}, {390, -140, 0}, {0, -140, 0},
                                    {-390, -140, 0}, {-390, -90, 0}, {0, -90, 0},    {390, -90, 0},  {340, -40, 0},
                                    {0, -40, 0},     {-340, -40, 0}, {-340, 10, 0},  {0, 10, 0},     {340, 10, 0},
                                    {290, 60, 0},    {0, 60, 0},     {-290, 60, 0},  {-290, 110, 0}, {0, 110, 0},
                                    {290, 110, 0},   {240, 160, 0},  {0, 160, 0},    {0, 210, 0},    {0, 276, 0}};
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> paths = all<PathRunner>(peer);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0]->mode, 2);
        EXPECT_EQ(paths[0]->rate, 0.0f);
        EXPECT_FALSE(paths[0]->path.bLooping);
        EXPECT_EQ(paths[0]->parent, backLayer(peer));
        EXPECT_EQ(verticesOf(paths[0]), zigzag);
        // Sweeps leave their middle at a third of their half width (0.33), outwards then back;
        // the turns and the way out at 25.
        const std::vector<V3> tangents = tangentsOf(paths[0]);
        ASSERT_EQ(tangents.size(), 25u);
        EXPECT_EQ(tangents[0], V3(25, 0, 0));
        EXPECT_EQ(tangents[1], V3(float(0.33 * 440.0), 0, 0));
        EXPECT_EQ(tangents[3], V3(-25, 0, 0));
        EXPECT_EQ(tangents[4], V3(float(-0.33 * 390.0), 0, 0));
        EXPECT_EQ(tangents[22], V3(float(-0.33 * 240.0), 0, 0));
        EXPECT_EQ(tangents[23], V3(0, 25, 0));
        EXPECT_EQ(tangents[24], V3(0, 25, 0));
    }
}

TEST_F(WaveCentipedeTest, FourTrainsRideThePathOnceEachCreatureInItsLook)
{
    startBench(42, FORMATION);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        PathRunner* path = all<PathRunner>(peer).at(0);
        const std::vector<EnemyQueueTimed*> trains = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(trains.size(), 4u);
        for (EnemyQueueTimed* train : trains) {
            EXPECT_EQ(train->separationDelayMin, 0.2);
            EXPECT_EQ(train->separationDelayMax, 0.2);
            EXPECT_EQ(train->batchCount, 1);
        }
        // The rides in creation order: train after train.
        const std::vector<NavPathSegment*> rides = all<NavPathSegment>(peer);
        ASSERT_EQ(rides.size(), 120u);
        size_t n = 0;
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 12 * (r + 1); ++c, ++n) {
                SCOPED_TRACE(testing::Message() << "train " << r << ", creature " << c);
                NavPathSegment* ride = rides[n];
                EXPECT_EQ(ride->getRunner(), path);
                EXPECT_EQ(ride->segmentFrom, 0.0f);
                EXPECT_EQ(ride->segmentTo, 1.0f);
                EXPECT_EQ(ride->segment.type, 1);
                EXPECT_EQ(ride->segment.rate, 0.0625f);
                const std::vector<NavCommand*> queue = queueOf(ride->getNavigator());
                ASSERT_EQ(queue.size(), 2u);
                EXPECT_EQ(queue[0], ride);
                EXPECT_NE(dynamic_cast<NavKill*>(queue[1]), nullptr);
                GameObject* creature = ride->getOwner();
                ASSERT_NE(creature, nullptr);
                if (r == 0) {
                    EXPECT_EQ(creature->getClass(), Quobling::staticClass());
                    continue;
                }
                auto* quoblin = dynamic_cast<Quoblin*>(creature);
                ASSERT_NE(quoblin, nullptr);
                EXPECT_EQ(quoblin->lookMode, 2);
                if (r == 1 || (r == 2 && c % 2 == 0)) {
                    EXPECT_EQ(creature->getClass(), Quoblin::staticClass());
                    EXPECT_EQ(quoblin->bodyStyle, 0);
                    EXPECT_EQ(quoblin->bodyFrame, c + 12);
                } else {
                    EXPECT_EQ(creature->getClass(), QuoblinHeavy::staticClass());
                    EXPECT_EQ(quoblin->faceStyle, 1);
                    EXPECT_EQ(quoblin->bodyStyle, 1);
                    EXPECT_EQ(quoblin->bodyFrame, c + 36);
                }
            }
    }
}

} // namespace wave_centipede_test
