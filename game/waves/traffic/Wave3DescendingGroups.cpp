// The engine: a carrier that glides to a stop above the centre, three 4 x 5 grids hung on it whose
// navigators loop their plunge (loop mode 3 drops the starting point and the first wait, so the
// plunge, the rise and the 3 s wait then cycle), and eight optional barrier blocks on the carrier.
// Grid and barrier places are cut to whole units.
#include "game/waves/traffic/Wave3DescendingGroups.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr int32_t NO_TILT = 0;
// The carrier's glide: from twice the half visible height down to 100 units above the centre in
// 2 s; its first tangent a fraction of the half visible height, divided by -3.
constexpr float GLIDE_SPEED = 0.5f;
constexpr float GLIDE_FROM = 2.0f;
constexpr double GLIDE_TANGENT = 1.15;
constexpr double GLIDE_TANGENT_DIVISOR = -3.0;
constexpr float GLIDE_STOP = 100.0f;
constexpr float GLIDE_END_TANGENT = -1.0f;

// The grids: three, the outer ones a fraction of the half visible width either side; 4 x 5 knots
// over 200 x 250 units, swaying 10 units up and down with half a turn between neighbours, one
// sway a second.
constexpr int32_t GRID_COUNT = 3;
constexpr double GRID_SIDE = 0.666;
constexpr int32_t GRID_COLUMNS = 4;
constexpr int32_t GRID_ROWS = 5;
constexpr float GRID_WIDTH = 200.0f;
constexpr float GRID_HEIGHT = 250.0f;
constexpr float SWAY_AMPLITUDE = 10.0f;
constexpr float SWAY_STEP = std::numbers::pi_v<float>;
constexpr double SWAY_RATE = 2.0 * std::numbers::pi;
constexpr float SWAY_CORNERS[8] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
// The stroke: the first wait 1 s, 3 s more for each grid after the first; down 250 units and
// back up, each in 3 s; 3 s between strokes. Loop mode 3 repeats all but the first wait.
constexpr double FIRST_WAIT = 1.0;
constexpr double WAIT_PER_GRID = 3.0;
constexpr float STROKE_SPEED = 0.333f;
constexpr float STROKE_DEPTH = -250.0f;
constexpr double STROKE_PAUSE = 3.0;
constexpr int32_t STROKE_LOOP = 3;
// The grown creatures: plain bodies, frames 36, 28 and 20 by grid, watching the player.
constexpr int32_t BODY_FRAME_FIRST = 36;
constexpr int32_t BODY_FRAME_PER_GRID = -8;

// The barrier blocks: two columns a fraction of the half visible width either side of the centre,
// four rows across a fraction of the half visible height either side.
constexpr int32_t BARRIER_COLUMNS = 2;
constexpr int32_t BARRIER_ROWS = 4;
constexpr double BARRIER_SIDE = 0.333;
constexpr double BARRIER_SPAN = 0.4;
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave3DescendingGroupsStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWave3DescendingGroupsCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave3DescendingGroups, Wave, 0xb7dffb7a);
ZEQ_REGISTER_CLASS_ID(RPCWave3DescendingGroupsStart, RPC, 0x4dc92aeb);
ZEQ_REGISTER_CLASS_ID(RPCWave3DescendingGroupsCreateWave, RPC, 0x40ebabe4);

Wave3DescendingGroups::Wave3DescendingGroups()
{
    nameTextId = STR_WAVE3DESCENDINGGROUPS;
}

void Wave3DescendingGroups::local_start()
{
    Wave::local_start();
    zoom = WIDE_ZOOM;
}

