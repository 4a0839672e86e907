// The follower first, with its closed loop of 25 units either side of the centre, once round in
// 8 s for ever. Then per lane a timed queue in the enemy layer that lets out one unit at the lane's
// interval from the first at once; each unit waits beyond the left edge on its lane, drives at the
// lane's speed to as far beyond the right edge (its target in the follower's frame) and is removed
// there.
#include "game/waves/lanes/Wave4LaneHighway.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/waves/WaveBuild.h"

#include <cmath>

namespace
{

// The lanes, top down: how many units, seconds between them, world units a second, and how far
// below the top edge the lane runs.
struct Lane {
    int32_t units;
    double interval;
    float speed;
    float depth;
};
constexpr Lane LANES[Wave4LaneHighway::LANE_COUNT] = {
    {3, 16.0, 25.0f, 100.0f}, {6, 8.0, 50.0f, 150.0f}, {24, 2.0, 100.0f, 210.0f}, {96, 0.5, 200.0f, 280.0f}};
enum LaneKind : int32_t { EGGS = 0, HEAVY = 1, GROWN = 2, YOUNG = 3 };
constexpr int32_t UNITS_PER_RELEASE = 1;

// The follower: tilting a sixteenth, its loop 25 units either side with 50-unit tangents pointing
// down, an eighth of it a second, repeated for ever (loop mode 1).
constexpr int32_t TILT_SIXTEENTH = 4;
constexpr int32_t REPEAT_EACH = 1;
constexpr float LOOP_SIDE = 25.0f;
constexpr float LOOP_TANGENT = -50.0f;
constexpr float LOOP_SPEED = 0.125f;

// The ends of the lanes: 1.1 half widths out either side. The units tilt half, except the zapper
// in its egg, which tilts a quarter.
constexpr double LANE_END = 1.1;
constexpr int32_t TILT_HALF = 1;
constexpr int32_t TILT_QUARTER = 2;
// The eggs: 0.8 of full size, no coin of their own; a zapper set free flies at 100 units a second
// to a random point of the box (fractions of the half visible size), and on for ever.
constexpr float EGG_SCALE = 0.8f;
constexpr int32_t EGG_COIN = 0;
constexpr int32_t REPEAT_FOR_EVER = 2;
constexpr float ROAM_SPEED = 100.0f;
constexpr float ROAM_LEFT = -0.8f;
constexpr float ROAM_TOP = 0.8f;
constexpr float ROAM_RIGHT = 0.8f;
constexpr float ROAM_BOTTOM = -0.5f;
constexpr float ROAM_HANDLE = 200.0f;
// The creatures' looks: heavy ones in the pilot body with face 1, grown ones plain, the frame their
// number in the lane; all watch the player.
constexpr int32_t HEAVY_FACE = 1;

// Unit `i` of the lane's kind.
Enemy* spawnUnit(int32_t kind, int32_t i)
{
    using namespace wavebuild;
    switch (kind) {
    case EGGS: {
        auto* egg = spawnWaveObject<EggShellBonus>([](EggShellBonus* e) { e->construct(EGG_SCALE, EGG_COIN); });
        auto* zapper = spawnEnemy<UfoPilotZapper>();
        Navigator* navigator = zapper->getNavigator();
        navigator->setOrientation(TILT_QUARTER);
        navigator->setLoopMode(REPEAT_FOR_EVER);
        egg->setContents(zapper);
        queueNavCommand<NavCurveFollow>(navigator, [](NavCurveFollow* roam) {
            roam->setup(ROAM_SPEED, false, ROAM_LEFT, ROAM_TOP, ROAM_RIGHT, ROAM_BOTTOM, ROAM_HANDLE);
        });
        return egg;
    }
    case HEAVY: {
        auto* heavy = spawnEnemy<QuoblinHeavy>();
        heavy->setFace(HEAVY_FACE);
        heavy->setBodySkin(Quoblin::BODY_PILOT, i);
        heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return heavy;
    }
    case GROWN: {
        auto* grown = spawnEnemy<Quoblin>();
        grown->setBodySkin(Quoblin::BODY_PLAIN, i);
        grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return grown;
    }
    default:
        return spawnEnemy<Quobling>();
    }
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave4LaneHighwayCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave4LaneHighway, Wave, 0x9b72c038);
ZEQ_REGISTER_CLASS_ID(RPCWave4LaneHighwayCreateWave, RPC, 0x073def62);

Wave4LaneHighway::Wave4LaneHighway()
{
    nameTextId = STR_WAVE4LANEHIGHWAY;
}

float Wave4LaneHighway::laneHeight(int32_t lane, float halfHeight)
{
    return std::trunc(halfHeight - LANES[lane].depth);
}

void Wave4LaneHighway::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    float heights[LANE_COUNT];
    for (int32_t l = 0; l < LANE_COUNT; ++l)
        heights[l] = laneHeight(l, hh);
    const float end = scaled(LANE_END, hw);

    // The follower on its small closed loop, round and round.
    auto* follower = spawnEnemy<NavFollower>();
    placeInLayer(follower, enemyLayer());
    Navigator* followerNavigator = follower->getNavigator();
    followerNavigator->setOrientation(TILT_SIXTEENTH);
    followerNavigator->setLoopMode(REPEAT_EACH);
    queueNavCommand<NavBezier>(
        followerNavigator, [](NavBezier* loop) { loop->setSpeed(LOOP_SPEED, true); },
        [](NavBezier* loop) {
            loop->addCurveVertex(V3(LOOP_SIDE, 0.0f, 0.0f), V3(0.0f, LOOP_TANGENT, 0.0f));
            loop->addCurveVertex(V3(-LOOP_SIDE, 0.0f, 0.0f), V3(0.0f, LOOP_TANGENT, 0.0f));
            loop->closeCurve();
        });

    for (int32_t l = 0; l < LANE_COUNT; ++l) {
        // The lane: its traffic let out one at a time at the lane's interval, the first at once.
        const Lane& lane = LANES[l];
        auto* traffic = spawnWaveObject<EnemyQueueTimed>(
            [&](EnemyQueueTimed* q) { q->construct(UNITS_PER_RELEASE, false, 0.0, lane.interval, lane.interval); });
        placeInLayer(traffic, enemyLayer());

        for (int32_t i = 0; i < lane.units; ++i) {
            // Waiting beyond the left edge, then driving across in the follower's frame.
            Enemy* unit = spawnUnit(l, i);
            traffic->add(unit);
            Navigator* navigator = unit->getNavigator();
            navigator->setOrientation(TILT_HALF);
            navigator->gotoPoint(V3(-end, heights[l], 0.0f), 0.0f, nullptr);
            queueNavCommand<NavGoto>(
                navigator, [&](NavGoto* drive) { drive->setup(lane.speed, false, V3(end, heights[l], 0.0f)); },
                [&](NavGoto* drive) { drive->setParent(follower); });
            queueKill(navigator);
        }
    }
}
