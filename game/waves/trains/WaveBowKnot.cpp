// The bow tie: six still path runners, a keep-one queue of three timed trains, each train letting
// its twelve group leaders out one after the other; every member rides its curve once and is
// removed at the far end. The direction comes from the curve on the first use and from the train
// on the repeat.
#include "game/waves/trains/WaveBowKnot.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/waves/WaveBuild.h"

namespace
{

constexpr int32_t CURVE_COUNT = 6;
constexpr int32_t TRAIN_COUNT = 3;
constexpr int32_t GROUPS_PER_TRAIN = 12;
constexpr int32_t TRAINS_AT_ONCE = 1;
// The curves: ends beyond the side edges (a fraction of the half visible width); heights as
// fractions of the half visible height, scaled by the curve's fraction of the fan: the left end
// from 0 down to the depth, the crossing point up to the peak, the right end from the height down
// to 0. Tangents in world units.
constexpr double CURVE_SIDE = 1.1;
constexpr double CURVE_DEPTH = -1.15;
constexpr double CURVE_PEAK = 0.75;
constexpr double CURVE_HEIGHT = 1.15;
constexpr float END_TANGENT = 200.0f;
constexpr float CROSSING_TANGENT_X = -400.0f;
constexpr float CROSSING_TANGENT_Y = 200.0f;
// Seconds between the groups of a train; one group at a time.
constexpr double GROUP_SECONDS = 0.25;
constexpr int32_t GROUPS_PER_RELEASE = 1;
// A ride: the whole curve at a twelfth per second, eased (kind 11).
constexpr int32_t RIDE_EASING = 11;
constexpr float RIDE_SPEED = 1.0f / 12.0f;
// Looks: the grown creatures' body frame 32 + 8 per train, the armored ones' 16 + 8 per train.
constexpr int32_t GROWN_FRAME = 32;
constexpr int32_t ARMORED_FRAME = 16;
constexpr int32_t FRAME_PER_TRAIN = 8;
constexpr int32_t ARMORED_FACE = 3;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveBowKnotStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveBowKnotCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBowKnot, Wave, 0xa5dc5877);
ZEQ_REGISTER_CLASS_ID(RPCWaveBowKnotStart, RPC, 0xac4d91a8);
ZEQ_REGISTER_CLASS_ID(RPCWaveBowKnotCreateWave, RPC, 0xe4ea43c1);

WaveBowKnot::WaveBowKnot()
{
    nameTextId = STR_WAVEBOWKNOT;
}

void WaveBowKnot::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // Six curves fanning from the flat one (0) to the steepest (5), all crossing near the centre.
    PathRunner* curves[CURVE_COUNT];
    for (int32_t p = 0; p < CURVE_COUNT; ++p) {
        const float f = static_cast<float>(p) / static_cast<float>(CURVE_COUNT - 1);
        PathRunner* curve = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(0, 0.0f, 0.0f); });
        placeInLayer(curve, enemyBackLayer());
        curve->addVertex(V3(scaled(-CURVE_SIDE, hw), scaled(CURVE_DEPTH, hh) * f, 0.0f), V3(0.0f, END_TANGENT, 0.0f));
        curve->addVertex(V3(0.0f, scaled(CURVE_PEAK, hh) * f, 0.0f), V3(CROSSING_TANGENT_X, CROSSING_TANGENT_Y, 0.0f));
        curve->addVertex(V3(scaled(CURVE_SIDE, hw), scaled(CURVE_HEIGHT, hh) * (1.0f - f), 0.0f),
                         V3(0.0f, END_TANGENT, 0.0f));
        curves[p] = curve;
    }

    // One train at a time: the next when the one before is gone.
    auto* trains = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(TRAINS_AT_ONCE); });
    placeInLayer(trains, enemyLayer());

    for (int32_t i = 0; i < TRAIN_COUNT; ++i) {
        // On the repeat, the middle train rides back.
        const int32_t trainSign = repeatIndex == 0 || i % 2 == 0 ? -1 : 1;
        auto* train = spawnWaveObject<EnemyQueueTimed>(
            [](EnemyQueueTimed* q) { q->construct(GROUPS_PER_RELEASE, false, 0.0, GROUP_SECONDS, GROUP_SECONDS); });
        trains->add(train);
        for (int32_t j = 0; j < GROUPS_PER_TRAIN; ++j) {
            // Three members on curves 0, 2, 4 (even groups) or 1, 3, 5 (odd), all of one kind.
            NavEnemy* group = spawnGroupLeader();
            train->add(group);
            for (int32_t k = 0; k < CURVE_COUNT; ++k) {
                if ((j + k) % 2 != 0) continue;
                // On the first use, the odd curves ride back.
                const int32_t curveSign = repeatIndex == 0 && k % 2 == 1 ? 1 : -1;
                Enemy* member = nullptr;
                if ((k + i) % 2 == 1) {
                    auto* grown = spawnEnemy<Quoblin>();
                    grown->setBodySkin(Quoblin::BODY_PLAIN, GROWN_FRAME + FRAME_PER_TRAIN * i);
                    grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                    member = grown;
                } else if (repeatIndex == 0) {
                    member = spawnEnemy<Quobling>();
                } else {
                    auto* armored = spawnEnemy<QuoblinArmored>();
                    armored->setBodySkin(Quoblin::BODY_METAL, ARMORED_FRAME + FRAME_PER_TRAIN * i);
                    armored->setFace(ARMORED_FACE);
                    armored->setLookMode(Quoblin::LOOK_AT_PLAYER);
                    member = armored;
                }
                group->addMember(member);
                Navigator* navigator = member->getNavigator();
                navigator->setOrientation(Navigator::ORIENT_TILT_HALF);
                const bool bForward = curveSign * trainSign >= 0;
                PathRunner* curve = curves[k];
                queueNavCommand<NavPathSegment>(navigator, [&](NavPathSegment* ride) {
                    ride->setup(curve, bForward ? 0.0f : 1.0f, bForward ? 1.0f : 0.0f, RIDE_EASING, RIDE_SPEED, true);
                });
                queueKill(navigator);
            }
        }
    }
}
