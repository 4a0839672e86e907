// The turret pair: a carrier with a one-second descent, the two turrets riding it, and per turret
// three spinning hubs, each fed by a timed queue that sends its ring's segments to their slots.
#include "game/waves/spin/Wave2Chainguns.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/hazards/Chaingun.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;
constexpr int32_t NO_TILT = 0;
// The carrier's descent: from one visible height above the centre line to half the half height,
// the whole curve in one second; the start tangent a third of 1.15 half heights, pointing down.
constexpr double CARRIER_START = 2.0;
constexpr double CARRIER_STOP = 0.5;
constexpr double CARRIER_TANGENT = 1.15;
constexpr double CARRIER_TANGENT_DIVISOR = -3.0;
constexpr float CARRIER_STOP_TANGENT = -1.0f;
constexpr float DESCENT_SPEED = 1.0f;
// The turrets: half a half width either side of the carrier. The first starts aiming after
// 1 s, each further one a second later; 2 s to turn onto a ship, bursts of three shots 0.25 s
// apart, barrels down at first.
constexpr int32_t TURRET_COUNT = 2;
constexpr double TURRET_SIDE = 0.5;
constexpr double TURRET_FIRST_DELAY = 1.0;
constexpr double TURRET_AIM_SECONDS = 2.0;
constexpr double TURRET_SHOT_SECONDS = 0.25;
constexpr int32_t TURRET_SHOTS_PER_BURST = 3;
constexpr float TURRET_HEADING = -PI / 2.0f;
// The rings around a turret, inner to outer (t = k / 2): 8 + 4t segments on a radius of
// 100 + 75t units, each spanning pi/4 - (3pi/16)t, turning 0.1 rad/s (odd rings the other way).
constexpr int32_t RING_COUNT = 3;
constexpr float RING_SEGMENTS_BASE = 8.0f;
constexpr float RING_SEGMENTS_GROWTH = 4.0f;
constexpr float RING_RADIUS_BASE = 100.0f;
constexpr float RING_RADIUS_GROWTH = 75.0f;
constexpr float SEGMENT_SPAN_BASE = PI / 4.0f;
constexpr float SEGMENT_SPAN_SHRINK = 3.0f * PI / 16.0f;
constexpr float RING_SPIN = 0.1f;
// The ring's queue lets one segment out every 0.1 s from the start.
constexpr int32_t SEGMENTS_PER_RELEASE = 1;
constexpr double SEGMENT_SECONDS = 0.1;
// A segment waits 1.1 half widths out, beyond the side edge, and settles into its slot as its
// ramp (kind 3) grows by 0.25 a second.
constexpr double SEGMENT_ENTRY_SIDE = 1.1;
constexpr int32_t SLOT_RAMP = 3;
constexpr float SLOT_RAMP_RATE = 0.25f;
constexpr float SEGMENT_HEALTH = 1.0f;
constexpr float SEGMENT_SCALE = 1.0f;

// A segment of ring k's barrier kind (the kinds grow tougher outwards).
Barrier5* spawnSegment(int32_t ring, float span)
{
    using namespace wavebuild;
    const auto construct = [span](auto* b) { b->construct(nullptr, SEGMENT_HEALTH, SEGMENT_SCALE, span, 0.0f); };
    switch (ring) {
    case 0:
        return spawnWaveObject<Barrier5Type0>(construct);
    case 1:
        return spawnWaveObject<Barrier5Type1>(construct);
    default:
        return spawnWaveObject<Barrier5Type2>(construct);
    }
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave2ChaingunsCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave2Chainguns, Wave, 0xccb6d605);
ZEQ_REGISTER_CLASS_ID(RPCWave2ChaingunsCreateWave, RPC, 0x73a5e20f);

Wave2Chainguns::Wave2Chainguns()
{
    nameTextId = STR_WAVE2CHAINGUNS;
}

