// The spinning grids: an oval path, a keep-one queue of two stage groups, and per stage two
// rippling grids that ride the oval in opposite phase, each member glued to its knot.
#include "game/waves/spin/Wave2GridSpin.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/session/GameHelpers.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;
// The repeat turns the field by half a turn and widens it.
constexpr float REPEAT_HEADING = PI;
constexpr float REPEAT_ZOOM = 1.25f;
// The safe strip: a fraction of the screen height in pixels, halved (not scaled by the zoom).
constexpr double SAFE_HEIGHT = 0.7;
constexpr double HALF = 0.5;
// The oval: through two points 0.666 half widths either side of the centre, leaving the left
// one upwards and the right one downwards (tangents in units).
constexpr double OVAL_SIDE = 0.666;
constexpr float OVAL_TANGENT = 400.0f;
constexpr int32_t OVAL_STYLE = 0;
constexpr int32_t STAGE_COUNT = 2;
constexpr int32_t STAGES_AT_ONCE = 1;
constexpr int32_t GRIDS_PER_STAGE = 2;
// A grid: 7 x 4 knots (8 x 5 on the repeat), 50 units apart, fuller in the middle of its length.
constexpr int32_t GRID_COLUMNS = 7;
constexpr int32_t GRID_ROWS = 4;
constexpr float KNOT_SPACING = 50.0f;
constexpr float THICKNESS_ENDS = 1.0f;
constexpr float THICKNESS_BULGE = -0.5f;
// The ripple from the grid's centre: amplitude 10, wave length 100, no decay, outward only, half
// a turn a second; the second grid of a stage half a turn behind.
constexpr float RIPPLE_AMPLITUDE = 10.0f;
constexpr float RIPPLE_WAVE_LENGTH = 100.0f;
constexpr float RIPPLE_NO_DECAY = -1.0f;
constexpr double RIPPLE_RATE = std::numbers::pi;
// The loop: the first hold runs once, then the rest cycles.
constexpr int32_t LOOP_AFTER_FIRST = 2;
// The grids' moves: half the oval in 2 s (eased, kind 6), holding 3 s at each end.
constexpr double HOLD_SECONDS = 3.0;
constexpr float HALF_OVAL = 0.5f;
constexpr int32_t MOVE_EASING = 6;
constexpr float MOVE_RATE = 0.25f;
// The members: waiting 1.1 half widths out, spread over 1.15 half heights, then gliding onto
// their knots as the ramp (kind 3) grows by 0.5 a second.
constexpr double ENTRY_SIDE = 1.1;
constexpr double ENTRY_SPREAD = 1.15;
constexpr int32_t GLUE_RAMP = 3;
constexpr float GLUE_RAMP_RATE = 0.5f;
// The barriers of the last row, bent a little and turned down.
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
constexpr float BARRIER_BEND = -PI / 16.0f;
constexpr float BARRIER_TURN = -PI / 2.0f;
// The grown creatures: their body frames by stage and row, tinted on the first use.
constexpr int32_t BODY_FRAME_BASE = 16;
constexpr int32_t BODY_FRAMES_PER_STAGE = 24;
constexpr int32_t REPEAT_BODY_FRAMES_PER_ROW = 8;
constexpr float GROWN_TINT = 0.7f;
constexpr int32_t TILT_HALF = 1;
constexpr int32_t TILT_QUARTER = 2;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave2GridSpinStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWave2GridSpinCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave2GridSpin, Wave, 0x20973f65);
ZEQ_REGISTER_CLASS_ID(RPCWave2GridSpinStart, RPC, 0x7971ca16);
ZEQ_REGISTER_CLASS_ID(RPCWave2GridSpinCreateWave, RPC, 0xeabda2ef);

Wave2GridSpin::Wave2GridSpin()
{
    nameTextId = STR_WAVE2GRIDSPIN;
}

void Wave2GridSpin::local_start()
{
    Wave::local_start();
    heading = repeatIndex == 0 ? 0.0f : REPEAT_HEADING;
    zoom = repeatIndex == 0 ? 1.0f : REPEAT_ZOOM;
    const double h = static_cast<double>(gameScreenHeight());
    showWarning(V3(0.0f, 0.0f, 0.0f), static_cast<float>(h * SAFE_HEIGHT * HALF), true);
}

Enemy* Wave2GridSpin::createMember(int32_t stage, int32_t column, int32_t row, GridFormation*, int32_t rows)
{
    using namespace wavebuild;

    const auto barrier = [](auto* b) {
        b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, BARRIER_BEND, BARRIER_TURN);
    };
    const auto young = [] {
        auto* q = spawnEnemy<Quobling>();
        q->getNavigator()->setOrientation(TILT_HALF);
        return q;
    };

    if (repeatIndex == 0) {
        if (row == rows - 1) {
            auto* b = spawnWaveObject<Barrier5Type0>(barrier);
            b->setOptional();
            return b;
        }
        if ((column + row) % 2 == 0) return young();
        auto* grown = spawnEnemy<Quoblin>();
        grown->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_BASE + BODY_FRAMES_PER_STAGE * stage + row);
        grown->setTint(GROWN_TINT);
        grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
        grown->getNavigator()->setOrientation(TILT_HALF);
        return grown;
    }

    if (row == rows - 1) {
        auto* b = spawnWaveObject<Barrier5Type2>(barrier);
        b->setOptional();
        return b;
    }
    if (row == rows - 2) return young();
    if (row == 0) {
        auto* pilot = spawnEnemy<UfoPilotZapper>();
        pilot->getNavigator()->setOrientation(TILT_QUARTER);
        return pilot;
    }
    auto* grown = spawnEnemy<Quoblin>();
    grown->setBodySkin(Quoblin::BODY_PLAIN, column + REPEAT_BODY_FRAMES_PER_ROW * (row + 2 * stage));
    grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
    grown->getNavigator()->setOrientation(TILT_HALF);
    return grown;
}

