// The crab's arms on the two-peer bench: the chain a root grows, the whip of a swing (delays,
// rates, mirrored angles, a swing over a swing), the launching arm's attack call on the wire, and
// the claw's cargo, aim and launch, with what comes from the wire checked. Shots on an arm are
// spent without effect.
#include "game/enemies/bosses/crab/CrabTentacle5Launch.h"

#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/projectiles/BulletEnergyBall.h"
#include "game/shell/ResourceLookup.h"
#include "tests/game/enemies/bosses/crab/CrabBench.h"

#include <cmath>

namespace crab_arm_test
{

using namespace crabtest;

namespace
{

// The arm a helper returns is the server's object. A test acts on it through onServer, finds a
// peer's copy with bench->twin, and lists the parts of either with segmentsOf.
struct CrabArmTest : CrabTest {
    // The default point has x = 0, where swing angles are stored as given. The mirror test passes
    // x = -50 to get an arm that negates them.
    CrabTentacle5* rootWith(int32_t segments, const V3& at = V3(0.0f, 100.0f, 0.0f))
    {
        // A root without segments would leave at once, as an empty group does.
        return bench->spawn<CrabTentacle5>([&](CrabTentacle5* r) {
            // This has to be set before construct, because a count of 0 or 4 grows no segment and
            // the root must stay for its copies to be looked up.
            r->bRemoveWhenEmpty = false;
            r->construct(at, 0.0f, segments);
        });
    }
    // The length comes from the boss's own constant, so a change there reaches these tests too.
    // The claw that carries and launches is one of the parts segmentsOf returns, and
    // getLaunchSegment gives it directly.
    CrabTentacle5LaunchA* launchArm(const V3& at = V3(0.0f, 150.0f, 0.0f))
    {
        return bench->spawn<CrabTentacle5LaunchA>(
            [&](CrabTentacle5LaunchA* a) { a->construct(at, 0.0f, BossCrab5Launcher::ARM_SEGMENTS); });
    }
};

} // namespace

TEST_F(CrabArmTest, ARootGrowsItsChainByTheCountOnEveryPeer)
{
    struct Case {
        int32_t count;
        std::vector<float> x, scale, chainScale;
    };
    // The last segment has scale 0.75 in each chain, and the ones before it have 1 or 0.75 by
    // length. The x of 75 is the same for the second and the third segment, so it does not add up
    // along the chain. Counts outside 1 to 3 give an empty chain, not a shortened or clamped one.
    const Case cases[] = {
        {1, {0.0f}, {0.75f}, {1.0f}},
        {2, {0.0f, 75.0f}, {1.0f, 0.75f}, {1.0f, 1.0f}},
        {3, {0.0f, 75.0f, 75.0f}, {1.0f, 0.75f, 0.75f}, {1.0f, 1.0f, 0.75f}},
        {0, {}, {}, {}},
        {4, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CrabTentacle5* root = rootWith(c.count);
        for (Peer peer : bench->peers()) {
            const std::vector<CrabSegment5*> chain = segmentsOf(bench->twin(root, peer));
            // This must be an ASSERT: the loop indexes the expected lists by the chain's size, so
            // a longer chain would read past their end.
            ASSERT_EQ(chain.size(), c.x.size());
            for (size_t i = 0; i < chain.size(); ++i) {
                EXPECT_FLOAT_EQ(chain[i]->position.x, c.x[i]);
                EXPECT_FLOAT_EQ(chain[i]->scale.x, c.scale[i]);
                EXPECT_FLOAT_EQ(chain[i]->chainScale, c.chainScale[i]);
                EXPECT_EQ(chain[i]->health.get(), 0);
            }
        }
    }
    bench->game->expectSameObjects();
}

TEST_F(CrabArmTest, ASwingWhipsFromTheTipWithDelaysAndRatesGrowingTowardsTheBase)
{
    CrabTentacle5* root = rootWith(3);
    const float r = 0.5f;
    // Four angles are passed to a chain of three. The fourth, 3.0, still travels in the call but
    // has no segment to turn.
    bench->onServer([&] { root->setSegmentSwing(0.5f, -0.25f, 1.0f, 3.0f, r); });
    const std::string bytes = bench->game->sentCalls(Peer::SERVER, "RPCCrabTentacle5SetSegmentSwing").at(0).arguments;
    // Five 16-bit floats, low byte first: 0.5 is 0x3800, -0.25 is 0xB400, 1.0 is 0x3C00, 3.0 is
    // 0x4200, then the rate 0.5 again. The explicit length of 10 is needed because the literal
    // holds zero bytes, and the first of them would otherwise end the string.
    EXPECT_EQ(bytes, std::string("\x00\x38\x00\xB4\x00\x3C\x00\x42\x00\x38", 10));
    // Base, middle, tip: the angle by the index from the base, the delay and the rate.
    const float angle[3] = {0.5f, -0.25f, 1.0f};
    // With r = 0.5 the divisor is 4, which gives 0.4375 s for the base, 0.25 s for the middle and
    // 0 for the tip. The 1.75 is 1 + 0.75: each joint adds its wait to that of the joint beyond
    // it.
    const double delay[3] = {1.75 / (8.0 * r), 1.0 / (8.0 * r), 0.0};
    // The rate is divided by 0.75 once for each joint away from the tip, so r = 0.5 gives about
    // 0.889, 0.667 and 0.5. The base starts last but turns fastest.
    const float rate[3] = {r / 0.5625f, r / 0.75f, r};
    const std::vector<CrabSegment5*> chain = segmentsOf(root);
    ASSERT_EQ(chain.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(chain[i]->swingTarget, angle[i]);
        EXPECT_NEAR(chain[i]->swingDelay, delay[i], 1e-6);
        EXPECT_NEAR(chain[i]->swing.rate, rate[i], 1e-5f);
    }
    // The tip starts on the next frame; each joint nearer the base waits its delay (frames of 1/60 s).
    int started[3] = {-1, -1, -1};
    // A joint counts as started on the first frame that leaves its delay below zero. At 60 frames
    // a second 0.25 s is 15 frames and 0.4375 s is 26.25, so the base starts on about the 27th.
    // The margin of one frame absorbs rounding in the countdown.
    for (int frame = 1; frame <= 40; ++frame) {
        bench->game->frame();
        for (size_t i = 0; i < 3; ++i)
            if (started[i] < 0 && chain[i]->swingDelay < 0.0) started[i] = frame;
    }
    EXPECT_LE(started[2], 1);
    EXPECT_NEAR(started[1], 15, 1);
    EXPECT_NEAR(started[0], 27, 1);
    const std::vector<CrabSegment5*> copies = segmentsOf(bench->twin(root, Peer::CLIENT));
    ASSERT_EQ(copies.size(), 3u);
    // The client works its values out from the 16-bit floats of the call, so they are compared
    // more loosely than the server's.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(copies[i]->swingTarget, angle[i], 1e-3f);
        EXPECT_NEAR(copies[i]->swing.rate, rate[i], 1e-2f);
    }
    // Once the whip has run out, each joint must rest at its own target on both peers, whatever
    // its delay and rate were.
    bench->step(40);
    for (Peer peer : bench->peers())
        for (CrabSegment5* s : segmentsOf(bench->twin(root, peer)))
            EXPECT_NEAR(s->rotation.z, s->swingTarget, 2e-3f);
}

TEST_F(CrabArmTest, MirroredArmsSwingToNegatedAnglesAndANewSwingStartsWhereTheOldOneIs)
{
    CrabTentacle5* left = rootWith(1, V3(-50.0f, 100.0f, 0.0f));
    CrabSegment5* segment = segmentsOf(left).at(0);
    EXPECT_TRUE(segment->bMirrored);
    EXPECT_EQ(segment->pSkin, findOptionalSkin(u"bossCrab5Tentacle:1"));
    struct Case {
        float given, stored;
    };
    // Negated, then brought into [-pi, pi): pi (as -pi negated) stays at -pi.
    const Case cases[] = {{0.5f, -0.5f}, {-PI, -PI}, {-1.5f * PI, -0.5f * PI}, {3.0f, -3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        bench->onServer([&] { segment->setSwing(c.given, 0.0f, 1.0f); });
        EXPECT_NEAR(segment->swingTarget, c.stored, 1e-5f);
        // The tolerance above would accept a value just outside the range, so both ends are
        // checked exactly: -pi is allowed, pi is not.
        EXPECT_GE(segment->swingTarget, -PI);
        EXPECT_LT(segment->swingTarget, PI);
    }
    // The arm is mirrored, so -1 is stored as a target of 1. Four steps must leave the swing
    // clearly between 0 and 1, or the check below could not tell the current angle from the old
    // target.
    bench->onServer([&] { segment->setSwing(-1.0f, 0.0f, 1.0f); });
    bench->step(4);
    const float halfway = segment->swing.value;
    ASSERT_GT(halfway, 0.05f);
    ASSERT_LT(halfway, 0.95f);
    bench->onServer([&] { segment->setSwing(0.0f, 0.0f, 1.0f); });
    bench->step();
    EXPECT_NEAR(segment->swing.from, halfway, 0.1f) << "from the current angle, not from the last target";
    EXPECT_LT(segment->swing.value, halfway);
}

TEST_F(CrabArmTest, AShotOnASegmentOrAClawIsSpentWithoutAHitSoundOrPoints)
{
    CrabTentacle5LaunchA* arm = launchArm();
    bench->step();
    for (CrabSegment5* part : segmentsOf(arm)) {
        bench->game->clearSentCalls();
        bench->clearSounds();
        const int32_t score = bench->player(Peer::SERVER)->score.get();
        Bullet* shot = bench->playerShot(1.0f, 500);
        // The id is kept because the shot is gone after the hit and its pointer must not be used
        // then.
        const int32_t shotId = shot->objectUID;
        bench->hit(part, shot, part->position);
        EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, "RPCEnemyOnHit").empty());
        EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, "RPCEnemyOnKilled").empty());
        EXPECT_TRUE(bench->sounds(Peer::CLIENT).empty());
        EXPECT_EQ(bench->player(Peer::SERVER)->score.get(), score);
        for (Peer peer : bench->peers()) {
            EXPECT_EQ(bench->game->role(peer).lookupObject(shotId), nullptr) << "the shot is used up";
            EXPECT_NE(bench->twin(part, peer), nullptr);
        }
    }
}

