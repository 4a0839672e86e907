// The compass: each formation is a group in the enemy layer holding a subgroup and a 6 x 4 grid
// halfway to the edge in the state's direction; the subgroup holds four row queues of six that
// send their creatures along the row's curve onto its knots (eggs holding heavy creatures, heavy,
// grown and young creatures, row by row). The grid leaves once the subgroup is gone, and the group
// once both are.
#include "game/waves/traffic/Wave4CardinalDirections.h"

#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/session/GameController.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;
// The camera heading of states 1 to 4: up, left, down, right; the turn takes 1 s.
constexpr float HEADINGS[4] = {PI / 2.0f, PI, -PI / 2.0f, 0.0f};
constexpr float TURN_RATE = 1.0f;
// The grid's centre: halfway from the centre to the edge ahead.
constexpr double CENTRE_DISTANCE = 0.5;
// The grid: 6 x 4 knots over 250 x 150 units, swaying 20 units, half a turn between neighbours,
// half a sway a second, in full on the first row and fading out towards the last.
constexpr int32_t COLUMNS = 6;
constexpr int32_t ROWS = 4;
constexpr float GRID_WIDTH = 250.0f;
constexpr float GRID_HEIGHT = 150.0f;
constexpr float SWAY_AMPLITUDE = 20.0f;
constexpr float SWAY_STEP = PI;
constexpr double SWAY_RATE = std::numbers::pi;
constexpr float SWAY_CORNERS[8] = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
// The rows: each starts 0.6 s after the one before, its creatures 0.1 s apart.
constexpr double ROW_DELAY = 0.6;
constexpr double CREATURE_SPACING = 0.1;
constexpr int32_t CREATURES_PER_RELEASE = 1;
// A row's entry: from 1.5 half visible heights out, 45 degrees to one side of the heading (the
// side alternating by row), leaving against the heading and arriving across it; half the curve a
// second, cut off after 1 s; the knot takes over within 1 s (ramp kind 2).
constexpr double ENTRY_DISTANCE = 1.5;
constexpr float ENTRY_SIDE_ANGLE = PI / 4.0f;
constexpr float ENTRY_TANGENT = 400.0f;
constexpr float ARRIVAL_TANGENT = 100.0f;
constexpr float ENTRY_SPEED = 0.5f;
constexpr double ENTRY_SECONDS = 1.0;
constexpr int32_t GLUE_RAMP = 2;
constexpr float GLUE_RAMP_RATE = 1.0f;
// The creatures' looks: heavy ones in the pilot body with face 1, grown ones plain; body frame
// 6 per state; all watch the player.
constexpr int32_t HEAVY_FACE = 1;
constexpr int32_t BODY_FRAME_PER_STATE = 6;
// The eggs of the first row: 0.8 of full size, no coin of their own. A heavy creature set free
// flies at 100 units per second to a random point of the box (fractions of the half visible
// size), and on to another for ever.
constexpr float EGG_SCALE = 0.8f;
constexpr int32_t EGG_COIN = 0;
constexpr int32_t TILT_HALF = 1;
constexpr int32_t REPEAT_FOR_EVER = 2;
constexpr float ROAM_SPEED = 100.0f;
constexpr float ROAM_LEFT = -0.8f;
constexpr float ROAM_TOP = 0.8f;
constexpr float ROAM_RIGHT = 0.8f;
constexpr float ROAM_BOTTOM = -0.5f;
constexpr float ROAM_HANDLE = 200.0f;

V3 polar(float length, float angle)
{
    return V3(length * std::cos(angle), length * std::sin(angle), 0.0f);
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave4CardinalDirectionsCreateWave, &Wave::local_createFormation);
KZ5_DECLARE_WAVE_CALL(RPCWave4CardinalDirectionsOnStateChange, &Wave::local_onStateChange);

ZEQ_REGISTER_CLASS_ID(Wave4CardinalDirections, Wave, 0x11fb9999);
ZEQ_REGISTER_CLASS_ID(RPCWave4CardinalDirectionsCreateWave, RPC, 0x028b81a3);
ZEQ_REGISTER_CLASS_ID(RPCWave4CardinalDirectionsOnStateChange, RPC, 0x44024500);

Wave4CardinalDirections::Wave4CardinalDirections()
{
    nameTextId = STR_WAVE4CARDINALDIRECTIONS;
}

float Wave4CardinalDirections::headingOf(int32_t formationState)
{
    return HEADINGS[formationState - FIRST_FORMATION];
}

void Wave4CardinalDirections::tick(double time, double dt)
{
    Wave::tick(time, dt);
    if (ServerScope scope; scope.runs()) {
        GameController* gc = controller();
        ZeqBase* enemies = gc ? gc->layer(GameController::ENEMY_LAYER) : nullptr;
        if (state >= FIRST_FORMATION && state <= LAST_FORMATION && enemies && !enemies->getFirstChild())
            netGotoState(state + 1, 0.0);
    }
}

void Wave4CardinalDirections::netSerializeState(Packet& packet)
{
    Wave::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    auto inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    if (packet.isReading()) {
        // A state the script does not have is damaged data.
        if (state < NOT_BUILT || state > ALL_GONE || stateGoto < NOT_BUILT || stateGoto > ALL_GONE) {
            packet.setReadError();
            state = stateGoto = NOT_BUILT;
        }
        timeInState = inState;
    }
}

