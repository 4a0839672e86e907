// The wormhole: a wandering centre, a radial grid spinning about it with a travelling wave, and per
// member a keep-one queue of its own; each member waits where the ray from the centre away from its
// knot leaves the view grown by a margin, then eases onto its knot over 4 s and stays there.
#include "game/waves/roamers/WaveWormhole.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/session/GameHelpers.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;
constexpr int32_t NO_TILT = 0;
constexpr int32_t TILT_HALF = 1;
constexpr int32_t LOOP_AFTER_FIRST = 2;
// The safe-zone marker: a quarter of the screen's height across (in pixels, whatever the zoom).
constexpr double SAFE_ZONE_FRACTION = 0.25;
constexpr double HALF = 0.5;
// The centre wanders at 25 units a second, handles 100 units long, to random points within 0.2
// half visible sizes of the middle.
constexpr float CENTRE_SPEED = 25.0f;
constexpr float CENTRE_BOX = 0.2f;
constexpr float CENTRE_HANDLE = 100.0f;
// The grid: 32 columns (the last on the first) of 4 rings between radii 150 and 300, each knot
// circling 25 units once in 4 s, the rings' phases spread over half a turn; it spins half a radian
// a second.
constexpr int32_t GRID_COLUMNS = WaveWormhole::COLUMNS + 1;
constexpr float GRID_WIDTH = 600.0f;
constexpr float GRID_HEIGHT = 200.0f;
constexpr float INNER_RADIUS = 150.0f;
constexpr float OUTER_RADIUS = 300.0f;
constexpr float WAVE_PHASE = 0.0f;
constexpr float WAVE_AMPLITUDE = 25.0f;
constexpr float WAVE_COLUMN_STEP = 0.0f;
constexpr float WAVE_ROW_STEP = PI;
constexpr double WAVE_RATE = static_cast<double>(PI / 2.0f);
constexpr float WAVE_CORNERS[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
constexpr float SPIN_RATE = 0.5f;
// The members enter from the view grown by 50 units (times the wave's zoom) on every edge, facing
// up, and ease onto their knots (ramp kind 6) over 4 s.
constexpr float ENTRY_MARGIN = 50.0f;
constexpr float ENTRY_HEADING = 1.5707964f;
constexpr int32_t GLUE_RAMP = 6;
constexpr float GLUE_RAMP_RATE = 0.25f;
// The outer ring's barriers: full health and size, each a sixteenth of a turn bent inwards and
// turned a quarter.
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
constexpr float BARRIER_BEND = -0.19634955f;
constexpr float BARRIER_TURN = 1.5707964f;
// The rows' members: barriers, young ones, then grown ones on the two inner rings.
constexpr int32_t BARRIER_ROW = 0;
constexpr int32_t YOUNG_ROW = 1;
constexpr int32_t MEMBERS_AT_ONCE = 1;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveWormholeStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveWormholeCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveWormhole, Wave, 0xb98808e0);
ZEQ_REGISTER_CLASS_ID(RPCWaveWormholeStart, RPC, 0xeb52e251);
ZEQ_REGISTER_CLASS_ID(RPCWaveWormholeCreateWave, RPC, 0x52a42d0a);

WaveWormhole::WaveWormhole()
{
    nameTextId = STR_WAVEWORMHOLE;
}

void WaveWormhole::local_start()
{
    Wave::local_start();
    // The marker at the centre, sized by the screen alone.
    const double h = static_cast<double>(gameScreenHeight());
    showWarning(V3(), static_cast<float>(h * SAFE_ZONE_FRACTION * HALF), true);
}

void WaveWormhole::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    const float m = ENTRY_MARGIN * zoom;
    FloatRect entry;
    entry.left = -hw - m;
    entry.top = hh + m;
    entry.right = hw + m;
    entry.bottom = -hh - m;

    // The centre, wandering near the middle for ever.
    auto* centre = spawnEnemy<NavFollower>();
    placeInLayer(centre, enemyLayer());
    Navigator* centreNavigator = centre->getNavigator();
    centreNavigator->setLoopMode(LOOP_AFTER_FIRST);
    centreNavigator->setOrientation(NO_TILT);
    centreNavigator->gotoPoint(V3(), 0.0f, nullptr);
    queueNavCommand<NavCurveFollow>(centreNavigator, [](NavCurveFollow* wander) {
        wander->setup(CENTRE_SPEED, false, -CENTRE_BOX, CENTRE_BOX, CENTRE_BOX, -CENTRE_BOX, CENTRE_HANDLE);
    });

    // The ring, breathing, spinning about the centre.
    auto* ring = spawnEnemy<GridFormation>();
    ring->setSize(GRID_COLUMNS, ROWS, GRID_WIDTH, GRID_HEIGHT);
    ring->setRadial(INNER_RADIUS, OUTER_RADIUS);
    ring->setHeadingAxis(false, false);
    ring->setWaveDeformation(WAVE_PHASE, WAVE_AMPLITUDE, WAVE_COLUMN_STEP, WAVE_ROW_STEP, WAVE_RATE, WAVE_CORNERS);
    ring->syncKnots();
    placeInLayer(ring, enemyLayer());
    queueNavCommand<NavSpin>(
        ring->getNavigator(), [](NavSpin* spin) { spin->setup(SPIN_RATE); },
        [&](NavSpin* spin) { spin->setParent(centre); });

    // The members, column by column, each held by a queue of its own until the server lets it in
    // from the far side of the screen.
    for (int32_t c = 0; c < COLUMNS; ++c)
        for (int32_t r = 0; r < ROWS; ++r) {
            if (!holdsMember(c, r)) continue;
            const V3 knot = ring->getKnotPosition(c, r, nullptr, true);
            auto* queue = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(MEMBERS_AT_ONCE); });
            placeInLayer(queue, enemyLayer());
            const float away = std::atan2(knot.y, knot.x) + PI;
            const V3 from = rayExitPoint(away, V3(), entry);

            Enemy* member = nullptr;
            if (r == BARRIER_ROW) {
                auto* barrier = spawnWaveObject<Barrier5Type2>([](Barrier5Type2* b) {
                    b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, BARRIER_BEND, BARRIER_TURN);
                });
                barrier->setOptional();
                member = barrier;
            } else if (r == YOUNG_ROW) {
                member = spawnEnemy<Quobling>();
                member->getNavigator()->setOrientation(TILT_HALF);
            } else {
                auto* grown = spawnEnemy<Quoblin>();
                grown->setBodySkin(Quoblin::BODY_PLAIN, c);
                grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                grown->getNavigator()->setOrientation(TILT_HALF);
                member = grown;
            }
            queue->add(member);
            Navigator* navigator = member->getNavigator();
            navigator->gotoPoint(from, ENTRY_HEADING, nullptr);
            queueNavCommand<NavGlueToGrid>(
                navigator, [&](NavGlueToGrid* glue) { glue->setup(ring, c, r, false); },
                [](NavGlueToGrid* glue) { glue->setRamp(GLUE_RAMP, GLUE_RAMP_RATE); });
        }
}