TEST_F(CrabArmTest, TheAttackCallCarriesRateDelayAttacksAndCargoInThatOrder)
{
    CrabTentacle5LaunchA* arm = launchArm();
    bench->game->clearSentCalls();
    bench->onServer([&] { arm->attack(0.5f, 3, 1, 1.0f); });
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCCrabTentacle5LaunchAttack");
    ASSERT_EQ(calls.size(), 1u);
    // The order on the wire is not that of the parameters: rate 0.5 and delay 1.0 come first as
    // 16-bit floats, then one byte each for 3 attacks and cargo 1.
    EXPECT_EQ(calls[0].arguments, std::string("\x00\x38\x00\x3C\x03\x01", 6));
    bench->step();
    for (Peer peer : bench->peers()) {
        CrabTentacle5Launch* copy = bench->twin(arm, peer);
        EXPECT_FLOAT_EQ(copy->swingRate, 0.5f);
        EXPECT_EQ(copy->attacksLeft, 3);
        EXPECT_EQ(copy->attackCargo, 1);
    }
    // A swing rate that could not time the script falls back, with one log line on each peer.
    bench->onServer([&] { arm->attack(0.0f, 1, 1, 0.0f); });
    bench->step();
    for (Peer peer : bench->peers())
        EXPECT_FLOAT_EQ(bench->twin(arm, peer)->swingRate, CrabTentacle5Launch::DEFAULT_SWING_RATE);
    EXPECT_FALSE(logLinesWith("Swing rate 0.000000 out of range").empty());
}

