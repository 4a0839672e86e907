// The roaming spawner on the enemy bench, played as global wave 23 through the start-wave switch on
// an 800 x 480 screen at zoom 1: the title, the formation every peer and a late joiner build alike
// (none of it sent), the spawner's set-up and hold list with the grown creatures' frames drawn from
// the shared generator, and the releases in bursts of three that hold the wave until the last.
#include "game/waves/roamers/WaveSpawnerRandom.h"

#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/Spawner.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "tests/game/waves/roamers/RoamerWaveBench.h"

#include <numbers>
#include <set>

namespace wave_spawner_random_test
{

using namespace roamerwavetest;

const char* const FORMATION_LINE =
    "Wave 23 (WaveSpawnerRandom): 33 objects: 16 Quoblin, 12 Quobling, 1 Spawner, 4 UfoPilotZapper";

using WaveSpawnerRandomTest = RoamerWaveTest;

// The spawner's hold list, first to leave first.
std::vector<Enemy*> heldBy(Spawner* spawner)
{
    std::vector<Enemy*> held;
    spawner->forEachHeldObject([&](ZeqBase* o) { held.push_back(dynamic_cast<Enemy*>(o)); });
    return held;
}

TEST_F(WaveSpawnerRandomTest, PeersAndALateJoinerBuildTheSameSpawnerUnderItsTitleWithoutSendingIt)
{
    makeBench(23, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Spawning Trouble"));
    ASSERT_TRUE(bench->stepUntil([&] { return logged(FORMATION_LINE) == 2; }, 20.0)) << formationLines();
    std::set<int32_t> formation;
    for (Enemy* e : all<Enemy>(Peer::SERVER))
        formation.insert(e->objectUID);
    ASSERT_EQ(all<Spawner>(Peer::SERVER).size(), 1u);
    for (const ObjectEntry& spawned : bench->game->server->spawned)
        EXPECT_EQ(formation.count(spawned.id), 0u) << spawned.id << " " << spawned.className;
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveSpawnerRandomTest, TheSpawnerHoldsThirtyTwoInCreationOrderWithFramesFromTheSharedDraws)
{
    startBench(23, FORMATION_LINE);
    // Each grown creature draws its own two numbers, then the wave draws its frame; nothing else
    // draws while the wave is built.
    std::vector<float> phases;
    std::vector<int32_t> frames;
    drawAhead([&](NetRandom& random) {
        for (int32_t i = 0; i < 32; ++i) {
            if ((i + 1) % 8 == 0 || i % 2 == 1) continue;
            phases.push_back(grownCreatureDraws(random));
            frames.push_back(static_cast<int32_t>(random.getI(48)));
        }
    });
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<Spawner*> spawners = all<Spawner>(peer);
        ASSERT_EQ(spawners.size(), 1u);
        Spawner* spawner = spawners[0];
        EXPECT_TRUE(spawner->bOptional);
        EXPECT_EQ(spawner->groupSize, 3);
        EXPECT_EQ(spawner->batchCount, 1);
        EXPECT_EQ(spawner->groupDelay, 1.0);
        EXPECT_EQ(spawner->separationDelay, 0.25);
        if (peer == Peer::CLIENT) {
            EXPECT_EQ(spawner->releaseTimer, 3.0) << "the server alone counts it down";
        }
        Navigator* navigator = spawner->getNavigator();
        EXPECT_EQ(navigator->loopMode, 2);
        auto* placement = dynamic_cast<NavFixedPoint*>(navigator->getPreviousCommand());
        ASSERT_NE(placement, nullptr);
        EXPECT_EQ(placement->position, V3(0.0f, 276.0f, 0.0f));
        EXPECT_EQ(placement->angle, -std::numbers::pi_v<float> / 2.0f);
        auto wanders = commandsByOwner<NavCurveFollow>(peer);
        ASSERT_EQ(wanders[spawner].size(), 1u);
        const NavCurveFollow* roam = wanders[spawner][0];
        EXPECT_EQ(roam->speed, 100.0f);
        EXPECT_FALSE(roam->bTimeBased);
        EXPECT_EQ(roam->tangentLength, 200.0f);
        EXPECT_EQ(V3(roam->x1, roam->y1, 0.0f), V3(-0.9f, 0.9f, 0.0f));
        EXPECT_EQ(V3(roam->x2, roam->y2, 0.0f), V3(0.9f, -0.9f, 0.0f));

        const std::vector<Enemy*> held = heldBy(spawner);
        ASSERT_EQ(held.size(), 32u);
        size_t grownSeen = 0;
        for (int32_t i = 0; i < 32; ++i) {
            SCOPED_TRACE(i);
            Enemy* member = held[size_t(i)];
            ASSERT_NE(member, nullptr);
            if (i > 0) {
                EXPECT_GT(member->objectUID, held[size_t(i) - 1]->objectUID) << "leaves in creation order";
            }
            Navigator* its = member->getNavigator();
            EXPECT_EQ(its->orientationMode, 0);
            if ((i + 1) % 8 == 0) {
                EXPECT_EQ(member->getClass(), UfoPilotZapper::staticClass());
                EXPECT_EQ(its->loopMode, 2) << "a saucer keeps flying";
            } else if (i % 2 == 1) {
                EXPECT_EQ(member->getClass(), Quobling::staticClass());
                EXPECT_EQ(its->loopMode, 0);
            } else {
                auto* grown = dynamic_cast<Quoblin*>(member);
                ASSERT_NE(grown, nullptr);
                EXPECT_EQ(grown->getClass(), Quoblin::staticClass());
                EXPECT_EQ(grown->bodyStyle, Quoblin::BODY_PLAIN);
                EXPECT_EQ(grown->bodyFrame, frames[grownSeen]);
                EXPECT_EQ(grown->flapPhase, phases[grownSeen]);
                EXPECT_EQ(grown->lookMode, Quoblin::LOOK_AT_PLAYER);
                EXPECT_EQ(its->loopMode, 0);
                ++grownSeen;
            }
            const std::vector<NavCommand*> commands = queued(its);
            ASSERT_EQ(commands.size(), 1u);
            auto* flight = dynamic_cast<NavCurveFollow*>(commands[0]);
            ASSERT_NE(flight, nullptr);
            EXPECT_EQ(flight->speed, 100.0f);
            EXPECT_EQ(flight->tangentLength, 200.0f);
            EXPECT_EQ(V3(flight->x1, flight->y1, 0.0f), V3(-0.9f, 0.9f, 0.0f));
            EXPECT_EQ(V3(flight->x2, flight->y2, 0.0f), V3(0.9f, -0.5f, 0.0f));
        }
        EXPECT_EQ(grownSeen, 16u);
    }
}

TEST_F(WaveSpawnerRandomTest, ReleasesBurstsOfThreeInCreationOrderAndHoldsTheWaveUntilTheLast)
{
    startBench(23, FORMATION_LINE);
    Spawner* spawner = all<Spawner>(Peer::SERVER)[0];
    const int32_t spawnerId = spawner->objectUID;
    std::vector<int32_t> ids;
    for (Enemy* e : heldBy(spawner))
        ids.push_back(e->objectUID);
    ASSERT_EQ(ids.size(), 32u);

    // Every member is shot down as soon as it is out; the releases are noted by step.
    std::vector<int32_t> releasedAt(ids.size(), -1);
    std::vector<size_t> order;
    int32_t step = 0;
    const auto out = [&](size_t i) {
        auto* e = lookup<Enemy>(Peer::SERVER, ids[i]);
        return e && e->parent == lookup<Spawner>(Peer::SERVER, spawnerId) && !e->bIntangible;
    };
    while (order.size() < ids.size() && step < 200) {
        bench->step();
        ++step;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (releasedAt[i] >= 0 || !out(i)) continue;
            releasedAt[i] = step;
            order.push_back(i);
            bench->onServer([&] { lookup<Enemy>(Peer::SERVER, ids[i])->onKilled(nullptr); });
        }
        if (order.size() < ids.size()) {
            ASSERT_EQ(gc(Peer::SERVER)->state, GameController::STATE_PLAYING)
                << "the wave ended with " << ids.size() - order.size() << " still held";
        }
    }
    ASSERT_EQ(order.size(), ids.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], i) << "in creation order";
    // 3.0, 3.25, 3.5, 4.5, 4.75, 5.0 ... s after the build: a quarter second within a burst, a
    // second between bursts. A step is 0.125 s, and the bench's clock, summed in double, now and
    // then gives a frame a hair less, which delays a release by a step.
    const double first = EnemyBench::STEP * releasedAt[0];
    EXPECT_GE(first, 3.0 - EnemyBench::STEP);
    EXPECT_LE(first, 3.0 + 2.0 * EnemyBench::STEP);
    for (size_t k = 1; k < ids.size(); ++k) {
        const double gap = EnemyBench::STEP * (releasedAt[k] - releasedAt[k - 1]);
        const double expected = k % 3 == 0 ? 1.0 : 0.25;
        EXPECT_GE(gap, expected) << k;
        EXPECT_LE(gap, expected + EnemyBench::STEP) << k;
    }
    // The last ones down (with the pilots that bailed out of the saucers): the optional spawner
    // leaves, and the wave ends.
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            bench->onServer([&] {
                for (Enemy* e : all<Enemy>(Peer::SERVER))
                    if (e->bRequired && !e->bDead) e->onKilled(nullptr);
            });
            return gc(Peer::SERVER)->state == GameController::STATE_WAVE_END;
        },
        8.0));
    EXPECT_EQ(lookup<Spawner>(Peer::SERVER, spawnerId), nullptr);
}

} // namespace wave_spawner_random_test
