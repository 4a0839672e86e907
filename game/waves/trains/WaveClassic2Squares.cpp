// The squares: a timed queue of fourteen column leaders, each with its flight to its place, then
// its members, each set at its cell of the column with a wobble read in the column's frame.
#include "game/waves/trains/WaveClassic2Squares.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/astronaut/Astronaut5.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/waves/WaveBuild.h"

namespace
{

// Columns: even ones build the left square from its outer edge inwards, odd ones the right
// square; seven rows each. One column every 0.1 s.
constexpr int32_t COLUMN_COUNT = 14;
constexpr int32_t ROW_COUNT = 7;
constexpr int32_t COLUMNS_PER_RELEASE = 1;
constexpr double COLUMN_SECONDS = 0.1;
// A column's place: across from -0.8 to 0.8 half visible widths in 13 steps (the right square
// mirrored), at a quarter of the half visible height.
constexpr double SQUARES_SIDE = 0.8;
constexpr float COLUMN_STEPS = 13.0f;
constexpr double COLUMN_HEIGHT = 0.25;
// A column's flight: from above the top centre (1.15 half visible heights), leaving straight down
// and arriving from the inside of its square (tangents half a half visible size), 0.35 of its
// curve a second, eased (kind 6).
constexpr double FLIGHT_START = 1.15;
constexpr double FLIGHT_TANGENT = -0.5;
constexpr float FLIGHT_SPEED = 0.35f;
constexpr int32_t FLIGHT_EASING = 6;
// The hollow: columns 2-4 of a square, rows 2-4, but for the astronaut at column 3, row 3.
constexpr int32_t HOLLOW_FIRST = 2;
constexpr int32_t HOLLOW_LAST = 4;
constexpr int32_t CENTRE = 3;
// A member's cell: odd rows 20 units to the right (in both squares), rows from -0.5 half visible
// heights below the column's line, a sixth of one apart.
constexpr float ODD_ROW_SHIFT = 20.0f;
constexpr double CELL_LOWEST = -0.5;
constexpr float ROW_STEPS = 6.0f;
// The wobble: a figure of eight of half-width 10 units, once every 4 s, for ever, from phase 0.
constexpr float WOBBLE_SIZE = 10.0f;
constexpr float WOBBLE_RATE = 0.25f;
constexpr float WOBBLE_FADE = 0.0f;
constexpr float WOBBLE_PHASE = 0.0f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveClassic2SquaresCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveClassic2Squares, Wave, 0x644c948b);
ZEQ_REGISTER_CLASS_ID(RPCWaveClassic2SquaresCreateWave, RPC, 0x2c436f55);

WaveClassic2Squares::WaveClassic2Squares()
{
    nameTextId = STR_WAVECLASSIC2SQUARES;
}

void WaveClassic2Squares::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    auto* columns = spawnWaveObject<EnemyQueueTimed>(
        [](EnemyQueueTimed* q) { q->construct(COLUMNS_PER_RELEASE, false, 0.0, COLUMN_SECONDS, COLUMN_SECONDS); });
    placeInLayer(columns, enemyLayer());

    const float left = scaled(-SQUARES_SIDE, hw);
    const float right = scaled(SQUARES_SIDE, hw);
    for (int32_t g = 0; g < COLUMN_COUNT; ++g) {
        const float s = g % 2 == 0 ? 1.0f : -1.0f;
        const int32_t k = g / 2;
        const float x = s * (left + (right - left) * static_cast<float>(k) / COLUMN_STEPS);

        // The column flies from the top centre to its place and stays.
        NavEnemy* column = spawnGroupLeader();
        columns->add(column);
        queueNavCommand<NavBezier>(
            column->getNavigator(), [](NavBezier* flight) { flight->setSpeed(FLIGHT_SPEED, true); },
            [&](NavBezier* flight) {
                flight->addCurveVertex(V3(0.0f, scaled(FLIGHT_START, hh), 0.0f),
                                       V3(0.0f, scaled(FLIGHT_TANGENT, hh), 0.0f));
                flight->addCurveVertex(V3(x, scaled(COLUMN_HEIGHT, hh), 0.0f),
                                       V3(s * scaled(FLIGHT_TANGENT, hw), 0.0f, 0.0f));
                flight->setEasing(FLIGHT_EASING);
            });

        for (int32_t c = 0; c < ROW_COUNT; ++c) {
            const bool bHollow = k >= HOLLOW_FIRST && k <= HOLLOW_LAST && c >= HOLLOW_FIRST && c <= HOLLOW_LAST;
            const bool bCentre = k == CENTRE && c == CENTRE;
            if (bHollow && !bCentre) continue;
            Enemy* member = nullptr;
            if (bCentre)
                member = spawnEnemy<Astronaut5>();
            else
                member = spawnEnemy<Quobling>();
            Navigator* navigator = member->getNavigator();
            navigator->setOrientation(Navigator::ORIENT_TILT_HALF);
            const V3 cell(c % 2 == 1 ? ODD_ROW_SHIFT : 0.0f,
                          scaled(CELL_LOWEST, hh) + hh * static_cast<float>(c) / ROW_STEPS, 0.0f);
            navigator->gotoPoint(cell, 0.0f, nullptr);
            column->addMember(member);
            queueNavCommand<NavLissajous>(
                navigator,
                [](NavLissajous* wobble) { wobble->setup(WOBBLE_SIZE, WOBBLE_RATE, WOBBLE_FADE, WOBBLE_PHASE); },
                [&](NavLissajous* wobble) { wobble->setParent(column); });
        }
    }
}
