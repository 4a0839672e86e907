// The laces: twelve still path runners (two fans of six), a keep-one queue of three timed trains,
// each letting its eight group leaders out one after the other; every member rides its curve once
// and is removed at the far end.
#include "game/waves/trains/WaveBowKnot2Sided.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/waves/WaveBuild.h"

namespace
{

constexpr int32_t FAN_COUNT = 2;
constexpr int32_t CURVES_PER_FAN = 6;
constexpr int32_t TRAIN_COUNT = 3;
constexpr int32_t GROUPS_PER_TRAIN = 8;
constexpr int32_t TRAINS_AT_ONCE = 1;
// The curves: ends beyond the side edges (a fraction of the half visible width); heights as
// fractions of the half visible height, scaled by the curve's fraction of its fan: the entry from
// 0 down to the depth, two turning points in the middle between 0 and half the height, the exit
// from 0 up to the height. Tangents in world units.
constexpr double CURVE_SIDE = 1.1;
constexpr double CURVE_DEPTH = -1.15;
constexpr double CURVE_TURN = 0.5;
constexpr double CURVE_HEIGHT = 1.15;
constexpr float CURVE_TANGENT = 200.0f;
// Seconds between the groups of a train; one group at a time.
constexpr double GROUP_SECONDS = 0.75;
constexpr int32_t GROUPS_PER_RELEASE = 1;
// A ride: the whole curve at a twentieth per second, eased (kind 11).
constexpr int32_t RIDE_EASING = 11;
constexpr float RIDE_SPEED = 0.05f;
// Looks of the heavy creatures: body frame 8 + 8 per train.
constexpr int32_t HEAVY_FACE = 1;
constexpr int32_t HEAVY_FRAME = 8;
constexpr int32_t FRAME_PER_TRAIN = 8;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveBowKnot2SidedCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBowKnot2Sided, Wave, 0xe2cbc192);
ZEQ_REGISTER_CLASS_ID(RPCWaveBowKnot2SidedCreateWave, RPC, 0x9315e0fc);

WaveBowKnot2Sided::WaveBowKnot2Sided()
{
    nameTextId = STR_WAVEBOWKNOT2SIDED;
}

void WaveBowKnot2Sided::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // Fan 0 from the right edge to the left, fan 1 its mirror image.
    PathRunner* curves[FAN_COUNT * CURVES_PER_FAN];
    for (int32_t h = 0; h < FAN_COUNT; ++h) {
        const float d = h == 0 ? 1.0f : -1.0f;
        for (int32_t p = 0; p < CURVES_PER_FAN; ++p) {
            const float f = static_cast<float>(p) / static_cast<float>(CURVES_PER_FAN - 1);
            PathRunner* curve = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(0, 0.0f, 0.0f); });
            placeInLayer(curve, enemyBackLayer());
            curve->addVertex(V3(scaled(CURVE_SIDE, hw) * d, scaled(CURVE_DEPTH, hh) * f, 0.0f),
                             V3(0.0f, CURVE_TANGENT, 0.0f));
            curve->addVertex(V3(0.0f, scaled(CURVE_TURN, hh) * f, 0.0f), V3(CURVE_TANGENT * d, CURVE_TANGENT, 0.0f));
            curve->addVertex(V3(0.0f, scaled(CURVE_TURN, hh) * (1.0f - f), 0.0f),
                             V3(-CURVE_TANGENT * d, CURVE_TANGENT, 0.0f));
            curve->addVertex(V3(scaled(CURVE_SIDE, hw) * -d, scaled(CURVE_HEIGHT, hh) * f, 0.0f),
                             V3(0.0f, CURVE_TANGENT, 0.0f));
            curves[CURVES_PER_FAN * h + p] = curve;
        }
    }

    // One train at a time: the next when the one before is gone.
    auto* trains = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(TRAINS_AT_ONCE); });
    placeInLayer(trains, enemyLayer());

    for (int32_t i = 0; i < TRAIN_COUNT; ++i) {
        auto* train = spawnWaveObject<EnemyQueueTimed>(
            [](EnemyQueueTimed* q) { q->construct(GROUPS_PER_RELEASE, false, 0.0, GROUP_SECONDS, GROUP_SECONDS); });
        trains->add(train);
        for (int32_t j = 0; j < GROUPS_PER_TRAIN; ++j) {
            // Six members: three on each fan, the fans' curve sets one apart.
            NavEnemy* group = spawnGroupLeader();
            train->add(group);
            for (int32_t h = 0; h < FAN_COUNT; ++h)
                for (int32_t k = 0; k < CURVES_PER_FAN; ++k) {
                    if ((k + h + j) % 2 != 0) continue;
                    Enemy* member = nullptr;
                    if ((i + k) % 2 == 1) {
                        auto* heavy = spawnEnemy<QuoblinHeavy>();
                        heavy->setFace(HEAVY_FACE);
                        heavy->setBodySkin(Quoblin::BODY_PLAIN, HEAVY_FRAME + FRAME_PER_TRAIN * i);
                        heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
                        member = heavy;
                    } else {
                        member = spawnEnemy<Quobling>();
                    }
                    group->addMember(member);
                    Navigator* navigator = member->getNavigator();
                    navigator->setOrientation(Navigator::ORIENT_TILT_HALF);
                    PathRunner* curve = curves[CURVES_PER_FAN * h + k];
                    queueNavCommand<NavPathSegment>(navigator, [&](NavPathSegment* ride) {
                        ride->setup(curve, 0.0f, 1.0f, RIDE_EASING, RIDE_SPEED, true);
                    });
                    queueKill(navigator);
                }
        }
    }
}
