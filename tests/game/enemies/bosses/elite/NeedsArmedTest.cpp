// The elite infant boss on the two-peer bench: the cry and the wait before the sweeps, the
// script's states, the ring of sixteen droppings, the half-open screen test of the timed
// droppings, the droppings every peer drops alike, and a late joiner.
#include "game/enemies/bosses/elite/NeedsArmed.h"

#include "game/enemies/navigation/Navigator.h"
#include "game/projectiles/BulletDroppings.h"
#include "tests/game/enemies/bosses/PuppetBossBench.h"

#include <cmath>
#include <vector>

namespace special_needs_armed_test
{

using namespace puppetbosstest;

namespace
{

constexpr float PI = 3.14159265f;
// A state number apart from the script's 1 to 5, so that the boss stays put while a test fires by
// hand.
constexpr int32_t STILL = 99;

struct NeedsArmedTest : PuppetBossTest {
    // The place is set after the change of state, and the step lets the client take both before a
    // test goes on.
    SpecialNeedsArmed* spawnStill(const V3& at)
    {
        auto* s = bench->spawn<SpecialNeedsArmed>();
        bench->onServer([&] { s->netGotoState(STILL, 0.0); });
        bench->place(s, at);
        bench->step();
        return s;
    }
};

struct InfantNetworkTest : PuppetBossNetworkTest {
};

} // namespace

TEST_F(NeedsArmedTest, CriesFromAboveThenSweepsComesDownAndWanders)
{
    for (bool paired : {false, true}) {
        SCOPED_TRACE(paired);
        // The log is cleared in each pass, so the one cry expected below is that of the boss just
        // made.
        bench->clearSounds();
        SpecialNeedsArmed* s = paired ? bench->spawn<SpecialNeedsArmedPaired>() : bench->spawn<SpecialNeedsArmed>();
        // The cry is heard before the first step, so it belongs to the making of the boss and not
        // to a state reached later.
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "specialNeedsCry").size(), 1u);
        // Held half a visible height above the top edge.
        bench->step();
        EXPECT_NEAR(s->getNavigator()->position.y, 600.0f, 0.5f);
        // The boss waits above the screen for four seconds before its sweeps. The margin of 0.2
        // leaves room for the bench's steps of 0.125 s.
        EXPECT_NEAR(stepUntilState(1, 6.0), 4.0, 0.2);
        // The sweeps drop droppings while on screen, alike on every peer.
        bench->step(40);
        // Forty steps are five seconds of sweeping. How many droppings fall in that time is left
        // open, so the server's count is taken as the measure for the client's.
        const size_t dropped = childrenOf<BulletDroppings>(bench->gc(Peer::SERVER)->enemyShotLayer).size();
        EXPECT_GT(dropped, 0u);
        EXPECT_EQ(childrenOf<BulletDroppings>(bench->gc(Peer::CLIENT)->enemyShotLayer).size(), dropped);
        for (int state : {2, 3, 4, 5}) {
            SCOPED_TRACE(state);
            // The states are awaited in order and without fixed times. The 40 seconds are just a
            // limit that turns a stalled script into a failure.
            ASSERT_GE(stepUntilState(state, 40.0), 0.0) << "the script stalled";
            bench->step();
            EXPECT_EQ(bench->twin(s, Peer::CLIENT)->state, state);
        }
        // Wandering on, one walk after another.
        bench->step(8);
        // After one more second the navigator must hold a command again, which shows that a
        // further walk was queued once the last state was reached.
        EXPECT_NE(s->getNavigator()->getFirstChild(), nullptr);
        bench->game->expectSameRandom();
        bench->game->expectSameObjects();
        // The droppings are deleted along with the boss, since the next pass counts what lies in
        // the same layer.
        bench->onServer([&] {
            s->bDead = true;
            bench->gc(Peer::SERVER)->enemyShotLayer->netDeleteChildren();
        });
        bench->step();
    }
}

