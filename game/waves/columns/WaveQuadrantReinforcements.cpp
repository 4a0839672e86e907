// The quadrants: the rippling grid, and per quadrant a keep-one queue of six timed queues, one a
// group, that let their members out a tenth of a second apart. A group's block starts at the
// quadrant's knot nearest the grid's centre and grows away from it, so each group re-takes the
// knots of the ones before and adds more; the barrier spheres' turns are the wave's only draws.
#include "game/waves/columns/WaveQuadrantReinforcements.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/DamageSkinEnemy.h"
#include "game/waves/WaveBuild.h"

#include <algorithm>
#include <numbers>

namespace
{

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
// The grid: 12 x 6 knots over 600 x 250 units, headings along its rows, held 0.35 half visible
// heights above the centre; a ripple without fall-off from 250 units below its centre, 50 units
// deep, 100 units a radian, a quarter turn a second.
constexpr int32_t COLUMNS = 12;
constexpr int32_t ROWS = 6;
constexpr float GRID_WIDTH = 600.0f;
constexpr float GRID_HEIGHT = 250.0f;
constexpr double GRID_HEIGHT_ABOVE = 0.35;
constexpr float RIPPLE_DEPTH = -250.0f;
constexpr float RIPPLE_AMPLITUDE = 50.0f;
constexpr float RIPPLE_WAVELENGTH = 100.0f;
constexpr float RIPPLE_NO_FALL_OFF = -1.0f;
constexpr double RIPPLE_RATE = std::numbers::pi_v<float> / 4.0f;
// Per quadrant one group out at a time, its members a tenth of a second apart.
constexpr int32_t QUADRANTS = 4;
constexpr int32_t GROUPS = 6;
constexpr int32_t GROUPS_AT_ONCE = 1;
constexpr int32_t MEMBERS_PER_RELEASE = 1;
constexpr double FIRST_RELEASE = 0.0;
constexpr double RELEASE_SECONDS = 0.1;
// The quadrant's innermost knot: columns 5 (left) and 6 (right), rows 2 (upper) and 3 (lower); a
// block grows to at most 6 x 3.
constexpr int32_t LEFT_INNER_COLUMN = 5;
constexpr int32_t RIGHT_INNER_COLUMN = 6;
constexpr int32_t MIDDLE_ROW = 3;
constexpr int32_t MAX_BLOCK_COLUMNS = 6;
constexpr int32_t MAX_BLOCK_ROWS = 3;
// The members' looks: plain size and health for the spheres; the creatures' body frames counted
// back from the end of their sheets.
constexpr float SPHERE_HEALTH = 1.0f;
constexpr float SPHERE_SCALE = 1.0f;
constexpr float SPHERE_BEND = 0.0f;
constexpr int32_t ARMOURED_FRAME = -12;
constexpr int32_t ARMOURED_FACE = 3;
constexpr int32_t HEAVY_FRAME = -8;
constexpr int32_t PILOT_FACE = 1;
constexpr int32_t PLAIN_FRAME = -4;
// The entry: from beyond the quadrant's corner (fractions of the half visible sizes) towards the
// knot's offset from the grid's centre, half the curve in the second it lasts; then an ease
// (kind 2) onto the knot itself.
constexpr double ENTRY_SIDE = 1.1;
constexpr double ENTRY_HEIGHT = 1.15;
constexpr float ENTRY_SPEED = 0.5f;
constexpr float ENTRY_TANGENT = 400.0f;
constexpr float ARRIVAL_TANGENT = 100.0f;
constexpr double ENTRY_SECONDS = 1.0;
constexpr int32_t HOLD_EASING = 2;
constexpr float HOLD_RATE = 1.0f;

enum Group : int32_t { SPHERE = 0, ARMOURED = 1, HEAVY = 2, PLAIN = 3 };

// A member of group k; the spheres' turns come from the shared generator.
Enemy* spawnMember(int32_t k)
{
    using namespace wavebuild;
    switch (k) {
    case SPHERE:
        return spawnWaveObject<BarrierSphere>([](BarrierSphere* sphere) {
            NetRandom& random = THEROLE->netRandom;
            sphere->construct(nullptr, SPHERE_HEALTH, SPHERE_SCALE, SPHERE_BEND, random.getF(TWO_PI));
        });
    case ARMOURED: {
        auto* armoured = spawnEnemy<QuoblinArmored>();
        armoured->setBodySkin(Quoblin::BODY_METAL, ARMOURED_FRAME);
        armoured->setFace(ARMOURED_FACE);
        armoured->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return armoured;
    }
    case HEAVY: {
        auto* heavy = spawnEnemy<QuoblinHeavy>();
        heavy->setFace(PILOT_FACE);
        heavy->setBodySkin(Quoblin::BODY_PILOT, HEAVY_FRAME);
        heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return heavy;
    }
    case PLAIN: {
        auto* grown = spawnEnemy<Quoblin>();
        grown->setBodySkin(Quoblin::BODY_PLAIN, PLAIN_FRAME);
        grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return grown;
    }
    default:
        return spawnEnemy<Quobling>();
    }
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveQuadrantReinforcementsCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveQuadrantReinforcements, Wave, 0xf87f7457);
ZEQ_REGISTER_CLASS_ID(RPCWaveQuadrantReinforcementsCreateWave, RPC, 0x733a1f21);

WaveQuadrantReinforcements::WaveQuadrantReinforcements()
{
    nameTextId = STR_WAVEQUADRANTREINFORCEMENTS;
}

void WaveQuadrantReinforcements::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The grid in the upper middle, rippling up from below.
    auto* grid = spawnEnemy<GridFormation>();
    grid->setSize(COLUMNS, ROWS, GRID_WIDTH, GRID_HEIGHT);
    grid->setHeadingAxis(true, false);
    grid->setRipple(V3(0.0f, RIPPLE_DEPTH, 0.0f), 0.0f, RIPPLE_AMPLITUDE, RIPPLE_WAVELENGTH, RIPPLE_NO_FALL_OFF, false,
                    RIPPLE_RATE);
    grid->syncKnots();
    placeInLayer(grid, enemyLayer());
    grid->getNavigator()->gotoPoint(V3(0.0f, scaled(GRID_HEIGHT_ABOVE, hh), 0.0f), 0.0f, nullptr);

