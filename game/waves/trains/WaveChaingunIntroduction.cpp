// The gun and the tracks: the carrier and its descent, the chaingun seated on it, then per track a
// looping path runner, a timed queue in the enemy layer and its eight creatures, each with a dive
// onto its track and a seat on the runner.
#include "game/waves/trains/WaveChaingunIntroduction.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/hazards/Chaingun.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;

// The carrier: from two half visible heights up to half of one, a fifth of its curve a second
// (5 s); its first tangent a third of 1.15 half heights, straight down.
constexpr float CARRIER_START = 2.0f;
constexpr double CARRIER_STOP = 0.5;
constexpr double CARRIER_TANGENT = 1.15;
constexpr double CARRIER_TANGENT_DIVISOR = -3.0;
constexpr float CARRIER_STOP_TANGENT = -1.0f;
constexpr float DESCENT_SPEED = 0.2f;
// The gun: its first aim after 1 s, 4 s to turn onto the target, bursts of 8 shots 0.25 s apart,
// facing down.
constexpr double GUN_FIRST_AIM = 1.0;
constexpr double GUN_AIM_SECONDS = 4.0;
constexpr double GUN_SHOT_SECONDS = 0.25;
constexpr int32_t GUN_SHOTS_PER_BURST = 8;
constexpr float GUN_HEADING = -HALF_PI;

// The tracks: cubic, once along in 32 s and round again; from the top one at a quarter of the
// half visible height to the bottom one at -0.15, their ends beyond the side edges (1.1 half
// visible widths), 50 units above their line at the ends and 50 below it in the middle.
constexpr int32_t TRACK_COUNT = 3;
constexpr int32_t TRACK_STYLE = 0;
constexpr float TRACK_RATE = 0.03125f;
constexpr double TRACK_TOP = 0.25;
constexpr double TRACK_BOTTOM = -0.15;
constexpr double TRACK_END = 1.1;
constexpr float TRACK_BEND = 50.0f;
constexpr float TRACK_TANGENT = 200.0f;
// Each track's creatures: eight, 0.1 s apart, grown ones on every other slot.
constexpr int32_t TRACK_CREATURES = 8;
constexpr int32_t CREATURES_PER_RELEASE = 1;
constexpr double CREATURE_SECONDS = 0.1;
constexpr int32_t GROWN_FRAME = 7;
constexpr int32_t FRAME_PER_TRACK = 4;
// A dive: from above the top edge (1.15 half visible heights), entering at -0.5 half visible
// widths for track 0 and half a width further per track, to its slot on the track; a third of its
// curve a second, cut off after 2 s; the seat taken within 1 s (ramp kind 2).
constexpr double DIVE_ENTRY_SIDE = -0.5;
constexpr double DIVE_ENTRY_HEIGHT = 1.15;
constexpr float DIVE_TANGENT = -100.0f;
constexpr float DIVE_SPEED = 1.0f / 3.0f;
constexpr double DIVE_SECONDS = 2.0;
constexpr int32_t SEAT_RAMP = 2;
constexpr float SEAT_RAMP_RATE = 1.0f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveChaingunIntroductionCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveChaingunIntroduction, Wave, 0x6d980882);
ZEQ_REGISTER_CLASS_ID(RPCWaveChaingunIntroductionCreateWave, RPC, 0xf678d96c);

WaveChaingunIntroduction::WaveChaingunIntroduction()
{
    nameTextId = STR_WAVECHAINGUNINTRODUCTION;
}

