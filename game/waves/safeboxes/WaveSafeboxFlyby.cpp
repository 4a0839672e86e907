// The fly-by: the grid, then per place (column by column, row by row) a keep-one queue and its
// occupant, gliding from beyond the rim of the view onto its place, and last the safebox on its
// one pass. Nothing is drawn from the shared generator here.
#include "game/waves/safeboxes/WaveSafeboxFlyby.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/obstacles/Safebox.h"
#include "game/session/GameHelpers.h"
#include "game/waves/WaveBuild.h"
#include "game/waves/safeboxes/SafeboxWaveKit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float PI = 3.1415927f;
constexpr float QUARTER_TURN = 1.5707964f;
// The grid: 13 x 3 places in 600 x 200 units, pinched to half its height at the middle column and
// lifted above its centre line, its knots swaying sideways by 15 units, a quarter turn a second.
constexpr int32_t COLUMNS = 13;
constexpr int32_t ROWS = 3;
constexpr float GRID_WIDTH = 600.0f;
constexpr float GRID_HEIGHT = 200.0f;
constexpr float THICKNESS_START = 1.0f;
constexpr float THICKNESS_END = 1.0f;
constexpr float THICKNESS_BULGE = -0.5f;
constexpr float EDGE_BIAS = -0.5f;
constexpr float SWAY_AMPLITUDE = 15.0f;
constexpr double SWAY_RATE = 1.5707963705062866;
constexpr float SIDEWAYS_ONLY[8] = {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
// Every fourth column holds a barrier.
constexpr int32_t BARRIER_COLUMN_STEP = 4;
constexpr int32_t FIRST_TOUGH_USE = 4;
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
// The occupants enter along rays from a point a quarter of the half height below the centre.
constexpr double ENTRY_ORIGIN_Y = -0.25;
// One queue per place, one occupant out at a time.
constexpr int32_t PER_PLACE = 1;
// The occupants glide onto their places over 2 s (ramp kind 6) and hang tilted by half.
constexpr int32_t GLIDE_RAMP = 6;
constexpr float GLIDE_RAMP_RATE = 0.5f;
constexpr int32_t TILT_HALF = 1;
// The grown creatures' body frame: 40, 42 and 44 by row.
constexpr int32_t BODY_FRAME = 40;
constexpr int32_t BODY_FRAME_PER_ROW = 2;
constexpr int32_t FACE_HEAVY = 1;
constexpr int32_t FACE_ARMORED = 3;
// The safebox's pass: from beyond the top left over a dip to 0.6 half heights to beyond the top
// right in 20 s, eased (kind 12), then it is removed.
constexpr double PASS_HIGH = 1.3;
constexpr double PASS_LOW = 0.6;
constexpr float PASS_SPEED = 0.05f;
constexpr int32_t PASS_EASING = 12;
constexpr float PASS_TANGENT = 100.0f;
constexpr float PASS_TANGENT_RISE = 25.0f;

// Occupants by use (rows) and parity of row plus column (p = 0, p = 1).
constexpr WaveSafeboxFlyby::Occupant OCCUPANTS[WaveSafeboxFlyby::USES][2] = {
    {WaveSafeboxFlyby::NONE, WaveSafeboxFlyby::NONE},
    {WaveSafeboxFlyby::NONE, WaveSafeboxFlyby::QUOBLING},
    {WaveSafeboxFlyby::QUOBLING, WaveSafeboxFlyby::QUOBLING},
    {WaveSafeboxFlyby::QUOBLING, WaveSafeboxFlyby::QUOBLIN},
    {WaveSafeboxFlyby::QUOBLIN, WaveSafeboxFlyby::QUOBLIN},
    {WaveSafeboxFlyby::QUOBLIN, WaveSafeboxFlyby::QUOBLIN_HEAVY},
    {WaveSafeboxFlyby::QUOBLIN_HEAVY, WaveSafeboxFlyby::QUOBLIN_HEAVY},
    {WaveSafeboxFlyby::QUOBLIN_HEAVY, WaveSafeboxFlyby::QUOBLIN_ARMORED},
};

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveSafeboxFlybyCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveSafeboxFlyby, Wave, 0x8b5effa1);
ZEQ_REGISTER_CLASS_ID(RPCWaveSafeboxFlybyCreateWave, RPC, 0xa3761b2b);

WaveSafeboxFlyby::WaveSafeboxFlyby()
{
    nameTextId = STR_WAVESAFEBOXFLYBY;
}

WaveSafeboxFlyby::Occupant WaveSafeboxFlyby::occupant(int32_t repeat, int32_t parity)
{
    return OCCUPANTS[std::clamp(repeat, 0, USES - 1)][parity & 1];
}

bool WaveSafeboxFlyby::toughBarriers(int32_t repeat)
{
    return repeat >= FIRST_TOUGH_USE;
}

