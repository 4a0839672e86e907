// The pulsating grid: one rippling grid, then per knot outside the empty centre a keep-one queue
// of its members, each gliding from its entry point beyond the edge onto the knot.
#include "game/waves/spin/Wave360GridRipple.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/hazards/Bomb.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;
constexpr float REPEAT_ZOOM = 1.25f;
// The safe strip: a quarter of the screen height in pixels, halved (not scaled by the zoom).
constexpr double SAFE_HEIGHT = 0.25;
constexpr double HALF = 0.5;
// The camera: a new target every half second, a sixteenth of a turn a second from a quarter
// turn, each reached by a blend of 2.
constexpr double HEADING_START = std::numbers::pi / 2.0;
constexpr double HEADING_TURNS_PER_SECOND = 0.0625;
constexpr float HEADING_BLEND = 2.0f;
// The grid: 11 x 7 knots (15 x 9 on the repeat), 60 units apart, headings along its rows.
constexpr int32_t GRID_COLUMNS = 11;
constexpr int32_t GRID_ROWS = 7;
constexpr int32_t REPEAT_MORE_COLUMNS = 4;
constexpr int32_t REPEAT_MORE_ROWS = 2;
constexpr float KNOT_SPACING = 60.0f;
// The ripple from the grid's centre: amplitude 50, wave length 100, decaying over 620 units,
// both ways, an eighth of a turn a second.
constexpr float RIPPLE_AMPLITUDE = 50.0f;
constexpr float RIPPLE_WAVE_LENGTH = 100.0f;
constexpr float RIPPLE_DECAY = 620.0f;
constexpr double RIPPLE_RATE = std::numbers::pi / 4.0;
// The empty centre: the 3 x 3 knots round the middle, or on the repeat the knots closer than 145
// units to it.
constexpr float REPEAT_EMPTY_RADIUS = 145.0f;
// Members per knot, one at a time.
constexpr int32_t MEMBERS_PER_KNOT = 2;
constexpr int32_t MEMBERS_AT_ONCE = 1;
// The entry points lie where the view grown by 50 units times the wave's zoom ends.
constexpr float MARGIN = 50.0f;
// The bombs at the corners hand 200 to their blast.
constexpr float BOMB_BLAST = 200.0f;
// The grown creatures: the twelfth frame from the sheet's end; on the repeat frames 16, 8 and 0
// by turn, dimmed on every other knot.
constexpr int32_t BODY_FRAME_FROM_END = -12;
constexpr int32_t REPEAT_BODY_FRAME_STEP = 8;
constexpr float REPEAT_TINT_EVEN = 1.0f;
constexpr float REPEAT_TINT_ODD = 0.6f;
// Members glide onto their knots as the ramp (kind 6) grows by 0.5 a second.
constexpr int32_t GLUE_RAMP = 6;
constexpr float GLUE_RAMP_RATE = 0.5f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave360GridRippleStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWave360GridRippleCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave360GridRipple, Wave, 0x0e24135e);
ZEQ_REGISTER_CLASS_ID(RPCWave360GridRippleStart, RPC, 0x60cdefcf);
ZEQ_REGISTER_CLASS_ID(RPCWave360GridRippleCreateWave, RPC, 0xf9e7fb48);

Wave360GridRipple::Wave360GridRipple()
{
    nameTextId = STR_WAVE360GRIDRIPPLE;
}

void Wave360GridRipple::tick(double time, double dt)
{
    Wave::tick(time, dt);
    ServerScope scope;
    if (!scope.runs()) return;
    elapsedTime += dt;
    headingTimer += dt;
    if (headingTimer < headingInterval) return;
    headingTimer = 0.0;
    if (GameController* gc = controller())
        gc->setCameraHeading(
            static_cast<float>(HEADING_START + elapsedTime * 2.0 * std::numbers::pi * HEADING_TURNS_PER_SECOND),
            HEADING_BLEND);
}