void Wave2Chainguns::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The carrier: down from above the view to half the half height, in one second.
    auto* carrier = spawnEnemy<NavFollower>();
    placeInLayer(carrier, enemyLayer());
    carrier->getNavigator()->setOrientation(NO_TILT);
    queueNavCommand<NavBezier>(
        carrier->getNavigator(), [](NavBezier* descent) { descent->setSpeed(DESCENT_SPEED, true); },
        [&](NavBezier* descent) {
            const float tangent =
                static_cast<float>(static_cast<double>(hh) * CARRIER_TANGENT / CARRIER_TANGENT_DIVISOR);
            descent->addCurveVertex(V3(0.0f, scaled(CARRIER_START, hh), 0.0f), V3(0.0f, tangent, 0.0f));
            descent->addCurveVertex(V3(0.0f, scaled(CARRIER_STOP, hh), 0.0f), V3(0.0f, CARRIER_STOP_TANGENT, 0.0f));
        });

    for (int32_t i = 0; i < TURRET_COUNT; ++i) {
        // A turret riding the carrier, right first.
        const V3 seat(scaled(i == 0 ? TURRET_SIDE : -TURRET_SIDE, hw), 0.0f, 0.0f);
        auto* turret = spawnWaveObject<Chaingun>([i](Chaingun* g) {
            g->construct(TURRET_FIRST_DELAY + i, TURRET_AIM_SECONDS, TURRET_SHOT_SECONDS, TURRET_SHOTS_PER_BURST,
                         TURRET_HEADING);
        });
        placeInLayer(turret, enemyLayer());
        turret->getNavigator()->gotoPoint(seat, 0.0f, carrier);

        for (int32_t k = 0; k < RING_COUNT; ++k) {
            const float t = static_cast<float>(k) / 2.0f;
            const int32_t segments = static_cast<int32_t>(RING_SEGMENTS_BASE + RING_SEGMENTS_GROWTH * t);
            const float radius = RING_RADIUS_BASE + RING_RADIUS_GROWTH * t;
            const float span = SEGMENT_SPAN_BASE - SEGMENT_SPAN_SHRINK * t;
            // Even rings come from the right and turn counter-clockwise, odd ones the other way.
            const float s = k % 2 == 0 ? 1.0f : -1.0f;

            // The ring's hub: on the turret's seat, spinning.
            auto* hub = spawnEnemy<NavFollower>();
            placeInLayer(hub, enemyLayer());
            hub->getNavigator()->gotoPoint(seat, 0.0f, carrier);
            queueNavCommand<NavSpin>(
                hub->getNavigator(), [&](NavSpin* spin) { spin->setup(s * RING_SPIN); },
                [&](NavSpin* spin) { spin->setParent(carrier); });

            auto* queue = spawnWaveObject<EnemyQueueTimed>([](EnemyQueueTimed* q) {
                q->construct(SEGMENTS_PER_RELEASE, false, 0.0, SEGMENT_SECONDS, SEGMENT_SECONDS);
            });
            placeInLayer(queue, enemyLayer());

            // The segments: out beyond the side edge, then each into its slot on the ring.
            for (int32_t j = 0; j < segments; ++j) {
                const float a = 2.0f * PI * static_cast<float>(j) / static_cast<float>(segments);
                Barrier5* segment = spawnSegment(k, span);
                segment->setOptional();
                queue->add(segment);
                Navigator* navigator = segment->getNavigator();
                navigator->gotoPoint(V3(s * scaled(SEGMENT_ENTRY_SIDE, hw), 0.0f, 0.0f), s * PI / 2.0f, nullptr);
                queueNavCommand<NavFixedPoint>(
                    navigator,
                    [&](NavFixedPoint* slot) { slot->setup(V3(radius * std::cos(a), radius * std::sin(a), 0.0f), a); },
                    [&](NavFixedPoint* slot) {
                        slot->setParent(hub);
                        slot->setRamp(SLOT_RAMP, SLOT_RAMP_RATE);
                    });
            }
        }
    }
}
