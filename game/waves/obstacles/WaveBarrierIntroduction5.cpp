// The belts: a looping path runner each, a timed queue letting its eight barriers out 0.1 s apart;
// a barrier drops onto the belt from above and then rides it an eighth of its length behind the
// one before. The grid: four row queues that start together 2.4 s after the build.
#include "game/waves/obstacles/WaveBarrierIntroduction5.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavMath.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr float HALF_TURN = std::numbers::pi_v<float>;
constexpr float QUARTER_TURN = std::numbers::pi_v<float> / 2.0f;
constexpr int32_t BELT_COUNT = 2;
constexpr int32_t BARRIERS_PER_BELT = 8;
// A belt: one lap in 32 s; its ends beyond the side edges (a fraction of the half visible width),
// 50 units above the belt's line; each belt this fraction of the half visible height below the one
// before; tangents in world units, sagging between the ends.
constexpr float BELT_RATE = 1.0f / 32.0f;
constexpr double BELT_SIDE = 1.1;
constexpr double BELT_DROP = -0.15;
constexpr float BELT_LIFT = 50.0f;
constexpr float BELT_TANGENT_ALONG = 200.0f;
constexpr float BELT_SAG = 100.0f;
// The queues: one at a time, this far apart, never forced.
constexpr int32_t PER_RELEASE = 1;
constexpr double RELEASE_SECONDS = 0.1;
constexpr double ROW_START_SECONDS = 2.4;
// The barriers: plain size and health, lying flat.
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
// Everything drops in from this fraction of the half visible height, straight down.
constexpr double ENTRY_HEIGHT = 1.15;
constexpr float ENTRY_DIVE = -100.0f;
// A barrier's drop onto its belt: over the left half for the first belt, the right for the second
// (a fraction of the half visible width), cut off after 2 s; then onto the belt eased in (ramp kind 2).
constexpr double BARRIER_ENTRY_SIDE = -0.5;
constexpr float BARRIER_ENTRY_SPEED = 1.0f / 3.0f;
constexpr double BARRIER_ENTRY_SECONDS = 2.0;
constexpr int32_t BELT_RAMP = 2;
constexpr float BELT_RAMP_RATE = 1.0f;
// The grid: 4 x 4 over 250 x 150 units, swaying 25 units sideways, a quarter cycle a second, its
// centre at this fraction of the half visible height.
constexpr int32_t GRID_SIDE = 4;
constexpr float GRID_WIDTH = 250.0f;
constexpr float GRID_HEIGHT = 150.0f;
constexpr float SWAY_AMPLITUDE = 25.0f;
constexpr double SWAY_RATE = std::numbers::pi / 2.0;
constexpr float SWAY_CORNERS[8] = {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
constexpr double GRID_POST = 0.5;
// A row's creatures dive in from its side (0.9 of the half visible width for the first pair of
// rows, 0.4 less for the second), swing in sideways, are cut off after 1.5 s and eased onto their
// knots (ramp kind 2).
constexpr double ROW_ENTRY_SIDE = 0.9;
constexpr double ROW_ENTRY_STEP = 0.4;
constexpr float CREATURE_ENTRY_SPEED = 0.5f;
constexpr float ARRIVAL_SWING = 100.0f;
constexpr double CREATURE_ENTRY_SECONDS = 1.5;
constexpr int32_t GLUE_RAMP = 2;
constexpr float GLUE_RAMP_RATE = 2.0f;
// The grown creatures' body frame in row r: 32 + 2r.
constexpr int32_t BODY_FRAME_BASE = 32;
constexpr int32_t BODY_FRAME_PER_ROW = 2;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveBarrierIntroduction5CreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBarrierIntroduction5, Wave, 0xb14ca1d1);
ZEQ_REGISTER_CLASS_ID(RPCWaveBarrierIntroduction5CreateWave, RPC, 0x8f95a35b);

WaveBarrierIntroduction5::WaveBarrierIntroduction5()
{
    nameTextId = STR_WAVEBARRIERINTRODUCTION5;
}

