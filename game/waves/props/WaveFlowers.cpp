// The flowers: one path runner that every petal rides; per flower a drifting anchor and a second
// anchor riding it (the petals' frame), a keep-one queue of four timed rings of petals and a
// keep-one queue of four centre creatures held on the drifting anchor.
#include "game/waves/props/WaveFlowers.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;
constexpr int32_t FLOWER_COUNT = 3;
// The petal loop: twelve points round the centre, long and short by turns, run round at a
// sixteenth a second, the petals facing out of it.
constexpr int32_t PETAL_POINTS = 12;
constexpr float PETAL_LONG = 100.0f;
constexpr float PETAL_SHORT = 50.0f;
constexpr float PETAL_TANGENT = 20.0f;
constexpr float PETAL_RATE = 0.0625f;
constexpr float PETAL_TURN = -PI / 2.0f;
// Each flower drifts within its own third of the screen, in the upper half (fractions of the half
// visible size), at 25 units a second along curves with 200-unit handles.
constexpr double FLOWER_SPACING = 0.5;
constexpr float DRIFT_HALF_WIDTH = 0.25f;
constexpr float DRIFT_TOP = 0.8f;
constexpr float DRIFT_BOTTOM = 0.0f;
constexpr float DRIFT_SPEED = 25.0f;
constexpr float DRIFT_HANDLE = 200.0f;
constexpr int32_t LOOP_FOR_EVER = 2;
constexpr int32_t NO_TILT = 0;
// Petals and centres come in above the screen: over the left edge, the middle and the right edge.
constexpr double ENTRY_HEIGHT = 1.15;
// Four rings of sixteen petals, one ring at a time: the ring starts a second after its release, a
// petal every quarter second, each blending onto the loop over six seconds.
constexpr int32_t RING_COUNT = 4;
constexpr int32_t PETALS_PER_RING = 16;
constexpr int32_t AT_ONCE = 1;
constexpr double RING_DELAY = 1.0;
constexpr double PETAL_SECONDS = 0.25;
constexpr int32_t PETAL_RAMP = 1;
constexpr float PETAL_RAMP_RATE = 0.5f;
constexpr double PETAL_BLEND_SECONDS = 6.0;
// The centres, one at a time, upright, body frames 12, 16, 20 and 24.
constexpr int32_t CENTRE_FIRST_FRAME = 12;
constexpr int32_t CENTRE_FRAME_STEP = 4;
constexpr int32_t CENTRE_COUNT = 4;
constexpr int32_t UPRIGHT = 1;
constexpr float CENTRE_ANGLE = PI / 2.0f;
constexpr int32_t CENTRE_RAMP = 6;
constexpr float CENTRE_RAMP_RATE = 0.5f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveFlowersCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveFlowers, Wave, 0xd24d0855);
ZEQ_REGISTER_CLASS_ID(RPCWaveFlowersCreateWave, RPC, 0x3b3a8cdf);

WaveFlowers::WaveFlowers()
{
    nameTextId = STR_WAVEFLOWERS;
}

