// The introduction: two grids swaying in opposite phase, the spawner (optional, releasing 40 and
// then waiting until all of those are gone), and its 120 members in three passes, each pass
// filling both grids from their outer columns inwards; a member flies half a curve from the
// spawner towards its knot and eases onto it.
#include "game/waves/safeboxes/WaveSpawnerIntroduction.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/formations/Spawner.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/waves/WaveBuild.h"
#include "game/waves/safeboxes/SafeboxWaveKit.h"

#include <cmath>

namespace
{

constexpr float PI = 3.1415927f;
// The grids: 5 x 4 knots in 200 x 200 units, at (-200, 50) and (200, 50), swaying sideways by
// 25 units a quarter turn a second, the two half a turn apart.
constexpr int32_t GRIDS = 2;
constexpr int32_t COLUMNS = 5;
constexpr int32_t ROWS = 4;
constexpr float GRID_SIZE = 200.0f;
constexpr float GRID_X[GRIDS] = {-200.0f, 200.0f};
constexpr float GRID_Y = 50.0f;
constexpr float SWAY_AMPLITUDE = 25.0f;
constexpr double SWAY_RATE = 1.5707963705062866;
constexpr float SIDEWAYS_ONLY[8] = {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
// The spawner: its first batch 4 s after the build, then two members every 0.1 s, four times,
// and a pause of 0.6 s; 40 releases, then it waits until none of those lives.
constexpr double SPAWNER_FIRST = 4.0;
constexpr float GROUP_PAUSE = 0.6f;
constexpr float BATCH_PAUSE = 0.1f;
constexpr int32_t BATCHES_PER_GROUP = 4;
constexpr int32_t PER_BATCH = 2;
constexpr int32_t REFILL_THRESHOLD = 0;
constexpr int32_t RELEASES = 40;
// Its descent: from above the top (1.15 half heights) to the centre in 4 s; then it turns a radian
// a second, the turn ramped in (kind 1) over 2 s.
constexpr double DESCENT_FROM = 1.15;
constexpr float DESCENT_SPEED = 0.25f;
constexpr float DESCENT_TANGENT = -300.0f;
constexpr float ARRIVAL_TANGENT = -1.0f;
constexpr float SPIN_RATE = 1.0f;
constexpr int32_t SPIN_RAMP = 1;
constexpr float SPIN_RAMP_RATE = 0.5f;
// The passes and their grown creatures' body frames (-4 counts from the sheet's end).
constexpr int32_t PASS_FRAMES[] = {-4, 4, 12};
// A member faces its way, flies the first half of a curve from the spawner to its knot in 0.5 s,
// then eases onto the knot in 0.5 s (ramp kind 2).
constexpr int32_t FACE_HEADING = 5;
constexpr float FLIGHT_SPEED = 1.0f;
constexpr float FLIGHT_TANGENT = 100.0f;
constexpr double FLIGHT_SECONDS = 0.5;
constexpr int32_t GLUE_RAMP = 2;
constexpr float GLUE_RAMP_RATE = 2.0f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveSpawnerIntroductionCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveSpawnerIntroduction, Wave, 0xa9f48875);
ZEQ_REGISTER_CLASS_ID(RPCWaveSpawnerIntroductionCreateWave, RPC, 0x0177eeff);

WaveSpawnerIntroduction::WaveSpawnerIntroduction()
{
    nameTextId = STR_WAVESPAWNERINTRODUCTION;
}

void WaveSpawnerIntroduction::local_createWave()
{
    using namespace wavebuild;

    const float hh = halfVisibleHeight();

    // Two grids left and right of the centre, swaying against each other.
    GridFormation* grids[GRIDS];
    V3 centres[GRIDS];
    for (int32_t k = 0; k < GRIDS; ++k) {
        centres[k] = V3(GRID_X[k], GRID_Y, 0.0f);
        auto* grid = spawnEnemy<GridFormation>();
        grid->setSize(COLUMNS, ROWS, GRID_SIZE, GRID_SIZE);
        grid->setHeadingAxis(true, false);
        grid->setWaveDeformation(static_cast<float>(k) * PI, SWAY_AMPLITUDE, 0.0f, PI, SWAY_RATE, SIDEWAYS_ONLY);
        grid->syncKnots();
        grid->getNavigator()->gotoPoint(centres[k], 0.0f, nullptr);
        placeInLayer(grid, enemyLayer());
        grids[k] = grid;
    }

    // The spawner, descending to the centre and spinning there.
    auto* spawner = spawnWaveObject<Spawner>([](Spawner* s) {
        s->construct(BATCHES_PER_GROUP, PER_BATCH, SPAWNER_FIRST, carriedDelay(GROUP_PAUSE), carriedDelay(BATCH_PAUSE));
    });
    spawner->setLimits(REFILL_THRESHOLD, RELEASES);
    placeInLayer(spawner, enemyLayer());
    spawner->setOptional();
    Navigator* spawnerNavigator = spawner->getNavigator();
    queueNavCommand<NavBezier>(
        spawnerNavigator, [](NavBezier* descent) { descent->setSpeed(DESCENT_SPEED, true); },
        [&](NavBezier* descent) {
            descent->addCurveVertex(V3(0.0f, scaled(DESCENT_FROM, hh), 0.0f), V3(0.0f, DESCENT_TANGENT, 0.0f));
            descent->addCurveVertex(V3(0.0f, 0.0f, 0.0f), V3(0.0f, ARRIVAL_TANGENT, 0.0f));
        });
    // The ramp comes after the spin is queued.
    auto* spin = queueNavCommand<NavSpin>(spawnerNavigator, [](NavSpin* s) { s->setup(SPIN_RATE); });
    spin->setRamp(SPIN_RAMP, SPIN_RAMP_RATE);

    // Three passes; in each, both grids fill from their outer columns inwards, mirrored, with
    // grown creatures where row plus column is even.
    for (const int32_t frame : PASS_FRAMES)
        for (int32_t d = 0; d < COLUMNS; ++d)
            for (int32_t r = 0; r < ROWS; ++r)
                for (int32_t k = 0; k < GRIDS; ++k) {
                    const int32_t m = k == 0 ? d : COLUMNS - 1 - d;
                    GridFormation* grid = grids[k];
                    const V3 offset = grid->getKnotPosition(m, r, nullptr, true);
                    const V3 knot(offset.x + centres[k].x, offset.y + centres[k].y, offset.z + centres[k].z);
                    Enemy* member = nullptr;
                    if ((r + d) % 2 == 0) {
                        auto* grown = spawnEnemy<Quoblin>();
                        grown->setBodySkin(Quoblin::BODY_PLAIN, frame);
                        grown->setLookMode(Quoblin::LOOK_RANDOM);
                        member = grown;
                    } else {
                        member = spawnEnemy<Quobling>();
                    }
                    spawner->add(member);
                    Navigator* navigator = member->getNavigator();
                    navigator->setOrientation(FACE_HEADING);
                    const float t = std::atan2(knot.y, knot.x);
                    queueNavCommand<NavBezier>(
                        navigator, [](NavBezier* flight) { flight->setSpeed(FLIGHT_SPEED, true); },
                        [&](NavBezier* flight) {
                            flight->addCurveVertex(V3(0.0f, 0.0f, 0.0f), V3(FLIGHT_TANGENT * std::cos(t),
                                                                            FLIGHT_TANGENT * std::sin(t), 0.0f));
                            flight->addCurveVertex(knot, V3(0.0f, FLIGHT_TANGENT, 0.0f));
                            flight->setDuration(FLIGHT_SECONDS);
                        });
                    queueNavCommand<NavGlueToGrid>(
                        navigator, [&](NavGlueToGrid* glue) { glue->setup(grid, m, r, false); },
                        [](NavGlueToGrid* glue) { glue->setRamp(GLUE_RAMP, GLUE_RAMP_RATE); });
                }
}
