// The U: per arm a still path runner from the bottom of the U up and out beyond the top edge and a
// keep-six queue of eight column leaders, each re-taking its place on the arm every second (a
// sixth of the arm per leader below it); then one optional bomb that waits above the view and
// glides down into the middle.
#include "game/waves/columns/WaveMarchingU.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/hazards/Bomb.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float QUARTER_TURN = std::numbers::pi_v<float> / 2.0f;
// An arm: from 25 units beside the centre line at a quarter of the half visible height, heading
// out, up to half a half visible width out and 1.15 half heights up; it never moves (cubic, rate 0).
constexpr float ARM_FOOT_SIDE = 25.0f;
constexpr double ARM_FOOT_HEIGHT = 0.25;
constexpr double ARM_TOP_SIDE = 0.5;
constexpr double ARM_TOP_HEIGHT = 1.15;
constexpr float ARM_TANGENT = 100.0f;
constexpr int32_t ARM_STYLE = 0;
// Eight columns an arm, six out at a time, a sixth of the arm apart.
constexpr int32_t COLUMN_COUNT = 8;
constexpr int32_t COLUMNS_AT_ONCE = 6;
constexpr float COLUMN_SPACING = 1.0f / 6.0f;
constexpr int32_t LOOP_AFTER_FIRST = 2;
constexpr int32_t PLACE_TAKINGS = 2;
constexpr int32_t STEP_EASING = 6;
constexpr float STEP_RATE = 1.0f;
constexpr double STEP_SECONDS = 1.0;
// A column: four or five members 50 units apart across the arm, upright.
constexpr int32_t MEMBER_SPACING = 50;
constexpr int32_t UPRIGHT = 0;
// Young creatures in columns 0-2, grown ones in 3-5, eggs in 6 and 7.
constexpr int32_t LAST_YOUNG_COLUMN = 2;
constexpr int32_t LAST_GROWN_COLUMN = 5;
// The barrier at the column's outer end, straight, facing down the screen.
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
constexpr float BARRIER_BEND = 0.0f;
constexpr float BARRIER_FACING = -QUARTER_TURN;
// An egg's creature: in pilot dress, tilting with its motion, it flies once freed to random points
// of the screen (fractions of the half visible sizes) at 100 units a second, handles 200 long.
constexpr float EGG_SCALE = 0.6f;
constexpr int32_t EGG_COIN = 0;
constexpr int32_t PILOT_FACE = 1;
constexpr int32_t TILT_HALF = 1;
constexpr float ROAM_SPEED = 100.0f;
constexpr float ROAM_LEFT = -0.8f;
constexpr float ROAM_TOP = 0.8f;
constexpr float ROAM_RIGHT = 0.8f;
constexpr float ROAM_BOTTOM = -0.5f;
constexpr float ROAM_HANDLE = 200.0f;
// The bomb: a blast of 250 units; 10 s 1.3 half visible heights up, then 8 s down (easing 6) to
// half a half height below the centre.
constexpr float BOMB_BLAST = 250.0f;
constexpr double BOMB_WAIT_HEIGHT = 1.3;
constexpr double BOMB_WAIT_SECONDS = 10.0;
constexpr double BOMB_REST_HEIGHT = -0.5;
constexpr int32_t BOMB_EASING = 6;
constexpr float BOMB_RATE = 0.125f;

// An egg holding a grown creature whose roam waits in the shell; loop mode 2 drops the place where
// it is freed.
Enemy* spawnEgg(int32_t m)
{
    using namespace wavebuild;
    auto* egg = spawnWaveObject<EggShellBonus>([](EggShellBonus* e) { e->construct(EGG_SCALE, EGG_COIN); });
    auto* heavy = spawnEnemy<QuoblinHeavy>();
    heavy->setFace(PILOT_FACE);
    heavy->setBodySkin(Quoblin::BODY_PILOT, -m);
    heavy->setLookMode(Quoblin::LOOK_RANDOM);
    Navigator* navigator = heavy->getNavigator();
    navigator->setOrientation(TILT_HALF);
    navigator->setLoopMode(LOOP_AFTER_FIRST);
    egg->setContents(heavy);
    queueNavCommand<NavCurveFollow>(navigator, [](NavCurveFollow* roam) {
        roam->setup(ROAM_SPEED, false, ROAM_LEFT, ROAM_TOP, ROAM_RIGHT, ROAM_BOTTOM, ROAM_HANDLE);
    });
    return egg;
}