bool Wave4CardinalDirections::isFinished()
{
    return state == ALL_GONE && Wave::isFinished();
}

void Wave4CardinalDirections::local_createWave()
{
    netGotoState(FIRST_FORMATION, 0.0);
}

void Wave4CardinalDirections::local_onStateChange()
{
    if (state < FIRST_FORMATION || state > LAST_FORMATION) return;
    buildFormation(state);
    logFormation();
}

void Wave4CardinalDirections::buildFormation(int32_t s)
{
    using namespace wavebuild;

    GameController* gc = controller();
    ZEQ_ASSERT_TEXT(gc != nullptr, "controller()!=NULL");
    const float a = headingOf(s);
    const float hh = halfVisibleHeight();
    // Up and down the formation stands half a visible height out, to the sides half a width.
    const float extent = s % 2 == 1 ? hh : halfVisibleWidth();

    gc->setCameraHeading(a, TURN_RATE);
    const V3 centre = polar(scaled(CENTRE_DISTANCE, extent), a);

    // The group in the layer; the subgroup, whose end takes the grid along, is only its member.
    NavEnemy* group = spawnGroupLeader();
    placeInLayer(group, enemyLayer());
    NavEnemy* rows = spawnGroupLeader();
    group->addMember(rows);

    // A 6 x 4 grid halfway to the edge ahead, its rows across the heading.
    auto* grid = spawnEnemy<GridFormation>();
    grid->setSize(COLUMNS, ROWS, GRID_WIDTH, GRID_HEIGHT);
    grid->setHeadingAxis(true, false);
    grid->setWaveDeformation(0.0f, SWAY_AMPLITUDE, SWAY_STEP, SWAY_STEP, SWAY_RATE, SWAY_CORNERS);
    grid->syncKnots();
    group->addMember(grid);
    grid->setLinkedObject(rows);
    grid->getNavigator()->gotoPoint(centre, a - PI / 2.0f, nullptr);

    const float entryDistance = scaled(ENTRY_DISTANCE, hh);
    const int32_t bodyFrame = BODY_FRAME_PER_STATE * s;
    for (int32_t r = 0; r < ROWS; ++r) {
        // Even rows come from one side of the heading and fill from column 0; odd rows from the
        // other side, filling from the last column.
        const bool bOdd = r % 2 == 1;
        const float t = bOdd ? 1.0f : -1.0f;
        auto* queue = spawnWaveObject<EnemyQueueTimed>([r](EnemyQueueTimed* q) {
            q->construct(CREATURES_PER_RELEASE, false, ROW_DELAY * r, CREATURE_SPACING, CREATURE_SPACING);
        });
        rows->addMember(queue);
        const V3 entry = polar(entryDistance, a + t * ENTRY_SIDE_ANGLE);
        const V3 entryTangent = polar(ENTRY_TANGENT, a + PI);
        const V3 arrivalTangent = polar(ARRIVAL_TANGENT, a - t * (PI / 2.0f));

        for (int32_t j = 0; j < COLUMNS; ++j) {
            const int32_t k = bOdd ? COLUMNS - 1 - j : j;
            Enemy* creature = nullptr;
            switch (r) {
            case 0: {
                // An egg holding a heavy creature that roams the screen once the shell breaks.
                auto* egg = spawnWaveObject<EggShellBonus>([](EggShellBonus* e) { e->construct(EGG_SCALE, EGG_COIN); });
                auto* heavy = spawnEnemy<QuoblinHeavy>();
                heavy->setFace(HEAVY_FACE);
                heavy->setBodySkin(Quoblin::BODY_PILOT, bodyFrame);
                heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
                Navigator* navigator = heavy->getNavigator();
                navigator->setOrientation(TILT_HALF);
                navigator->setLoopMode(REPEAT_FOR_EVER);
                egg->setContents(heavy);
                queueNavCommand<NavCurveFollow>(navigator, [](NavCurveFollow* roam) {
                    roam->setup(ROAM_SPEED, false, ROAM_LEFT, ROAM_TOP, ROAM_RIGHT, ROAM_BOTTOM, ROAM_HANDLE);
                });
                creature = egg;
                break;
            }
            case 1: {
                auto* heavy = spawnEnemy<QuoblinHeavy>();
                heavy->setFace(HEAVY_FACE);
                heavy->setBodySkin(Quoblin::BODY_PILOT, bodyFrame);
                heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
                creature = heavy;
                break;
            }
            case 2: {
                auto* grown = spawnEnemy<Quoblin>();
                grown->setBodySkin(Quoblin::BODY_PLAIN, bodyFrame);
                grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                creature = grown;
                break;
            }
            default:
                creature = spawnEnemy<Quobling>();
                break;
            }
            queue->add(creature);

            Navigator* navigator = creature->getNavigator();
            queueNavCommand<NavBezier>(
                navigator, [](NavBezier* flyIn) { flyIn->setSpeed(ENTRY_SPEED, true); },
                [&](NavBezier* flyIn) {
                    flyIn->addCurveVertex(entry, entryTangent);
                    flyIn->addCurveVertex(centre, arrivalTangent);
                    flyIn->setDuration(ENTRY_SECONDS);
                });
            queueNavCommand<NavGlueToGrid>(
                navigator, [&](NavGlueToGrid* hold) { hold->setup(grid, k, r, false); },
                [](NavGlueToGrid* hold) { hold->setRamp(GLUE_RAMP, GLUE_RAMP_RATE); });
        }
    }
}
