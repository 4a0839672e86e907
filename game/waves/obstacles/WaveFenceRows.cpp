// The grid starts one screen-crossing above the top line and glides down to as far below the
// bottom line; a timed queue lets a row leader out every six seconds, the bottom row first. A
// row's members glue to their knots for one crossing and are then killed; the fences go with
// their endpoints.
#include "game/waves/obstacles/WaveFenceRows.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/hazards/Fence.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr float HALF_TURN = std::numbers::pi_v<float>;
constexpr int32_t COLUMNS = 6;
constexpr int32_t ROWS = 9;
// The grid: 2.4 half visible widths across, 1200 units tall, waving 75 units with every knot
// half a cycle from its neighbours, an eighth of a cycle a second.
constexpr double GRID_WIDTH = 2.4;
constexpr float GRID_HEIGHT = 1200.0f;
constexpr float WAVE_AMPLITUDE = 75.0f;
constexpr double WAVE_RATE = std::numbers::pi / 4.0;
constexpr float WAVE_CORNERS[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
constexpr int32_t NO_TILT = 0;
// The lines a knot crosses: this fraction of the half visible height and 75 units beyond either
// edge; the grid starts and ends 600 units (half its height) beyond them and moves 25 units a second.
constexpr double CROSSING_LINE = 1.15;
constexpr double CROSSING_MARGIN = 75.0;
constexpr float GRID_OVERHANG = 600.0f;
constexpr float DESCENT_SPEED = 25.0f;
// A row every six seconds from the start, one at a time, never forced.
constexpr int32_t PER_RELEASE = 1;
constexpr double ROW_SECONDS = 6.0;
// A holder's creature sits on it and looks about; its barrier hangs 40 units below, a bent
// strip turned half round.
constexpr int32_t BODY_FRAME_PER_ROW = 4;
constexpr float BARRIER_HANG = -40.0f;
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
constexpr float BARRIER_BEND = std::numbers::pi_v<float> / 8.0f;
// The fences: 32 units in from each endpoint, 4 s on and 2 s off, each a second later than the
// one on its left.
constexpr float FENCE_INSET = 32.0f;
constexpr float FENCE_SCALE = 1.0f;
constexpr double FENCE_ON_SECONDS = 4.0;
constexpr double FENCE_OFF_SECONDS = 2.0;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveFenceRowsCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveFenceRows, Wave, 0xa830a8bf);
ZEQ_REGISTER_CLASS_ID(RPCWaveFenceRowsCreateWave, RPC, 0xe7924009);

WaveFenceRows::WaveFenceRows()
{
    nameTextId = STR_WAVEFENCEROWS;
}

WaveFenceRows::Crossing WaveFenceRows::crossing(float halfHeight)
{
    const double line = CROSSING_LINE * static_cast<double>(halfHeight) + CROSSING_MARGIN;
    const float top = static_cast<float>(line);
    const float bottom = static_cast<float>(-line);
    return Crossing{top, bottom, (static_cast<double>(top) - static_cast<double>(bottom)) / DESCENT_SPEED};
}

void WaveFenceRows::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const Crossing c = crossing(halfVisibleHeight());

    // The grid, waving, above the top line; it glides down past the bottom one.
    auto* grid = spawnEnemy<GridFormation>();
    grid->setSize(COLUMNS, ROWS, scaled(GRID_WIDTH, hw), GRID_HEIGHT);
    grid->setHeadingAxis(true, false);
    grid->setWaveDeformation(HALF_TURN, WAVE_AMPLITUDE, HALF_TURN, HALF_TURN, WAVE_RATE, WAVE_CORNERS);
    grid->syncKnots();
    placeInLayer(grid, enemyLayer());
    Navigator* gridNavigator = grid->getNavigator();
    gridNavigator->setOrientation(NO_TILT);
    gridNavigator->gotoPoint(V3(0.0f, c.top + GRID_OVERHANG, 0.0f), 0.0f, nullptr);
    queueNavCommand<NavGoto>(gridNavigator, [&](NavGoto* descent) {
        descent->setup(DESCENT_SPEED, false, V3(0.0f, c.bottom - GRID_OVERHANG, 0.0f));
    });

    auto* rows = spawnWaveObject<EnemyQueueTimed>(
        [](EnemyQueueTimed* q) { q->construct(PER_RELEASE, false, 0.0, ROW_SECONDS, ROW_SECONDS); });
    placeInLayer(rows, enemyLayer());

    // The bottom row first, so each row enters the screen as it fills.
    for (int32_t r = ROWS - 1; r >= 0; --r) {
        NavEnemy* row = spawnGroupLeader();
        rows->add(row);
        Enemy* members[COLUMNS];
        for (int32_t i = 0; i < COLUMNS; ++i) {
            Enemy* member = nullptr;
            if (i > 0 && i < COLUMNS - 1) {
                // A holder carrying a creature, its barrier hanging below.
                NavEnemy* holder = spawnGroupLeader();
                auto* creature = spawnEnemy<Quoblin>();
                creature->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_PER_ROW * (ROWS - 1 - r));
                creature->setLookMode(Quoblin::LOOK_RANDOM);
                creature->getNavigator()->gotoPoint(V3(), 0.0f, holder);
                holder->addMember(creature);
                auto* barrier = spawnWaveObject<Barrier5Type0>([](Barrier5Type0* b) {
                    b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, BARRIER_BEND, -HALF_TURN);
                });
                barrier->getNavigator()->gotoPoint(V3(0.0f, BARRIER_HANG, 0.0f), 0.0f, holder);
                holder->addMember(barrier);
                member = holder;
            } else {
                // A post at either end for the outer fences.
                member = spawnEnemy<NavFollower>();
            }
            row->addMember(member);
            Navigator* navigator = member->getNavigator();
            queueNavCommand<NavGlueToGrid>(
                navigator, [&](NavGlueToGrid* hold) { hold->setup(grid, i, r, false); },
                [&](NavGlueToGrid* hold) { hold->setDuration(c.seconds); });
            queueKill(navigator);
            members[i] = member;
        }
        // Fences across the five gaps: post, four holders, post.
        for (int32_t j = 0; j < COLUMNS - 1; ++j) {
            auto* fence = spawnWaveObject<Fence>([&](Fence* f) {
                f->construct(members[j], members[j + 1], FENCE_INSET, FENCE_SCALE, FENCE_ON_SECONDS, FENCE_OFF_SECONDS,
                             static_cast<double>(j));
            });
            row->addMember(fence);
        }
    }
}
