// The first wave's formation: a keep-one queue lets out three grids in turn; each grid's rows are
// timed queues that send their creatures down a curve onto the grid's knots.
#include "game/waves/plain/WaveFirst.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

// Grids out at a time.
constexpr int32_t GRIDS_AT_ONCE = 1;
// Three square grids, 2, 3 and 4 knots a side.
constexpr int32_t GRID_COUNT = 3;
constexpr int32_t SMALLEST_GRID_SIDE = 2;
// World units between neighbouring knots.
constexpr float KNOT_SPACING_ACROSS = 60.0f;
constexpr float KNOT_SPACING_DOWN = 50.0f;
// The ripple: world units of sway, radians of phase from the first knot to the last across and
// down, radians per second.
constexpr float RIPPLE_AMPLITUDE = 20.0f;
constexpr float RIPPLE_PHASE_ACROSS = std::numbers::pi_v<float> / 4.0f;
constexpr float RIPPLE_PHASE_DOWN = std::numbers::pi_v<float> / 4.0f;
constexpr double RIPPLE_RATE = std::numbers::pi;
constexpr float RIPPLE_CORNERS[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
// Where the grid hangs: a fraction of the half visible height above the centre.
constexpr double GRID_HEIGHT = 0.35;
// Where the rows come from: fractions of the half visible width (to the side) and height (above
// the top edge).
constexpr double ENTRY_SIDE = 0.9;
constexpr double ENTRY_HEIGHT = 1.15;
// The curve's tangents: straight down at the entry, sideways away from the entry's side at the knot.
constexpr float ENTRY_DIVE = -400.0f;
constexpr float ARRIVAL_SWING = 100.0f;
// Seconds: each row waits this long per knot of the rows before it, and its creatures leave one
// after the other this far apart.
constexpr double ROW_DELAY_PER_KNOT = 0.1;
constexpr double CREATURE_SPACING = 0.1;
constexpr int32_t CREATURES_PER_RELEASE = 1;
// The fly-in: progress per second along the curve, and its length in seconds before the knot
// takes over.
constexpr float FLY_IN_SPEED = 0.5f;
constexpr double FLY_IN_SECONDS = 1.0;
// The knot takes the creature over easing in (ramp kind 2) at this rate.
constexpr int32_t GLUE_RAMP = 2;
constexpr float GLUE_RAMP_RATE = 1.0f;
// The grown creatures' plain body, in the 3 x 3 grid's frame and the 4 x 4's.
constexpr int32_t MIDDLE_GRID_BODY_FRAME = 12;
constexpr int32_t BIG_GRID_BODY_FRAME = 44;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveFirstCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveFirst, Wave, 0x875b545b);
ZEQ_REGISTER_CLASS_ID(RPCWaveFirstCreateWave, RPC, 0xebb06025);

WaveFirst::WaveFirst()
{
    nameTextId = STR_WAVEFIRST;
}

void WaveFirst::local_createWave()
{
    using namespace wavebuild;

    // One queue for the whole wave: a grid comes out when the one before is gone.
    auto* grids = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(GRIDS_AT_ONCE); });
    placeInLayer(grids, enemyLayer());

    for (int32_t f = 0; f < GRID_COUNT; ++f) {
        const int32_t n = SMALLEST_GRID_SIDE + f;
        // The formation's leader, waiting its turn; the rows' leader, whose end takes the grid along.
        NavEnemy* formation = spawnGroupLeader();
        grids->add(formation);
        NavEnemy* rows = spawnGroupLeader();
        formation->addMember(rows);

        // An n x n grid rippling from corner to corner, high in the middle of the screen.
        auto* grid = spawnEnemy<GridFormation>();
        grid->setSize(n, n, KNOT_SPACING_ACROSS * static_cast<float>(n - 1),
                      KNOT_SPACING_DOWN * static_cast<float>(n - 1));
        grid->setHeadingAxis(true, false);
        grid->setWaveDeformation(0.0f, RIPPLE_AMPLITUDE, RIPPLE_PHASE_ACROSS, RIPPLE_PHASE_DOWN, RIPPLE_RATE,
                                 RIPPLE_CORNERS);
        grid->syncKnots();
        formation->addMember(grid);
        grid->setLinkedObject(rows);
        grid->getNavigator()->gotoPoint(V3(0.0f, scaled(GRID_HEIGHT, halfVisibleHeight()), 0.0f), 0.0f, nullptr);

        for (int32_t r = 0; r < n; ++r) {
            // A row: even rows dive in from the upper left and fill from the right-hand knot, odd
            // rows from the upper right and fill from the left.
            auto* row = spawnWaveObject<EnemyQueueTimed>([r, n](EnemyQueueTimed* q) {
                q->construct(CREATURES_PER_RELEASE, false, static_cast<double>(r * n) * ROW_DELAY_PER_KNOT,
                             CREATURE_SPACING, CREATURE_SPACING);
            });
            rows->addMember(row);
            const bool bOdd = r % 2 == 1;
            const double side = bOdd ? 1.0 : -1.0;
            const V3 entry(scaled(ENTRY_SIDE * side, halfVisibleWidth()), scaled(ENTRY_HEIGHT, halfVisibleHeight()),
                           0.0f);
            const V3 entryTangent(0.0f, ENTRY_DIVE, 0.0f);
            const V3 arrivalTangent(bOdd ? -ARRIVAL_SWING : ARRIVAL_SWING, 0.0f, 0.0f);

            for (int32_t k = 0; k < n; ++k) {
                const int32_t c = bOdd ? k : n - 1 - k;
                const V3 knot = grid->getKnotPosition(c, r, nullptr, true);
                Enemy* creature = nullptr;
                if (k > 0 && k < n - 1 && r > 0 && r < n - 1) {
                    auto* grown = spawnEnemy<Quoblin>();
                    grown->setBodySkin(Quoblin::BODY_PLAIN, f == 1 ? MIDDLE_GRID_BODY_FRAME : BIG_GRID_BODY_FRAME);
                    grown->setLookMode(Quoblin::LOOK_FIXED);
                    creature = grown;
                } else {
                    creature = spawnEnemy<Quobling>();
                }
                row->add(creature);
                Navigator* navigator = creature->getNavigator();
                queueNavCommand<NavBezier>(
                    navigator, [](NavBezier* flyIn) { flyIn->setSpeed(FLY_IN_SPEED, true); },
                    [&](NavBezier* flyIn) {
                        flyIn->addCurveVertex(entry, entryTangent);
                        flyIn->addCurveVertex(knot, arrivalTangent);
                        flyIn->setDuration(FLY_IN_SECONDS);
                    });
                queueNavCommand<NavGlueToGrid>(
                    navigator, [&](NavGlueToGrid* hold) { hold->setup(grid, c, r, false); },
                    [](NavGlueToGrid* hold) { hold->setRamp(GLUE_RAMP, GLUE_RAMP_RATE); });
            }
        }
    }
}
