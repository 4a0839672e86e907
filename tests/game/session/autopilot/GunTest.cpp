// The gun: its kick reckoned with until the next volley, its heat saved for what is in its line (or a
// hull reaching into the view), fire held back under a turned view before it runs dry, fired low on
// coolant only where its shots meet prey, and tapped where tapped it fires more for good.
#include "game/session/autopilot/Gun.h"

#include "game/enemies/Enemy.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/HypergunWeapon.h"
#include "game/session/GameController.h"
#include "game/session/autopilot/Measures.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"
#include "tests/game/session/autopilot/PilotFixture.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

using namespace testsupport;
using autopilot_test::PilotAtTheKeys;
using autopilot_test::PilotTargetTest;

TEST(GunTest, ReckonsWithAGunsKickUntilItsNextVolley)
{
    // A gun that kicks hard once a second lets the ship creep forward between volleys; the next
    // volley throws it back as deep, so the depth reckoned with is the kick's until the gun stops.
    struct Sample {
        double time;
        float now;
    };
    const float kick = Autopilot::MOST_RECOIL;
    struct Case {
        const char* what;
        std::vector<Sample> samples;
        float depth;
    };
    // The ship's offset fading from a kick at `at` over one second, sampled every tenth of one.
    auto fading = [&](double at, std::vector<Sample>& into) {
        for (int32_t i = 0; i <= 10; ++i)
            into.push_back({at + 0.1 * i, kick * (1.0f - 0.1f * static_cast<float>(i))});
    };
    std::vector<Sample> once;
    fading(0.0, once);
    std::vector<Sample> twice = once;
    fading(1.2, twice);
    std::vector<Sample> stopped = once;
    for (int32_t i = 1; i <= 30; ++i)
        stopped.push_back({1.0 + 0.1 * i, 0.0f});
    const Case cases[] = {
        {"a second after a kick", once, kick},
        {"just after the next volley's kick fades", twice, kick},
        {"long after the gun stopped", stopped, 0.0f},
        {"a clock set back", {{5.0, kick}, {1.0, 0.0f}}, 0.0f},
        {"a light kick, then a hard one", {{0.0, 8.0f}, {0.5, 4.0f}, {0.6, kick}, {1.4, 2.0f}}, kick},
        {"never kicked", {{0.0, 0.0f}, {1.0, 0.0f}}, 0.0f},
    };
    for (const Case& c : cases) {
        Autopilot::Kick recoil;
        float depth = -1.0f;
        for (const Sample& s : c.samples)
            depth = recoil.depth(s.time, s.now);
        EXPECT_FLOAT_EQ(depth, c.depth) << c.what;
    }
}

TEST(GunTest, AHotGunIsSavedForWhatIsInItsLineOfFire)
{
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        const char* what;
        float heading;
        V3 at;
        float radius;
        bool bInLine;
    };
    // The ship at the origin; the corridor is 60 units to each side, a quarter wider per unit ahead.
    const Case cases[] = {
        {"straight ahead", Autopilot::UPRIGHT, V3(0.0f, 300.0f, 0.0f), 0.0f, true},
        {"behind", Autopilot::UPRIGHT, V3(0.0f, -300.0f, 0.0f), 0.0f, false},
        {"aside, near", Autopilot::UPRIGHT, V3(100.0f, 50.0f, 0.0f), 0.0f, false},
        {"aside, far ahead", Autopilot::UPRIGHT, V3(100.0f, 400.0f, 0.0f), 0.0f, true},
        {"a wide body reaching into it", Autopilot::UPRIGHT, V3(150.0f, 50.0f, 0.0f), 100.0f, true},
        {"turned: ahead to the left", pi, V3(-300.0f, 10.0f, 0.0f), 0.0f, true},
        {"turned: above is aside", pi, V3(0.0f, 300.0f, 0.0f), 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Autopilot::inLineOfFire(V3(), c.heading, c.at, c.radius), c.bInLine) << c.what;
}