TEST_F(CrabArmTest, AnAttackOfThreeFiresAtMostThreeBallsAndEndsAtRest)
{
    CrabTentacle5LaunchA* arm = launchArm();
    bench->game->clearSentCalls();
    bench->onServer([&] { arm->attack(1.0f, 3, 1, 0.0f); });
    bench->step(8 * 8);
    EXPECT_EQ(arm->state, CrabTentacle5Launch::REST);
    // An attack may end without a launch, so the number of balls is a range, while the swish is
    // heard exactly once for each of the three attacks.
    const size_t launched = bench->game->sentCalls(Peer::SERVER, "RPCCrabSegment5LaunchLaunch").size();
    EXPECT_GE(launched, 1u);
    EXPECT_LE(launched, 3u);
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->twin(arm, peer)->getLaunchSegment()->cargoType, 0);
    // Swing rate 1: the swish at twice the frequency.
    const std::vector<HeardSound> swishes = bench->sounds(Peer::CLIENT, "swish");
    ASSERT_EQ(swishes.size(), 3u);
    EXPECT_FLOAT_EQ(swishes[0].frequency, 2.0f);
    // No attacks: straight back to rest.
    bench->game->clearSentCalls();
    bench->onServer([&] { arm->attack(1.0f, 0, 1, 0.0f); });
    bench->step(2);
    EXPECT_EQ(arm->state, CrabTentacle5Launch::REST);
    EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, "RPCCrabSegment5LaunchLaunch").empty());
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
}

