// The elite soldier boss on the two-peer bench: its script and the times between its states (the
// paired form's too), the grenades every peer throws alike, the tremble that ends so the walk can
// follow, the knives at the chosen ship (and none while that ship is gone), and a late joiner.
#include "game/enemies/bosses/elite/ForcesArmed.h"

#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/projectiles/BulletGrenade.h"
#include "game/projectiles/BulletRamboKnife.h"
#include "tests/game/enemies/bosses/PuppetBossBench.h"

#include <cmath>
#include <vector>

namespace special_forces_armed_test
{

using namespace puppetbosstest;

namespace
{

constexpr float PI = 3.14159265f;
// A state outside the script's 1 to 7, entered so that the boss stands where a test puts it and
// attacks when the test calls for it.
constexpr int32_t STILL = 99;

struct ForcesArmedTest : PuppetBossTest {
    // The server changes the state first and the place is set after it, so a test starts from the
    // given place. The closing step lets the client take both before anything is compared.
    SpecialForcesArmed* spawnStill(const V3& at)
    {
        auto* s = bench->spawn<SpecialForcesArmed>();
        bench->onServer([&] { s->netGotoState(STILL, 0.0); });
        bench->place(s, at);
        bench->step();
        return s;
    }
    // The attack is called on the server alone and starts from the boss's current place. The step
    // afterwards carries it to the client, so a test can look at both peers as soon as this
    // returns.
    void fire(SpecialForcesArmed* s, int32_t attack)
    {
        bench->onServer([&] { s->fire(s->position, attack); });
        bench->step();
    }
};

struct SoldierNetworkTest : PuppetBossNetworkTest {
};

} // namespace

TEST_F(ForcesArmedTest, EntersThenLoopsRingGrenadesWalkTrembleKnivesWalk)
{
    // The plain and the paired form run against the same table, so a change that shifts the times
    // of one form alone fails in its own pass.
    for (bool paired : {false, true}) {
        SCOPED_TRACE(paired);
        SpecialForcesArmed* s = paired ? bench->spawn<SpecialForcesArmedPaired>() : bench->spawn<SpecialForcesArmed>();
        // The states in order, and the fixed times between them (0 where a path decides).
        const struct {
            int state;
            // A zero switches off the time check, not the state check: states 3, 2's successor 6
            // and 5's successor 3 begin when a walk is done, and how long that takes depends on
            // the path.
            double afterPrevious;
        } script[] = {{1, 0.0}, {3, 0.0}, {4, 0.7}, {2, 0.1}, {6, 0.0}, {7, 1.0}, {5, 1.0}, {3, 0.0}, {4, 0.7}};
        double previous = -1.0;
        for (const auto& step : script) {
            SCOPED_TRACE(step.state);
            // A negative result means the state did not come within 40 seconds. It has to stop the
            // test here, because the difference taken below would mean nothing.
            const double at = stepUntilState(step.state, 40.0);
            ASSERT_GE(at, 0.0) << "the script stalled";
            if (step.afterPrevious > 0.0) {
                // The margin of 0.15 is a little more than one bench step of 0.125 s, since a
                // change of state is noticed at a step and not between two.
                EXPECT_NEAR(at - previous, step.afterPrevious, 0.15);
            }
            previous = at;
            // The client follows (state 4 lasts less than a step).
            bench->step();
            EXPECT_EQ(bench->twin(s, Peer::CLIENT)->state, s->state);
        }
        bench->game->expectSameRandom();
        bench->game->expectSameObjects();
        // The first boss has to go before the second pass, or its state changes would mix with
        // those of the paired form.
        bench->onServer([&] { s->bDead = true; });
        bench->step();
    }
}

TEST_F(ForcesArmedTest, EveryPeerThrowsTheSameFourGrenades)
{
    SpecialForcesArmed* s = spawnStill(V3(0.0f, 100.0f, 0.0f));
    bench->clearSounds();
    fire(s, SpecialForcesArmed::ATTACK_GRENADES);
    std::vector<BulletGrenade*> server = childrenOf<BulletGrenade>(bench->gc(Peer::SERVER)->enemyShotLayer);
    std::vector<BulletGrenade*> client = childrenOf<BulletGrenade>(bench->gc(Peer::CLIENT)->enemyShotLayer);
    // The counts are asserted and not just expected, because the loop below indexes both lists up
    // to 3.
    ASSERT_EQ(server.size(), 4u);
    ASSERT_EQ(client.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // Equal ids show that both peers made the grenades in the same order, which is what lets
        // the loop compare them by index. The velocities are compared exactly: both peers must
        // draw the same random numbers, and a near match would hide a difference.
        EXPECT_EQ(client[i]->objectUID, server[i]->objectUID);
        EXPECT_EQ(client[i]->velocity.x, server[i]->velocity.x);
        EXPECT_EQ(client[i]->velocity.y, server[i]->velocity.y);
        EXPECT_EQ(client[i]->position.x, server[i]->position.x);
    }
    // They fly apart.
    EXPECT_NE(server[0]->velocity.x, server[1]->velocity.x);
    // Four grenades make one grunt: the sound belongs to the throw, not to the single grenade.
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "specialForcesGrunt3").size(), 1u);
    bench->game->expectSameRandom();
}

