// The fireworks: one timed queue lets them out a random 0.1 to 3 s apart; each one's four shared
// draws come before it is made (start and target, then its size), so every peer fires the same.
#include "game/waves/props/WaveCornFireworks.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/toys/CornFirework.h"
#include "game/session/GameHelpers.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr int32_t FIREWORK_COUNT = 12;
// The camera looks the other way: the fireworks rise from the top of the screen as the player
// sees it.
constexpr float HEADING = -std::numbers::pi_v<float> / 2.0f;
// Seconds between two launches (the first goes at once), one at a time.
constexpr double FIRST_DELAY = 0.0;
constexpr double LAUNCH_MIN = 0.1;
constexpr double LAUNCH_MAX = 3.0;
constexpr int32_t LAUNCHES_AT_ONCE = 1;
// World units below the bottom edge where a firework starts.
constexpr float BELOW_EDGE = 128.0f;
// Its target height: from half-way down the lower half to the top edge (fractions of the half
// visible height).
constexpr float TARGET_LOW = -0.5f;
constexpr float TARGET_SPAN = 1.5f;
// Its size and the radius of its burst, both growing with one draw.
constexpr float SCALE_MIN = 0.65f;
constexpr float SCALE_SPAN = 0.35f;
constexpr float BURST_MIN = 30.0f;
constexpr float BURST_SPAN = 30.0f;
// The rise: a quarter of the curve a second.
constexpr float RISE_SPEED = 0.25f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveCornFireworksStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveCornFireworksCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveCornFireworks, Wave, 0x47620a41);
ZEQ_REGISTER_CLASS_ID(RPCWaveCornFireworksStart, RPC, 0xec98b7f2);
ZEQ_REGISTER_CLASS_ID(RPCWaveCornFireworksCreateWave, RPC, 0x168bfe4b);

WaveCornFireworks::WaveCornFireworks()
{
    nameTextId = STR_WAVECORNFIREWORKS;
}

void WaveCornFireworks::local_start()
{
    Wave::local_start();
    heading = HEADING;
    // Along the bottom edge, as wide as the screen: in screen pixels, the height times the zoom.
    const float bottom = -static_cast<float>(gameScreenHeight()) * zoom;
    showWarning(V3(0.0f, bottom, 0.0f), static_cast<float>(gameScreenWidth() / 2), false);
}

void WaveCornFireworks::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    NetRandom& random = THEROLE->netRandom;

    auto* launches = spawnWaveObject<EnemyQueueTimed>(
        [](EnemyQueueTimed* q) { q->construct(LAUNCHES_AT_ONCE, false, FIRST_DELAY, LAUNCH_MIN, LAUNCH_MAX); });
    placeInLayer(launches, enemyLayer());

    // Each from a random point below the screen to a random point on it.
    for (int32_t i = 0; i < FIREWORK_COUNT; ++i) {
        const float r1 = random.getF(1.0f);
        const float r2 = random.getF(1.0f);
        const float r3 = random.getF(1.0f);
        const V3 from(-hw + 2.0f * hw * r3, -hh - BELOW_EDGE, 0.0f);
        const V3 to(-hw + 2.0f * hw * r1, TARGET_LOW * hh + TARGET_SPAN * hh * r2, 0.0f);
        const float r4 = random.getF(1.0f);
        auto* firework = spawnWaveObject<CornFirework>([&](CornFirework* f) {
            f->construct(SCALE_MIN + SCALE_SPAN * r4, to.x, to.y, to.z, BURST_MIN + BURST_SPAN * r4);
        });
        launches->add(firework);
        queueNavCommand<NavBezier>(
            firework->getNavigator(), [](NavBezier* rise) { rise->setSpeed(RISE_SPEED, true); },
            [&](NavBezier* rise) {
                rise->addCurveVertex(from, V3(0.0f, hh, 0.0f));
                rise->addCurveVertex(to, V3(0.0f, -hh, 0.0f));
            });
    }
}
