// The curtains: twelve standing path runners (the right side's first), a keep-one queue of three
// timed stage queues, and per stage eight row leaders whose members each run one curve outwards in
// 12 s and are removed at its end. Row j uses the curves i with i + j even on both sides; the
// middle stage mixes the kinds by curve.
#include "game/waves/roamers/WaveSplitCurtains.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/waves/WaveBuild.h"

#include <cmath>

namespace
{

constexpr int32_t SIDES = 2;
// A curve's top end: 0.025 to 0.275 half visible widths from the middle, 1.15 half heights up,
// heading straight down; its bottom end on a circle of 1.2 half visible widths, at angles from
// -pi/4 up to pi/8 (3pi/8 in five steps), moving outwards. Handles are 200 units long.
constexpr double CURVE_TOP = 1.15;
constexpr double CURVE_TOP_SIDE_STEP = 0.05;
constexpr double CURVE_TOP_SIDE_FIRST = 0.025;
constexpr double CIRCLE_RADIUS = 1.2;
constexpr float ANGLE_RANGE = 1.1780972f;
constexpr float ANGLE_FIRST = 0.7853982f;
constexpr float CURVE_HANDLE = 200.0f;
// Runners that stand still and only carry their paths.
constexpr int32_t SMOOTH_CURVE = 0;
constexpr float STANDING = 0.0f;
// One stage at a time; a stage lets out a row every half second, never forced.
constexpr int32_t STAGES_AT_ONCE = 1;
constexpr int32_t ROWS_PER_RELEASE = 1;
constexpr double ROW_SECONDS = 0.5;
// A member runs its whole curve in 12 s (a twelfth a second, eased by kind 1), tilting with its
// sideways motion.
constexpr float RIDE_SPEED = 0.083333336f;
constexpr int32_t RIDE_EASING = 1;
constexpr int32_t TILT_HALF = 1;
// The first use's grown creatures fade from full colour on row 0 to 0.6 on row 7; the second
// use's creatures from full colour on curve 0 to half on curve 5.
constexpr float ROW_FADE = 0.39999998f;
constexpr float CURVE_FADE = 0.5f;
// The second use's looks: the heavy one with the pilot's helmet on the pilot's body, the armoured
// one in metal with face 3, both on frame 12.
constexpr int32_t HEAVY_FACE = 1;
constexpr int32_t ARMORED_FACE = 3;
constexpr int32_t REPEAT_FRAME = 12;

// A member of kind A (young, or heavy on the repeat) or B (grown, or armoured), for curve i of
// row j in stage b.
Enemy* spawnMember(bool bKindA, int32_t repeatIndex, int32_t i, int32_t j, int32_t b)
{
    using namespace wavebuild;
    const float curveTint =
        1.0f - CURVE_FADE * static_cast<float>(i) / static_cast<float>(WaveSplitCurtains::CURVES_PER_SIDE - 1);
    if (repeatIndex == 0) {
        if (bKindA) return spawnEnemy<Quobling>();
        auto* grown = spawnEnemy<Quoblin>();
        grown->setBodySkin(Quoblin::BODY_PLAIN, i * b);
        grown->setTint(1.0f -
                       ROW_FADE * static_cast<float>(j) / static_cast<float>(WaveSplitCurtains::ROWS_PER_STAGE - 1));
        grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return grown;
    }
    if (bKindA) {
        auto* heavy = spawnEnemy<QuoblinHeavy>();
        heavy->setFace(HEAVY_FACE);
        heavy->setBodySkin(Quoblin::BODY_PILOT, REPEAT_FRAME);
        heavy->setTint(curveTint);
        heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return heavy;
    }
    auto* armored = spawnEnemy<QuoblinArmored>();
    armored->setBodySkin(Quoblin::BODY_METAL, REPEAT_FRAME);
    armored->setFace(ARMORED_FACE);
    armored->setTint(curveTint);
    armored->setLookMode(Quoblin::LOOK_AT_PLAYER);
    return armored;
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveSplitCurtainsStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveSplitCurtainsCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveSplitCurtains, Wave, 0x1b7f4908);
ZEQ_REGISTER_CLASS_ID(RPCWaveSplitCurtainsStart, RPC, 0x6890c6f9);
ZEQ_REGISTER_CLASS_ID(RPCWaveSplitCurtainsCreateWave, RPC, 0xfc5412b2);

WaveSplitCurtains::WaveSplitCurtains()
{
    nameTextId = STR_WAVESPLITCURTAINS;
}

void WaveSplitCurtains::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The curves, right side first, each from the top middle out to the circle.
    PathRunner* curves[SIDES * CURVES_PER_SIDE];
    for (int32_t s = 0; s < SIDES; ++s) {
        const float n = s == 0 ? 1.0f : -1.0f;
        for (int32_t i = 0; i < CURVES_PER_SIDE; ++i) {
            const float v = static_cast<float>(i) / static_cast<float>(CURVES_PER_SIDE - 1) * ANGLE_RANGE - ANGLE_FIRST;
            const float r = scaled(CIRCLE_RADIUS, hw);
            auto* curve = spawnWaveObject<PathRunner>([](PathRunner* p) { p->setup(SMOOTH_CURVE, STANDING, 0.0f); });
            placeInLayer(curve, enemyBackLayer());
            const double topSide = (CURVE_TOP_SIDE_STEP * i + CURVE_TOP_SIDE_FIRST) * n;
            curve->addVertex(V3(scaled(topSide, hw), scaled(CURVE_TOP, hh), 0.0f), V3(0.0f, -CURVE_HANDLE, 0.0f));
            curve->addVertex(V3(n * r * std::cos(v), r * std::sin(v), 0.0f),
                             V3(n * CURVE_HANDLE * std::cos(v), CURVE_HANDLE * std::sin(v), 0.0f));
            curves[s * CURVES_PER_SIDE + i] = curve;
        }
    }

    // One stage at a time.
    auto* stages = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(STAGES_AT_ONCE); });
    placeInLayer(stages, enemyLayer());

    for (int32_t b = 0; b < STAGE_COUNT; ++b) {
        auto* rows = spawnWaveObject<EnemyQueueTimed>(
            [](EnemyQueueTimed* q) { q->construct(ROWS_PER_RELEASE, false, 0.0, ROW_SECONDS, ROW_SECONDS); });
        stages->add(rows);

        // Eight rows, each on every other curve of both sides, by turns the even and the odd ones.
        for (int32_t j = 0; j < ROWS_PER_STAGE; ++j) {
            NavEnemy* row = spawnGroupLeader();
            rows->add(row);
            for (int32_t s = 0; s < SIDES; ++s)
                for (int32_t i = 0; i < CURVES_PER_SIDE; ++i) {
                    if ((i + j) % 2 != 0) continue;
                    const bool bKindA = b == 0 || (b == 1 && i % 2 == 0);
                    Enemy* member = spawnMember(bKindA, repeatIndex, i, j, b);
                    row->addMember(member);
                    Navigator* navigator = member->getNavigator();
                    navigator->setOrientation(TILT_HALF);
                    PathRunner* curve = curves[s * CURVES_PER_SIDE + i];
                    queueNavCommand<NavPathSegment>(navigator, [&](NavPathSegment* ride) {
                        ride->setup(curve, 0.0f, 1.0f, RIDE_EASING, RIDE_SPEED, true);
                    });
                    queueKill(navigator);
                }
        }
    }
}
