// A cage: its leader waits in the wave's keep-two queue; under it the cage's group (the barriers
// and the creatures' leader) and the grid, which leaves once that group is gone. Each cage's x
// comes from the shared generator, one draw before anything of the cage is made.
#include "game/waves/obstacles/WaveEnemyCages.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr float HALF_TURN = std::numbers::pi_v<float>;
constexpr float QUARTER_TURN = std::numbers::pi_v<float> / 2.0f;
constexpr int32_t CAGES_AT_ONCE = 2;
// A cage: 7 knots across over 210 units, 30 units a row, its ends thinner than its middle.
constexpr int32_t COLUMNS = 7;
constexpr int32_t MIDDLE_COLUMN = 3;
constexpr float CAGE_WIDTH = 210.0f;
constexpr float ROW_HEIGHT = 30.0f;
constexpr float END_THICKNESS = 0.7f;
constexpr float THICKNESS_BULGE = 0.5f;
// Where a cage waits (a fraction of the half visible height, above the top edge), turned to
// stand upright.
constexpr double WAITING_HEIGHT = 1.5;
constexpr float UPRIGHT = -QUARTER_TURN;
constexpr int32_t LOOP_AFTER_FIRST = 2;
// The wander: 100 units a second to random points of the upper half (fractions of the half
// visible sizes), handles 200 units long.
constexpr float WANDER_SPEED = 100.0f;
constexpr float WANDER_LEFT = -0.9f;
constexpr float WANDER_TOP = 0.9f;
constexpr float WANDER_RIGHT = 0.9f;
constexpr float WANDER_BOTTOM = 0.0f;
constexpr float WANDER_HANDLE = 200.0f;
// The creatures tilt with the cage's motion; the grown ones' body frame in cage k: 24 + 4k.
constexpr int32_t TILT_HALF = 1;
constexpr int32_t BODY_FRAME_BASE = 24;
constexpr int32_t BODY_FRAME_PER_CAGE = 4;
// The barriers: plain size and health, straight, facing out of the cage.
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;

// The barrier's turn on the border: out to the left, right, top or bottom.
float outwards(int32_t i, int32_t j)
{
    if (i == 0) return HALF_TURN;
    if (i == COLUMNS - 1) return 0.0f;
    if (j == 0) return QUARTER_TURN;
    return -QUARTER_TURN;
}

template <class B> Enemy* spawnBarrier(NavEnemy* parent, float turn)
{
    return wavebuild::spawnWaveObject<B>(
        [&](B* barrier) { barrier->construct(parent, BARRIER_HEALTH, BARRIER_SCALE, 0.0f, turn); });
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveEnemyCagesStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveEnemyCagesCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveEnemyCages, Wave, 0xa3a0d674);
ZEQ_REGISTER_CLASS_ID(RPCWaveEnemyCagesStart, RPC, 0xd059cbe5);
ZEQ_REGISTER_CLASS_ID(RPCWaveEnemyCagesCreateWave, RPC, 0x1dd55f1e);

WaveEnemyCages::WaveEnemyCages()
{
    nameTextId = STR_WAVEENEMYCAGES;
}

void WaveEnemyCages::local_createWave()
{
    using namespace wavebuild;

    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    NetRandom& random = role->netRandom;
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    const bool bRepeat = repeatIndex > 0;
    const int32_t rows = bRepeat ? 5 : 3;
    const int32_t cages = bRepeat ? 6 : 5;

    // Two cages out at a time; the next when one is gone.
    auto* queue = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(CAGES_AT_ONCE); });
    placeInLayer(queue, enemyLayer());

    for (int32_t k = 0; k < cages; ++k) {
        const float x = random.getF(2.0f * hw) - hw;

        NavEnemy* cage = spawnGroupLeader();
        queue->add(cage);
        NavEnemy* walls = spawnGroupLeader();
        cage->addMember(walls);

        // The grid stands upright above the screen at a random x, then wanders for ever.
        auto* grid = spawnEnemy<GridFormation>();
        grid->setSize(COLUMNS, rows, CAGE_WIDTH, ROW_HEIGHT * static_cast<float>(rows));
        grid->setHeadingAxis(false, false);
        grid->setThicknessProfile(END_THICKNESS, END_THICKNESS, THICKNESS_BULGE);
        grid->syncKnots();
        grid->setLinkedObject(walls);
        Navigator* gridNavigator = grid->getNavigator();
        gridNavigator->gotoPoint(V3(x, scaled(WAITING_HEIGHT, hh), 0.0f), UPRIGHT, nullptr);
        gridNavigator->setLoopMode(LOOP_AFTER_FIRST);
        cage->addMember(grid);
        queueNavCommand<NavCurveFollow>(gridNavigator, [](NavCurveFollow* wander) {
            wander->setup(WANDER_SPEED, false, WANDER_LEFT, WANDER_TOP, WANDER_RIGHT, WANDER_BOTTOM, WANDER_HANDLE);
        });

        NavEnemy* inmates = spawnGroupLeader();
        walls->addMember(inmates);

        for (int32_t i = 0; i < COLUMNS; ++i) {
            for (int32_t j = 0; j < rows; ++j) {
                const bool bInside = i > 0 && i < COLUMNS - 1 && j > 0 && j < rows - 1;
                Enemy* member = nullptr;
                if (bInside) {
                    // Grown creatures down the middle, young ones either side.
                    if (i == MIDDLE_COLUMN) {
                        auto* grown = spawnEnemy<Quoblin>();
                        grown->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_BASE + BODY_FRAME_PER_CAGE * k);
                        grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                        member = grown;
                    } else {
                        member = spawnEnemy<Quobling>();
                    }
                    member->getNavigator()->setOrientation(TILT_HALF);
                    inmates->addMember(member);
                } else if ((i + j) % 2 == 1) {
                    // Every other border knot holds a barrier; the corners stay empty.
                    const float turn = outwards(i, j);
                    member = bRepeat ? spawnBarrier<Barrier5Type2>(inmates, turn)
                                     : spawnBarrier<Barrier5Type0>(inmates, turn);
                    walls->addMember(member);
                } else {
                    continue;
                }
                queueNavCommand<NavGlueToGrid>(
                    member->getNavigator(), [&](NavGlueToGrid* hold) { hold->setup(grid, i, j, true); },
                    [&](NavGlueToGrid* hold) { hold->setParent(grid); });
            }
        }
    }
}
