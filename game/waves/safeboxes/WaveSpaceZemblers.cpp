// The march: a looping path of straight steps, the cover dropping in, the block easing down from
// high above onto the path's moving point with its marchers on its knots, and the saucer's wait
// and crossing repeated for as long as the wave lasts.
#include "game/waves/safeboxes/WaveSpaceZemblers.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/waves/WaveBuild.h"

namespace
{

constexpr float PI = 3.1415927f;
// The march path: straight chords (style 1), once round every 20 s, from half the half height
// down in steps of 40 units, 100 units wide.
constexpr int32_t CHORDS = 1;
constexpr float MARCH_RATE = 0.05f;
constexpr double MARCH_TOP = 0.5;
constexpr float MARCH_HALF_WIDTH = 50.0f;
constexpr float MARCH_STEP = 40.0f;
constexpr int32_t MARCH_STEPS = 4;
// The cover: four barriers turned upside down, dropping in 3 s from above the top (1.15 half
// heights) to half the half height below the centre, spread over 0.6 half widths either side.
constexpr int32_t COVER_COUNT = 4;
constexpr float COVER_HEALTH = 1.0f;
constexpr float COVER_SCALE = 1.0f;
constexpr double COVER_FROM = 1.15;
constexpr double COVER_TO = -0.5;
constexpr double COVER_SPREAD = 0.6;
constexpr float COVER_WIDTH = 1.2f;
constexpr float COVER_SPEED = 1.0f / 3.0f;
constexpr float COVER_DIVE = -100.0f;
// The block: 6 x 3 knots in 400 x 100 units, upright, easing down over 4 s (ramp kind 1) from
// two half heights up onto the path.
constexpr int32_t COLUMNS = 6;
constexpr int32_t ROWS = 3;
constexpr float BLOCK_WIDTH = 400.0f;
constexpr float BLOCK_HEIGHT = 100.0f;
constexpr float BLOCK_START = 2.0f;
constexpr int32_t BLOCK_RAMP = 1;
constexpr float BLOCK_RAMP_RATE = 0.25f;
constexpr int32_t UPRIGHT = 0;
// The marchers: metal bodies, frames 28, 32 and 36 by row.
constexpr int32_t BODY_FRAME = 28;
constexpr int32_t BODY_FRAME_PER_ROW = 4;
constexpr int32_t FACE_ARMORED = 3;
// The saucer: at 1.15 x 0.65 half heights, waiting 3 s beyond the left edge (1.1 half widths),
// crossing to as far beyond the right at 100 units a second, over and over.
constexpr double SAUCER_HEIGHT = 1.15 * 0.65;
constexpr double SAUCER_SIDE = 1.1;
constexpr double SAUCER_WAIT = 3.0;
constexpr float SAUCER_SPEED = 100.0f;
constexpr int32_t REPEAT_FOREVER = 1;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveSpaceZemblersCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveSpaceZemblers, Wave, 0xebab32fb);
ZEQ_REGISTER_CLASS_ID(RPCWaveSpaceZemblersCreateWave, RPC, 0x729dfec5);

WaveSpaceZemblers::WaveSpaceZemblers()
{
    nameTextId = STR_WAVESPACEZEMBLERS;
}

void WaveSpaceZemblers::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The zig-zag: right, down, left, down ... and straight back up to the start.
    auto* path = spawnWaveObject<PathRunner>([](PathRunner* p) { p->setup(CHORDS, MARCH_RATE, 0.0f); });
    const float top = scaled(MARCH_TOP, hh);
    for (int32_t step = 0; step < MARCH_STEPS; ++step) {
        const float y = top - MARCH_STEP * static_cast<float>(step);
        const float side = step % 2 == 0 ? MARCH_HALF_WIDTH : -MARCH_HALF_WIDTH;
        path->addVertex(V3(-side, y, 0.0f), V3());
        path->addVertex(V3(side, y, 0.0f), V3());
    }
    path->closePath();
    placeInLayer(path, enemyBackLayer());

    // Four barriers dropping in as cover, upside down.
    for (int32_t i = 0; i < COVER_COUNT; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(COVER_COUNT - 1);
        auto* barrier = spawnWaveObject<Barrier5Type2>(
            [](Barrier5Type2* b) { b->construct(nullptr, COVER_HEALTH, COVER_SCALE, 0.0f, PI); });
        placeInLayer(barrier, enemyLayer());
        barrier->setOptional();
        const float x = COVER_WIDTH * hw * t - scaled(COVER_SPREAD, hw);
        queueNavCommand<NavBezier>(
            barrier->getNavigator(), [](NavBezier* drop) { drop->setSpeed(COVER_SPEED, true); },
            [&](NavBezier* drop) {
                drop->addCurveVertex(V3(0.0f, scaled(COVER_FROM, hh), 0.0f), V3(0.0f, COVER_DIVE, 0.0f));
                drop->addCurveVertex(V3(x, scaled(COVER_TO, hh), 0.0f), V3(0.0f, COVER_DIVE, 0.0f));
            });
    }

    // The block, easing down from high above onto the path.
    auto* block = spawnEnemy<GridFormation>();
    block->setSize(COLUMNS, ROWS, BLOCK_WIDTH, BLOCK_HEIGHT);
    block->setHeadingAxis(true, false);
    block->syncKnots();
    placeInLayer(block, enemyLayer());
    Navigator* blockNavigator = block->getNavigator();
    blockNavigator->setOrientation(UPRIGHT);
    blockNavigator->gotoPoint(V3(0.0f, BLOCK_START * hh, 0.0f), 0.0f, nullptr);
    queueNavCommand<NavOnPath>(
        blockNavigator, [&](NavOnPath* march) { march->setup(path, 0.0f); },
        [](NavOnPath* march) { march->setRamp(BLOCK_RAMP, BLOCK_RAMP_RATE); });

    // The marchers, row by row, each on its knot from the start.
    for (int32_t r = 0; r < ROWS; ++r)
        for (int32_t c = 0; c < COLUMNS; ++c) {
            auto* marcher = spawnEnemy<QuoblinArmored>();
            marcher->setBodySkin(Quoblin::BODY_METAL, BODY_FRAME + BODY_FRAME_PER_ROW * r);
            marcher->setFace(FACE_ARMORED);
            marcher->setLookMode(Quoblin::LOOK_AT_PLAYER);
            placeInLayer(marcher, enemyLayer());
            queueNavCommand<NavGlueToGrid>(marcher->getNavigator(),
                                           [&](NavGlueToGrid* glue) { glue->setup(block, c, r, false); });
        }

    // The saucer: a wait beyond the left edge, a crossing beyond the right, for ever.
    const float saucerY = scaled(SAUCER_HEIGHT, hh);
    auto* saucer = spawnEnemy<UfoPilot>();
    placeInLayer(saucer, enemyLayer());
    Navigator* saucerNavigator = saucer->getNavigator();
    saucerNavigator->setOrientation(UPRIGHT);
    saucerNavigator->setLoopMode(REPEAT_FOREVER);
    queueNavCommand<NavFixedPoint>(
        saucerNavigator, [&](NavFixedPoint* wait) { wait->setup(V3(scaled(-SAUCER_SIDE, hw), saucerY, 0.0f), 0.0f); },
        [](NavFixedPoint* wait) { wait->setDuration(SAUCER_WAIT); });
    queueNavCommand<NavGoto>(saucerNavigator, [&](NavGoto* cross) {
        cross->setup(SAUCER_SPEED, false, V3(scaled(SAUCER_SIDE, hw), saucerY, 0.0f));
    });
}
