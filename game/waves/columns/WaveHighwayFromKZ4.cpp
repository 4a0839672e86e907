// The highway: an anchor that glides down onto a closed loop, four looping lanes that carry the
// eggs in its frame, and in eggs 0, 3 and 6 of each lane a pilot whose attack-and-roam commands
// wait inside the shell until it breaks.
#include "game/waves/columns/WaveHighwayFromKZ4.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/waves/WaveBuild.h"

namespace
{

// The anchor: it starts above the top edge (in half visible heights) and glides onto a loop
// 200 units wide around the centre, a lap in 8 s, eased in (kind 3) at the same rate.
constexpr double ANCHOR_START = 1.15;
constexpr int32_t ANCHOR_TILT = 4;
constexpr int32_t LOOP_AFTER_FIRST = 2;
constexpr float LOOP_SPEED = 0.125f;
constexpr float LOOP_HALF_WIDTH = 100.0f;
constexpr float LOOP_TANGENT = 100.0f;
constexpr int32_t LOOP_RAMP_EASING = 3;
constexpr float LOOP_RAMP_RATE = 0.125f;
// Four lanes from 220 down to 20 units above the centre, each reaching 1.5 half visible widths
// beyond both side edges, crossed in 10 s along straight chords (style 1) and wrapped.
constexpr int32_t LANE_COUNT = 4;
constexpr float TOP_LANE = 220.0f;
constexpr float LANES_SPAN = 200.0f;
constexpr double LANE_REACH = 1.5;
constexpr float LANE_TANGENT = 100.0f;
constexpr int32_t LANE_STYLE = 1;
constexpr float LANE_RATE = 0.1f;
// Eight eggs a lane, an eighth of the lane apart; every third one holds a pilot.
constexpr int32_t EGGS_PER_LANE = 8;
constexpr int32_t PILOT_EVERY = 3;
constexpr float EGG_SCALE = 1.0f;
constexpr int32_t EGG_COIN = 0;
constexpr int32_t UPRIGHT = 0;
// A freed pilot: its warning for a second, its beam for a second, then a flight to a random point
// of the screen (fractions of the half visible sizes) at 100 units a second, handles 200 long.
constexpr int32_t PILOT_TILT = 2;
constexpr double ATTACK_SECONDS = 1.0;
constexpr float ROAM_SPEED = 100.0f;
constexpr float ROAM_LEFT = -0.8f;
constexpr float ROAM_TOP = 0.8f;
constexpr float ROAM_RIGHT = 0.8f;
constexpr float ROAM_BOTTOM = -0.5f;
constexpr float ROAM_HANDLE = 200.0f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveHighwayFromKZ4CreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveHighwayFromKZ4, Wave, 0x7efd7478);
ZEQ_REGISTER_CLASS_ID(RPCWaveHighwayFromKZ4CreateWave, RPC, 0x6bc484a2);

WaveHighwayFromKZ4::WaveHighwayFromKZ4()
{
    nameTextId = STR_WAVEHIGHWAYFROMKZ4;
}

void WaveHighwayFromKZ4::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The anchor glides down from above the view onto its loop and circles it for good.
    auto* anchor = spawnEnemy<NavFollower>();
    placeInLayer(anchor, enemyLayer());
    Navigator* anchorNavigator = anchor->getNavigator();
    anchorNavigator->setOrientation(ANCHOR_TILT);
    anchorNavigator->setLoopMode(LOOP_AFTER_FIRST);
    anchorNavigator->gotoPoint(V3(0.0f, scaled(ANCHOR_START, hh), 0.0f), 0.0f, nullptr);
    queueNavCommand<NavBezier>(
        anchorNavigator, [](NavBezier* loop) { loop->setSpeed(LOOP_SPEED, true); },
        [](NavBezier* loop) {
            loop->addCurveVertex(V3(LOOP_HALF_WIDTH, 0.0f, 0.0f), V3(0.0f, -LOOP_TANGENT, 0.0f));
            loop->addCurveVertex(V3(-LOOP_HALF_WIDTH, 0.0f, 0.0f), V3(0.0f, -LOOP_TANGENT, 0.0f));
            loop->closeCurve();
            loop->setRamp(LOOP_RAMP_EASING, LOOP_RAMP_RATE);
        });

    for (int32_t j = 0; j < LANE_COUNT; ++j) {
        // A lane straight across, left to right on the even lanes and back on the odd ones.
        const float y = TOP_LANE - static_cast<float>(j) / 3.0f * LANES_SPAN;
        const double d = j % 2 == 0 ? 1.0 : -1.0;
        auto* lane = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(LANE_STYLE, LANE_RATE, 0.0f); });
        placeInLayer(lane, enemyBackLayer());
        lane->setLoop(true);
        const V3 tangent(LANE_TANGENT * static_cast<float>(d), 0.0f, 0.0f);
        lane->addVertex(V3(scaled(-LANE_REACH * d, hw), y, 0.0f), tangent);
        lane->addVertex(V3(scaled(LANE_REACH * d, hw), y, 0.0f), tangent);

        for (int32_t i = 0; i < EGGS_PER_LANE; ++i) {
            auto* egg = spawnWaveObject<EggShellBonus>([](EggShellBonus* e) { e->construct(EGG_SCALE, EGG_COIN); });
            if (i % PILOT_EVERY == 0) {
                // The pilot's commands wait in the shell; loop mode 2 drops the place where it is
                // freed, then the three repeat for as long as it lives.
                auto* pilot = spawnEnemy<UfoPilot>();
                Navigator* navigator = pilot->getNavigator();
                navigator->setOrientation(PILOT_TILT);
                navigator->setLoopMode(LOOP_AFTER_FIRST);
                egg->setContents(pilot);
                queueNavCommand<NavAttack>(
                    navigator, [](NavAttack* warn) { warn->setup(UfoPilot::ATTACK_WARNING); },
                    [](NavAttack* warn) { warn->setDuration(ATTACK_SECONDS); });
                queueNavCommand<NavAttack>(
                    navigator, [](NavAttack* beam) { beam->setup(UfoPilot::ATTACK_BEAM); },
                    [](NavAttack* beam) { beam->setDuration(ATTACK_SECONDS); });
                queueNavCommand<NavCurveFollow>(navigator, [](NavCurveFollow* roam) {
                    roam->setup(ROAM_SPEED, false, ROAM_LEFT, ROAM_TOP, ROAM_RIGHT, ROAM_BOTTOM, ROAM_HANDLE);
                });
            }
            placeInLayer(egg, enemyLayer());
            // An eighth of the lane apart, on the lane as the anchor carries it.
            Navigator* eggNavigator = egg->getNavigator();
            eggNavigator->setOrientation(UPRIGHT);
            queueNavCommand<NavOnPath>(
                eggNavigator,
                [&](NavOnPath* ride) { ride->setup(lane, static_cast<float>(i) / static_cast<float>(EGGS_PER_LANE)); },
                [&](NavOnPath* ride) { ride->setParent(anchor); });
        }
    }
}