void WaveChaingunIntroduction::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The carrier glides down into the upper half and stays.
    auto* carrier = spawnEnemy<NavFollower>();
    placeInLayer(carrier, enemyLayer());
    carrier->getNavigator()->setOrientation(Navigator::ORIENT_NONE);
    queueNavCommand<NavBezier>(
        carrier->getNavigator(), [](NavBezier* descent) { descent->setSpeed(DESCENT_SPEED, true); },
        [&](NavBezier* descent) {
            const float tangent =
                static_cast<float>(static_cast<double>(hh) * CARRIER_TANGENT / CARRIER_TANGENT_DIVISOR);
            descent->addCurveVertex(V3(0.0f, CARRIER_START * hh, 0.0f), V3(0.0f, tangent, 0.0f));
            descent->addCurveVertex(V3(0.0f, scaled(CARRIER_STOP, hh), 0.0f), V3(0.0f, CARRIER_STOP_TANGENT, 0.0f));
        });

    // The gun rides on it.
    auto* gun = spawnWaveObject<Chaingun>([](Chaingun* g) {
        g->construct(GUN_FIRST_AIM, GUN_AIM_SECONDS, GUN_SHOT_SECONDS, GUN_SHOTS_PER_BURST, GUN_HEADING);
    });
    placeInLayer(gun, enemyLayer());
    gun->getNavigator()->gotoPoint(V3(0.0f, 0.0f, 0.0f), 0.0f, carrier);

    // Three tracks, top to bottom: right to left, left to right, right to left.
    const float top = scaled(TRACK_TOP, hh);
    const float bottom = scaled(TRACK_BOTTOM, hh);
    for (int32_t i = 0; i < TRACK_COUNT; ++i) {
        const float s = i % 2 == 0 ? -1.0f : 1.0f;
        const float f = static_cast<float>(i) / 2.0f;
        const float y = top + (bottom - top) * f;
        const float end = scaled(TRACK_END, hw);
        PathRunner* track =
            spawnWaveObject<PathRunner>([s](PathRunner* r) { r->setup(TRACK_STYLE, TRACK_RATE, -s * HALF_PI); });
        placeInLayer(track, enemyBackLayer());
        track->setLoop(true);
        const V3 along(TRACK_TANGENT * s, 0.0f, 0.0f);
        track->addVertex(V3(-s * end, y + TRACK_BEND, 0.0f), along);
        track->addVertex(V3(0.0f, y - TRACK_BEND, 0.0f), along);
        track->addVertex(V3(s * end, y + TRACK_BEND, 0.0f), along);

        auto* stream = spawnWaveObject<EnemyQueueTimed>([](EnemyQueueTimed* q) {
            q->construct(CREATURES_PER_RELEASE, false, 0.0, CREATURE_SECONDS, CREATURE_SECONDS);
        });
        placeInLayer(stream, enemyLayer());

        // Slot j lands at s (-HW + HW j / 4): track 0 fills from the right edge leftwards.
        const V3 entry(scaled(DIVE_ENTRY_SIDE, hw) + hw * f, scaled(DIVE_ENTRY_HEIGHT, hh), 0.0f);
        for (int32_t j = 0; j < TRACK_CREATURES; ++j) {
            Enemy* creature = nullptr;
            if ((i + j) % 2 == 1) {
                auto* grown = spawnEnemy<Quoblin>();
                grown->setBodySkin(Quoblin::BODY_PLAIN, GROWN_FRAME + FRAME_PER_TRACK * i);
                grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                creature = grown;
            } else {
                creature = spawnEnemy<Quobling>();
            }
            Navigator* navigator = creature->getNavigator();
            navigator->setOrientation(Navigator::ORIENT_TILT_HALF);
            stream->add(creature);
            const float slot = static_cast<float>(j) / static_cast<float>(TRACK_CREATURES);
            const V3 landing(s * (-hw + 2.0f * hw * slot), y, 0.0f);
            queueNavCommand<NavBezier>(
                navigator, [](NavBezier* dive) { dive->setSpeed(DIVE_SPEED, true); },
                [&](NavBezier* dive) {
                    dive->addCurveVertex(entry, V3(0.0f, DIVE_TANGENT, 0.0f));
                    dive->addCurveVertex(landing, V3(0.0f, DIVE_TANGENT, 0.0f));
                    dive->setDuration(DIVE_SECONDS);
                });
            queueNavCommand<NavOnPath>(
                navigator, [&](NavOnPath* seat) { seat->setup(track, slot); },
                [](NavOnPath* seat) { seat->setRamp(SEAT_RAMP, SEAT_RAMP_RATE); });
        }
    }
}
