// The square dance: every enemy of a cell curves in from below, then loops over four corner holds
// and four waits for ever (loop mode 2 drops the entry after the first corner). All enemies start
// at once; nothing leaves the screen.
#include "game/waves/plain/WaveClassic2x2D.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float QUARTER_TURN = std::numbers::pi_v<float> / 2.0f;
constexpr float EIGHTH_TURN = std::numbers::pi_v<float> / 4.0f;
// Cells: world units apart, and the rows' height above the centre as a fraction of the half
// visible height.
constexpr int32_t CELL_SPACING = 120;
constexpr int32_t HALF_CELL_SPACING = 60;
constexpr double GRID_HEIGHT = 0.35;
// Half the diagonal of a cell's square, in whole world units.
constexpr float CORNER_DISTANCE = 42.0f;
// The entry: from beyond the bottom corner (fractions of the half visible sizes), the four
// enemies of a cell this many units apart along the diagonal; up at the start, up at the cell.
constexpr double ENTRY_SIDE = 1.1;
constexpr double ENTRY_DEPTH = 1.15;
constexpr float ENTRY_STAGGER = 50.0f;
constexpr float ENTRY_CLIMB = 400.0f;
constexpr float ARRIVAL_CLIMB = 100.0f;
constexpr float ENTRY_SPEED = 1.0f / 3.0f;
constexpr double ENTRY_SECONDS = 2.0;
// A corner: eased over (ramp kind 6) and held for a second, then a half-second wait.
constexpr int32_t CORNER_RAMP = 6;
constexpr float CORNER_RAMP_RATE = 1.0f;
constexpr double CORNER_SECONDS = 1.0;
constexpr double CORNER_WAIT_SECONDS = 0.5;
// The navigators: tilting with the motion, and walking the square for ever.
constexpr int32_t TILT_HALF = 1;
constexpr int32_t LOOP_AFTER_FIRST = 2;
// The grown creatures' body frame in column a: 24 + 2a, and on the repeat the metal body -4a.
constexpr int32_t BODY_FRAME_BASE = 24;
constexpr int32_t BODY_FRAME_PER_COLUMN = 2;
constexpr int32_t METAL_FRAME_PER_COLUMN = -4;
constexpr int32_t ARMOURED_FACE = 3;
// The repeat's barriers.
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 0.75f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveClassic2x2DStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveClassic2x2DCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveClassic2x2D, Wave, 0x47545675);
ZEQ_REGISTER_CLASS_ID(RPCWaveClassic2x2DStart, RPC, 0x76ff0626);
ZEQ_REGISTER_CLASS_ID(RPCWaveClassic2x2DCreateWave, RPC, 0x93a5d8ff);

WaveClassic2x2D::WaveClassic2x2D()
{
    nameTextId = STR_WAVECLASSIC2X2D;
}

void WaveClassic2x2D::local_createWave()
{
    using namespace wavebuild;

    const bool bRepeat = repeatIndex != 0;
    const int32_t columns = bRepeat ? 6 : 4;
    const int32_t rows = bRepeat ? 3 : 2;
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    for (int32_t a = 0; a < columns; ++a) {
        const float x = static_cast<float>(CELL_SPACING * a - HALF_CELL_SPACING * (columns - 1));
        // The left half of the grid comes in from the left, the right half from the right.
        const float side = a >= columns / 2 ? 1.0f : -1.0f;
        for (int32_t b = 0; b < rows; ++b) {
            const float y =
                static_cast<float>(HALF_CELL_SPACING * (rows - 1) - CELL_SPACING * b) + scaled(GRID_HEIGHT, hh);
            for (int32_t m = 0; m < 4; ++m) {
                // Two creatures and two young (on the repeat two armoured creatures and two barriers).
                Enemy* enemy = nullptr;
                bool bBarrier = false;
                if (m < 2 && !bRepeat) {
                    auto* grown = spawnEnemy<Quoblin>();
                    grown->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_BASE + BODY_FRAME_PER_COLUMN * a);
                    grown->setLookMode(Quoblin::LOOK_RANDOM);
                    enemy = grown;
                } else if (m < 2) {
                    auto* armoured = spawnEnemy<QuoblinArmored>();
                    armoured->setBodySkin(Quoblin::BODY_METAL, METAL_FRAME_PER_COLUMN * a);
                    armoured->setFace(ARMOURED_FACE);
                    armoured->setLookMode(Quoblin::LOOK_RANDOM);
                    enemy = armoured;
                } else if (!bRepeat) {
                    enemy = spawnEnemy<Quobling>();
                } else {
                    enemy = spawnWaveObject<Barrier5Type4>([](Barrier5Type4* barrier) {
                        barrier->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, 0.0f, QUARTER_TURN);
                    });
                    enemy->setOptional();
                    bBarrier = true;
                }
                placeInLayer(enemy, enemyLayer());
                Navigator* navigator = enemy->getNavigator();
                if (!bBarrier) navigator->setOrientation(TILT_HALF);
                navigator->setLoopMode(LOOP_AFTER_FIRST);

                // In from beyond the nearer bottom corner, the cell's four staggered along the diagonal.
                const float stagger = ENTRY_STAGGER * static_cast<float>(m);
                const V3 entry(side * (scaled(ENTRY_SIDE, hw) + stagger), -scaled(ENTRY_DEPTH, hh) - stagger, 0.0f);
                queueNavCommand<NavBezier>(
                    navigator, [](NavBezier* flyIn) { flyIn->setSpeed(ENTRY_SPEED, true); },
                    [&](NavBezier* flyIn) {
                        flyIn->addCurveVertex(entry, V3(0.0f, ENTRY_CLIMB, 0.0f));
                        flyIn->addCurveVertex(V3(x, y, 0.0f), V3(0.0f, ARRIVAL_CLIMB, 0.0f));
                        flyIn->setDuration(ENTRY_SECONDS);
                    });

                // Round the square counter-clockwise, each of the four from its own corner.
                for (int32_t q = 0; q < 4; ++q) {
                    const float phi =
                        static_cast<float>(m) * QUARTER_TURN + EIGHTH_TURN + static_cast<float>(q) * QUARTER_TURN;
                    const V3 corner(x + CORNER_DISTANCE * std::cos(phi), y + CORNER_DISTANCE * std::sin(phi), 0.0f);
                    const float heading = bBarrier ? static_cast<float>(q) * QUARTER_TURN : QUARTER_TURN;
                    queueNavCommand<NavFixedPoint>(
                        navigator, [&](NavFixedPoint* hold) { hold->setup(corner, heading); },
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