TEST(GunTest, TapsAGunThatRunsLowWhereTappedItFiresMoreForGood)
{
    // The ship's coolant comes back at 0.35 a second.
    constexpr float RECOVERY = 0.35f;
    struct Case {
        const char* what;
        double fireInterval;
        double startDelay;
        float heatPerShot;
        double held;
        double tapped;
    };
    const Case cases[] = {
        // Held, it runs dry: its coolant pays for 0.35 / 0.085 volleys a second; tapped, each at
        // half the heat, one every tap.
        {"a hot gun", 0.17, 0.15, 0.085f, 0.35 / 0.085, 5.0},
        {"a gun its coolant keeps up with", 0.17, 0.15, 0.02f, 1.0 / 0.17, 5.0},
        {"a gun that never heats", 0.17, 0.15, 0.0f, 1.0 / 0.17, 5.0},
        // Tapped no faster than it fires held.
        {"a slow hot gun", 0.5, 0.15, 0.3f, 0.35 / 0.3, 2.0},
        // Two volleys a hold, the second at the full heat: the coolant pays for fewer than ten.
        {"a fast hot gun", 0.095, 0.0475, 0.055f, 0.35 / 0.055, 0.35 / (0.055 * 0.75)},
        // A tap before the start delay is over fires nothing.
        {"a gun slow to start", 0.17, 0.3, 0.085f, 0.35 / 0.085, 2.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Autopilot::heldVolleys(c.fireInterval, c.heatPerShot, RECOVERY), c.held, 1e-3) << c.what;
        EXPECT_NEAR(Autopilot::tappedVolleys(c.fireInterval, c.startDelay, c.heatPerShot, RECOVERY), c.tapped, 1e-3)
            << c.what;
    }
    // Held for the first tenth of a second of each tap, let go for the rest: a fifth of a second,
    // or as long as the gun takes between volleys.
    struct Moment {
        double time;
        double fireInterval;
        bool bHeld;
    };
    const Moment moments[] = {
        {0.05, 0.17, true}, {0.15, 0.17, false}, {0.25, 0.17, true}, {0.39, 0.17, false},
        {0.3, 0.5, false},  {0.45, 0.5, false},  {0.55, 0.5, true},
    };
    for (const Moment& m : moments)
        EXPECT_EQ(Autopilot::tapHeld(m.time, m.fireInterval), m.bHeld) << m.time << " " << m.fireInterval;
}

TEST_F(PilotTargetTest, HoldsFireToKeepTheGunFromRunningDryOnlyUnderATurnedView)
{
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        const char* what;
        float heading;
        float coolant;
        bool bOverheated;
        bool bHolds;
    };
    const Case cases[] = {
        {"turned, about to run dry", pi, 0.05f, false, true},
        {"turned, coolant to spare", pi, 0.3f, false, false},
        {"turned, already overheated: silent anyway", pi, 0.05f, true, false},
        {"upright", Autopilot::UPRIGHT, 0.05f, false, false},
    };
    for (const Case& c : cases) {
        gc.heading.setValue(c.heading);
        EXPECT_EQ(Autopilot::keepsFromRunningDry(gc, c.coolant, c.bOverheated), c.bHolds) << c.what;
    }
}