TEST_F(CrabArmTest, AClawLaunchesOnlyWithCargoAndATargetAndByAimOnlyAtAShip)
{
    CrabTentacle5LaunchA* arm = launchArm();
    CrabSegment5Launch* claw = arm->getLaunchSegment();
    bench->step();
    struct Case {
        const char* name;
        int32_t cargo;
        bool bTarget, bShip, bForce;
        size_t launches;
    };
    // The ship waits behind the claw, out of its cone, so only a forced launch goes out.
    const Case cases[] = {
        {"no target, forced", 1, false, true, true, 0}, {"no cargo, forced", 0, true, true, true, 0},
        {"out of the cone", 1, true, true, false, 0},   {"forced", 1, true, true, true, 1},
        {"no ship, by aim", 1, true, false, false, 0},  {"no ship, forced", 1, true, false, true, 1},
    };
    // The ship is placed from the claw's origin and heading, so the arm is given time to settle
    // first. If it still moved, the ship would not stay behind it.
    bench->step(40);
    const V3 origin = claw->cargoOrigin();
    const float behind = claw->cargoHeading() + PI;
    bench->placeShip(V3(origin.x + 150.0f * std::cos(behind), origin.y + 150.0f * std::sin(behind), 0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bShip) bench->dropShip();
        bench->game->clearSentCalls();
        bench->onServer([&] {
            // The target is the player's record, not the ship. It can therefore still be set when
            // the ship is gone, and a forced launch then goes out.
            claw->setTarget(c.bTarget ? bench->player(Peer::SERVER) : nullptr);
            claw->setCargo(c.cargo);
            claw->setForceLaunch(c.bForce);
        });
        bench->step(2);
        EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, "RPCCrabSegment5LaunchLaunch").size(), c.launches);
        for (Peer peer : bench->peers())
            EXPECT_FALSE(bench->twin(claw, peer)->bForceLaunch) << "cleared anyway";
        bench->onServer([&] { claw->setCargo(0); });
    }
}

TEST_F(CrabArmTest, TheClawFiresWhenTheShipCrossesItsConeFromTheCargosPlace)
{
    CrabTentacle5LaunchA* arm = launchArm(V3(0.0f, 0.0f, 0.0f));
    CrabSegment5Launch* claw = arm->getLaunchSegment();
    bench->step(8);
    const V3 origin = claw->cargoOrigin();
    const float heading = claw->cargoHeading();
    // Put the ship a little inside the cone, 200 units out.
    const float a = heading + claw->aimAperture / 2.0f;
    bench->placeShip(V3(origin.x + 200.0f * std::cos(a), origin.y + 200.0f * std::sin(a), 0.0f));
    bench->game->clearSentCalls();
    bench->onServer([&] {
        claw->setTarget(bench->player(Peer::SERVER));
        claw->setCargo(1);
    });
    bench->step();
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCCrabSegment5LaunchLaunch");
    ASSERT_EQ(calls.size(), 1u);
    for (Peer peer : bench->peers()) {
        const auto balls = bench->game->objectsOf<BulletEnergyBall>(peer);
        ASSERT_EQ(balls.size(), 1u);
        EXPECT_NEAR(balls[0]->speed, 256.0f, 1.0f);
        EXPECT_EQ(bench->twin(claw, peer)->cargoType, 0);
    }
}

TEST_F(CrabArmTest, AnUnknownCargoFromTheWireIsLoggedAndCarriedAsNone)
{
    CrabTentacle5LaunchA* arm = launchArm();
    CrabSegment5Launch* claw = arm->getLaunchSegment();
    // A known cargo goes first, so that the empty sprite below shows that the bad value cleared
    // the picture and not that there never was one.
    bench->onServer([&] { claw->setCargo(1); });
    bench->step();
    EXPECT_NE(bench->twin(claw, Peer::CLIENT)->cargoSprite.pSkin, nullptr);
    bench->onServer([&] { claw->setCargo(7); });
    bench->step();
    for (Peer peer : bench->peers()) {
        CrabSegment5Launch* copy = bench->twin(claw, peer);
        EXPECT_EQ(copy->cargoType, 0);
        EXPECT_EQ(copy->cargoSprite.pSkin, nullptr);
    }
    EXPECT_FALSE(logLinesWith("Unknown cargo type 7").empty());
    // A target that is no player's record is damaged data.
    EXPECT_TRUE(bench->clientRefuses(u"RPCCrabSegment5LaunchSetTarget", claw, [&](Packet& p) {
        // The reference is written from the client's own copy of the arm, so it names an object
        // the client does hold. The refusal is then due to its type, not to an unknown id.
        ZeqBase* notAPlayer = bench->twin(static_cast<ZeqBase*>(arm), Peer::CLIENT);
        p.doPointer2(notAPlayer);
    }));
}

} // namespace crab_arm_test