TEST_F(ForcesArmedTest, TheTrembleEndsWithinASecondSoTheWalkCanFollow)
{
    SpecialForcesArmed* s = spawnStill(V3(0.0f, 100.0f, 0.0f));
    fire(s, SpecialForcesArmed::ATTACK_TREMBLE);
    for (Peer peer : bench->peers()) {
        // The tremble is a command in the navigator's list, so it is looked up on both peers. A
        // different kind of command in first place gives null and stops the test.
        auto* tremble = dynamic_cast<NavLissajous*>(bench->twin(s, peer)->getNavigator()->getFirstChild());
        ASSERT_NE(tremble, nullptr);
        EXPECT_EQ(tremble->duration, 1.0);
        EXPECT_EQ(tremble->size, 5.0f);
    }
    // Ten steps of 0.125 s are 1.25 s, which is past the tremble's 1.0 s. The list must then be
    // empty on both peers, as a command that stayed would hold up a walk queued behind it.
    bench->step(10);
    EXPECT_EQ(s->getNavigator()->getFirstChild(), nullptr);
    EXPECT_EQ(bench->twin(s, Peer::CLIENT)->getNavigator()->getFirstChild(), nullptr);
}

TEST_F(ForcesArmedTest, KnivesFlyInAPairAtTheChosenShipAndNoneWhileItIsGone)
{
    SpecialForcesArmed* s = spawnStill(V3(0.0f, 150.0f, 0.0f));
    // Boss and ship share x 0, so the line between them points straight down and the expected
    // angle is minus a quarter turn.
    bench->placeShip(V3(0.0f, -200.0f, 0.0f));
    bench->clearSounds();
    fire(s, SpecialForcesArmed::ATTACK_KNIVES);
    const V3 at = s->position;
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        std::vector<BulletRamboKnife*> knives = childrenOf<BulletRamboKnife>(bench->gc(peer)->enemyShotLayer);
        ASSERT_EQ(knives.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            // The knives fly parallel along the line from the boss to the ship. Aimed singly from
            // 25 to the side over a drop of 350, they would be about 0.07 off, well outside the
            // 0.02 allowed.
            EXPECT_NEAR(knives[i]->travelAngle, -PI / 2.0f, 0.02f);
            EXPECT_EQ(knives[i]->speed, 150.0f);
        }
    }
    // Straight below: the pair starts 25 either side of the boss, moved one step along its flight.
    std::vector<BulletRamboKnife*> knives = childrenOf<BulletRamboKnife>(bench->gc(Peer::SERVER)->enemyShotLayer);
    EXPECT_NEAR(knives[0]->position.x, at.x - 25.0f, 0.5f);
    EXPECT_NEAR(knives[1]->position.x, at.x + 25.0f, 0.5f);
    EXPECT_NEAR(knives[0]->position.y, knives[1]->position.y, 0.01f);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "knifeThrow").size(), 1u);

    // The first pair is removed from both peers before the second throw, or the empty check below
    // would find those knives.
    bench->onServer([&] { bench->gc(Peer::SERVER)->enemyShotLayer->netDeleteChildren(); });
    bench->dropShip();
    // Clearing the log here makes the single sound expected below the one of the second throw.
    bench->clearSounds();
    fire(s, SpecialForcesArmed::ATTACK_KNIVES);
    for (Peer peer : bench->peers())
        EXPECT_TRUE(childrenOf<BulletRamboKnife>(bench->gc(peer)->enemyShotLayer).empty());
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "knifeThrow").size(), 1u) << "the throw is heard all the same";
}

TEST_F(SoldierNetworkTest, ALateJoinerTakesTheScriptWhereItIs)
{
    auto* s = bench->spawn<SpecialForcesArmedPaired>();
    // State 6 comes before the knives of state 7, so the newcomer arrives in the middle of the
    // loop and not at its start.
    stepUntilState(6, 40.0);
    ASSERT_TRUE(bench->game->join());
    lookUpsFromHereOn();
    bench->step();
    // The cast makes the lookup use the base type, which is enough for the fields compared here.
    SpecialForcesArmed* late = bench->twin(static_cast<SpecialForcesArmed*>(s), Peer::JOINER);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->state, s->state);
    EXPECT_EQ(late->health.get(), 125000);
    // The phase moves on with time, so it is compared with the server's present value and not with
    // a constant.
    EXPECT_NEAR(late->walkPhase, s->walkPhase, 0.01f);
    bench->game->expectSameObjects(Peer::JOINER);
    // State 7 follows 6 after one second, so four are plenty. The newcomer has to get there by
    // itself after joining, which shows that it follows the script and did not just copy one
    // state.
    stepUntilState(7, 4.0);
    bench->step();
    EXPECT_EQ(late->state, 7);
}

} // namespace special_forces_armed_test
