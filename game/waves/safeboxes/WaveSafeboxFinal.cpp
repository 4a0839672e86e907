// The ring: a wandering anchor, a radial grid spinning round it, and per circle (outer first) its
// eleven members, each gliding from the far side of the view onto its knot; the outer circle's
// members are joined by fences as they are made, and the last fence closes the circle.
#include "game/waves/safeboxes/WaveSafeboxFinal.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/hazards/Fence.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Safebox.h"
#include "game/session/GameHelpers.h"
#include "game/waves/WaveBuild.h"
#include "game/waves/safeboxes/SafeboxWaveKit.h"

#include <cmath>

namespace
{

constexpr float PI = 3.1415927f;
constexpr float QUARTER_TURN = 1.5707964f;
// The safe strip: a quarter of the screen height in pixels, halved (not scaled by the zoom).
constexpr double SAFE_HEIGHT = 0.25;
constexpr double HALF = 0.5;
// The anchor wanders at 25 units a second along curves to points within a fifth of the half
// visible sizes of the centre, the curves' tangents 100 long.
constexpr float WANDER_SPEED = 25.0f;
constexpr float WANDER_REACH = 0.2f;
constexpr float WANDER_TANGENT = 100.0f;
constexpr int32_t DROP_PLACEMENT = 2;
constexpr int32_t UPRIGHT = 0;
// The ring: 12 columns round (the last on the first), three circles from radius 250 in to 150,
// each knot circling 25 units, neighbouring circles a half turn apart, a quarter turn a second.
constexpr int32_t COLUMNS = 12;
constexpr int32_t MEMBER_COLUMNS = 11;
constexpr int32_t ROWS = 3;
constexpr float GRID_WIDTH = 600.0f;
constexpr float GRID_HEIGHT = 200.0f;
constexpr float INNER_RADIUS = 150.0f;
constexpr float OUTER_RADIUS = 250.0f;
constexpr float BREATH_AMPLITUDE = 25.0f;
constexpr double BREATH_RATE = 1.5707963705062866;
constexpr float BREATH_CORNERS[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
// The ring turns half a radian a second round the anchor.
constexpr float SPIN_RATE = 0.5f;
// The safeboxes: the middle circle's columns 0, 3, 6 and 9.
constexpr int32_t SAFEBOX_ROW = 1;
constexpr int32_t SAFEBOX_COLUMN_STEP = 3;
constexpr int32_t TILT_HALF = 1;
// The members glide onto their knots over 4 s (ramp kind 6).
constexpr int32_t GLIDE_RAMP = 6;
constexpr float GLIDE_RAMP_RATE = 0.25f;
// The fences round the outer circle: 35 units in from each member, on for good from the start.
constexpr int32_t FENCE_ROW = 0;
constexpr float FENCE_INSET = 35.0f;
constexpr float FENCE_SCALE = 1.0f;
constexpr double FENCE_ON_SECONDS = 999.0;
constexpr double FENCE_OFF_SECONDS = 1.0;
constexpr double FENCE_START_DELAY = 0.0;

Fence* spawnFence(GameObject* a, GameObject* b)
{
    using namespace wavebuild;
    auto* fence = spawnWaveObject<Fence>([&](Fence* f) {
        f->construct(a, b, FENCE_INSET, FENCE_SCALE, FENCE_ON_SECONDS, FENCE_OFF_SECONDS, FENCE_START_DELAY);
    });
    placeInLayer(fence, enemyLayer());
    return fence;
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveSafeboxFinalStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveSafeboxFinalCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveSafeboxFinal, Wave, 0x8b5d2b85);
ZEQ_REGISTER_CLASS_ID(RPCWaveSafeboxFinalStart, RPC, 0xe8a353b6);
ZEQ_REGISTER_CLASS_ID(RPCWaveSafeboxFinalCreateWave, RPC, 0x6222908f);

WaveSafeboxFinal::WaveSafeboxFinal()
{
    nameTextId = STR_WAVESAFEBOXFINAL;
}

void WaveSafeboxFinal::local_start()
{
    Wave::local_start();
    const double h = static_cast<double>(gameScreenHeight());
    showWarning(V3(0.0f, 0.0f, 0.0f), static_cast<float>(h * SAFE_HEIGHT * HALF), true);
}

void WaveSafeboxFinal::local_createWave()
{
    using namespace wavebuild;

    const FloatRect frame = entryRectangle(zoom);

    // The anchor, wandering round the centre for as long as the wave lasts.
    auto* anchor = spawnEnemy<NavFollower>();
    placeInLayer(anchor, enemyLayer());
    Navigator* anchorNavigator = anchor->getNavigator();
    anchorNavigator->setLoopMode(DROP_PLACEMENT);
    anchorNavigator->setOrientation(UPRIGHT);
    anchorNavigator->gotoPoint(V3(0.0f, 0.0f, 0.0f), 0.0f, nullptr);
    queueNavCommand<NavCurveFollow>(anchorNavigator, [](NavCurveFollow* wander) {
        wander->setup(WANDER_SPEED, false, -WANDER_REACH, WANDER_REACH, WANDER_REACH, -WANDER_REACH, WANDER_TANGENT);
    });

    // The ring of three breathing circles.
    auto* ring = spawnEnemy<GridFormation>();
    ring->setSize(COLUMNS, ROWS, GRID_WIDTH, GRID_HEIGHT);
    ring->setRadial(INNER_RADIUS, OUTER_RADIUS);
    ring->setHeadingAxis(false, false);
    ring->setWaveDeformation(0.0f, BREATH_AMPLITUDE, 0.0f, PI, BREATH_RATE, BREATH_CORNERS);
    ring->syncKnots();
    placeInLayer(ring, enemyLayer());

    // Turning round the anchor.
    queueNavCommand<NavSpin>(
        ring->getNavigator(), [](NavSpin* spin) { spin->setup(SPIN_RATE); },
        [&](NavSpin* spin) { spin->setParent(anchor); });

    // The members, circle by circle, each from beyond the edge opposite its knot.
    for (int32_t r = 0; r < ROWS; ++r) {
        Enemy* first = nullptr;
        Enemy* previous = nullptr;
        for (int32_t c = 0; c < MEMBER_COLUMNS; ++c) {
            const V3 knot = ring->getKnotPosition(c, r, nullptr, true);
            const V3 entry = rayExitPoint(std::atan2(knot.y, knot.x) + PI, V3(0.0f, 0.0f, 0.0f), frame);
            Enemy* member = nullptr;
            if (r == SAFEBOX_ROW && c % SAFEBOX_COLUMN_STEP == 0) {
                member = spawnEnemy<Safebox>();
            } else {
                member = spawnEnemy<Quobling>();
                member->getNavigator()->setOrientation(TILT_HALF);
            }
            placeInLayer(member, enemyLayer());
            Navigator* navigator = member->getNavigator();
            navigator->gotoPoint(entry, QUARTER_TURN, nullptr);
            queueNavCommand<NavGlueToGrid>(
                navigator, [&](NavGlueToGrid* glue) { glue->setup(ring, c, r, false); },
                [](NavGlueToGrid* glue) { glue->setRamp(GLIDE_RAMP, GLIDE_RAMP_RATE); });
            // The outer circle's fences, each from the member before.
            if (r == FENCE_ROW) {
                if (previous) spawnFence(previous, member);
                if (!first) first = member;
                previous = member;
            }
        }
        // The fence that closes the outer circle.
        if (r == FENCE_ROW) spawnFence(first, previous);
    }
}
