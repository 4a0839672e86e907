// The spawner row on the enemy bench, played as global wave 48 through the start-wave switch on an
// 800 x 480 screen at zoom 1: the title, the formation every peer and a late joiner build alike,
// the first releases shuffled by the shared draws, the columns and what each spawner holds, and the
// members falling down their columns and leaving at the bottom, an unbroken egg with its creature.
#include "game/waves/roamers/WaveSpawnerRow.h"

#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/Spawner.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/obstacles/EggShell.h"
#include "tests/game/waves/roamers/RoamerWaveBench.h"

#include <algorithm>
#include <utility>

namespace wave_spawner_row_test
{

using namespace roamerwavetest;

const char* const FORMATION_LINE = "Wave 48 (WaveSpawnerRow): 127 objects: 24 EggShellBonus, 1 EnemyQueueTimed, "
                                   "24 Quoblin, 48 QuoblinHeavy, 24 Quobling, 6 Spawner";

using WaveSpawnerRowTest = RoamerWaveTest;

// The columns' x at 800 x 480, left to right: 0.8 half widths either side, in five equal steps.
const float COLUMN_X[6] = {-320.0f, -192.0f, -64.0f, 64.0f, 192.0f, 320.0f};

std::vector<Enemy*> heldBy(EnemyHoldQueue* holder)
{
    std::vector<Enemy*> held;
    holder->forEachHeldObject([&](ZeqBase* o) { held.push_back(dynamic_cast<Enemy*>(o)); });
    return held;
}

// A heavy creature as this wave dresses it, for member m.
void expectHeavy(Enemy* e, int32_t m)
{
    auto* heavy = dynamic_cast<QuoblinHeavy*>(e);
    ASSERT_NE(heavy, nullptr);
    EXPECT_EQ(heavy->faceStyle, 1);
    EXPECT_EQ(heavy->bodyStyle, Quoblin::BODY_PILOT);
    EXPECT_EQ(heavy->bodyFrame, -m);
    EXPECT_EQ(heavy->lookMode, Quoblin::LOOK_AT_PLAYER);
}

TEST_F(WaveSpawnerRowTest, PeersAndALateJoinerBuildTheSameRowUnderItsTitle)
{
    makeBench(48, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Single File"));
    ASSERT_TRUE(bench->stepUntil([&] { return logged(FORMATION_LINE) == 2; }, 20.0)) << formationLines();
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveSpawnerRowTest, SixColumnsStartAtShuffledMomentsAndHoldSixteenEach)
{
    startBench(48, FORMATION_LINE);
    // The wave's 64 draws come first (32 swaps of two places); then each creature's construct
    // call draws its own: two for a grown one, one (its turn) for an egg.
    double delays[6] = {2.0, 3.0, 4.0, 5.0, 6.0, 7.0};
    std::vector<float> phases;
    std::vector<float> eggTurns;
    drawAhead([&](NetRandom& random) {
        for (int32_t n = 0; n < 32; ++n) {
            const uint32_t a = random.getI(6);
            const uint32_t b = random.getI(6);
            std::swap(delays[a], delays[b]);
        }
        for (int32_t j = 0; j < 6; ++j)
            for (int32_t m = 0; m < 16; ++m) {
                if (m >= 12) eggTurns.push_back(random.getF(6.2831855f));
                if (m >= 4) phases.push_back(grownCreatureDraws(random));
            }
    });
    std::vector<double> sorted(std::begin(delays), std::end(delays));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{2.0, 3.0, 4.0, 5.0, 6.0, 7.0}));

    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<EnemyQueueTimed*> queues = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(queues.size(), 1u);
        EXPECT_EQ(queues[0]->batchCount, 1);
        EXPECT_FALSE(queues[0]->bForceSpawnIfEmpty);
        EXPECT_EQ(queues[0]->separationDelayMin, 0.1);
        EXPECT_EQ(queues[0]->separationDelayMax, 0.1);
        EXPECT_FALSE(queues[0]->bOptional);