void Wave2GridSpin::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    const int32_t p = repeatIndex != 0 ? 1 : 0;
    const int32_t columns = GRID_COLUMNS + p;
    const int32_t rows = GRID_ROWS + p;

    // The oval the grids ride: offset 0 at its left point, 0.5 at its right one.
    auto* oval = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(OVAL_STYLE, 0.0f, 0.0f); });
    placeInLayer(oval, enemyBackLayer());
    oval->addVertex(V3(scaled(-OVAL_SIDE, hw), 0.0f, 0.0f), V3(0.0f, OVAL_TANGENT, 0.0f));
    oval->addVertex(V3(scaled(OVAL_SIDE, hw), 0.0f, 0.0f), V3(0.0f, -OVAL_TANGENT, 0.0f));
    oval->closePath();

    // One stage at a time: the second when the first is gone.
    auto* stages = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(STAGES_AT_ONCE); });
    placeInLayer(stages, enemyLayer());

    for (int32_t g = 0; g < STAGE_COUNT; ++g) {
        NavEnemy* stage = spawnGroupLeader();
        stages->add(stage);
        NavEnemy* leader = spawnGroupLeader();
        stage->addMember(leader);

        // Two grids at the oval's two ends, rippling in opposite phase, swapping ends for ever.
        GridFormation* grids[GRIDS_PER_STAGE];
        for (int32_t k = 0; k < GRIDS_PER_STAGE; ++k) {
            auto* grid = spawnEnemy<GridFormation>();
            grid->setSize(columns, rows, KNOT_SPACING * static_cast<float>(columns),
                          KNOT_SPACING * static_cast<float>(rows));
            grid->setHeadingAxis(false, false);
            grid->setThicknessProfile(THICKNESS_ENDS, THICKNESS_ENDS, THICKNESS_BULGE);
            grid->setRipple(V3(0.0f, 0.0f, 0.0f), static_cast<float>(k) * PI, RIPPLE_AMPLITUDE, RIPPLE_WAVE_LENGTH,
                            RIPPLE_NO_DECAY, true, RIPPLE_RATE);
            grid->syncKnots();
            stage->addMember(grid);
            grid->setLinkedObject(leader);
            Navigator* navigator = grid->getNavigator();
            navigator->setLoopMode(LOOP_AFTER_FIRST);

            const float o = HALF_OVAL * static_cast<float>(k);
            queueNavCommand<NavOnPath>(
                navigator, [&](NavOnPath* hold) { hold->setup(oval, o); },
                [](NavOnPath* hold) { hold->setDuration(HOLD_SECONDS); });
            queueNavCommand<NavPathSegment>(navigator, [&](NavPathSegment* move) {
                move->setup(oval, o, o + HALF_OVAL, MOVE_EASING, MOVE_RATE, true);
            });
            queueNavCommand<NavWait>(navigator, [](NavWait* wait) { wait->setup(HOLD_SECONDS); });
            queueNavCommand<NavPathSegment>(navigator, [&](NavPathSegment* move) {
                move->setup(oval, o + HALF_OVAL, o + 2.0f * HALF_OVAL, MOVE_EASING, MOVE_RATE, true);
            });
            queueNavCommand<NavWait>(navigator, [](NavWait* wait) { wait->setup(HOLD_SECONDS); });
            grids[k] = grid;
        }

        // The members, column by column: the first grid's wait beyond the left edge (a column per
        // height, bottom to top), the second's beyond the right edge (top to bottom).
        for (int32_t k = 0; k < GRIDS_PER_STAGE; ++k) {
            const double s = k == 0 ? -1.0 : 1.0;
            GridFormation* grid = grids[k];
            for (int32_t c = 0; c < columns; ++c) {
                const float t = static_cast<float>(c) / static_cast<float>(columns - 1);
                const V3 entry(scaled(s * ENTRY_SIDE, hw), scaled(s * ENTRY_SPREAD * (1.0 - 2.0 * t), hh), 0.0f);
                for (int32_t r = 0; r < rows; ++r) {
                    Enemy* member = createMember(g, c, r, grid, rows);
                    leader->addMember(member);
                    Navigator* navigator = member->getNavigator();
                    navigator->gotoPoint(entry, PI / 2.0f, nullptr);
                    queueNavCommand<NavGlueToGrid>(
                        navigator, [&](NavGlueToGrid* glue) { glue->setup(grid, c, r, false); },
                        [](NavGlueToGrid* glue) { glue->setRamp(GLUE_RAMP, GLUE_RAMP_RATE); });
                }
            }
        }
    }
}