void Wave3DescendingGroups::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The carrier glides down from above the screen and stops above the centre.
    auto* carrier = spawnEnemy<NavFollower>();
    placeInLayer(carrier, enemyLayer());
    Navigator* carrierNavigator = carrier->getNavigator();
    carrierNavigator->setOrientation(NO_TILT);
    queueNavCommand<NavBezier>(
        carrierNavigator, [](NavBezier* glide) { glide->setSpeed(GLIDE_SPEED, true); },
        [&](NavBezier* glide) {
            const float tangent = static_cast<float>(static_cast<double>(hh) * GLIDE_TANGENT / GLIDE_TANGENT_DIVISOR);
            glide->addCurveVertex(V3(0.0f, GLIDE_FROM * hh, 0.0f), V3(0.0f, tangent, 0.0f));
            glide->addCurveVertex(V3(0.0f, GLIDE_STOP, 0.0f), V3(0.0f, GLIDE_END_TANGENT, 0.0f));
        });

    // Three grids side by side on the carrier, each plunging in its turn.
    const float gridSide = scaled(GRID_SIDE, hw);
    for (int32_t k = 0; k < GRID_COUNT; ++k) {
        const float x = std::trunc(-gridSide + (gridSide - -gridSide) * static_cast<float>(k) / 2.0f);
        auto* grid = spawnEnemy<GridFormation>();
        grid->setSize(GRID_COLUMNS, GRID_ROWS, GRID_WIDTH, GRID_HEIGHT);
        grid->setHeadingAxis(true, false);
        grid->setWaveDeformation(0.0f, SWAY_AMPLITUDE, SWAY_STEP, SWAY_STEP, SWAY_RATE, SWAY_CORNERS);
        grid->syncKnots();
        Navigator* navigator = grid->getNavigator();
        navigator->setOrientation(NO_TILT);
        navigator->gotoPoint(V3(x, 0.0f, 0.0f), 0.0f, carrier);
        navigator->setLoopMode(STROKE_LOOP);
        placeInLayer(grid, enemyLayer());

        const auto onCarrier = [carrier](NavCommand* command) { command->setParent(carrier); };
        const double firstWait = FIRST_WAIT + WAIT_PER_GRID * static_cast<double>(k);
        queueNavCommand<NavWait>(
            navigator, [&](NavWait* wait) { wait->setup(firstWait); }, onCarrier);
        queueNavCommand<NavGoto>(
            navigator, [&](NavGoto* down) { down->setup(STROKE_SPEED, true, V3(x, STROKE_DEPTH, 0.0f)); }, onCarrier);
        queueNavCommand<NavGoto>(
            navigator, [&](NavGoto* up) { up->setup(STROKE_SPEED, true, V3(x, 0.0f, 0.0f)); }, onCarrier);
        queueNavCommand<NavWait>(
            navigator, [](NavWait* wait) { wait->setup(STROKE_PAUSE); }, onCarrier);

        // Grown and young creatures in a chequer, on their knots from the start.
        for (int32_t c = 0; c < GRID_COLUMNS; ++c)
            for (int32_t r = 0; r < GRID_ROWS; ++r) {
                Enemy* creature = nullptr;
                if ((c + r) % 2 == 1) {
                    auto* grown = spawnEnemy<Quoblin>();
                    grown->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_FIRST + BODY_FRAME_PER_GRID * k);
                    grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                    creature = grown;
                } else {
                    creature = spawnEnemy<Quobling>();
                }
                placeInLayer(creature, enemyLayer());
                queueNavCommand<NavGlueToGrid>(creature->getNavigator(),
                                               [&](NavGlueToGrid* glue) { glue->setup(grid, c, r, false); });
            }
    }

    // Two columns of four barrier blocks between the grids, riding the carrier; they do not hold
    // the wave.
    const float barrierSide = scaled(BARRIER_SIDE, hw);
    const float barrierSpan = scaled(BARRIER_SPAN, hh);
    for (int32_t i = 0; i < BARRIER_COLUMNS; ++i)
        for (int32_t j = 0; j < BARRIER_ROWS; ++j) {
            const float x = std::trunc(-barrierSide + (barrierSide - -barrierSide) * static_cast<float>(i));
            const float y = std::trunc(-barrierSpan + (barrierSpan - -barrierSpan) * static_cast<float>(j) /
                                                          static_cast<float>(BARRIER_ROWS - 1));
            auto* barrier = spawnWaveObject<Barrier5Type3>(
                [](Barrier5Type3* b) { b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, 0.0f, 0.0f); });
            barrier->setOptional();
            barrier->getNavigator()->gotoPoint(V3(x, y, 0.0f), 0.0f, carrier);
            placeInLayer(barrier, enemyLayer());
        }
}
