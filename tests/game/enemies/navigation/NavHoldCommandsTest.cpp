// Holding commands: waits take where the navigator stood, spins wrap their angle, removals and
// attacks happen on the server only, and the server corrects the clients' spin.
#include "game/enemies/navigation/NavHoldCommands.h"

#include "game/enemies/navigation/NavMoveCommands.h"
#include "support/NetHarness.h"
#include "support/TestWorld.h"

#include "NavTestSupport.h"

#include <cmath>

namespace nav_hold_commands_test
{

using namespace navtest;

TEST(NavHoldCommandsTest, ASpinAtMinusOneFromHalfARadianWrapsToTwoPiLessAHalf)
{
    Moved m;
    m.navigator.gotoPoint(V3(30, 40, 0), 0.5f, nullptr);
    auto* spin = new NavSpin;
    spin->setup(-1.0f);
    m.navigator.addCommand(spin);
    // One second at -1 radian a second takes the angle from the 0.5 picked up at the begin through
    // 0 to -0.5, which the spin keeps as two pi less 0.5, about 5.78, rather than as a negative
    // number.
    run(m.navigator, 4, 0.25);
    EXPECT_NEAR(spin->angle, TWO_PI_FLOAT - 0.5f, 1e-5f);
    EXPECT_NEAR(m.navigator.direction, TWO_PI_FLOAT - 0.5f, 1e-5f);
    expectNear(m.navigator.position, V3(30, 40, 0));
    EXPECT_FALSE(spin->bDone) << "a spin without a duration never ends";
}

TEST(NavHoldCommandsTest, AWaitHoldsWhereTheNavigatorStoodForItsSeconds)
{
    Moved m;
    m.navigator.addCommand([] {
        auto* flight = new NavVelocity;
        flight->setup(V3(0, 100, 0), false);
        flight->setDuration(1.0);
        return flight;
    }());
    auto* wait = new NavWait;
    wait->setup(1.5);
    m.navigator.addCommand(wait);
    // At 100 a second the flight ends at (0, 100), heading straight up. The third tick begins the
    // wait, which takes over that point and heading.
    run(m.navigator, 3, 0.5); // the flight ends after two ticks and is retired on the third
    EXPECT_EQ(m.navigator.getActiveCommand(), wait);
    expectNear(wait->position, V3(0, 100, 0));
    EXPECT_NEAR(wait->angle, HALF_PI_FLOAT, 1e-6f);
    EXPECT_EQ(wait->duration, 1.5);
    // The tick that began the wait already counted half a second towards its 1.5, so two more
    // finish it.
    run(m.navigator, 2, 0.5);
    EXPECT_TRUE(wait->bDone);
}

TEST(NavHoldCommandsTest, AKillQueuedBehindRemovesTheOwnerWhenItBecomesActive)
{
    Moved m;
    auto* wait = new NavWait;
    wait->setup(1.0);
    m.navigator.addCommand(wait);
    m.navigator.addCommand(new NavKill);
    // Two half seconds use up the wait, but the kill behind it only becomes active on the next
    // tick, so the owner is still alive here.
    run(m.navigator, 2, 0.5);
    EXPECT_FALSE(m.owner.bDead);
    m.navigator.tick(0.0, 0.5);
    EXPECT_TRUE(m.owner.bDead);
}

TEST(NavHoldCommandsTest, TheServerAloneAttacksAndRemovesWhileTheClientOnlyFollows)
{
    testsupport::NetTestEngine engine("nav-hold");
    testsupport::LocalGame game(engine, 0.001);
    Client& client = game.addClient(0.001);
    ASSERT_TRUE(game.connectAll());
    NavProbe* probe = nullptr;
    game.asServer([&] {
        NetRole& server = *game.server;
        probe = new NavProbe;
        server.registerObject(probe, 0);
        testsupport::worldOf(server)->netAddChild(probe);
        probe->construct();
        probe->navigator->gotoPoint(V3(12, 34, 0), 0.0f, nullptr);
        auto* attack = new NavAttack;
        server.registerObject(attack, 0);
        attack->setup(7);
        attack->setDuration(0.1);
        probe->navigator->addCommand(attack);
        auto* kill = new NavKill;
        server.registerObject(kill, 0);
        probe->navigator->addCommand(kill);
    });
    // The id is copied because the server removes the probe further down, after which the pointer
    // must not be used.
    const int32_t id = probe->objectUID;
    auto* onClient = dynamic_cast<NavProbe*>(client.lookupObject(id));
    // At most three frames, 0.05 seconds, pass here. That stays under the attack's 0.1, so the
    // kill has not yet removed the probe when its fires are read.
    for (int i = 0; i < 3 && !onClient; ++i) {
        game.frame(1.0 / 60.0);
        onClient = dynamic_cast<NavProbe*>(client.lookupObject(id));
    }
    ASSERT_NE(onClient, nullptr);
    ASSERT_EQ(probe->fires.size(), 1u);
    EXPECT_EQ(probe->fires[0].parameter, 7);
    expectNear(probe->fires[0].at, V3(12, 34, 0));
    EXPECT_TRUE(onClient->fires.empty()) << "the fire call is the server's";
    for (int i = 0; i < 30; ++i)
        game.frame(1.0 / 60.0);
    // Thirty frames are half a second, well past the 0.1 of the attack after which the kill
    // becomes active.
    EXPECT_EQ(game.server->lookupObject(id), nullptr) << "removed on the server";
    EXPECT_EQ(client.lookupObject(id), nullptr) << "and through the network delete on the client";
}

TEST(NavHoldCommandsTest, EveryHundredthNetworkTickTheServerSendsItsSpinAngleToTheClients)
{
    testsupport::NetTestEngine engine("nav-spin");
    testsupport::LocalGame game(engine, 0.001);
    Client& client = game.addClient(0.001);
    ASSERT_TRUE(game.connectAll());
    NavProbe* probe = nullptr;
    NavSpin* spin = nullptr;
    game.asServer([&] {
        probe = new NavProbe;
        game.server->registerObject(probe, 0);
        testsupport::worldOf(*game.server)->netAddChild(probe);
        probe->construct();
        spin = new NavSpin;
        game.server->registerObject(spin, 0);
        spin->setup(1.0f);
        probe->navigator->addCommand(spin);
    });
    NavSpin* clientSpin = nullptr;
    for (int i = 0; i < 5 && !clientSpin; ++i) {
        game.frame(1.0 / 60.0);
        clientSpin = dynamic_cast<NavSpin*>(client.lookupObject(spin->objectUID));
    }
    ASSERT_NE(clientSpin, nullptr);
    // The client drifts off by itself; the server's angle replaces its own within 100 network ticks
    // (taken before the client's own tick of that frame, and as a 16-bit float).
    clientSpin->angle = std::fmod(clientSpin->angle + 0.5f, TWO_PI_FLOAT);
    int frames = 0;
    // The gap starts at 0.5. The spin moves 1/60, about 0.017, a frame, so 0.03 leaves room for a
    // correction that lags a frame and for the rounding to 16 bits. The limit of 200 frames lets
    // the test fail instead of running on.
    while (std::fabs(clientSpin->angle - spin->angle) > 0.03f && frames < 200) {
        game.frame(1.0 / 60.0);
        ++frames;
    }
    // Zero frames would mean that the client was not off to begin with, and the test would prove
    // nothing.
    EXPECT_GT(frames, 0);
    // The drift may fall anywhere in the server's cycle of 100 ticks, so the wait is at most a
    // full cycle, with one frame to spare.
    EXPECT_LE(frames, 101);
    EXPECT_NEAR(clientSpin->angle, spin->angle, 0.03f);
}

} // namespace nav_hold_commands_test
