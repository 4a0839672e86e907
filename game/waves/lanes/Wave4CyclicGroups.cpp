// The path: a still runner whose closed curve leaves the top centre to the right, swings through
// the right, the centre and the left at mid height and back up. Per group a 3 x 4 grid that sways
// up and down, starting two half heights up, joining the path in 6 s at its quarter and cycling
// four quarter segments (loop mode 3 drops the start point and the join); then its twelve units,
// column by column, each glued to its knot.
#include "game/waves/lanes/Wave4CyclicGroups.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/DamageSkinEnemy.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;

// The path: cubic and still; its side points two thirds of a half width out at mid height.
constexpr int32_t PATH_STYLE = 0;
constexpr double PATH_SIDE = 0.666;
constexpr float TOP_TANGENT = 400.0f;
constexpr float DOWN_TANGENT = -100.0f;

// The grids: 3 columns over 105 units, 4 rows over 200, swaying 5 units up and down only, half a
// sway between neighbours, half a sway a second; waiting two half heights up.
constexpr int32_t COLUMNS = 3;
constexpr int32_t ROWS = 4;
constexpr float GRID_WIDTH = 105.0f;
constexpr float GRID_HEIGHT = 200.0f;
constexpr float SWAY_AMPLITUDE = 5.0f;
constexpr float SWAY_STEP = PI;
constexpr double SWAY_RATE = std::numbers::pi;
constexpr float SWAY_CORNERS[8] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
constexpr double GRID_START = 2.0;
// Loop mode 3: the start point and the join run once, then the travel commands cycle.
constexpr int32_t CYCLE_AFTER_JOIN = 3;
// The join: 6 s, taken over within 6 s (ramp kind 3).
constexpr int32_t JOIN_RAMP = 3;
constexpr float JOIN_RAMP_RATE = 1.0f / 6.0f;
constexpr double JOIN_SECONDS = 6.0;
// A quarter every 6 s, eased (kind 6).
constexpr int32_t TRAVEL_EASING = 6;
constexpr float TRAVEL_SPEED = 1.0f / 6.0f;

// The first use's creatures: plain bodies, the frame 8 further back per group from -4, tinted
// lighter row by row from 0.6, watching the player, tilting half. The two middle-column units of
// rows 1 and 2 are eggs at 0.8 of full size (no coin of their own) whose creature, once free,
// flies at 100 units a second to a random point of the box (fractions of the half visible size).
constexpr int32_t FRAME_FIRST = -4;
constexpr int32_t FRAME_PER_GROUP = 8;
constexpr float TINT_FIRST = 0.6f;
constexpr float TINT_GROWTH = 0.4f;
constexpr int32_t TILT_HALF = 1;
constexpr float EGG_SCALE = 0.8f;
constexpr int32_t EGG_COIN = 0;
constexpr int32_t REPEAT_FOR_EVER = 2;
constexpr float ROAM_SPEED = 100.0f;
constexpr float ROAM_LEFT = -0.8f;
constexpr float ROAM_TOP = 0.8f;
constexpr float ROAM_RIGHT = 0.8f;
constexpr float ROAM_BOTTOM = -0.5f;
constexpr float ROAM_HANDLE = 200.0f;
// The repeat's heavy creatures: the pilot body with face 1, the frame twice column plus row; the
// spheres at full health and size, no span, turned by a shared draw.
constexpr int32_t HEAVY_FACE = 1;
constexpr float SPHERE_HEALTH = 1.0f;
constexpr float SPHERE_SCALE = 1.0f;

// The two middle knots that hold an egg, or a sphere on the repeat.
bool isMiddleKnot(int32_t column, int32_t row)
{
    return column == 1 && (row == 1 || row == 2);
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave4CyclicGroupsStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWave4CyclicGroupsCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave4CyclicGroups, Wave, 0x318b2e3e);
ZEQ_REGISTER_CLASS_ID(RPCWave4CyclicGroupsStart, RPC, 0x0c1a92af);
ZEQ_REGISTER_CLASS_ID(RPCWave4CyclicGroupsCreateWave, RPC, 0x5b5c8a28);

Wave4CyclicGroups::Wave4CyclicGroups()
{
    nameTextId = STR_WAVE4CYCLICGROUPS;
}

