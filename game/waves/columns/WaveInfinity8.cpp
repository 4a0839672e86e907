// The snakes: a keep-one queue of two leaders. Under each leader the holder of the creatures and
// the grid, which rides a closed figure eight in the leader's frame with its front end on the
// curve's point; the second snake's barriers belong to the leader, so that the snake is gone once
// its creatures are, and they go with their holder.
#include "game/waves/columns/WaveInfinity8.h"

#include "engine/language/LanguageStringId.h"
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

constexpr float QUARTER_TURN = std::numbers::pi_v<float> / 2.0f;
constexpr int32_t SNAKE_COUNT = 2;
constexpr int32_t SNAKES_AT_ONCE = 1;
constexpr int32_t UPRIGHT = 0;
// The leader's descent: from 2.1 half visible heights above the centre to the centre in 8 s.
constexpr float DESCENT_SPEED = 0.125f;
constexpr double DESCENT_START = 2.1;
constexpr float DESCENT_TANGENT = 200.0f;
constexpr float ARRIVAL_TANGENT = 1.0f;
// A snake: 12 x 4 knots, 550 x 150 units, its front end on the curve's point.
constexpr int32_t COLUMNS = 12;
constexpr int32_t ROWS = 4;
constexpr float SNAKE_LENGTH = 550.0f;
constexpr float SNAKE_WIDTH = 150.0f;
constexpr float FRONT_ON_POINT = 1.0f;
constexpr int32_t REPEAT_FOREVER = 1;
// The figure eight: vertices 200 units out from the leader on both axes, a lap in 16 s.
constexpr float EIGHT_SPEED = 0.0625f;
constexpr float EIGHT_REACH = 200.0f;
// The creatures: snake k's grown ones wear body frame 32k, tinted from half in column 0 to full in
// the last column, and look at the player.
constexpr int32_t BODY_FRAME_PER_SNAKE = 32;
constexpr float TINT_BASE = 0.5f;
constexpr float TINT_SPAN = 0.5f;
// The barriers along the edges of the second snake, facing out.
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
constexpr float BARRIER_BEND = 0.0f;

// The member on knot (c, r) of snake k, and whether it belongs to the leader instead of the holder.
Enemy* spawnMember(int32_t k, int32_t c, int32_t r, NavEnemy* holder, bool& bLeaders)
{
    using namespace wavebuild;
    bLeaders = false;
    const bool bEdge = r == 0 || r == ROWS - 1;
    if (bEdge) {
        if (k == 0) return spawnEnemy<Quobling>();
        bLeaders = true;
        const float facing = r == 0 ? QUARTER_TURN : -QUARTER_TURN;
        return spawnWaveObject<Barrier5Type0>(
            [&](Barrier5Type0* b) { b->construct(holder, BARRIER_HEALTH, BARRIER_SCALE, BARRIER_BEND, facing); });
    }
    if (k == 1 && c % 2 == 0) return spawnEnemy<Quobling>();
    auto* grown = spawnEnemy<Quoblin>();
    grown->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_PER_SNAKE * k);
    grown->setTint(TINT_BASE + TINT_SPAN * (static_cast<float>(c) / static_cast<float>(COLUMNS - 1)));
    grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
    return grown;
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveInfinity8CreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveInfinity8, Wave, 0xfad313f5);
ZEQ_REGISTER_CLASS_ID(RPCWaveInfinity8CreateWave, RPC, 0x1c517d7f);

WaveInfinity8::WaveInfinity8()
{
    nameTextId = STR_WAVEINFINITY8;
}

void WaveInfinity8::local_createWave()
{
    using namespace wavebuild;

    const float hh = halfVisibleHeight();

    // One snake at a time: the second when the first leader has gone.
    auto* snakes = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(SNAKES_AT_ONCE); });
    placeInLayer(snakes, enemyLayer());

    for (int32_t k = 0; k < SNAKE_COUNT; ++k) {
        // The leader comes down to the centre and stays.
        NavEnemy* leader = spawnGroupLeader();
        snakes->add(leader);
        Navigator* leaderNavigator = leader->getNavigator();
        leaderNavigator->setOrientation(UPRIGHT);
        queueNavCommand<NavBezier>(
            leaderNavigator, [](NavBezier* descent) { descent->setSpeed(DESCENT_SPEED, true); },
            [&](NavBezier* descent) {
                descent->addCurveVertex(V3(0.0f, scaled(DESCENT_START, hh), 0.0f), V3(0.0f, -DESCENT_TANGENT, 0.0f));
                descent->addCurveVertex(V3(0.0f, 0.0f, 0.0f), V3(0.0f, -ARRIVAL_TANGENT, 0.0f));
            });

        NavEnemy* holder = spawnGroupLeader();
        leader->addMember(holder);

        auto* grid = spawnEnemy<GridFormation>();
        grid->setSize(COLUMNS, ROWS, SNAKE_LENGTH, SNAKE_WIDTH);
        grid->setPathHotspot(FRONT_ON_POINT);
        grid->syncKnots();
        grid->setLinkedObject(holder);
        leader->addMember(grid);
        Navigator* gridNavigator = grid->getNavigator();
        gridNavigator->setOrientation(UPRIGHT);
        gridNavigator->setLoopMode(REPEAT_FOREVER);

        // A horizontal figure eight around the leader: round the right lobe, diagonally across the
        // centre, round the left lobe and back.
        queueNavCommand<NavGotoBezier>(
            gridNavigator, [](NavGotoBezier* eight) { eight->setSpeed(EIGHT_SPEED, true); },
            [&](NavGotoBezier* eight) {
                eight->addCurveVertex(V3(EIGHT_REACH, EIGHT_REACH, 0.0f), V3(EIGHT_REACH, 0.0f, 0.0f));
                eight->addCurveVertex(V3(EIGHT_REACH, -EIGHT_REACH, 0.0f), V3(-EIGHT_REACH, 0.0f, 0.0f));
                eight->addCurveVertex(V3(-EIGHT_REACH, EIGHT_REACH, 0.0f), V3(-EIGHT_REACH, 0.0f, 0.0f));
                eight->addCurveVertex(V3(-EIGHT_REACH, -EIGHT_REACH, 0.0f), V3(EIGHT_REACH, 0.0f, 0.0f));
                eight->closeCurve();
                eight->setParent(leader);
            });

        // The snake's members, column by column, each row from the first.
        for (int32_t c = 0; c < COLUMNS; ++c)
            for (int32_t r = 0; r < ROWS; ++r) {
                bool bLeaders = false;
                Enemy* member = spawnMember(k, c, r, holder, bLeaders);
                (bLeaders ? leader : holder)->addMember(member);
                queueNavCommand<NavGlueToGrid>(member->getNavigator(),
                                               [&](NavGlueToGrid* glue) { glue->setup(grid, c, r, false); });
            }
    }
}
