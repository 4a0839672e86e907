// The grids taking turns on the enemy bench, played as global waves 13 and 88 on an 800 x 480
// screen: per use the zoom, the formation every peer and a late joiner build alike, the spheres'
// turns as the build's only shared draws in creation order, and every unit on its knot with its
// looks; then the still closed path and the grids' queues, which cycle four quarters once the start
// point and the join are dropped.
#include "game/waves/lanes/Wave4CyclicGroups.h"

#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/DamageSkinEnemy.h"
#include "game/enemies/obstacles/EggShell.h"
#include "tests/game/waves/lanes/LaneWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave4_cyclic_groups_test
{

using namespace lanewavetest;

constexpr float PI = std::numbers::pi_v<float>;

class Wave4CyclicGroupsProbe : public Wave4CyclicGroups
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        recordBuild([this] { Wave4CyclicGroups::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(Wave4CyclicGroupsProbe, Wave4CyclicGroups);

struct Use {
    int32_t wave;
    int32_t repeatIndex;
    const char* formation;
    float zoom;
    int32_t draws;
};
const Use USES[] = {
    {13, 0, "Wave 13 (Wave4CyclicGroupsProbe): 61 objects: 8 EggShellBonus, 4 GridFormation, 1 PathRunner, 48 Quoblin",
     1.0f, 0},
    {88, 1,
     "Wave 88 (Wave4CyclicGroupsProbe): 53 objects: 8 BarrierSphere, 4 GridFormation, 1 PathRunner, 40 QuoblinHeavy",
     1.25f, 8},
};

bool isMiddle(int32_t c, int32_t r)
{
    return c == 1 && (r == 1 || r == 2);
}

using Wave4CyclicGroupsTest = LaneWaveTest;

TEST_F(Wave4CyclicGroupsTest, EachUseBuildsTwelveUnitsAGridAlikeOnEveryPeerWithTheSpheresTurnsDrawnInOrder)
{
    for (const Use& use : USES) {
        SCOPED_TRACE(use.wave);
        builds().clear();
        startProbe(Wave4CyclicGroupsProbe::staticClass(), use.wave, use.repeatIndex, use.formation, NetRole::GAME_LAN);
        for (Peer peer : bench->peers())
            EXPECT_EQ(gc(peer)->currentWave->zoom, use.zoom);
        EXPECT_EQ(buildDraws(), use.draws);

        // The generator replayed over the build: a creature's construct takes two words, a sphere's
        // turn the next one.
        NetRandom replay = builds().begin()->second.before;
        std::vector<float> turns;
        for (int32_t n = 0; n < 48; ++n) {
            const int32_t c = (n % 12) / 4, r = n % 4;
            if (use.repeatIndex == 1 && isMiddle(c, r)) {
                bench->onServer(
                    [&] { drawShared(role(Peer::SERVER), [&] { turns.push_back(replay.getF(2.0f * PI)); }); });
            } else {
                replay.next();
                replay.next();
            }
        }
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            const std::vector<GridFormation*> grids = all<GridFormation>(peer);
            ASSERT_EQ(grids.size(), 4u);
            const std::vector<NavGlueToGrid*> glues = all<NavGlueToGrid>(peer);
            ASSERT_EQ(glues.size(), 48u);
            size_t sphere = 0;
            for (int32_t n = 0; n < 48; ++n) {
                // By grid, then column, then row.
                const int32_t g = n / 12, c = (n % 12) / 4, r = n % 4;
                SCOPED_TRACE(testing::Message() << "grid " << g << " knot " << c << "," << r);
                NavGlueToGrid* glue = glues[size_t(n)];
                EXPECT_EQ(glue->grid.get(), grids[size_t(g)]);
                EXPECT_EQ(glue->column, c);
                EXPECT_EQ(glue->row, r);
                EXPECT_FALSE(glue->bUseLocalCoordinates);
                GameObject* unit = glue->getOwner();
                ASSERT_NE(unit, nullptr);
                EXPECT_EQ(unit->parent, enemyLayer(peer));
                Quoblin* creature = dynamic_cast<Quoblin*>(unit);
                if (use.repeatIndex == 0 && isMiddle(c, r)) {
                    // An egg holding the creature, which flies off once to a point of the box.
                    auto* egg = dynamic_cast<EggShellBonus*>(unit);
                    ASSERT_NE(egg, nullptr);
                    EXPECT_EQ(egg->getNavigator()->loopMode, 2);
                    EXPECT_NEAR(egg->scale.x, 0.8f, 1e-3f);
                    creature = dynamic_cast<Quoblin*>(egg->getContents());
                    ASSERT_NE(creature, nullptr);
                    const std::vector<NavCurveFollow*> roam = queued<NavCurveFollow>(creature->getNavigator());
                    ASSERT_EQ(roam.size(), 1u);
                    EXPECT_EQ(roam[0]->speed, 100.0f);
                    EXPECT_FALSE(roam[0]->bTimeBased);
                    EXPECT_EQ(creature->getNavigator()->loopMode, 0);
                } else if (use.repeatIndex == 1 && isMiddle(c, r)) {
                    auto* ball = dynamic_cast<BarrierSphere*>(unit);
                    ASSERT_NE(ball, nullptr);
                    EXPECT_TRUE(ball->bOptional);
                    EXPECT_FALSE(ball->bRequired);
                    ASSERT_LT(sphere, turns.size());
                    // Kept as a 16-bit float: a step of 1/256 between 4 and 8.
                    EXPECT_NEAR(ball->mount.rotationOffset, turns[sphere++], 4e-3f);
                    continue;
                }
                ASSERT_NE(creature, nullptr);
                EXPECT_EQ(creature->lookMode, Quoblin::LOOK_AT_PLAYER);
                EXPECT_EQ(creature->getNavigator()->orientationMode, 1);
                if (use.repeatIndex == 0) {
                    EXPECT_EQ(creature->getClass(), Quoblin::staticClass());
                    EXPECT_EQ(creature->bodyStyle, Quoblin::BODY_PLAIN);
                    EXPECT_EQ(creature->bodyFrame, -4 - 8 * g);
                    EXPECT_EQ(creature->tint, static_cast<uint8_t>(255.0f * (0.6f + 0.4f * float(r) / 3.0f)));
                } else {
                    EXPECT_EQ(creature->getClass(), QuoblinHeavy::staticClass());
                    EXPECT_EQ(creature->faceStyle, 1);
                    EXPECT_EQ(creature->bodyStyle, Quoblin::BODY_PILOT);
                    EXPECT_EQ(creature->bodyFrame, 2 * (c + r));
                }
            }
            EXPECT_EQ(sphere, turns.size());
        }
        expectSamePlaces<Enemy>();
        expectJoinerAgrees(use.formation);
        bench.reset();
    }
}

TEST_F(Wave4CyclicGroupsTest, GridsJoinTheStillPathAtTheirQuarterAndThenCycleFourQuarterSegments)
{
    startProbe(Wave4CyclicGroupsProbe::staticClass(), 13, 0, USES[0].formation);
    const float* q = Wave4CyclicGroups::QUARTERS;
    // The quarters a group travels, in order, after its join.
    const auto quarterOf = [&](NavPathSegment* s) {
        for (int32_t k = 0; k < 4; ++k)
            if (s->segmentFrom == q[k] && s->segmentTo == q[k + 1]) return k;
        return -1;
    };
    std::vector<std::vector<NavPathSegment*>> travels(4);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // Half sizes 400 x 240: the path's side points at 0.666 half widths, closed by its first.
        const std::vector<PathRunner*> runners = all<PathRunner>(peer);
        ASSERT_EQ(runners.size(), 1u);
        PathRunner* path = runners[0];
        EXPECT_EQ(path->parent, backLayer(peer));
        EXPECT_EQ(path->rate, 0.0f);
        EXPECT_EQ(path->mode, 0);
        std::vector<V3> tangents;
        const std::vector<V3> points = pointsOf(path->path, &tangents);
        const float side = float(0.666 * 400.0);
        EXPECT_EQ(points, (std::vector<V3>{V3(0.0f, 240.0f, 0.0f), V3(side, 0.0f, 0.0f), V3(0.0f, 0.0f, 0.0f),
                                           V3(-side, 0.0f, 0.0f), V3(0.0f, 240.0f, 0.0f)}));
        EXPECT_EQ(tangents, (std::vector<V3>{V3(400.0f, 0.0f, 0.0f), V3(0.0f, -100.0f, 0.0f), V3(0.0f, -100.0f, 0.0f),
                                             V3(0.0f, -100.0f, 0.0f), V3(400.0f, 0.0f, 0.0f)}));

        const std::vector<GridFormation*> grids = all<GridFormation>(peer);
        ASSERT_EQ(grids.size(), 4u);
        for (int32_t g = 0; g < 4; ++g) {
            SCOPED_TRACE(g);
            GridFormation* grid = grids[size_t(g)];
            EXPECT_EQ(grid->parent, enemyLayer(peer));
            EXPECT_EQ(grid->settings.knotsX, 3);
            EXPECT_EQ(grid->settings.knotsY, 4);
            EXPECT_EQ(grid->settings.gridWidth, 105.0f);
            EXPECT_EQ(grid->settings.gridHeight, 200.0f);
            EXPECT_FALSE(grid->settings.bColumnMajorHeadings);
            EXPECT_EQ(grid->settings.waveAmplitude, 5.0f);
            for (int32_t i = 0; i < 8; ++i)
                EXPECT_EQ(grid->settings.waveIntensity[i], i % 2 == 0 ? 0.0f : 1.0f) << "up and down only";
            Navigator* navigator = grid->getNavigator();
            EXPECT_EQ(navigator->loopMode, 3);
            EXPECT_EQ(navigator->getPreviousCommand()->position, V3(0.0f, 480.0f, 0.0f));
            auto* join = current<NavOnPath>(navigator);
            ASSERT_NE(join, nullptr);
            EXPECT_EQ(join->getRunner(), path);
            EXPECT_EQ(join->offset, q[g]);
            EXPECT_EQ(join->influenceInterpolation, 3);
            EXPECT_EQ(join->influenceRate, 1.0f / 6.0f);
            EXPECT_EQ(join->duration, 6.0);
            const std::vector<NavPathSegment*> segments = queued<NavPathSegment>(navigator);
            ASSERT_EQ(segments.size(), 4u);
            for (int32_t k = 0; k < 4; ++k) {
                EXPECT_EQ(quarterOf(segments[size_t(k)]), (g + k) % 4) << k;
                EXPECT_EQ(segments[size_t(k)]->getRunner(), path);
            }
            if (peer == Peer::SERVER) travels[size_t(g)] = segments;
        }
    }

    // Six seconds on, the joins are done (the start point dropped): each grid travels its own
    // quarter, the other three queued behind it. Each six seconds more the grid is a quarter on; the
    // join is dropped with the first segment's end, and from the second's on every finished segment
    // goes back to the end of the queue.
    for (int32_t lap = 0; lap < 3; ++lap) {
        SCOPED_TRACE(lap);
        bench->step(lap == 0 ? 52 : 48);
        const std::vector<GridFormation*> grids = all<GridFormation>(Peer::SERVER);
        for (int32_t g = 0; g < 4; ++g) {
            SCOPED_TRACE(g);
            const std::vector<NavPathSegment*>& travel = travels[size_t(g)];
            Navigator* navigator = grids[size_t(g)]->getNavigator();
            auto* active = dynamic_cast<NavPathSegment*>(navigator->getActiveCommand());
            ASSERT_NE(active, nullptr);
            EXPECT_EQ(quarterOf(active), (g + lap) % 4);
            EXPECT_EQ(navigator->loopMode, lap == 0 ? 2 : 1);
            if (lap == 0)
                EXPECT_NE(dynamic_cast<NavOnPath*>(navigator->getPreviousCommand()), nullptr);
            else
                EXPECT_EQ(navigator->getPreviousCommand(), travel[size_t(lap - 1)]);
            // The queue begins with the running command.
            std::vector<NavPathSegment*> expected;
            for (int32_t k = 0; k < (lap == 0 ? 4 : 3); ++k)
                expected.push_back(travel[size_t((lap + k) % 4)]);
            EXPECT_EQ(queued<NavPathSegment>(navigator), expected);
            EXPECT_EQ(queued<NavCommand>(navigator).size(), expected.size());
        }
        expectSamePlaces<GridFormation>();
    }
}

} // namespace wave4_cyclic_groups_test