void WaveSafeboxFlyby::local_createWave()
{
    using namespace wavebuild;

    const FloatRect frame = entryRectangle(zoom);

    // The grid of 13 x 3 places, swaying sideways, at the centre of the view.
    auto* grid = spawnEnemy<GridFormation>();
    grid->setSize(COLUMNS, ROWS, GRID_WIDTH, GRID_HEIGHT);
    grid->setHeadingAxis(true, false);
    grid->setThicknessProfile(THICKNESS_START, THICKNESS_END, THICKNESS_BULGE);
    grid->setEdgeBias(EDGE_BIAS);
    grid->setWaveDeformation(0.0f, SWAY_AMPLITUDE, 0.0f, PI, SWAY_RATE, SIDEWAYS_ONLY);
    grid->syncKnots();
    placeInLayer(grid, enemyLayer());
    grid->getNavigator()->gotoPoint(V3(0.0f, 0.0f, 0.0f), 0.0f, nullptr);

    const V3 origin(0.0f, scaled(ENTRY_ORIGIN_Y, halfVisibleHeight()), 0.0f);

    // Per place a queue, also where nothing sits; barriers in every fourth column, creatures of
    // the use's kinds elsewhere, each entering beyond its own place as seen from the origin.
    for (int32_t c = 0; c < COLUMNS; ++c)
        for (int32_t r = 0; r < ROWS; ++r) {
            const V3 place = grid->getKnotPosition(c, r, nullptr, true);
            auto* queue = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(PER_PLACE); });
            placeInLayer(queue, enemyLayer());
            const V3 entry = rayExitPoint(std::atan2(place.y - origin.y, place.x - origin.x), origin, frame);

            const int32_t bodyFrame = BODY_FRAME + BODY_FRAME_PER_ROW * r;
            Enemy* occupant = nullptr;
            if (c % BARRIER_COLUMN_STEP == 0) {
                Barrier5* barrier = nullptr;
                if (toughBarriers(repeatIndex)) {
                    barrier = spawnWaveObject<Barrier5Type4>(
                        [](Barrier5Type4* b) { b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, 0.0f, 0.0f); });
                } else {
                    barrier = spawnWaveObject<Barrier5Type3>(
                        [](Barrier5Type3* b) { b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, 0.0f, 0.0f); });
                }
                barrier->setOptional();
                occupant = barrier;
            } else {
                switch (WaveSafeboxFlyby::occupant(repeatIndex, (r + c) % 2)) {
                case NONE:
                    break;
                case QUOBLING:
                    occupant = spawnEnemy<Quobling>();
                    break;
                case QUOBLIN: {
                    auto* grown = spawnEnemy<Quoblin>();
                    grown->setBodySkin(Quoblin::BODY_PLAIN, bodyFrame);
                    grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                    occupant = grown;
                    break;
                }
                case QUOBLIN_HEAVY: {
                    auto* heavy = spawnEnemy<QuoblinHeavy>();
                    heavy->setFace(FACE_HEAVY);
                    heavy->setBodySkin(Quoblin::BODY_PILOT, bodyFrame);
                    heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
                    occupant = heavy;
                    break;
                }
                case QUOBLIN_ARMORED: {
                    auto* armored = spawnEnemy<QuoblinArmored>();
                    armored->setBodySkin(Quoblin::BODY_METAL, bodyFrame);
                    armored->setFace(FACE_ARMORED);
                    armored->setLookMode(Quoblin::LOOK_AT_PLAYER);
                    occupant = armored;
                    break;
                }
                }
            }
            if (!occupant) continue;
            queue->add(occupant);
            Navigator* navigator = occupant->getNavigator();
            navigator->gotoPoint(entry, QUARTER_TURN, nullptr);
            navigator->setOrientation(TILT_HALF);
            queueNavCommand<NavGlueToGrid>(
                navigator, [&](NavGlueToGrid* glue) { glue->setup(grid, c, r, false); },
                [](NavGlueToGrid* glue) { glue->setRamp(GLIDE_RAMP, GLIDE_RAMP_RATE); });
        }

    // The safebox's one pass over the top of the screen, then it is gone.
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    auto* safebox = spawnEnemy<Safebox>();
    placeInLayer(safebox, enemyLayer());
    Navigator* navigator = safebox->getNavigator();
    queueNavCommand<NavBezier>(
        navigator, [](NavBezier* pass) { pass->setSpeed(PASS_SPEED, true); },
        [&](NavBezier* pass) {
            pass->addCurveVertex(V3(-hw, scaled(PASS_HIGH, hh), 0.0f), V3(PASS_TANGENT, -PASS_TANGENT_RISE, 0.0f));
            pass->addCurveVertex(V3(0.0f, scaled(PASS_LOW, hh), 0.0f), V3(PASS_TANGENT, 0.0f, 0.0f));
            pass->addCurveVertex(V3(hw, scaled(PASS_HIGH, hh), 0.0f), V3(PASS_TANGENT, PASS_TANGENT_RISE, 0.0f));
            pass->setEasing(PASS_EASING);
        });
    queueKill(navigator);
}
