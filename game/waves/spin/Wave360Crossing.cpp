// The crossings: a timed queue of thirty members, each with a direction and an offset drawn from
// the shared generator before it is made, flying between the two points where its line leaves the
// view grown by a margin.
#include "game/waves/spin/Wave360Crossing.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/session/GameHelpers.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;
constexpr int32_t MEMBER_COUNT = 30;
// One member at a time, 1 to 2 s apart (at once when none is left).
constexpr int32_t MEMBERS_PER_RELEASE = 1;
constexpr double RELEASE_MIN_SECONDS = 1.0;
constexpr double RELEASE_MAX_SECONDS = 2.0;
// Directions from -pi/4 up to (not including) 5pi/4; the line passes up to half a half height
// from the centre.
constexpr float DIRECTION_RANGE = 3.0f * PI / 2.0f;
constexpr float DIRECTION_FIRST = -PI / 4.0f;
constexpr double OFFSET_RANGE = 0.5;
// The view grows by 50 units times the wave's zoom on every edge.
constexpr float MARGIN = 50.0f;
// The flight: 100 units a second, eased (kind 11).
constexpr float FLIGHT_SPEED = 100.0f;
constexpr int32_t FLIGHT_EASING = 11;
constexpr int32_t NO_TILT = 0;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave360CrossingCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave360Crossing, Wave, 0x416e85d4);
ZEQ_REGISTER_CLASS_ID(RPCWave360CrossingCreateWave, RPC, 0xa1f44efe);

Wave360Crossing::Wave360Crossing()
{
    nameTextId = STR_WAVE360CROSSING;
}

void Wave360Crossing::local_createWave()
{
    using namespace wavebuild;

    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    NetRandom& random = role->netRandom;
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    const float m = MARGIN * zoom;
    FloatRect frame;
    frame.left = -hw - m;
    frame.top = hh + m;
    frame.right = hw + m;
    frame.bottom = -hh - m;

    auto* queue = spawnWaveObject<EnemyQueueTimed>([](EnemyQueueTimed* q) {
        q->construct(MEMBERS_PER_RELEASE, true, 0.0, RELEASE_MIN_SECONDS, RELEASE_MAX_SECONDS);
    });
    placeInLayer(queue, enemyLayer());

    for (int32_t i = 0; i < MEMBER_COUNT; ++i) {
        // The line: its direction, then how far from the centre it passes, at right angles.
        const float theta = random.getF(DIRECTION_RANGE) + DIRECTION_FIRST;
        const float d = random.getF(scaled(OFFSET_RANGE, hh));
        const V3 pass(d * std::cos(theta + PI / 2.0f), d * std::sin(theta + PI / 2.0f), 0.0f);
        const V3 start = rayExitPoint(theta, pass, frame);
        const V3 end = rayExitPoint(theta + PI, pass, frame);

        // Young ones and bomber pilots by turns, across and out.
        Enemy* member = nullptr;
        if (i % 2 == 0)
            member = spawnEnemy<Quobling>();
        else
            member = spawnEnemy<UfoPilotBomber>();
        queue->add(member);
        Navigator* navigator = member->getNavigator();
        navigator->setOrientation(NO_TILT);
        navigator->gotoPoint(start, 0.0f, nullptr);
        queueNavCommand<NavGoto>(
            navigator, [&](NavGoto* flight) { flight->setup(FLIGHT_SPEED, false, end); },
            [](NavGoto* flight) { flight->setEasing(FLIGHT_EASING); });
        queueKill(navigator);
    }
}
