// The inverted U: a keep-one queue of group leaders; each group's two grids ride a five-point
// curve once in 24 s (off their path line, so the rows cross at different heights) and are removed
// at its end, and their creatures with them.
#include "game/waves/plain/WaveUShape.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/session/GameHelpers.h"
#include "game/waves/WaveBuild.h"

namespace
{

constexpr int32_t GROUP_COUNT = 3;
constexpr int32_t GROUPS_AT_ONCE = 1;
// The danger strips: fractions of the screen (in pixels, then times the zoom) left and right of
// the centre and below it, and their size.
constexpr double WARNING_SIDE = 0.7;
constexpr double WARNING_DEPTH = -0.7;
constexpr double HALF = 0.5;
constexpr float WARNING_SIZE = 100.0f;
// A block: 12 x 2 knots, world units across and down.
constexpr int32_t BLOCK_COLUMNS = 12;
constexpr int32_t BLOCK_ROWS = 2;
constexpr float BLOCK_WIDTH = 550.0f;
constexpr float BLOCK_HEIGHT = 100.0f;
constexpr int32_t NO_TILT = 0;
// The path: once in 24 s, eased (kind 12); the block laid half a height off its line.
constexpr float PATH_SPEED = 1.0f / 24.0f;
constexpr int32_t PATH_EASING = 12;
constexpr float OFF_CENTRE = 0.5f;
constexpr int32_t OFF_CENTRE_INTERPOLATION = 1;
// Its points: the sides at a fraction of the half visible width, the bottom ends far below (in
// half visible heights), the screen's bottom edge, and the top; tangents in world units.
constexpr double PATH_SIDE = 0.75;
constexpr double PATH_EDGE = 1.15;
constexpr double PATH_DEPTH = -2.2;
constexpr double PATH_TOP = 0.5;
constexpr float PATH_END_TANGENT = 1.0f;
constexpr float PATH_TANGENT = 200.0f;
// Group k's grown creatures sit where (column + row) mod (4 - k) is 0.
constexpr int32_t GROWN_PATTERN_BASE = 4;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveUShapeStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveUShapeCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveUShape, Wave, 0x942f5d99);
ZEQ_REGISTER_CLASS_ID(RPCWaveUShapeStart, RPC, 0xe729ddca);
ZEQ_REGISTER_CLASS_ID(RPCWaveUShapeCreateWave, RPC, 0x03833323);

WaveUShape::WaveUShape()
{
    nameTextId = STR_WAVEUSHAPE;
}

void WaveUShape::local_start()
{
    Wave::local_start();
    // Where the blocks come up and go down: danger on both sides below the centre.
    const double w = static_cast<double>(gameScreenWidth());
    const double h = static_cast<double>(gameScreenHeight());
    const float y = static_cast<float>(h * WARNING_DEPTH * HALF) * zoom;
    showWarning(V3(static_cast<float>(w * -WARNING_SIDE * HALF) * zoom, y, 0.0f), WARNING_SIZE, false);
    showWarning(V3(static_cast<float>(w * WARNING_SIDE * HALF) * zoom, y, 0.0f), WARNING_SIZE, false);
}

void WaveUShape::local_createWave()
{
    using namespace wavebuild;

    const double w = static_cast<double>(halfVisibleWidth());
    const double h = static_cast<double>(halfVisibleHeight());

    // One group at a time: the next when the leader before it is gone.
    auto* groups = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(GROUPS_AT_ONCE); });
    placeInLayer(groups, enemyLayer());

    for (int32_t k = 0; k < GROUP_COUNT; ++k) {
        NavEnemy* leader = spawnGroupLeader();
        groups->add(leader);
        NavEnemy* holder = spawnGroupLeader();
        leader->addMember(holder);

        for (int32_t i = 0; i < 2; ++i) {
            // s = -1: up on the left, over and down on the right; s = +1 mirrors it.
            const int32_t s = 2 * i - 1;
            auto* grid = spawnEnemy<GridFormation>();
            grid->setSize(BLOCK_COLUMNS, BLOCK_ROWS, BLOCK_WIDTH, BLOCK_HEIGHT);
            grid->syncKnots();
            grid->setLinkedObject(holder);
            leader->addMember(grid);
            Navigator* navigator = grid->getNavigator();
            navigator->setOrientation(NO_TILT);

            const float side = static_cast<float>(w * (PATH_SIDE * s));
            const float otherSide = static_cast<float>(w * (PATH_SIDE * -s));
            const float depth = static_cast<float>(h * PATH_EDGE * PATH_DEPTH);
            const float edge = static_cast<float>(-(h * PATH_EDGE));
            const float top = static_cast<float>(h * PATH_TOP);
            queueNavCommand<NavGotoBezier>(
                navigator, [](NavGotoBezier* path) { path->setSpeed(PATH_SPEED, true); },
                [&](NavGotoBezier* path) {
                    path->setOffCenter(OFF_CENTRE, OFF_CENTRE, OFF_CENTRE_INTERPOLATION);
                    path->addCurveVertex(V3(side, depth, 0.0f), V3(0.0f, PATH_END_TANGENT, 0.0f));
                    path->addCurveVertex(V3(side, edge, 0.0f), V3(0.0f, PATH_TANGENT, 0.0f));
                    path->addCurveVertex(V3(0.0f, top, 0.0f), V3(-PATH_TANGENT * static_cast<float>(s), 0.0f, 0.0f));
                    path->addCurveVertex(V3(otherSide, edge, 0.0f), V3(0.0f, -PATH_TANGENT, 0.0f));
                    path->addCurveVertex(V3(otherSide, depth, 0.0f), V3(0.0f, -PATH_END_TANGENT, 0.0f));
                    path->setEasing(PATH_EASING);
                });
            queueKill(navigator);

            // The block's creatures, column by column.
            for (int32_t c = 0; c < BLOCK_COLUMNS; ++c)
                for (int32_t r = 0; r < BLOCK_ROWS; ++r) {
                    Enemy* creature = nullptr;
                    if ((c + r) % (GROWN_PATTERN_BASE - k) == 0) {
                        auto* grown = spawnEnemy<Quoblin>();
                        grown->setBodySkin(Quoblin::BODY_PLAIN, 0);
                        grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                        creature = grown;
                    } else {
                        creature = spawnEnemy<Quobling>();
                    }
                    holder->addMember(creature);
                    queueNavCommand<NavGlueToGrid>(creature->getNavigator(),
                                                   [&](NavGlueToGrid* glue) { glue->setup(grid, c, r, false); });
                }
        }
    }
}