TEST_F(NeedsArmedTest, TheRingOfDroppingsGoesOutEvenlyFromTheBoss)
{
    SpecialNeedsArmed* s = spawnStill(V3(0.0f, 100.0f, 0.0f));
    bench->clearSounds();
    bench->onServer([&] { s->fire(s->position, SpecialNeedsArmed::ATTACK_DROPPING_RING); });
    bench->step();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        std::vector<BulletDroppings*> ring = childrenOf<BulletDroppings>(bench->gc(peer)->enemyShotLayer);
        // The count is a condition for the loop: with fewer droppings the expected angles, which
        // divide the circle by 16, would not fit.
        ASSERT_EQ(ring.size(), 16u);
        for (size_t i = 0; i < ring.size(); ++i) {
            // The droppings lie in the layer in the order they were made, so the index gives the
            // angle. Number 4, for example, flies at 2 pi times 4/16, a quarter turn.
            EXPECT_NEAR(ring[i]->travelAngle, 2.0f * PI * static_cast<float>(i) / 16.0f, 1e-5f);
            EXPECT_EQ(ring[i]->speed, 100.0f);
            EXPECT_EQ(ring[i]->scale.x, 2.0f);
        }
    }
    std::vector<HeardSound> heard = bench->sounds(Peer::CLIENT, "droppingsSound");
    // Sixteen droppings share one sound, and the assertion keeps the read of the first entry
    // within the list.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0].frequency, 1.5f, 0.01f);
}

TEST(SpecialNeedsArmedScreenTest, TimedDroppingsFallOnTheLeftAndTopEdgesButNotTheRightOrBottom)
{
    // The corners are given as left, top, right, bottom, with y growing upwards, so the top is the
    // larger number.
    const FloatRect visible{-400.0f, 300.0f, 400.0f, -300.0f};
    const struct {
        V3 at;
        bool drops;
    } cases[] = {
        {V3(0.0f, 0.0f, 0.0f), true},     {V3(-400.0f, 0.0f, 0.0f), true},  {V3(0.0f, 300.0f, 0.0f), true},
        {V3(400.0f, 0.0f, 0.0f), false},  {V3(0.0f, -300.0f, 0.0f), false}, {V3(-400.0f, 300.0f, 0.0f), true},
        {V3(-400.1f, 0.0f, 0.0f), false}, {V3(0.0f, 300.1f, 0.0f), false},  {V3(399.9f, -299.9f, 0.0f), true},
    };
    // A place counts when left <= x < right and bottom < y <= top. So (-400, 300) drops, as both
    // its edges belong to the area, while (400, 0) and (0, -300) do not. The test needs no bench,
    // since the answer depends on the two arguments alone.
    for (const auto& c : cases)
        EXPECT_EQ(SpecialNeedsArmed::dropsAt(visible, c.at), c.drops) << c.at.x << ", " << c.at.y;
}

TEST_F(NeedsArmedTest, OffScreenTheDroppingTimerRunsOn)
{
    SpecialNeedsArmed* s = spawnStill(V3(0.0f, 1000.0f, 0.0f));
    // Wandering, but held off screen above.
    bench->onServer([&] { s->netGotoState(SpecialNeedsArmed::WANDER, 0.0); });
    // The place is set again after the change of state, so the second that follows starts from y
    // 1000 whatever entering the state did.
    bench->place(s, V3(0.0f, 1000.0f, 0.0f));
    bench->step(8);
    // A time above zero with no droppings in the layer shows that the timer was set while the drop
    // itself was held back.
    const double next = s->nextDroppingTime;
    EXPECT_GT(next, 0.0);
    EXPECT_TRUE(childrenOf<BulletDroppings>(bench->gc(Peer::SERVER)->enemyShotLayer).empty());
    bench->place(s, V3(0.0f, 0.0f, 0.0f));
    // Three steps, 0.375 s, must bring a dropping once the boss is back in view.
    bench->step(3);
    EXPECT_FALSE(childrenOf<BulletDroppings>(bench->gc(Peer::SERVER)->enemyShotLayer).empty());
}

TEST_F(InfantNetworkTest, ALateJoinerTakesTheScriptWhereItIs)
{
    auto* s = bench->spawn<SpecialNeedsArmed>();
    stepUntilState(2, 40.0);
    ASSERT_TRUE(bench->game->join());
    lookUpsFromHereOn();
    bench->step();
    SpecialNeedsArmed* late = bench->twin(s, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->state, s->state);
    // Both values are read from the running objects, so this holds whatever health the boss starts
    // with.
    EXPECT_EQ(late->health.get(), s->health.get());
    bench->game->expectSameObjects(Peer::JOINER);
    // The newcomer must reach the next state by the same course as the server. The step that
    // follows gives the change time to arrive.
    stepUntilState(3, 20.0);
    bench->step();
    EXPECT_EQ(late->state, 3);
}

} // namespace special_needs_armed_test