// Member m of column c; `bBarrier` for the column's outer end.
Enemy* spawnMember(int32_t c, int32_t m, bool bBarrier)
{
    using namespace wavebuild;
    if (bBarrier) {
        auto* barrier = spawnWaveObject<Barrier5Type0>([](Barrier5Type0* b) {
            b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, BARRIER_BEND, BARRIER_FACING);
        });
        barrier->setOptional();
        return barrier;
    }
    if (c <= LAST_YOUNG_COLUMN) return spawnEnemy<Quobling>();
    if (c <= LAST_GROWN_COLUMN) {
        // Body frames counted back from the end of the sheet.
        auto* grown = spawnEnemy<Quoblin>();
        grown->setBodySkin(Quoblin::BODY_PLAIN, -m);
        grown->setLookMode(Quoblin::LOOK_RANDOM);
        return grown;
    }
    return spawnEgg(m);
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveMarchingUCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveMarchingU, Wave, 0x5abc3f11);
ZEQ_REGISTER_CLASS_ID(RPCWaveMarchingUCreateWave, RPC, 0x53e7ff1b);

WaveMarchingU::WaveMarchingU()
{
    nameTextId = STR_WAVEMARCHINGU;
}

void WaveMarchingU::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The left arm (g = -1), then the right one.
    for (int32_t s = 0; s < 2; ++s) {
        const double g = s == 0 ? -1.0 : 1.0;
        const V3 top(scaled(ARM_TOP_SIDE * g, hw), scaled(ARM_TOP_HEIGHT, hh), 0.0f);
        auto* arm = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(ARM_STYLE, 0.0f, 0.0f); });
        placeInLayer(arm, enemyBackLayer());
        arm->addVertex(V3(ARM_FOOT_SIDE * static_cast<float>(g), scaled(ARM_FOOT_HEIGHT, hh), 0.0f),
                       V3(ARM_TANGENT * static_cast<float>(g), 0.0f, 0.0f));
        arm->addVertex(top, V3(0.0f, ARM_TANGENT, 0.0f));

        auto* columns = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(COLUMNS_AT_ONCE); });
        placeInLayer(columns, enemyLayer());

        for (int32_t c = 0; c < COLUMN_COUNT; ++c) {
            // The leader starts at the top of the arm and keeps taking its place on it.
            NavEnemy* leader = spawnGroupLeader();
            columns->add(leader);
            Navigator* navigator = leader->getNavigator();
            navigator->setLoopMode(LOOP_AFTER_FIRST);
            navigator->gotoPoint(top, QUARTER_TURN, nullptr);
            for (int32_t t = 0; t < PLACE_TAKINGS; ++t)
                queueNavCommand<NavOnPathSpaced>(
                    navigator, [&](NavOnPathSpaced* place) { place->setup(arm, 0.0f, COLUMN_SPACING); },
                    [](NavOnPathSpaced* place) {
                        place->setRamp(STEP_EASING, STEP_RATE);
                        place->setDuration(STEP_SECONDS);
                    });

            // The column across the arm; its barrier at the end towards the outside of the U.
            const int32_t n = c % 2 == 0 ? 4 : 5;
            const float last = static_cast<float>(n - 1);
            const int32_t barrierAt = s == 0 ? 0 : n - 1;
            for (int32_t m = 0; m < n; ++m) {
                const float y = std::trunc(static_cast<float>(m) / last * (static_cast<float>(-MEMBER_SPACING) * last) +
                                           static_cast<float>(MEMBER_SPACING / 2) * last);
                Enemy* member = spawnMember(c, m, m == barrierAt);
                leader->addMember(member);
                Navigator* memberNavigator = member->getNavigator();
                memberNavigator->setOrientation(UPRIGHT);
                memberNavigator->gotoPoint(V3(0.0f, y, 0.0f), 0.0f, leader);
            }
        }
    }

    // The bomb waits above the view, then sinks into the middle of the U and stays.
    auto* bomb = spawnWaveObject<Bomb>([](Bomb* b) { b->construct(BOMB_BLAST); });
    bomb->setOptional();
    placeInLayer(bomb, enemyLayer());
    Navigator* bombNavigator = bomb->getNavigator();
    bombNavigator->gotoPoint(V3(0.0f, scaled(BOMB_WAIT_HEIGHT, hh), 0.0f), 0.0f, nullptr);
    queueNavCommand<NavWait>(bombNavigator, [](NavWait* wait) { wait->setup(BOMB_WAIT_SECONDS); });
    queueNavCommand<NavFixedPoint>(
        bombNavigator, [&](NavFixedPoint* rest) { rest->setup(V3(0.0f, scaled(BOMB_REST_HEIGHT, hh), 0.0f), 0.0f); },
        [](NavFixedPoint* rest) { rest->setRamp(BOMB_EASING, BOMB_RATE); });
}