void Wave360GridRipple::local_start()
{
    Wave::local_start();
    zoom = repeatIndex == 0 ? 1.0f : REPEAT_ZOOM;
    const double h = static_cast<double>(gameScreenHeight());
    showWarning(V3(0.0f, 0.0f, 0.0f), static_cast<float>(h * SAFE_HEIGHT * HALF), true);
}

void Wave360GridRipple::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    const int32_t p = repeatIndex != 0 ? 1 : 0;
    const int32_t columns = GRID_COLUMNS + REPEAT_MORE_COLUMNS * p;
    const int32_t rows = GRID_ROWS + REPEAT_MORE_ROWS * p;
    const int32_t members = MEMBERS_PER_KNOT + p;
    const float m = MARGIN * zoom;
    FloatRect frame;
    frame.left = -hw - m;
    frame.top = hh + m;
    frame.right = hw + m;
    frame.bottom = -hh - m;

    // The grid over the whole view, rippling outwards from its centre.
    auto* grid = spawnEnemy<GridFormation>();
    grid->setSize(columns, rows, KNOT_SPACING * static_cast<float>(columns - 1),
                  KNOT_SPACING * static_cast<float>(rows - 1));
    grid->setHeadingAxis(true, false);
    grid->setRipple(V3(0.0f, 0.0f, 0.0f), 0.0f, RIPPLE_AMPLITUDE, RIPPLE_WAVE_LENGTH, RIPPLE_DECAY, false, RIPPLE_RATE);
    grid->syncKnots();
    placeInLayer(grid, enemyLayer());
    grid->getNavigator()->gotoPoint(V3(0.0f, 0.0f, 0.0f), 0.0f, nullptr);

    // A queue per knot outside the empty centre, its members entering a quarter turn round.
    for (int32_t i = 0; i < columns; ++i)
        for (int32_t j = 0; j < rows; ++j) {
            const V3 knot = grid->getKnotPosition(i, j, nullptr, true);
            const bool bEmpty = p == 0 ? std::abs(i - columns / 2) <= 1 && std::abs(j - rows / 2) <= 1
                                       : std::sqrt(knot.x * knot.x + knot.y * knot.y) < REPEAT_EMPTY_RADIUS;
            if (bEmpty) continue;
            auto* queue = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(MEMBERS_AT_ONCE); });
            placeInLayer(queue, enemyLayer());
            const V3 entry = rayExitPoint(std::atan2(knot.y, knot.x) + PI / 2.0f, V3(0.0f, 0.0f, 0.0f), frame);
            const bool bCorner = (i == 0 || i == columns - 1) && (j == 0 || j == rows - 1);
            for (int32_t n = 0; n < members; ++n) {
                Enemy* member = nullptr;
                if (bCorner) {
                    member = spawnWaveObject<Bomb>([](Bomb* b) { b->construct(BOMB_BLAST); });
                } else if (p == 0 && n == 0) {
                    member = spawnEnemy<Quobling>();
                } else {
                    auto* grown = spawnEnemy<Quoblin>();
                    if (p == 0) {
                        grown->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_FROM_END);
                    } else {
                        grown->setBodySkin(Quoblin::BODY_PLAIN, REPEAT_BODY_FRAME_STEP * (2 - n));
                        grown->setTint((i + j) % 2 == 0 ? REPEAT_TINT_EVEN : REPEAT_TINT_ODD);
                    }
                    grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                    member = grown;
                }
                queue->add(member);
                Navigator* navigator = member->getNavigator();
                navigator->gotoPoint(entry, PI / 2.0f, nullptr);
                queueNavCommand<NavGlueToGrid>(
                    navigator, [&](NavGlueToGrid* glue) { glue->setup(grid, i, j, false); },
                    [](NavGlueToGrid* glue) { glue->setRamp(GLUE_RAMP, GLUE_RAMP_RATE); });
            }
        }
}
