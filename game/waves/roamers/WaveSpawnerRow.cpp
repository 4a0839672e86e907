// The spawner row: a timed queue lets the six spawners out a tenth of a second apart; their first
// releases are 4 to 14 s after they start, shuffled by 32 swaps drawn from the shared generator.
// Every spawner member flies down its column and is removed beyond the bottom edge by its kill
// command (an egg that gets there unbroken takes its heavy creature with it).
#include "game/waves/roamers/WaveSpawnerRow.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/Spawner.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/waves/WaveBuild.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{

constexpr int32_t NO_TILT = 0;
constexpr int32_t TILT_HALF = 1;
constexpr int32_t LOOP_AFTER_FIRST = 2;
// The spawners leave their queue one at a time, a tenth of a second apart, never forced.
constexpr int32_t SPAWNERS_PER_RELEASE = 1;
constexpr double SPAWNER_SECONDS = 0.1;
// Their first releases: twice a shuffled list of 2 to 7 s; the shuffle swaps two drawn places
// this many times.
constexpr double FIRST_DELAYS[WaveSpawnerRow::SPAWNER_COUNT] = {2.0, 3.0, 4.0, 5.0, 6.0, 7.0};
constexpr double FIRST_DELAY_FACTOR = 2.0;
constexpr int32_t SHUFFLE_SWAPS = 32;
// A spawner lets out bursts of four, half a second apart, twelve seconds between bursts.
constexpr double BURST_PAUSE_SECONDS = 12.0;
constexpr double RELEASE_SECONDS = 0.5;
constexpr int32_t RELEASES_PER_BURST = 4;
constexpr int32_t PER_RELEASE = 1;
// The columns lie between 0.8 half visible widths left and right; a spawner waits 1.15 half
// heights up and glides down to 0.8; its members fall at the same speed to 1.15 half heights down.
constexpr double COLUMNS_SIDE = 0.8;
constexpr double SPAWNER_START = 1.15;
constexpr double SPAWNER_STOP = 0.8;
constexpr double MEMBER_EXIT = 1.15;
constexpr float GLIDE_SPEED = 100.0f;
// The eggs: smaller than full size, no coin of their own beyond the bonus kind's.
constexpr float EGG_SCALE = 0.8f;
constexpr int32_t EGG_COIN = 0;
// A freed heavy creature wanders the upper view for ever: 100 units a second, handles 200 units
// long, to random points of a box in fractions of the half visible sizes.
constexpr float WANDER_SPEED = 100.0f;
constexpr float WANDER_HANDLE = 200.0f;
constexpr float WANDER_SIDE = 0.8f;
constexpr float WANDER_TOP = 0.8f;
constexpr float WANDER_BOTTOM = -0.5f;
// A heavy creature wears the pilot's helmet (face 1) on the pilot's body.
constexpr int32_t HEAVY_FACE = 1;

// The kinds of a spawner's members, four of each in this order.
enum Kind : int32_t { YOUNG = 0, GROWN = 1, HEAVY = 2, EGG = 3 };
constexpr int32_t MEMBERS_PER_KIND = 4;

// A heavy creature dressed for this wave (member m's frame counts back from the sheet's end).
QuoblinHeavy* spawnHeavy(int32_t m)
{
    using namespace wavebuild;
    auto* heavy = spawnEnemy<QuoblinHeavy>();
    heavy->setFace(HEAVY_FACE);
    heavy->setBodySkin(Quoblin::BODY_PILOT, -m);
    heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
    return heavy;
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveSpawnerRowCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveSpawnerRow, Wave, 0xfeb430eb);
ZEQ_REGISTER_CLASS_ID(RPCWaveSpawnerRowCreateWave, RPC, 0xd6fce135);

WaveSpawnerRow::WaveSpawnerRow()
{
    nameTextId = STR_WAVESPAWNERROW;
}