    // Upper left, upper right, lower left, lower right.
    for (int32_t q = 0; q < QUADRANTS; ++q) {
        const int32_t sx = q % 2 == 0 ? -1 : 1;
        const int32_t sy = q < 2 ? 1 : -1;
        const int32_t innerColumn = sx < 0 ? LEFT_INNER_COLUMN : RIGHT_INNER_COLUMN;
        const V3 corner(scaled(ENTRY_SIDE * sx, hw), scaled(ENTRY_HEIGHT * sy, hh), 0.0f);

        auto* groups = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* k) { k->construct(GROUPS_AT_ONCE); });
        placeInLayer(groups, enemyLayer());

        int32_t blockColumns = 1;
        int32_t blockRows = 1;
        for (int32_t k = 0; k < GROUPS; ++k) {
            auto* group = spawnWaveObject<EnemyQueueTimed>([](EnemyQueueTimed* t) {
                t->construct(MEMBERS_PER_RELEASE, false, FIRST_RELEASE, RELEASE_SECONDS, RELEASE_SECONDS);
            });
            groups->add(group);

            // Row by row, outermost row first above the middle and innermost first below it.
            for (int32_t j = 0; j < blockRows; ++j)
                for (int32_t m = 0; m < blockColumns; ++m) {
                    const int32_t column = innerColumn + m * sx;
                    const int32_t row = sy > 0 ? MIDDLE_ROW - blockRows + j : MIDDLE_ROW + j;
                    const V3 knot = grid->getKnotPosition(column, row, nullptr, true);
                    Enemy* member = spawnMember(k);
                    group->add(member);
                    Navigator* navigator = member->getNavigator();
                    queueNavCommand<NavBezier>(
                        navigator, [](NavBezier* entry) { entry->setSpeed(ENTRY_SPEED, true); },
                        [&](NavBezier* entry) {
                            entry->addCurveVertex(corner, V3(0.0f, -ENTRY_TANGENT * static_cast<float>(sy), 0.0f));
                            entry->addCurveVertex(knot, V3(-ARRIVAL_TANGENT * static_cast<float>(sx), 0.0f, 0.0f));
                            entry->setDuration(ENTRY_SECONDS);
                        });
                    queueNavCommand<NavGlueToGrid>(
                        navigator, [&](NavGlueToGrid* hold) { hold->setup(grid, column, row, false); },
                        [](NavGlueToGrid* hold) { hold->setRamp(HOLD_EASING, HOLD_RATE); });
                }

            // Twice as wide after an even group, a row deeper after an odd one.
            if (k % 2 == 0)
                blockColumns = std::min(2 * blockColumns, MAX_BLOCK_COLUMNS);
            else
                blockRows = std::min(blockRows + 1, MAX_BLOCK_ROWS);
        }
    }
}