        const std::vector<Spawner*> spawners = all<Spawner>(peer);
        ASSERT_EQ(spawners.size(), 6u);
        size_t grownSeen = 0, eggsSeen = 0;
        for (size_t j = 0; j < 6; ++j) {
            SCOPED_TRACE(j);
            Spawner* spawner = spawners[j];
            EXPECT_TRUE(spawner->bOptional);
            EXPECT_EQ(spawner->groupSize, 4);
            EXPECT_EQ(spawner->batchCount, 1);
            EXPECT_EQ(spawner->groupDelay, 12.0);
            EXPECT_EQ(spawner->separationDelay, 0.5);
            // 4 to 14 s: the client keeps the value, the server counts down from it once the
            // queue has let the spawner out (a step or two ago).
            const double first = 2.0 * delays[j];
            if (peer == Peer::CLIENT) {
                EXPECT_EQ(spawner->releaseTimer, first);
            } else {
                EXPECT_LE(spawner->releaseTimer, first);
                EXPECT_GE(spawner->releaseTimer, first - 0.5);
            }
            Navigator* navigator = spawner->getNavigator();
            auto* placement = dynamic_cast<NavFixedPoint*>(navigator->getPreviousCommand());
            ASSERT_NE(placement, nullptr);
            EXPECT_EQ(placement->position, V3(COLUMN_X[j], 276.0f, 0.0f));
            const auto glides = commandsByOwner<NavGoto>(peer)[spawner];
            ASSERT_EQ(glides.size(), 1u);
            EXPECT_EQ(glides[0]->to, V3(COLUMN_X[j], 192.0f, 0.0f));
            EXPECT_EQ(glides[0]->speed, 100.0f);
            EXPECT_FALSE(glides[0]->bTimeBased);

            // Four young, four grown, four heavy, four eggs with a heavy one inside, in that
            // order; each falls to 276 below the centre line and is removed there.
            const std::vector<Enemy*> held = heldBy(spawner);
            ASSERT_EQ(held.size(), 16u);
            for (int32_t m = 0; m < 16; ++m) {
                SCOPED_TRACE(m);
                Enemy* member = held[size_t(m)];
                switch (m / 4) {
                case 0:
                    EXPECT_EQ(member->getClass(), Quobling::staticClass());
                    break;
                case 1: {
                    auto* grown = dynamic_cast<Quoblin*>(member);
                    ASSERT_NE(grown, nullptr);
                    EXPECT_EQ(grown->getClass(), Quoblin::staticClass());
                    EXPECT_EQ(grown->bodyStyle, Quoblin::BODY_PLAIN);
                    EXPECT_EQ(grown->bodyFrame, -m);
                    EXPECT_EQ(grown->lookMode, Quoblin::LOOK_AT_PLAYER);
                    EXPECT_EQ(grown->flapPhase, phases[grownSeen++]);
                    break;
                }
                case 2:
                    expectHeavy(member, m);
                    EXPECT_EQ(static_cast<Quoblin*>(member)->flapPhase, phases[grownSeen++]);
                    break;
                default: {
                    auto* egg = dynamic_cast<EggShellBonus*>(member);
                    ASSERT_NE(egg, nullptr);
                    EXPECT_EQ(egg->rotation.z, eggTurns[eggsSeen++]);
                    EXPECT_EQ(egg->floatingCoinType, 0);
                    Enemy* inside = dynamic_cast<Enemy*>(egg->getContents());
                    expectHeavy(inside, m);
                    EXPECT_EQ(static_cast<Quoblin*>(inside)->flapPhase, phases[grownSeen++]);
                    Navigator* its = inside->getNavigator();
                    EXPECT_EQ(its->orientationMode, 1);
                    EXPECT_EQ(its->loopMode, 2);
                    const std::vector<NavCommand*> roam = queued(its);
                    ASSERT_EQ(roam.size(), 1u);
                    auto* wander = dynamic_cast<NavCurveFollow*>(roam[0]);
                    ASSERT_NE(wander, nullptr);
                    EXPECT_EQ(wander->speed, 100.0f);
                    EXPECT_EQ(wander->tangentLength, 200.0f);
                    EXPECT_EQ(V3(wander->x1, wander->y1, 0.0f), V3(-0.8f, 0.8f, 0.0f));
                    EXPECT_EQ(V3(wander->x2, wander->y2, 0.0f), V3(0.8f, -0.5f, 0.0f));
                    break;
                }
                }
                Navigator* navigator = member->getNavigator();
                EXPECT_EQ(navigator->orientationMode, 0);
                EXPECT_EQ(navigator->loopMode, 0);
                const std::vector<NavCommand*> commands = queued(navigator);
                ASSERT_EQ(commands.size(), 2u);
                auto* fall = dynamic_cast<NavGoto*>(commands[0]);
                ASSERT_NE(fall, nullptr);
                EXPECT_EQ(fall->to, V3(COLUMN_X[j], -276.0f, 0.0f));
                EXPECT_EQ(fall->speed, 100.0f);
                EXPECT_NE(dynamic_cast<NavKill*>(commands[1]), nullptr);
            }
        }
        EXPECT_EQ(grownSeen, 72u);
        EXPECT_EQ(eggsSeen, 24u);
    }
}

