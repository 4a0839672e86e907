// One timed queue per row, row r starting r seconds after the build; each member dives in from
// the upper corner of its row's side onto its knot and holds it. An egg's creature sleeps inside
// it until the egg breaks, then wanders for ever (loop mode 2 drops where it hatched).
#include "game/waves/obstacles/WaveFlag.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr float HALF_TURN = std::numbers::pi_v<float>;
constexpr int32_t COLUMNS = 12;
constexpr int32_t ROWS = 5;
constexpr int32_t EGG_ROW = 0;
constexpr int32_t BARRIER_ROW = ROWS - 1;
// The flag: 600 x 200 units, waving 50 units, a whole cycle across and an eighth down it, a
// quarter cycle a second; the top-left and bottom-right corners sway sideways, the others bob.
constexpr float FLAG_WIDTH = 600.0f;
constexpr float FLAG_HEIGHT = 200.0f;
constexpr float WAVE_AMPLITUDE = 50.0f;
constexpr float WAVE_ACROSS = 2.0f * std::numbers::pi_v<float>;
constexpr float WAVE_DOWN = std::numbers::pi_v<float> / 4.0f;
constexpr double WAVE_RATE = std::numbers::pi / 2.0;
constexpr float WAVE_CORNERS[8] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f};
// Its centre at this fraction of the half visible height.
constexpr double FLAG_HEIGHT_ON_SCREEN = 0.35;
// A row's queue: one member at a time, 0.1 s apart, the row starting a second after the one before.
constexpr int32_t PER_RELEASE = 1;
constexpr double MEMBER_SECONDS = 0.1;
constexpr double ROW_DELAY_SECONDS = 1.0;
// The dive: from above the upper corner of the row's side (fractions of the half visible sizes),
// straight down, swinging onto the knot from the side; cut off after a second, then eased onto
// the knot (ramp kind 2).
constexpr double ENTRY_SIDE = 0.9;
constexpr double ENTRY_HEIGHT = 1.15;
constexpr float ENTRY_DIVE = -400.0f;
constexpr float ARRIVAL_SWING = 100.0f;
constexpr float ENTRY_SPEED = 0.5f;
constexpr double ENTRY_SECONDS = 1.0;
constexpr int32_t GLUE_RAMP = 2;
constexpr float GLUE_RAMP_RATE = 1.0f;
// The grown creatures' body frame in column c: -12 - c, counted back from the sheet's end.
constexpr int32_t BODY_FRAME_BASE = -12;
// The barriers: plain size and health, straight, turned half round.
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
// The eggs: a little small, no coin of their own kind; a hatched creature tilts with its motion
// and wanders the screen (fractions of the half visible sizes) at 100 units a second.
constexpr float EGG_SCALE = 0.8f;
constexpr int32_t EGG_COIN = 0;
constexpr int32_t TILT_HALF = 1;
constexpr int32_t LOOP_AFTER_FIRST = 2;
constexpr float WANDER_SPEED = 100.0f;
constexpr float WANDER_LEFT = -0.8f;
constexpr float WANDER_TOP = 0.8f;
constexpr float WANDER_RIGHT = 0.8f;
constexpr float WANDER_BOTTOM = -0.5f;
constexpr float WANDER_HANDLE = 200.0f;

Quoblin* spawnGrown(int32_t c)
{
    auto* grown = wavebuild::spawnEnemy<Quoblin>();
    grown->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_BASE - c);
    grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
    return grown;
}

// The member of knot (c, r).
Enemy* spawnMember(int32_t c, int32_t r)
{
    using namespace wavebuild;
    if (c % 2 == 0) return spawnEnemy<Quobling>();
    if (r == BARRIER_ROW) {
        auto* barrier = spawnWaveObject<Barrier5Type1>(
            [](Barrier5Type1* b) { b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, 0.0f, -HALF_TURN); });
        barrier->setOptional();
        return barrier;
    }
    if (r != EGG_ROW) return spawnGrown(c);
    // An egg holding a creature that wanders once it hatches.
    Quoblin* hatchling = spawnGrown(c);
    Navigator* navigator = hatchling->getNavigator();
    navigator->setOrientation(TILT_HALF);
    auto* egg = spawnWaveObject<EggShellBonus>([](EggShellBonus* e) { e->construct(EGG_SCALE, EGG_COIN); });
    navigator->setLoopMode(LOOP_AFTER_FIRST);
    egg->setContents(hatchling);
    queueNavCommand<NavCurveFollow>(navigator, [](NavCurveFollow* wander) {
        wander->setup(WANDER_SPEED, false, WANDER_LEFT, WANDER_TOP, WANDER_RIGHT, WANDER_BOTTOM, WANDER_HANDLE);
    });
    return egg;
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveFlagCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveFlag, Wave, 0x8fbcfd8d);
ZEQ_REGISTER_CLASS_ID(RPCWaveFlagCreateWave, RPC, 0x8f206997);

WaveFlag::WaveFlag()
{
    nameTextId = STR_WAVEFLAG;
}

void WaveFlag::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    auto* flag = spawnEnemy<GridFormation>();
    flag->setSize(COLUMNS, ROWS, FLAG_WIDTH, FLAG_HEIGHT);
    flag->setHeadingAxis(true, false);
    flag->setWaveDeformation(0.0f, WAVE_AMPLITUDE, WAVE_ACROSS, WAVE_DOWN, WAVE_RATE, WAVE_CORNERS);
    flag->syncKnots();
    placeInLayer(flag, enemyLayer());
    flag->getNavigator()->gotoPoint(V3(0.0f, scaled(FLAG_HEIGHT_ON_SCREEN, hh), 0.0f), 0.0f, nullptr);

    for (int32_t r = 0; r < ROWS; ++r) {
        // Even rows dive in from the upper left and fill from the right-hand knot, odd rows from
        // the upper right and fill from the left.
        const bool bOdd = r % 2 == 1;
        const float side = bOdd ? 1.0f : -1.0f;
        auto* row = spawnWaveObject<EnemyQueueTimed>([r](EnemyQueueTimed* q) {
            q->construct(PER_RELEASE, false, ROW_DELAY_SECONDS * r, MEMBER_SECONDS, MEMBER_SECONDS);
        });
        placeInLayer(row, enemyLayer());
        const V3 entry(side * scaled(ENTRY_SIDE, hw), scaled(ENTRY_HEIGHT, hh), 0.0f);

        for (int32_t k = 0; k < COLUMNS; ++k) {
            const int32_t c = bOdd ? k : COLUMNS - 1 - k;
            const V3 knot = flag->getKnotPosition(c, r, nullptr, true);
            Enemy* member = spawnMember(c, r);
            row->add(member);
            Navigator* navigator = member->getNavigator();
            queueNavCommand<NavBezier>(
                navigator, [](NavBezier* flyIn) { flyIn->setSpeed(ENTRY_SPEED, true); },
                [&](NavBezier* flyIn) {
                    flyIn->addCurveVertex(entry, V3(0.0f, ENTRY_DIVE, 0.0f));
                    flyIn->addCurveVertex(knot, V3(-ARRIVAL_SWING * side, 0.0f, 0.0f));
                    flyIn->setDuration(ENTRY_SECONDS);
                });
            queueNavCommand<NavGlueToGrid>(
                navigator, [&](NavGlueToGrid* hold) { hold->setup(flag, c, r, false); },
                [](NavGlueToGrid* hold) { hold->setRamp(GLUE_RAMP, GLUE_RAMP_RATE); });
        }
    }
}