void WaveFlowers::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The petal loop, shared by every petal of every flower.
    PathRunner* loop = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(0, PETAL_RATE, PETAL_TURN); });
    for (int32_t i = 0; i < PETAL_POINTS; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(PETAL_POINTS);
        const float d = i % 2 == 0 ? PETAL_LONG : PETAL_SHORT;
        loop->addVertex(V3(d * std::cos(a), d * std::sin(a), 0.0f),
                        V3(PETAL_TANGENT * std::cos(a + PI / 2.0f), PETAL_TANGENT * std::sin(a + PI / 2.0f), 0.0f));
    }
    loop->closePath();
    placeInLayer(loop, enemyBackLayer());

    // Per flower: the drifting anchor and the petals' anchor riding on it.
    NavFollower* drifting[FLOWER_COUNT];
    NavFollower* riding[FLOWER_COUNT];
    for (int32_t f = 0; f < FLOWER_COUNT; ++f) {
        const float x = scaled(-FLOWER_SPACING, hw) + scaled(FLOWER_SPACING * f, hw);
        NavFollower* centre = spawnEnemy<NavFollower>();
        placeInLayer(centre, enemyLayer());
        centre->getNavigator()->setLoopMode(LOOP_FOR_EVER);
        centre->getNavigator()->gotoPoint(V3(x, 0.0f, 0.0f), 0.0f, nullptr);
        const float third = x / hw;
        queueNavCommand<NavCurveFollow>(centre->getNavigator(), [&](NavCurveFollow* drift) {
            drift->setup(DRIFT_SPEED, false, third - DRIFT_HALF_WIDTH, DRIFT_TOP, third + DRIFT_HALF_WIDTH,
                         DRIFT_BOTTOM, DRIFT_HANDLE);
        });
        NavFollower* rider = spawnEnemy<NavFollower>();
        placeInLayer(rider, enemyLayer());
        rider->getNavigator()->setOrientation(NO_TILT);
        rider->getNavigator()->gotoPoint(V3(0.0f, 0.0f, 0.0f), 0.0f, centre);
        drifting[f] = centre;
        riding[f] = rider;
    }

    for (int32_t f = 0; f < FLOWER_COUNT; ++f) {
        const V3 entry(-hw + hw * static_cast<float>(f), scaled(ENTRY_HEIGHT, hh), 0.0f);

        // Four rings of petals round the loop, each petal a sixteenth behind the one before.
        auto* rings = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(AT_ONCE); });
        placeInLayer(rings, enemyLayer());
        for (int32_t n = 0; n < RING_COUNT; ++n) {
            auto* ring = spawnWaveObject<EnemyQueueTimed>(
                [](EnemyQueueTimed* q) { q->construct(AT_ONCE, false, RING_DELAY, PETAL_SECONDS, PETAL_SECONDS); });
            rings->add(ring);
            for (int32_t k = 0; k < PETALS_PER_RING; ++k) {
                auto* petal = spawnEnemy<Quobling>();
                ring->add(petal);
                petal->getNavigator()->gotoPoint(entry, 0.0f, nullptr);
                const float offset = -static_cast<float>(k) / static_cast<float>(PETALS_PER_RING);
                queueNavCommand<NavOnPath>(
                    petal->getNavigator(), [&](NavOnPath* ride) { ride->setup(loop, offset); },
                    [&](NavOnPath* ride) {
                        ride->setParent(riding[f]);
                        ride->setRamp(PETAL_RAMP, PETAL_RAMP_RATE);
                        ride->setDuration(PETAL_BLEND_SECONDS);
                    });
            }
        }

        // The centre: four creatures on the drifting anchor, one after another.
        auto* centres = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(AT_ONCE); });
        placeInLayer(centres, enemyLayer());
        for (int32_t c = 0; c < CENTRE_COUNT; ++c) {
            auto* creature = spawnEnemy<Quoblin>();
            centres->add(creature);
            creature->setBodySkin(Quoblin::BODY_PLAIN, CENTRE_FIRST_FRAME + CENTRE_FRAME_STEP * c);
            creature->setLookMode(Quoblin::LOOK_AT_PLAYER);
            Navigator* navigator = creature->getNavigator();
            navigator->setOrientation(UPRIGHT);
            navigator->gotoPoint(entry, CENTRE_ANGLE, nullptr);
            queueNavCommand<NavFixedPoint>(
                navigator, [](NavFixedPoint* hold) { hold->setup(V3(0.0f, 0.0f, 0.0f), CENTRE_ANGLE); },
                [&](NavFixedPoint* hold) {
                    hold->setRamp(CENTRE_RAMP, CENTRE_RAMP_RATE);
                    hold->setParent(drifting[f]);
                });
        }
    }
}