TEST_F(WaveSpawnerRowTest, SpawnersGlideIntoTheRowAndWhatReachesTheBottomIsRemoved)
{
    startBench(48, FORMATION_LINE);
    const std::vector<Spawner*> spawners = all<Spawner>(Peer::SERVER);
    ASSERT_EQ(spawners.size(), 6u);
    std::vector<int32_t> spawnerIds;
    for (Spawner* s : spawners)
        spawnerIds.push_back(s->objectUID);
    // Every spawner stops 0.8 half heights up, on every peer.
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            for (int32_t id : spawnerIds)
                if (lookup<Spawner>(Peer::CLIENT, id)->position.y != 192.0f) return false;
            return true;
        },
        3.0));
    for (Peer peer : bench->peers())
        for (size_t j = 0; j < 6; ++j)
            EXPECT_EQ(lookup<Spawner>(peer, spawnerIds[j])->position, V3(COLUMN_X[j], 192.0f, 0.0f));

    // The left column, far from the ship, hurried on the server (which alone times the releases)
    // so that its eggs come out within seconds.
    Spawner* spawner = spawners[0];
    bench->onServer([&] {
        spawner->releaseTimer = spawner->separationDelay;
        spawner->groupDelay = spawner->separationDelay;
    });
    const std::vector<Enemy*> held = heldBy(spawner);
    const int32_t young = held[0]->objectUID;
    auto* egg = dynamic_cast<EggShell*>(held[12]);
    ASSERT_NE(egg, nullptr);
    const int32_t eggId = egg->objectUID;
    const int32_t heavyId = egg->getContents()->objectUID;

    // The first young one falls straight down its column and is gone past the bottom edge.
    float lowest = 1000.0f;
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            auto* e = lookup<Enemy>(Peer::CLIENT, young);
            if (!e) return true;
            if (e->parent == lookup<Spawner>(Peer::CLIENT, spawner->objectUID)) {
                // Out of the hold list and into the spawner's group: where its navigator holds it
                // in the world.
                const V3 at = e->getNavigator()->position;
                EXPECT_NEAR(at.x, COLUMN_X[0], 0.01f);
                lowest = std::min(lowest, at.y);
            }
            return false;
        },
        15.0));
    EXPECT_LT(lowest, -240.0f) << "below the bottom edge";
    EXPECT_EQ(lookup<Enemy>(Peer::SERVER, young), nullptr);

    // The egg falls unbroken and takes its creature with it, on every peer (a broken egg would have
    // let it out to roam).
    ASSERT_TRUE(bench->stepUntil([&] { return lookup<Enemy>(Peer::SERVER, eggId) == nullptr; }, 15.0));
    bench->step(2);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_EQ(lookup<Enemy>(peer, eggId), nullptr);
        EXPECT_EQ(lookup<Enemy>(peer, heavyId), nullptr);
    }
}

} // namespace wave_spawner_row_test
