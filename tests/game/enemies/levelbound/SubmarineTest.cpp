// The submarine on the two-peer bench: its construct call, health and circle, the bursts of
// torpedoes and their timing, the flip read from the placement each step, the rock after a launch
// on the drawing peer only, the sinking with and without debris, and a placement that is missing.
#include "game/enemies/levelbound/Submarine.h"

#include "game/effects/DebrisEffect.h"
#include "game/effects/SmokeEffects.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/BulletTorpedo.h"
#include "tests/game/enemies/levelbound/LevelboundBench.h"

#include <cmath>

namespace submarine_test
{

using namespace levelboundtest;

namespace
{

// The flip is written into the level before the spawn, because the construct call carries only a
// UID and each copy looks up its placement in its own peer's level.
struct SubmarineTest : LevelboundTest {
    Submarine* submarine(bool bFlip = false)
    {
        adoptLevels(
            [&](EditorLevel& level) { placementIn<TestSubmarinePlacement>(&level, SUBMARINE_UID)->bFlip = bFlip; });
        auto* s = bench->spawn<Submarine>([](Submarine* made) { made->construct(SUBMARINE_UID); });
        bench->place(s, V3(100.0f, 100.0f, 0.0f));
        return s;
    }
};

} // namespace

TEST_F(SubmarineTest, TheConstructCarriesThePlacementsUidAndGivesHealthPointsAndOneCircle)
{
    adoptLevels();
    // Cleared first, so that the count of one below covers this spawn alone.
    bench->game->clearSentCalls();
    Submarine* s = bench->spawn<Submarine>([](Submarine* made) { made->construct(SUBMARINE_UID); });
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCSubmarineConstruct");
    ASSERT_EQ(calls.size(), 1u);
    // The whole argument string is compared, so anything sent along with the UID would lengthen it
    // and fail here.
    EXPECT_EQ(calls[0].arguments, std::string("\xA5\x01", 2));
    for (Peer peer : bench->peers()) {
        Submarine* copy = bench->twin(s, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->getPlacement(), nullptr);
        EXPECT_EQ(copy->health.get(), Submarine::HEALTH);
        EXPECT_EQ(copy->points, Submarine::POINTS);
        auto* circle = static_cast<CollisionCircle*>(copy->circles.getFirstChild());
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circle->baseRadius, Submarine::CIRCLE_RADIUS);
        // No second node after the first: the list holds exactly one circle.
        EXPECT_EQ(circle->next, nullptr);
    }
    bench->game->expectSameObjects();
}

TEST_F(SubmarineTest, BurstsOfThreeTorpedoesLeaveOnTheFirstStepPastDueAtAngleEvenFlipped)
{
    for (bool bFlip : {false, true}) {
        SCOPED_TRACE(bFlip);
        // The sent calls are cleared on each pass because the count in seen starts again at 0;
        // calls left from the pass before would be taken for a launch at step 1.
        bench->game->clearSentCalls();
        Submarine* s = submarine(bFlip);
        // The spawn's step was the first: launches fall due 12.5 s after it, then 1.0 s apart, then
        // 10 s after the burst, each leaving on the first step past its time.
        std::vector<int> launchSteps;
        size_t seen = 0;
        // A step is 0.125 s, so 12.5 s is 100 steps and the launch leaves on step 101. One second
        // is 8 steps, but a launch needs a step past its time, so the next follow 9 steps apart,
        // at 110 and 119; 10 s is 80 steps, which gives 119 + 81 = 200. The next would be due out
        // at 209, after the loop has ended at 205.
        for (int n = 1; n <= 205; ++n) {
            bench->step();
            const size_t now = bench->game->sentCalls(Peer::SERVER, "RPCSubmarineFire").size();
            if (now > seen) launchSteps.push_back(n);
            seen = now;
        }
        // 12.625, 13.75, 14.875 and 25.0 s.
        EXPECT_EQ(launchSteps, (std::vector<int>{101, 110, 119, 200}));
        for (Peer peer : bench->peers()) {
            const std::vector<BulletTorpedo*> torpedoes = bench->game->objectsOf<BulletTorpedo>(peer);
            ASSERT_FALSE(torpedoes.empty());
            // The angle is the same in both passes: the flip mirrors the hull through scale.x and
            // leaves the torpedo's course alone.
            EXPECT_NEAR(torpedoes.back()->travelAngle, creature::PI, 1e-3f);
            EXPECT_EQ(torpedoes.back()->speed, Submarine::TORPEDO_SPEED);
            EXPECT_EQ(bench->twin(s, peer)->scale.x, bFlip ? -1.0f : 1.0f);
        }
        bench->game->expectSameObjects();
        // The submarine must be gone before the next pass, since the sent calls are counted for
        // the whole server and a second submarine's launches would mix with the first one's.
        bench->onServer([&] { s->bDead = true; });
        bench->step();
    }
}

