// The swapping squares: two turning grids, then their members, each dropped from a shared random
// point above the view with a glue to its knot and, outside the inner block, a glue to its
// partner knot; the loop makes both cycle.
#include "game/waves/spin/Wave2SquareSwap.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;
constexpr int32_t GRID_COUNT = 2;
// A square of 7 x 7 knots, 300 units a side, headings along its rows.
constexpr int32_t SQUARE_KNOTS = 7;
constexpr float SQUARE_SIZE = 300.0f;
// Where the squares hang: 0.666 half widths either side, half the half height up.
constexpr double SQUARE_SIDE = 0.666;
constexpr double SQUARE_HEIGHT = 0.5;
// The turns: four quarter turns (the left square counter-clockwise), each held 4 s, eased in by
// a ramp (kind 6) that grows by 0.25 a second.
constexpr int32_t TURN_COUNT = 4;
constexpr double TURN_SECONDS = 4.0;
constexpr int32_t TURN_RAMP = 6;
constexpr float TURN_RAMP_RATE = 0.25f;
// The loop mode the squares and members use: the first command that ends goes, the rest cycle.
constexpr int32_t LOOP_AFTER_FIRST = 2;
// The inner block (columns and rows 2 to 4) holds the pilot in its centre and four barriers at its
// edge centres; its corners stay empty.
constexpr int32_t INNER_FIRST = 2;
constexpr int32_t INNER_LAST = 4;
constexpr int32_t CENTRE = 3;
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
constexpr float BARRIER_BEND = PI / 4.0f;
// The grown creatures: where (column + 2 row) is a multiple of 4, body frame column + 2 row + 24.
constexpr int32_t GROWN_PATTERN = 4;
constexpr int32_t BODY_FRAME_BASE = 24;
constexpr int32_t NO_TILT = 0;
constexpr int32_t TILT_HALF = 1;
// The drop: from a random point of a line 1.15 half heights up, 1.1 half widths either side;
// every glue eases in (kind 6) by 0.25 a second and lasts 5 s.
constexpr double DROP_SIDE = 1.1;
constexpr double DROP_WIDTH = 2.2;
constexpr double DROP_HEIGHT = 1.15;
constexpr int32_t GLUE_RAMP = 6;
constexpr float GLUE_RAMP_RATE = 0.25f;
constexpr double GLUE_SECONDS = 5.0;

bool isInner(int32_t column, int32_t row)
{
    return column >= INNER_FIRST && column <= INNER_LAST && row >= INNER_FIRST && row <= INNER_LAST;
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave2SquareSwapCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave2SquareSwap, Wave, 0xd30b4e51);
ZEQ_REGISTER_CLASS_ID(RPCWave2SquareSwapCreateWave, RPC, 0x81d8af5b);

Wave2SquareSwap::Wave2SquareSwap()
{
    nameTextId = STR_WAVE2SQUARESWAP;
}

Enemy* Wave2SquareSwap::createMember(int32_t column, int32_t row)
{
    using namespace wavebuild;

    if (column == CENTRE && row == CENTRE) {
        auto* pilot = spawnEnemy<UfoPilotZapper>();
        pilot->getNavigator()->setOrientation(NO_TILT);
        return pilot;
    }
    if (isInner(column, row)) {
        // The barriers face outwards from the pilot: bottom, left, right, top.
        float turn = 0.0f;
        if (row == INNER_FIRST)
            turn = 0.0f;
        else if (row == INNER_LAST)
            turn = PI;
        else if (column == INNER_FIRST)
            turn = PI / 2.0f;
        else
            turn = -PI / 2.0f;
        auto* barrier = spawnWaveObject<Barrier5Type1>(
            [turn](Barrier5Type1* b) { b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, BARRIER_BEND, turn); });
        barrier->setOptional();
        return barrier;
    }
    if ((column + 2 * row) % GROWN_PATTERN == 0) {
        auto* grown = spawnEnemy<Quoblin>();
        grown->setBodySkin(Quoblin::BODY_PLAIN, column + 2 * row + BODY_FRAME_BASE);
        grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
        grown->getNavigator()->setOrientation(TILT_HALF);
        return grown;
    }
    auto* young = spawnEnemy<Quobling>();
    young->getNavigator()->setOrientation(TILT_HALF);
    return young;
}

void Wave2SquareSwap::local_createWave()
{
    using namespace wavebuild;

    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    NetRandom& random = role->netRandom;
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The two squares, left and right, turning the opposite ways a quarter turn at a time.
    GridFormation* squares[GRID_COUNT];
    for (int32_t k = 0; k < GRID_COUNT; ++k) {
        const float s = k == 0 ? 1.0f : -1.0f;
        const V3 at(scaled(k == 0 ? -SQUARE_SIDE : SQUARE_SIDE, hw), scaled(SQUARE_HEIGHT, hh), 0.0f);
        auto* square = spawnEnemy<GridFormation>();
        square->setSize(SQUARE_KNOTS, SQUARE_KNOTS, SQUARE_SIZE, SQUARE_SIZE);
        square->setHeadingAxis(true, false);
        square->syncKnots();
        placeInLayer(square, enemyLayer());
        Navigator* navigator = square->getNavigator();
        navigator->gotoPoint(at, 0.0f, nullptr);
        navigator->setLoopMode(LOOP_AFTER_FIRST);
        for (int32_t j = 0; j < TURN_COUNT; ++j)
            queueNavCommand<NavFixedPoint>(
                navigator, [&](NavFixedPoint* turn) { turn->setup(at, s * static_cast<float>(j) * PI / 2.0f); },
                [](NavFixedPoint* turn) {
                    turn->setDuration(TURN_SECONDS);
                    turn->setRamp(TURN_RAMP, TURN_RAMP_RATE);
                });
        squares[k] = square;
    }

    // The members of each square, column by column, each dropping from its own random point.
    for (int32_t k = 0; k < GRID_COUNT; ++k) {
        GridFormation* own = squares[k];
        GridFormation* other = squares[1 - k];
        for (int32_t a = 0; a < SQUARE_KNOTS; ++a)
            for (int32_t b = 0; b < SQUARE_KNOTS; ++b) {
                if ((a == INNER_FIRST || a == INNER_LAST) && (b == INNER_FIRST || b == INNER_LAST)) continue;
                Enemy* member = createMember(a, b);
                placeInLayer(member, enemyLayer());
                const float r = random.getF(scaled(DROP_WIDTH, hw));
                Navigator* navigator = member->getNavigator();
                navigator->gotoPoint(V3(scaled(-DROP_SIDE, hw) + r, scaled(DROP_HEIGHT, hh), 0.0f), PI / 2.0f, nullptr);
                navigator->setLoopMode(LOOP_AFTER_FIRST);
                const auto glue = [&](GridFormation* square, int32_t column, int32_t row) {
                    queueNavCommand<NavGlueToGrid>(
                        navigator, [&](NavGlueToGrid* g) { g->setup(square, column, row, false); },
                        [](NavGlueToGrid* g) {
                            g->setRamp(GLUE_RAMP, GLUE_RAMP_RATE);
                            g->setDuration(GLUE_SECONDS);
                        });
                };
                glue(own, a, b);
                // Even knots swap with the other square's same knot, odd ones across the diagonal.
                if (isInner(a, b)) continue;
                if ((a + b) % 2 == 0)
                    glue(other, a, b);
                else
                    glue(own, b, a);
            }
    }
}