TEST_F(PilotTargetTest, AHotGunFiresAtAHullReachingIntoTheViewFromBeyondIt)
{
    // A boss's hull whose centre lies far beyond an edge: a shot whose line meets the hull inside
    // the view wears it down, though the hull's centre is nowhere near that line.
    const float pi = std::numbers::pi_v<float>;
    const float down = -0.5f * pi;
    struct Case {
        const char* what;
        V3 centre;
        float radius;
        bool bRequired;
        V3 ship;
        float heading;
        bool bStrikes;
    };
    // The view reaches to 400 across and 240 up and down.
    const Case cases[] = {
        {"firing down onto the hull's top, far aside its centre", V3(0.0f, -1500.0f, 0.0f), 1300.0f, true,
         V3(300.0f, 100.0f, 0.0f), down, true},
        {"firing down where the hull bends away below the view", V3(0.0f, -1500.0f, 0.0f), 1300.0f, true,
         V3(360.0f, 100.0f, 0.0f), down, false},
        {"firing up, away from it", V3(0.0f, -1500.0f, 0.0f), 1300.0f, true, V3(0.0f, 100.0f, 0.0f), -down, false},
        {"firing left onto a hull from the left edge", V3(-1500.0f, 0.0f, 0.0f), 1300.0f, true,
         V3(300.0f, 200.0f, 0.0f), pi, true},
        {"firing left past a hull beyond the left edge", V3(-1500.0f, 0.0f, 0.0f), 1000.0f, true,
         V3(300.0f, 0.0f, 0.0f), pi, false},
        {"a body that need not be killed", V3(0.0f, -1500.0f, 0.0f), 1300.0f, false, V3(0.0f, 100.0f, 0.0f), down,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enemy* hull = hullAt(c.centre, c.radius);
        hull->bRequired = c.bRequired;
        EXPECT_EQ(Autopilot::strikesBodyInView(gc, c.ship, c.heading), c.bStrikes);
        hull->bDead = true;
    }
}

TEST(GunTest, AGunLowOnCoolantFiresOnlyWhereItsShotsMeetPrey)
{
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        const char* what;
        float heading;
        V3 at;
        V3 velocity;
        float radius;
        bool bOnLine;
    };
    // The ship at the origin, firing left; shots fly 1,000 units a second.
    const Case cases[] = {
        {"on the line ahead", pi, V3(-300.0f, 10.0f, 0.0f), V3(), 20.0f, true},
        {"in the corridor, beside the line", pi, V3(-300.0f, 80.0f, 0.0f), V3(), 20.0f, false},
        {"a wide body reaching the line", pi, V3(-300.0f, 60.0f, 0.0f), V3(), 50.0f, true},
        {"behind", pi, V3(300.0f, 0.0f, 0.0f), V3(), 20.0f, false},
        {"crossing: met on the line", pi, V3(-300.0f, -60.0f, 0.0f), V3(0.0f, 200.0f, 0.0f), 20.0f, true},
        {"on the line, leaving it before a shot gets there", pi, V3(-300.0f, 10.0f, 0.0f), V3(0.0f, 200.0f, 0.0f),
         20.0f, false},
        {"upright: above", Autopilot::UPRIGHT, V3(10.0f, 300.0f, 0.0f), V3(), 20.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Autopilot::onLineOfFire(V3(), c.heading, c.at, c.velocity, c.radius), c.bOnLine) << c.what;
}

TEST(AutopilotFlightTest, InAViewTurnedForGoodTheGunIsKeptCoolUntilSomethingComesIntoLine)
{
    using namespace autopilot_test;
    NetTestEngine engine("autopilot-turned-fire");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    GameController* gc = peers.controller(Peer::CLIENT);
    const bool& bFire = peers.player(Peer::SERVER)->bFire;
    struct Step {
        const char* what;
        float heading;
        bool bCreature;
        bool bFire;
    };
    // The creature comes in on the left, where a ship firing left along the turned view meets it.
    const Step steps[] = {
        {"upright, an empty field: a cool gun fires", Autopilot::UPRIGHT, false, true},
        {"turned, an empty field: it is kept cool", std::numbers::pi_v<float>, false, false},
        {"turned, a creature in line: it fires", std::numbers::pi_v<float>, true, true},
    };
    for (const Step& step : steps) {
        if (step.bCreature) {
            peers.on(Peer::SERVER, [&] {
                auto* enemy = new Enemy;
                peers.server->registerObject(enemy, 0);
                enemy->construct();
                enemy->netCallPostReplicate();
                enemy->netCallPostReplicateTree();
                server->enemyLayer->netAddChild(enemy);
            });
            peers.frames(2);
            giveBodies(peers);
            for (Peer peer : {Peer::SERVER, Peer::CLIENT})
                peers.objectsOf<Enemy>(peer)[0]->position = V3(-0.75f * gc->halfVisibleWidth(), 0.0f, 0.0f);
        }
        peers.on(Peer::SERVER, [&] { server->setCameraHeading(step.heading, 2.0f); });
        peers.runUntil([] { return false; }, 2.5);
        EXPECT_EQ(bFire, step.bFire) << step.what;
    }
}

TEST(AutopilotFlightTest, InAViewTurnedForGoodTheGunFiresAtAHullReachingInFromBeyondTheEdge)
{
    // A boss's hull, its centre far beyond the left edge and its body reaching well into the view:
    // the ship firing left along the turned view wears it down from wherever it waits, far from the
    // line through the hull's centre.
    using namespace autopilot_test;
    NetTestEngine engine("autopilot-turned-hull");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    GameController* gc = peers.controller(Peer::CLIENT);
    const bool& bFire = peers.player(Peer::SERVER)->bFire;
    peers.on(Peer::SERVER, [&] { server->setCameraHeading(std::numbers::pi_v<float>, 2.0f); });
    peers.runUntil([] { return false; }, 2.5);
    ASSERT_FALSE(bFire) << "a turned view with nothing in line keeps the gun cool";
    peers.on(Peer::SERVER, [&] {
        auto* enemy = new Enemy;
        peers.server->registerObject(enemy, 0);
        enemy->construct();
        enemy->netCallPostReplicate();
        enemy->netCallPostReplicateTree();
        server->enemyLayer->netAddChild(enemy);
    });
    peers.frames(2);
    const float w = gc->halfVisibleWidth();
    const float h = gc->halfVisibleHeight();
    const float radius = 4.0f * (w + h);
    peers.on(Peer::CLIENT, [&] {
        Enemy* hull = peers.objectsOf<Enemy>(Peer::CLIENT)[0];
        hull->bRequired = true;
        // Its centre beyond the edge, its body reaching half way from there to the middle.
        hull->position = V3(-0.5f * w - radius, 0.0f, 0.0f);
        hull->updateXform();
        withBody(hull, radius);
        hull->netPostReplicate();
    });
    peers.runUntil([] { return false; }, 2.5);
    EXPECT_TRUE(bFire);
}

TEST(AutopilotFlightTest, InAViewTurnedForGoodTheGunIsNeverRunDry)
{
    // A creature on the line of a ship firing left along the turned view: a gun about to run dry
    // is held until it has cooled a little, an overheated one is silent anyway, and under an
    // upright view the pilot fires on.
    using namespace autopilot_test;
    NetTestEngine engine("autopilot-turned-dry");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    GameController* gc = peers.controller(Peer::CLIENT);
    const bool& bFire = peers.player(Peer::SERVER)->bFire;
    peers.on(Peer::SERVER, [&] {
        auto* enemy = new Enemy;
        peers.server->registerObject(enemy, 0);
        enemy->construct();
        enemy->netCallPostReplicate();
        enemy->netCallPostReplicateTree();
        server->enemyLayer->netAddChild(enemy);
    });
    peers.frames(2);
    giveBodies(peers);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        Enemy* enemy = peers.objectsOf<Enemy>(peer)[0];
        enemy->bRequired = true;
        enemy->setPosition(V3(-0.75f * gc->halfVisibleWidth(), 0.0f, 0.0f));
    }
    struct Step {
        const char* what;
        float heading;
        float coolant;
        bool bFire;
    };
    const Step steps[] = {
        {"turned, a cool gun", std::numbers::pi_v<float>, 1.0f, true},
        {"turned, a gun low on coolant", std::numbers::pi_v<float>, 0.3f, true},
        {"turned, a gun about to run dry", std::numbers::pi_v<float>, 0.04f, false},
        {"upright, a gun about to run dry", Autopilot::UPRIGHT, 0.04f, true},
    };
    for (const Step& step : steps) {
        peers.on(Peer::SERVER, [&] { server->setCameraHeading(step.heading, 2.0f); });
        // Time to turn and to come onto the creature's line with a cool gun.
        peers.on(Peer::SERVER, [&] {
            for (PlayerObject* ship : peers.objectsOf<PlayerObject>(Peer::SERVER))
                ship->setCoolant(1.0f);
        });
        peers.runUntil([] { return false; }, 2.5);
        peers.on(Peer::SERVER, [&] {
            for (PlayerObject* ship : peers.objectsOf<PlayerObject>(Peer::SERVER))
                ship->setCoolant(step.coolant);
        });
        peers.frames(6);
        // A gun low on coolant is tapped: it fires within a tap.
        bool bFired = bFire;
        for (int32_t i = 0; i < 12 && step.bFire && !bFired; ++i) {
            peers.frames(1);
            bFired = bFire;
        }
        EXPECT_EQ(bFired, step.bFire) << step.what;
    }
}