TEST_F(SubmarineTest, ALaunchRocksTheDrawnHullTheWayItsFlipTurnsIt)
{
    // The angle is zero at both ends of the recoil, so the hull leaves its level position and
    // returns to it without a jump; the sample at 0.75 pins size and sign in between.
    EXPECT_FLOAT_EQ(Submarine::rockAngle(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Submarine::rockAngle(1.0f), 0.0f);
    EXPECT_NEAR(Submarine::rockAngle(0.75f), 0.1875f, 1e-5f);
    for (bool bFlip : {false, true}) {
        SCOPED_TRACE(bFlip);
        Submarine* s = submarine(bFlip);
        // Firing directly on the server spares the 12.5 s wait for the first launch.
        bench->onServer([&] { s->fire(s->position, 0); });
        bench->clearSounds();
        // Two steps are 0.25 s, so a recoil falling from 1 to 0 in one second is still well above
        // 0.5 but no longer at its start.
        bench->step(2);
        // The recoil runs from 1 back to 0 in a second on the drawing peer, and the hull rocks by it.
        Submarine* drawn = bench->twin(s, Peer::CLIENT);
        EXPECT_GT(drawn->recoil.value, 0.5f);
        EXPECT_LT(drawn->recoil.value, 1.0f);
        // The angle must be clearly off zero here, or the comparison below would hold for either
        // sign and say nothing about the flip.
        EXPECT_GT(std::fabs(Submarine::rockAngle(drawn->recoil.value)), 0.05f);
        EXPECT_NEAR(drawn->rotation.z, (bFlip ? -1.0f : 1.0f) * Submarine::rockAngle(drawn->recoil.value), 1e-4f);
        EXPECT_EQ(s->rotation.z, 0.0f) << "the server does not rock";
        bench->onServer([&] { s->bDead = true; });
        bench->step();
    }
}

TEST_F(SubmarineTest, ItSinksInBubblesAndSmokeWithDebrisAboveTheLowestDetail)
{
    // The detail level doubles as the number of debris effects expected, none at 0 and one at 1,
    // so a further level cannot be added here without changing that sum.
    for (int32_t detail : {0, 1}) {
        SCOPED_TRACE(detail);
        bench->setDetailLevel(detail);
        Submarine* s = submarine();
        bench->step();
        bench->clearSounds();
        // Counted before the hit and compared as a difference, because effects from the earlier
        // pass may still be in the layer.
        const size_t debrisBefore = countOf<DebrisEffect>(bench->gc(Peer::CLIENT)->effectsLayer);
        const size_t bubblesBefore = countOf<BubbleBurstEffect>(bench->gc(Peer::CLIENT)->effectsLayer);
        // Each twin holds its own health value, so it is lowered on every peer; the hit of 100
        // then exceeds the 10 left.
        for (Peer peer : bench->peers())
            bench->twin(s, peer)->health = 10;
        bench->damage(s, bench->playerShot(), 100, s->position);
        EXPECT_EQ(countOf<BubbleBurstEffect>(bench->gc(Peer::CLIENT)->effectsLayer), bubblesBefore + 1);
        EXPECT_EQ(countOf<DebrisEffect>(bench->gc(Peer::CLIENT)->effectsLayer), debrisBefore + size_t(detail));
        EXPECT_EQ(countOf<BubbleBurstEffect>(bench->gc(Peer::SERVER)->effectsLayer), 0u);
        const auto bang = bench->sounds(Peer::CLIENT, "explosionUnderwater");
        // This must stop the pass when no sound was heard, as the next lines index the first
        // entry.
        ASSERT_EQ(bang.size(), 1u);
        EXPECT_GE(bang[0].frequency, 0.5f);
        EXPECT_LE(bang[0].frequency, 0.75f);
        EXPECT_TRUE(bench->sounds(Peer::SERVER, "explosionUnderwater").empty());
    }
}

TEST_F(SubmarineTest, WithoutItsPlacementTheServerRemovesItAndAClientHidesItsCopy)
{
    // Another version of the level on the client.
    for (Peer peer : bench->peers())
        bench->game->on(peer, [&] {
            bench->gc(peer)->adoptLevel(buildLevel([&](EditorLevel& level) {
                if (peer != Peer::CLIENT) return;
                auto* gone = placementIn<TestSubmarinePlacement>(&level, SUBMARINE_UID);
                // The placement is unlinked before it is deleted, so the list never holds a
                // pointer to freed memory.
                level.miscList->removeChild(gone);
                delete gone;
            }));
        });
    const size_t from = engine.logLines().size();
    Submarine* s = bench->spawn<Submarine>([](Submarine* made) { made->construct(SUBMARINE_UID); });
    // One line only: the server still finds the placement in its level, and just the client's
    // lookup fails.
    EXPECT_EQ(logLinesWith("Cannot find editor UID 101", from).size(), 1u);
    bench->step();
    EXPECT_TRUE(bench->twin(s, Peer::CLIENT)->bHidden);
    EXPECT_FALSE(s->bHidden);
    // The client hides its copy but keeps it, so both peers still hold the same objects; removing
    // it is left to the server.
    bench->game->expectSameObjects();
    // The placement goes with the server's level: the server removes the submarine.
    const int32_t id = s->objectUID;
    dropLevels();
    bench->step(2);
    EXPECT_FALSE(alive(Peer::SERVER, id));
    EXPECT_FALSE(alive(Peer::CLIENT, id));
}

} // namespace submarine_test
