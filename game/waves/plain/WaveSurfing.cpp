// The surf: a keep-one queue of four timed stage queues, each letting its sixteen row leaders out
// one after the other; every member rides its curve once and is removed at the far end.
#include "game/waves/plain/WaveSurfing.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/waves/WaveBuild.h"

namespace
{

constexpr int32_t CURVE_COUNT = 5;
constexpr int32_t STAGE_COUNT = 4;
constexpr int32_t ROWS_PER_STAGE = 16;
constexpr int32_t STAGES_AT_ONCE = 1;
// The curves: their ends beyond the side edges (a fraction of the half visible width), as deep
// below the centre there as the highest one peaks above it (fractions of the half visible height),
// and their tangents in world units.
constexpr double CURVE_SIDE = 1.1;
constexpr double CURVE_DEPTH = -1.15;
constexpr double CURVE_PEAK = 0.75;
constexpr float CURVE_TANGENT = 200.0f;
// Seconds between rows; one row at a time.
constexpr double ROW_SECONDS = 0.35;
constexpr int32_t ROWS_PER_RELEASE = 1;
// A ride: the whole curve at a sixth per second, eased (kind 11).
constexpr int32_t RIDE_EASING = 11;
constexpr float RIDE_SPEED = 1.0f / 6.0f;
constexpr int32_t TILT_HALF = 1;
// The grown creatures' body frame in stage b: -8b, counted back from the sheet's end.
constexpr int32_t BODY_FRAME_PER_STAGE = -8;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveSurfingCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveSurfing, Wave, 0xd02d9351);
ZEQ_REGISTER_CLASS_ID(RPCWaveSurfingCreateWave, RPC, 0x2d00c25b);

WaveSurfing::WaveSurfing()
{
    nameTextId = STR_WAVESURFING;
}

void WaveSurfing::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // Five curves from a flat line through the centre (t = 0) to the highest arch (t = 1).
    PathRunner* curves[CURVE_COUNT];
    for (int32_t k = 0; k < CURVE_COUNT; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(CURVE_COUNT - 1);
        PathRunner* curve = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(0, 0.0f, 0.0f); });
        placeInLayer(curve, enemyBackLayer());
        const float depth = scaled(CURVE_DEPTH, hh) * t;
        curve->addVertex(V3(scaled(-CURVE_SIDE, hw), depth, 0.0f), V3(0.0f, CURVE_TANGENT, 0.0f));
        curve->addVertex(V3(0.0f, scaled(CURVE_PEAK, hh) * t, 0.0f), V3(CURVE_TANGENT, 0.0f, 0.0f));
        curve->addVertex(V3(scaled(CURVE_SIDE, hw), depth, 0.0f), V3(0.0f, -CURVE_TANGENT, 0.0f));
        curves[k] = curve;
    }

    // One stage at a time: the next when the one before is gone.
    auto* stages = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(STAGES_AT_ONCE); });
    placeInLayer(stages, enemyLayer());

    for (int32_t b = 0; b < STAGE_COUNT; ++b) {
        auto* stage = spawnWaveObject<EnemyQueueTimed>(
            [](EnemyQueueTimed* q) { q->construct(ROWS_PER_RELEASE, false, 0.0, ROW_SECONDS, ROW_SECONDS); });
        stages->add(stage);
        // Odd stages ride back, right to left, facing their way.
        const bool bBack = b % 2 == 1;
        for (int32_t j = 0; j < ROWS_PER_STAGE; ++j) {
            // Even rows: three grown creatures on curves 0, 2, 4; odd rows: two young on 1 and 3.
            NavEnemy* row = spawnGroupLeader();
            stage->add(row);
            for (int32_t i = 0; i < CURVE_COUNT; ++i) {
                if ((i + j) % 2 != 0) continue;
                Enemy* member = nullptr;
                if (i % 2 == 0) {
                    auto* grown = spawnEnemy<Quoblin>();
                    grown->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_PER_STAGE * b);
                    grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                    member = grown;
                } else {
                    member = spawnEnemy<Quobling>();
                }
                row->addMember(member);
                Navigator* navigator = member->getNavigator();
                navigator->setOrientation(TILT_HALF);
                PathRunner* curve = curves[i];
                queueNavCommand<NavPathSegment>(
                    navigator,
                    [&](NavPathSegment* ride) {
                        ride->setup(curve, bBack ? 1.0f : 0.0f, bBack ? 0.0f : 1.0f, RIDE_EASING, RIDE_SPEED, true);
                    },
                    [&](NavPathSegment* ride) {
                        if (bBack) ride->setHalfTurn(true);
                    });
                queueKill(navigator);
            }
        }
    }
}
