// The sinking square dance: one timed queue per cell; each creature curves in from below, then
// loops over four corner holds and four waits for ever (loop mode 2 drops the entry after the
// first corner).
#include "game/waves/plain/WaveClassic2x2E.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float QUARTER_TURN = std::numbers::pi_v<float> / 2.0f;
constexpr float START_ANGLE = 3.0f * std::numbers::pi_v<float> / 4.0f;
constexpr int32_t COLUMNS = 6;
constexpr int32_t ROWS = 2;
// Cells: centres from -300 to 300, 120 apart; rows 120 apart, the upper one this fraction of the
// half visible height plus 60 above the centre.
constexpr int32_t GRID_SPAN = 600;
constexpr int32_t GRID_HALF_SPAN = 300;
constexpr int32_t ROW_SPACING = 120;
constexpr int32_t TOP_ROW = 60;
constexpr double GRID_HEIGHT = 0.6;
// Columns from this one on come in from the right.
constexpr int32_t FIRST_RIGHT_COLUMN = 3;
// Half the diagonal of a cell's square, in whole world units, and the sink per corner.
constexpr float CORNER_DISTANCE = 42.0f;
constexpr float SINK_PER_CORNER = 50.0f;
// The queue of a cell: its four creatures a quarter second apart, from the start.
constexpr int32_t CREATURES_PER_RELEASE = 1;
constexpr double CREATURE_SECONDS = 0.25;
// The entry: from beyond the bottom corner (fractions of the half visible sizes), up at the start,
// up at the cell.
constexpr double ENTRY_SIDE = 1.1;
constexpr double ENTRY_DEPTH = 1.15;
constexpr float ENTRY_CLIMB = 400.0f;
constexpr float ARRIVAL_CLIMB = 100.0f;
constexpr float ENTRY_SPEED = 0.5f;
constexpr double ENTRY_SECONDS = 1.5;
// A corner: eased over (ramp kind 6) at twice the rate and held half a second, then a wait.
constexpr int32_t CORNER_RAMP = 6;
constexpr float CORNER_RAMP_RATE = 2.0f;
constexpr double CORNER_SECONDS = 0.5;
constexpr double CORNER_WAIT_SECONDS = 0.5;
constexpr int32_t TILT_HALF = 1;
constexpr int32_t LOOP_AFTER_FIRST = 2;
// Body frame of creature m: -8m, counted back from the sheet's end.
constexpr int32_t BODY_FRAME_PER_CREATURE = -8;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveClassic2x2ECreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveClassic2x2E, Wave, 0x47545676);
ZEQ_REGISTER_CLASS_ID(RPCWaveClassic2x2ECreateWave, RPC, 0xc4993660);

WaveClassic2x2E::WaveClassic2x2E()
{
    nameTextId = STR_WAVECLASSIC2X2E;
}

void WaveClassic2x2E::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    for (int32_t a = 0; a < COLUMNS; ++a) {
        const float x = static_cast<float>(GRID_SPAN * a / (COLUMNS - 1) - GRID_HALF_SPAN);
        const float side = a >= FIRST_RIGHT_COLUMN ? 1.0f : -1.0f;
        for (int32_t b = 0; b < ROWS; ++b) {
            const float y = static_cast<float>(TOP_ROW - ROW_SPACING * b) + scaled(GRID_HEIGHT, hh);
            // The cell's four creatures, a quarter second apart.
            auto* cell = spawnWaveObject<EnemyQueueTimed>([](EnemyQueueTimed* q) {
                q->construct(CREATURES_PER_RELEASE, false, 0.0, CREATURE_SECONDS, CREATURE_SECONDS);
            });
            placeInLayer(cell, enemyLayer());
            for (int32_t m = 0; m < 4; ++m) {
                auto* creature = spawnEnemy<Quoblin>();
                creature->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_PER_CREATURE * m);
                creature->setLookMode(Quoblin::LOOK_AT_PLAYER);
                cell->add(creature);
                Navigator* navigator = creature->getNavigator();
                navigator->setOrientation(TILT_HALF);
                navigator->setLoopMode(LOOP_AFTER_FIRST);

                // In from beyond the nearer bottom corner.
                const V3 entry(side * scaled(ENTRY_SIDE, hw), -scaled(ENTRY_DEPTH, hh), 0.0f);
                queueNavCommand<NavBezier>(
                    navigator, [](NavBezier* flyIn) { flyIn->setSpeed(ENTRY_SPEED, true); },
                    [&](NavBezier* flyIn) {
                        flyIn->addCurveVertex(entry, V3(0.0f, ENTRY_CLIMB, 0.0f));
                        flyIn->addCurveVertex(V3(x, y, 0.0f), V3(0.0f, ARRIVAL_CLIMB, 0.0f));
                        flyIn->setDuration(ENTRY_SECONDS);
                    });

                // Round the square counter-clockwise, a step lower at every corner.
                for (int32_t q = 0; q < 4; ++q) {
                    const float phi =
                        static_cast<float>(m) * QUARTER_TURN + START_ANGLE + static_cast<float>(q) * QUARTER_TURN;
                    const V3 corner(x + CORNER_DISTANCE * std::cos(phi),
                                    y - SINK_PER_CORNER * static_cast<float>(q) + CORNER_DISTANCE * std::sin(phi),
                                    0.0f);
                    queueNavCommand<NavFixedPoint>(
                        navigator, [&](NavFixedPoint* hold) { hold->setup(corner, QUARTER_TURN); },
                        [](NavFixedPoint* hold) {
                            hold->setRamp(CORNER_RAMP, CORNER_RAMP_RATE);
                            hold->setDuration(CORNER_SECONDS);
                        });
                    queueNavCommand<NavWait>(navigator, [](NavWait* wait) { wait->setup(CORNER_WAIT_SECONDS); });
                }
            }
        }
    }
}