void WaveBarrierIntroduction5::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    const float entryHeight = scaled(ENTRY_HEIGHT, hh);

    for (int32_t b = 0; b < BELT_COUNT; ++b) {
        // The first belt runs right to left, the second left to right, a little lower.
        const float s = static_cast<float>(2 * (b % 2) - 1);
        const float beltY = scaled(BELT_DROP * b, hh);
        auto* belt = spawnWaveObject<PathRunner>(
            [s](PathRunner* r) { r->setup(BezierPath::STYLE_CUBIC, BELT_RATE, -s * QUARTER_TURN); });
        placeInLayer(belt, enemyBackLayer());
        belt->setLoop(true);
        belt->addVertex(V3(-scaled(BELT_SIDE, hw) * s, beltY + BELT_LIFT, 0.0f),
                        V3(BELT_TANGENT_ALONG * s, -BELT_SAG, 0.0f));
        belt->addVertex(V3(scaled(BELT_SIDE, hw) * s, beltY + BELT_LIFT, 0.0f),
                        V3(BELT_TANGENT_ALONG * s, BELT_SAG, 0.0f));

        auto* barriers = spawnWaveObject<EnemyQueueTimed>(
            [](EnemyQueueTimed* q) { q->construct(PER_RELEASE, false, 0.0, RELEASE_SECONDS, RELEASE_SECONDS); });
        placeInLayer(barriers, enemyLayer());

        const V3 entry(scaled(BARRIER_ENTRY_SIDE, hw) + hw * static_cast<float>(b), entryHeight, 0.0f);
        for (int32_t j = 0; j < BARRIERS_PER_BELT; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(BARRIERS_PER_BELT);
            auto* barrier = spawnWaveObject<Barrier5Type0>(
                [](Barrier5Type0* barrier) { barrier->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, 0.0f, 0.0f); });
            barriers->add(barrier);
            barrier->setOptional();
            Navigator* navigator = barrier->getNavigator();

            // Down onto the belt's line, spread over the screen in the order of their places.
            const V3 onBelt(s * hw * (static_cast<float>(j) / 4.0f - 1.0f), beltY, 0.0f);
            queueNavCommand<NavBezier>(
                navigator, [](NavBezier* drop) { drop->setSpeed(BARRIER_ENTRY_SPEED, true); },
                [&](NavBezier* drop) {
                    drop->addCurveVertex(entry, V3(0.0f, ENTRY_DIVE, 0.0f));
                    drop->addCurveVertex(onBelt, V3(0.0f, ENTRY_DIVE, 0.0f));
                    drop->setDuration(BARRIER_ENTRY_SECONDS);
                });
            queueNavCommand<NavOnPath>(
                navigator, [&](NavOnPath* ride) { ride->setup(belt, t); },
                [](NavOnPath* ride) { ride->setRamp(BELT_RAMP, BELT_RAMP_RATE); });
        }
    }

    // A 4 x 4 grid swaying sideways, its rows' phases half a cycle apart, its columns' too.
    auto* grid = spawnEnemy<GridFormation>();
    grid->setSize(GRID_SIDE, GRID_SIDE, GRID_WIDTH, GRID_HEIGHT);
    grid->setHeadingAxis(true, false);
    grid->setWaveDeformation(0.0f, SWAY_AMPLITUDE, HALF_TURN, HALF_TURN, SWAY_RATE, SWAY_CORNERS);
    grid->syncKnots();
    placeInLayer(grid, enemyLayer());
    const V3 post(0.0f, scaled(GRID_POST, hh), 0.0f);
    grid->getNavigator()->gotoPoint(post, 0.0f, nullptr);

    for (int32_t r = 0; r < GRID_SIDE; ++r) {
        // Rows 0 to 3 dive in at -0.9, +0.9, -0.5 and +0.5 of the half width; even rows fill from
        // the right-hand knot, odd ones from the left.
        const int32_t side = 2 * (r % 2) - 1;
        const float rowEntryX = scaled(side * (ROW_ENTRY_SIDE - ROW_ENTRY_STEP * (r / 2)), hw);
        auto* row = spawnWaveObject<EnemyQueueTimed>([](EnemyQueueTimed* q) {
            q->construct(PER_RELEASE, false, ROW_START_SECONDS, RELEASE_SECONDS, RELEASE_SECONDS);
        });
        placeInLayer(row, enemyLayer());

        for (int32_t c = 0; c < GRID_SIDE; ++c) {
            const int32_t k = r % 2 == 0 ? GRID_SIDE - 1 - c : c;
            // The grid is nowhere near its post yet: its knot in its own frame, moved to the post.
            const V3 target = nav::add(grid->getKnotPosition(k, r, nullptr, true), post);
            auto* creature = spawnEnemy<Quoblin>();
            creature->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_BASE + BODY_FRAME_PER_ROW * r);
            creature->setLookMode(Quoblin::LOOK_AT_PLAYER);
            row->add(creature);
            Navigator* navigator = creature->getNavigator();
            queueNavCommand<NavBezier>(
                navigator, [](NavBezier* flyIn) { flyIn->setSpeed(CREATURE_ENTRY_SPEED, true); },
                [&](NavBezier* flyIn) {
                    flyIn->addCurveVertex(V3(rowEntryX, entryHeight, 0.0f), V3(0.0f, ENTRY_DIVE, 0.0f));
                    flyIn->addCurveVertex(target, V3(-ARRIVAL_SWING * static_cast<float>(side), 0.0f, 0.0f));
                    flyIn->setDuration(CREATURE_ENTRY_SECONDS);
                });
            queueNavCommand<NavGlueToGrid>(
                navigator, [&](NavGlueToGrid* hold) { hold->setup(grid, k, r, false); },
                [](NavGlueToGrid* hold) { hold->setRamp(GLUE_RAMP, GLUE_RAMP_RATE); });
        }
    }
}