void Wave4CyclicGroups::local_createWave()
{
    using namespace wavebuild;

    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    NetRandom& random = role->netRandom;
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The still path: top centre, right, centre, left, and closed back to the top.
    auto* path = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(PATH_STYLE, 0.0f, 0.0f); });
    placeInLayer(path, enemyBackLayer());
    const V3 down(0.0f, DOWN_TANGENT, 0.0f);
    path->addVertex(V3(0.0f, hh, 0.0f), V3(TOP_TANGENT, 0.0f, 0.0f));
    path->addVertex(V3(scaled(PATH_SIDE, hw), 0.0f, 0.0f), down);
    path->addVertex(V3(0.0f, 0.0f, 0.0f), down);
    path->addVertex(V3(scaled(-PATH_SIDE, hw), 0.0f, 0.0f), down);
    path->closePath();

    for (int32_t g = 0; g < GROUP_COUNT; ++g) {
        // A 3 x 4 grid from far above onto quarter g, then round the path a quarter at a time.
        auto* grid = spawnEnemy<GridFormation>();
        grid->setSize(COLUMNS, ROWS, GRID_WIDTH, GRID_HEIGHT);
        grid->setHeadingAxis(false, false);
        grid->setWaveDeformation(0.0f, SWAY_AMPLITUDE, SWAY_STEP, SWAY_STEP, SWAY_RATE, SWAY_CORNERS);
        grid->syncKnots();
        Navigator* gridNavigator = grid->getNavigator();
        gridNavigator->gotoPoint(V3(0.0f, scaled(GRID_START, hh), 0.0f), 0.0f, nullptr);
        gridNavigator->setLoopMode(CYCLE_AFTER_JOIN);
        placeInLayer(grid, enemyLayer());
        queueNavCommand<NavOnPath>(
            gridNavigator, [&](NavOnPath* join) { join->setup(path, QUARTERS[g]); },
            [](NavOnPath* join) {
                join->setRamp(JOIN_RAMP, JOIN_RAMP_RATE);
                join->setDuration(JOIN_SECONDS);
            });
        for (int32_t k = 0; k < GROUP_COUNT; ++k) {
            const int32_t q = (g + k) % GROUP_COUNT;
            queueNavCommand<NavPathSegment>(gridNavigator, [&](NavPathSegment* travel) {
                travel->setup(path, QUARTERS[q], QUARTERS[q + 1], TRAVEL_EASING, TRAVEL_SPEED, true);
            });
        }

        // The units, column by column, each glued to its knot.
        for (int32_t c = 0; c < COLUMNS; ++c) {
            for (int32_t r = 0; r < ROWS; ++r) {
                Enemy* unit = nullptr;
                if (repeatIndex == 0) {
                    auto* creature = spawnEnemy<Quoblin>();
                    creature->setBodySkin(Quoblin::BODY_PLAIN, FRAME_FIRST - FRAME_PER_GROUP * g);
                    creature->setTint(TINT_FIRST + TINT_GROWTH * static_cast<float>(r) / 3.0f);
                    creature->setLookMode(Quoblin::LOOK_AT_PLAYER);
                    creature->getNavigator()->setOrientation(TILT_HALF);
                    unit = creature;
                    if (isMiddleKnot(c, r)) {
                        // In an egg; set free, the creature roams once to a point of the box.
                        auto* egg =
                            spawnWaveObject<EggShellBonus>([](EggShellBonus* e) { e->construct(EGG_SCALE, EGG_COIN); });
                        egg->getNavigator()->setLoopMode(REPEAT_FOR_EVER);
                        egg->setContents(creature);
                        queueNavCommand<NavCurveFollow>(creature->getNavigator(), [](NavCurveFollow* roam) {
                            roam->setup(ROAM_SPEED, false, ROAM_LEFT, ROAM_TOP, ROAM_RIGHT, ROAM_BOTTOM, ROAM_HANDLE);
                        });
                        unit = egg;
                    }
                } else if (isMiddleKnot(c, r)) {
                    auto* sphere = spawnWaveObject<BarrierSphere>([&](BarrierSphere* s) {
                        const float turn = random.getF(2.0f * PI);
                        s->construct(nullptr, SPHERE_HEALTH, SPHERE_SCALE, 0.0f, turn);
                    });
                    sphere->setOptional();
                    unit = sphere;
                } else {
                    auto* heavy = spawnEnemy<QuoblinHeavy>();
                    heavy->setFace(HEAVY_FACE);
                    heavy->setBodySkin(Quoblin::BODY_PILOT, 2 * (c + r));
                    heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
                    heavy->getNavigator()->setOrientation(TILT_HALF);
                    unit = heavy;
                }
                placeInLayer(unit, enemyLayer());
                queueNavCommand<NavGlueToGrid>(unit->getNavigator(),
                                               [&](NavGlueToGrid* hold) { hold->setup(grid, c, r, false); });
            }
        }
    }
}