TEST(AutopilotFlightTest, AGunThatRunsLowIsTappedAndAColdOneHeld)
{
    // A creature straight above the ship; a hypergun that runs dry held, as it does at level 5.
    using namespace autopilot_test;
    NetTestEngine engine("autopilot-tapped-fire");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    const bool& bFire = peers.player(Peer::SERVER)->bFire;
    peers.on(Peer::SERVER, [&] {
        auto* enemy = new Enemy;
        peers.server->registerObject(enemy, 0);
        enemy->construct();
        enemy->netCallPostReplicate();
        enemy->netCallPostReplicateTree();
        server->enemyLayer->netAddChild(enemy);
        for (PlayerObject* ship : peers.objectsOf<PlayerObject>(Peer::SERVER))
            ship->setWeapon(HypergunWeapon::TYPE, 5);
    });
    peers.frames(2);
    giveBodies(peers);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        Enemy* enemy = peers.objectsOf<Enemy>(peer)[0];
        enemy->bRequired = true;
        enemy->setPosition(V3(0.0f, 100.0f, 0.0f));
    }
    struct Step {
        const char* what;
        float coolant;
        bool bHeldThroughout;
    };
    const Step steps[] = {
        {"a cool gun is held", 1.0f, true},
        {"a gun low on coolant is tapped", 0.3f, false},
    };
    for (const Step& step : steps) {
        peers.runUntil([] { return false; }, 1.0);
        peers.on(Peer::SERVER, [&] {
            for (PlayerObject* ship : peers.objectsOf<PlayerObject>(Peer::SERVER))
                ship->setCoolant(step.coolant);
        });
        peers.frames(6);
        // Over a few taps: fire held, and let go in between.
        int32_t held = 0;
        int32_t frames = 0;
        for (; frames < 40; ++frames) {
            peers.frames(1);
            held += bFire ? 1 : 0;
        }
        EXPECT_GT(held, 0) << step.what;
        EXPECT_EQ(held == frames, step.bHeldThroughout) << step.what << ": held " << held << " of " << frames;
    }
}