void WaveSpawnerRow::local_createWave()
{
    using namespace wavebuild;

    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    NetRandom& random = role->netRandom;
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    auto* spawners = spawnWaveObject<EnemyQueueTimed>(
        [](EnemyQueueTimed* q) { q->construct(SPAWNERS_PER_RELEASE, false, 0.0, SPAWNER_SECONDS, SPAWNER_SECONDS); });
    placeInLayer(spawners, enemyLayer());

    // Which spawner starts when: the list shuffled by swaps of two drawn places.
    double firstDelays[SPAWNER_COUNT];
    std::copy(std::begin(FIRST_DELAYS), std::end(FIRST_DELAYS), firstDelays);
    for (int32_t n = 0; n < SHUFFLE_SWAPS; ++n) {
        const uint32_t a = random.getI(SPAWNER_COUNT);
        const uint32_t b = random.getI(SPAWNER_COUNT);
        std::swap(firstDelays[a], firstDelays[b]);
    }

    const float x0 = scaled(-COLUMNS_SIDE, hw);
    const float x1 = scaled(COLUMNS_SIDE, hw);
    const float spawnerStart = scaled(SPAWNER_START, hh);
    const float spawnerStop = scaled(SPAWNER_STOP, hh);
    const float memberExit = -scaled(MEMBER_EXIT, hh);
    for (int32_t j = 0; j < SPAWNER_COUNT; ++j) {
        // The spawner of column j: above the top edge, gliding down into the row.
        const float x = x0 + (x1 - x0) * static_cast<float>(j) / static_cast<float>(SPAWNER_COUNT - 1);
        const double firstRelease = FIRST_DELAY_FACTOR * firstDelays[j];
        auto* spawner = spawnWaveObject<Spawner>([firstRelease](Spawner* s) {
            s->construct(RELEASES_PER_BURST, PER_RELEASE, firstRelease, BURST_PAUSE_SECONDS, RELEASE_SECONDS);
        });
        spawners->add(spawner);
        spawner->setOptional();
        Navigator* spawnerNavigator = spawner->getNavigator();
        spawnerNavigator->gotoPoint(V3(x, spawnerStart, 0.0f), 0.0f, nullptr);
        queueNavCommand<NavGoto>(spawnerNavigator,
                                 [&](NavGoto* glide) { glide->setup(GLIDE_SPEED, false, V3(x, spawnerStop, 0.0f)); });

        // Its column: four young, four grown, four heavy, four eggs each holding a heavy one.
        for (int32_t m = 0; m < MEMBERS_PER_SPAWNER; ++m) {
            Enemy* member = nullptr;
            switch (m / MEMBERS_PER_KIND) {
            case YOUNG:
                member = spawnEnemy<Quobling>();
                break;
            case GROWN: {
                auto* grown = spawnEnemy<Quoblin>();
                grown->setBodySkin(Quoblin::BODY_PLAIN, -m);
                grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                member = grown;
                break;
            }
            case HEAVY:
                member = spawnHeavy(m);
                break;
            default: {
                auto* egg = spawnWaveObject<EggShellBonus>([](EggShellBonus* e) { e->construct(EGG_SCALE, EGG_COIN); });
                QuoblinHeavy* held = spawnHeavy(m);
                Navigator* heldNavigator = held->getNavigator();
                heldNavigator->setOrientation(TILT_HALF);
                heldNavigator->setLoopMode(LOOP_AFTER_FIRST);
                egg->setContents(held);
                queueNavCommand<NavCurveFollow>(heldNavigator, [](NavCurveFollow* wander) {
                    wander->setup(WANDER_SPEED, false, -WANDER_SIDE, WANDER_TOP, WANDER_SIDE, WANDER_BOTTOM,
                                  WANDER_HANDLE);
                });
                member = egg;
                break;
            }
            }
            // Straight down the column and out of the bottom edge.
            spawner->add(member);
            Navigator* navigator = member->getNavigator();
            navigator->setOrientation(NO_TILT);
            queueNavCommand<NavGoto>(navigator,
                                     [&](NavGoto* fall) { fall->setup(GLIDE_SPEED, false, V3(x, memberExit, 0.0f)); });
            queueKill(navigator);
        }
    }
}
