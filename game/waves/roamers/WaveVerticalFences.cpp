// The fences: a keep-one queue of group leaders; a column's anchor is a member of its group, its
// saucer and sphere members of the anchor, placed and eased relative to it, and its fence a plain
// child of the group's leader, so the fences go with the group. Each column draws the sphere's
// angle and then its depth from the shared generator.
#include "game/waves/roamers/WaveVerticalFences.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/hazards/Fence.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/obstacles/DamageSkinEnemy.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/waves/WaveBuild.h"

namespace
{

constexpr int32_t GROUPS_AT_ONCE = 1;
constexpr int32_t NO_TILT = 0;
constexpr int32_t LOOP_FOR_EVER = 1;
// An anchor wanders for ever along the middle line, up to 0.8 half visible widths either side of
// the centre, at 100 units a second with handles 200 units long.
constexpr float ANCHOR_SPEED = 100.0f;
constexpr float ANCHOR_SIDE = 0.8f;
constexpr float ANCHOR_LINE = 0.0f;
constexpr float ANCHOR_HANDLE = 200.0f;
// Saucer and sphere start 1.15 half visible heights above their anchor; the saucer eases down
// over a second (ramp kind 3) to 0.8 half heights above it, the sphere over 4 s to a drawn depth
// between 0.8 half heights below the anchor and the anchor's own height.
constexpr double START_HEIGHT = 1.15;
constexpr double SAUCER_HEIGHT = 0.8;
constexpr float SPHERE_DEPTH_RANGE = 0.8f;
constexpr int32_t SETTLE_RAMP = 3;
constexpr float SAUCER_SETTLE_RATE = 1.0f;
constexpr float SPHERE_SETTLE_RATE = 0.25f;
// The sphere: full health and size, unbent, turned by a drawn angle.
constexpr float SPHERE_HEALTH = 1.0f;
constexpr float SPHERE_SCALE = 1.0f;
constexpr float SPHERE_BEND = 0.0f;
constexpr float FULL_TURN = 6.2831855f;
// The fence: 35 units in from either end, on 1 s and off 4 s; a group's fences start 2 s after
// it comes out, each half a second after the one before.
constexpr float FENCE_INSET = 35.0f;
constexpr float FENCE_SCALE = 1.0f;
constexpr double FENCE_ON_SECONDS = 1.0;
constexpr double FENCE_OFF_SECONDS = 4.0;
constexpr double FENCE_FIRST_START = 2.0;
constexpr double FENCE_START_STEP = 0.5;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveVerticalFencesCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveVerticalFences, Wave, 0x69d920e1);
ZEQ_REGISTER_CLASS_ID(RPCWaveVerticalFencesCreateWave, RPC, 0x8e4dfd6b);

WaveVerticalFences::WaveVerticalFences()
{
    nameTextId = STR_WAVEVERTICALFENCES;
}

void WaveVerticalFences::local_createWave()
{
    using namespace wavebuild;

    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    NetRandom& random = role->netRandom;
    const float hh = halfVisibleHeight();
    const V3 start(0.0f, scaled(START_HEIGHT, hh), 0.0f);

    // One group at a time: the next when the leader before it is gone.
    auto* groups = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(GROUPS_AT_ONCE); });
    placeInLayer(groups, enemyLayer());

    for (int32_t n = FIRST_GROUP_COLUMNS; n <= LAST_GROUP_COLUMNS; ++n) {
        NavEnemy* group = spawnGroupLeader();
        groups->add(group);

        for (int32_t j = 0; j < n; ++j) {
            // The column's anchor, wandering along the middle line.
            NavEnemy* anchor = spawnGroupLeader();
            group->addMember(anchor);
            Navigator* anchorNavigator = anchor->getNavigator();
            anchorNavigator->setOrientation(NO_TILT);
            anchorNavigator->setLoopMode(LOOP_FOR_EVER);
            queueNavCommand<NavCurveFollow>(anchorNavigator, [](NavCurveFollow* wander) {
                wander->setup(ANCHOR_SPEED, false, -ANCHOR_SIDE, ANCHOR_LINE, ANCHOR_SIDE, ANCHOR_LINE, ANCHOR_HANDLE);
            });

            // The saucer above it.
            auto* saucer = spawnEnemy<UfoPilotZapper>();
            anchor->addMember(saucer);
            Navigator* saucerNavigator = saucer->getNavigator();
            saucerNavigator->setOrientation(NO_TILT);
            saucerNavigator->gotoPoint(start, 0.0f, anchor);
            queueNavCommand<NavFixedPoint>(
                saucerNavigator,
                [&](NavFixedPoint* settle) { settle->setup(V3(0.0f, scaled(SAUCER_HEIGHT, hh), 0.0f), 0.0f); },
                [&](NavFixedPoint* settle) {
                    settle->setRamp(SETTLE_RAMP, SAUCER_SETTLE_RATE);
                    settle->setParent(anchor);
                });

            // The sphere below it, at a drawn angle and depth.
            const float angle = random.getF(FULL_TURN);
            auto* sphere = spawnWaveObject<BarrierSphere>(
                [&](BarrierSphere* b) { b->construct(saucer, SPHERE_HEALTH, SPHERE_SCALE, SPHERE_BEND, angle); });
            anchor->addMember(sphere);
            Navigator* sphereNavigator = sphere->getNavigator();
            sphereNavigator->gotoPoint(start, 0.0f, anchor);
            queueNavCommand<NavFixedPoint>(
                sphereNavigator,
                [&](NavFixedPoint* settle) {
                    const float r = random.getF(SPHERE_DEPTH_RANGE);
                    settle->setup(V3(0.0f, hh * (r - SPHERE_DEPTH_RANGE), 0.0f), 0.0f);
                },
                [&](NavFixedPoint* settle) {
                    settle->setRamp(SETTLE_RAMP, SPHERE_SETTLE_RATE);
                    settle->setParent(anchor);
                });

            // The fence between them, a child of the group's leader.
            auto* fence = spawnWaveObject<Fence>([&](Fence* f) {
                f->construct(saucer, sphere, FENCE_INSET, FENCE_SCALE, FENCE_ON_SECONDS, FENCE_OFF_SECONDS,
                             FENCE_FIRST_START + FENCE_START_STEP * j);
            });
            group->netAddChild(fence);
        }
    }
}
