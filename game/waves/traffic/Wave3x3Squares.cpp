// The squares: one timed queue of ten square groups; each square draws its hover point from the
// shared generator (x, then y) before any of its objects, and holds a member leader and a 3 x 3
// grid that flies drop, hover, exit and is removed, its glued members with it.
#include "game/waves/traffic/Wave3x3Squares.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr int32_t SQUARE_COUNT = 10;
// The queue: one square at a time, the first at once, then every 1 to 3 s (at once when none is
// left).
constexpr int32_t SQUARES_PER_RELEASE = 1;
constexpr double SEPARATION_MIN = 1.0;
constexpr double SEPARATION_MAX = 3.0;
// The hover point: x from -0.75 to 0.75 half visible widths, y from -0.25 to 0.5 half visible
// heights.
constexpr double HOVER_LEFT = -0.75;
constexpr double HOVER_WIDTH = 1.5;
constexpr double HOVER_BOTTOM = -0.25;
constexpr double HOVER_HEIGHT = 0.75;
// A square: 3 x 3 knots over 120 x 120 units, swaying 20 units mostly across, an eighth of a turn
// between neighbours, one sway a second.
constexpr int32_t SQUARE_SIDE = 3;
constexpr float SQUARE_SIZE = 120.0f;
constexpr float SWAY_AMPLITUDE = 20.0f;
constexpr float SWAY_STEP = std::numbers::pi_v<float> / 4.0f;
constexpr double SWAY_RATE = 2.0 * std::numbers::pi;
constexpr float SWAY_CORNERS[8] = {1.0f, 0.25f, 1.0f, 0.25f, 1.0f, 0.25f, 1.0f, 0.25f};
constexpr int32_t NO_TILT = 0;
// Its flight: from a fraction of the half visible height above the centre down to the hover point,
// a second's hover, then out beyond the side edge (a fraction of the half visible width); world
// units per second.
constexpr double DROP_FROM = 1.35;
constexpr double EXIT_SIDE = 1.25;
constexpr float FLIGHT_SPEED = 100.0f;
constexpr double HOVER_SECONDS = 1.0;
// The armoured middle column: metal body, its second frame from the end, face 3, watching the
// player.
constexpr int32_t ARMOURED_COLUMN = 1;
constexpr int32_t ARMOURED_BODY_FRAME = -2;
constexpr int32_t ARMOURED_FACE = 3;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave3x3SquaresCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave3x3Squares, Wave, 0xe258ff95);
ZEQ_REGISTER_CLASS_ID(RPCWave3x3SquaresCreateWave, RPC, 0x02e0f19f);

Wave3x3Squares::Wave3x3Squares()
{
    nameTextId = STR_WAVE3X3SQUARES;
}

void Wave3x3Squares::local_createWave()
{
    using namespace wavebuild;

    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    NetRandom& random = role->netRandom;
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    auto* squares = spawnWaveObject<EnemyQueueTimed>(
        [](EnemyQueueTimed* q) { q->construct(SQUARES_PER_RELEASE, true, 0.0, SEPARATION_MIN, SEPARATION_MAX); });
    placeInLayer(squares, enemyLayer());

    for (int32_t s = 0; s < SQUARE_COUNT; ++s) {
        // The hover point, x drawn before y, before any of the square's objects.
        const float x = scaled(HOVER_LEFT, hw) + random.getF(scaled(HOVER_WIDTH, hw));
        const float y = scaled(HOVER_BOTTOM, hh) + random.getF(scaled(HOVER_HEIGHT, hh));
        // Even squares leave to the left, odd ones to the right.
        const float exit = scaled(s % 2 == 0 ? -EXIT_SIDE : EXIT_SIDE, hw);

        // The square's leader waits its turn; the members' leader, whose end takes the grid along.
        NavEnemy* square = spawnGroupLeader();
        squares->add(square);
        NavEnemy* members = spawnGroupLeader();
        square->addMember(members);

        auto* grid = spawnEnemy<GridFormation>();
        grid->setSize(SQUARE_SIDE, SQUARE_SIDE, SQUARE_SIZE, SQUARE_SIZE);
        grid->setHeadingAxis(true, false);
        grid->setWaveDeformation(0.0f, SWAY_AMPLITUDE, SWAY_STEP, SWAY_STEP, SWAY_RATE, SWAY_CORNERS);
        grid->syncKnots();
        grid->setLinkedObject(members);
        square->addMember(grid);

        // Down to the hover point, a second there, out sideways, gone.
        Navigator* navigator = grid->getNavigator();
        navigator->setOrientation(NO_TILT);
        navigator->gotoPoint(V3(x, scaled(DROP_FROM, hh), 0.0f), 0.0f, nullptr);
        queueNavCommand<NavGoto>(navigator, [&](NavGoto* drop) { drop->setup(FLIGHT_SPEED, false, V3(x, y, 0.0f)); });
        queueNavCommand<NavWait>(navigator, [](NavWait* hover) { hover->setup(HOVER_SECONDS); });
        queueNavCommand<NavGoto>(navigator, [&](NavGoto* out) { out->setup(FLIGHT_SPEED, false, V3(exit, y, 0.0f)); });
        queueKill(navigator);

        // Young creatures at the sides, armoured ones down the middle, on their knots from the start.
        for (int32_t c = 0; c < SQUARE_SIDE; ++c)
            for (int32_t r = 0; r < SQUARE_SIDE; ++r) {
                Enemy* creature = nullptr;
                if (c == ARMOURED_COLUMN) {
                    auto* armoured = spawnEnemy<QuoblinArmored>();
                    armoured->setBodySkin(Quoblin::BODY_METAL, ARMOURED_BODY_FRAME);
                    armoured->setFace(ARMOURED_FACE);
                    armoured->setLookMode(Quoblin::LOOK_AT_PLAYER);
                    creature = armoured;
                } else {
                    creature = spawnEnemy<Quobling>();
                }
                members->addMember(creature);
                queueNavCommand<NavGlueToGrid>(creature->getNavigator(),
                                               [&](NavGlueToGrid* glue) { glue->setup(grid, c, r, false); });
            }
    }
}
