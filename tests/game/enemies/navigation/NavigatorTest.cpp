// The navigator: when commands end and the next begins, the blend of the previous and active
// command, loop and orientation modes, held points, parent frames, and the same command sequence
// run by a server and a client over the emulated network.
#include "game/enemies/navigation/Navigator.h"

#include "engine/core/stream/RPC.h"
#include "engine/media/animation/Easing.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "support/NetHarness.h"
#include "support/TestSupport.h"
#include "support/TestWorld.h"

#include "NavTestSupport.h"

#include <cmath>

namespace navtest
{

// Carries construct() to the peers. The packet holds only the target probe, and execute runs
// local_construct on it, so each peer that runs the call builds its own Navigator instead of
// receiving one.
class RPCNavProbeConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCNavProbeConstruct(ZeqBase* t = nullptr) : RPC(true, true, false, t) {}
    void serialize(Packet& packet) override { serializeTarget<NavProbe>(packet); }
    // The cast is unchecked; it relies on serialize naming NavProbe as the target's type.
    void execute() override { static_cast<NavProbe*>(target)->local_construct(); }
};

ZEQ_REGISTER_CLASS(NavProbe, GameObject);
ZEQ_REGISTER_CLASS(RPCNavProbeConstruct, RPC);

void NavProbe::tick(double time, double dt)
{
    // The navigator stays null until local_construct has run on this peer, and such ticks leave no
    // sample. A peer that gets the call later therefore has a shorter track.
    if (navigator) {
        // The navigator moves first, so the sample and the position that GameObject::tick then
        // sees both belong to this frame.
        navigator->tick(time, dt);
        position = navigator->position;
        track.push_back({navigator->position, navigator->direction});
    }
    GameObject::tick(time, dt);
}

void NavProbe::calcVisibility()
{
    if (!bAreaVisibility) {
        GameObject::calcVisibility();
        return;
    }
    GameControllerView* gc = GameControllerView::current();
    // The edges count as inside, and top is the larger y. With no current controller the probe is
    // hidden and no area is read.
    bVisible = gc && position.x >= gc->visibleArea.left && position.x <= gc->visibleArea.right &&
               position.y <= gc->visibleArea.top && position.y >= gc->visibleArea.bottom;
}

void NavProbe::construct()
{
    RPCNavProbeConstruct(this).call();
}

void NavProbe::local_construct()
{
    navigator = new Navigator;
    // Without a current role the navigator stays unregistered. With one, every peer registers its
    // own copy, and the copies must end up with the same objectUID, which the state test below
    // checks.
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(navigator, 0);
    navigator->setOwner(this);
    navigator->netCallPostReplicate();
    navigator->netCallPostReplicateTree();
}

} // namespace navtest

namespace navigator_test
{

using namespace navtest;

namespace
{

// The tests keep the returned pointer after queueing the command, because a done command stays
// reachable first as the active and then as the previous one.
NavVelocity* velocity(V3 v, double seconds)
{
    auto* command = new NavVelocity;
    command->setup(v, false);
    command->setDuration(seconds);
    return command;
}

// Sets neither a duration nor a ramp; a test that wants a glide adds the ramp itself.
NavFixedPoint* fixedPoint(V3 at, float angle)
{
    auto* command = new NavFixedPoint;
    command->setup(at, angle);
    return command;
}

} // namespace

TEST(NavigatorTest, AGotoAt200UnitsASecondTakesTwoAndAHalfSecondsAndIsRetiredOneTickLater)
{
    Moved m;
    auto* go = new NavGoto;
    // The way is 500 units long (a 300-400-500 triangle), so at 200 units a second it takes 2.5 s,
    // which is five ticks of 0.5 s.
    go->setup(200.0f, false, V3(300, 400, 0));
    m.navigator.addCommand(go);
    const float heading = std::atan2(400.0f, 300.0f);
    // Four ticks make 2.0 s, or 400 of the 500 units, so the command must still be running. The
    // path is straight, so the direction equals the same heading on each of these ticks.
    for (int i = 0; i < 4; ++i) {
        m.navigator.tick(0.0, 0.5);
        EXPECT_FALSE(go->bDone) << "after " << 0.5 * (i + 1) << " s";
        EXPECT_NEAR(m.navigator.direction, heading, 1e-6f);
    }
    m.navigator.tick(0.0, 0.5);
    EXPECT_TRUE(go->bDone);
    expectNear(m.navigator.position, V3(300, 400, 0));
    EXPECT_EQ(m.navigator.getActiveCommand(), go) << "a done command still runs for the frame it ended in";
    // The sixth tick finds the command done and moves it from active to previous. It also leaves
    // the navigator's children, so the queue is empty while the command itself lives on.
    m.navigator.tick(0.0, 0.5);
    EXPECT_EQ(m.navigator.getActiveCommand(), nullptr);
    EXPECT_EQ(m.navigator.getPreviousCommand(), go);
    EXPECT_EQ(m.navigator.getFirstChild(), nullptr);
    expectNear(m.navigator.position, V3(300, 400, 0)); // a retired goto holds its end point
}

TEST(NavigatorTest, ADurationEndsTheCommandOnTheTickThatReachesIt)
{
    Moved m;
    auto* wait = new NavWait;
    wait->setup(2.5);
    m.navigator.addCommand(wait);
    // Four ticks reach 2.0 s of the 2.5 s. The fifth lands exactly on 2.5, since halves add up
    // without rounding, so the test tells reaching the duration from passing it.
    run(m.navigator, 4, 0.5);
    EXPECT_FALSE(wait->bDone);
    m.navigator.tick(0.0, 0.5);
    EXPECT_TRUE(wait->bDone);
}

TEST(NavigatorTest, ARampGlidesFromThePreviousPointAndNoRampTakesOverAtOnce)
{
    {
        Moved m;
        // The point becomes the previous command at once, without passing through the queue, so
        // the next command has something to blend from.
        m.navigator.gotoPoint(V3(0, 0, 0), 0.0f, nullptr);
        auto* target = fixedPoint(V3(100, 0, 0), HALF_PI_FLOAT);
        // The 2.0 works as a rate: each tick of 0.125 s adds 0.25 to the influence. The position
        // therefore goes 25, 50, 75, 100, and the blend is complete after half a second.
        target->setRamp(INTERPOLATE_LINEAR, 2.0f);
        m.navigator.addCommand(target);
        const float expected[4] = {25.0f, 50.0f, 75.0f, 100.0f};
        for (float x : expected) {
            m.navigator.tick(0.0, 0.125);
            expectNear(m.navigator.position, V3(x, 0, 0));
        }
        EXPECT_NEAR(m.navigator.direction, HALF_PI_FLOAT, 1e-5f);
    }
    {
        Moved m;
        m.navigator.gotoPoint(V3(0, 0, 0), 0.0f, nullptr);
        auto* target = fixedPoint(V3(100, 0, 0), 1.0f);
        m.navigator.addCommand(target);
        // A ramp of type 0 leaves the influence at 0, which the navigator does not read.
        target->setRamp(0, 2.0f);
        // One tick is enough to arrive, where the linear ramp above had covered only 25 units
        // after the same time.
        m.navigator.tick(0.0, 0.125);
        expectNear(m.navigator.position, V3(100, 0, 0));
        EXPECT_NEAR(m.navigator.direction, 1.0f, 1e-6f);
    }
}

TEST(NavigatorTest, AnEmptyQueueWithoutLoopKeepsFollowingTheLastRetiredCommand)
{
    Moved m;
    auto* flight = velocity(V3(100, 0, 0), 1.0);
    m.navigator.addCommand(flight);
    // The second tick reaches the duration of 1.0 s and the third retires the flight. That third
    // tick still moves it 50 units, hence 150.
    run(m.navigator, 3, 0.5);
    EXPECT_EQ(m.navigator.getPreviousCommand(), flight);
    EXPECT_EQ(m.navigator.getActiveCommand(), nullptr);
    expectNear(m.navigator.position, V3(150, 0, 0)); // a retired flight keeps flying
    run(m.navigator, 2, 0.5);
    expectNear(m.navigator.position, V3(250, 0, 0));
}

TEST(NavigatorTest, LoopModeOneRequeuesASingleCommandThatBeginsAgainWhereTheNavigatorIs)
{
    Moved m;
    m.navigator.setLoopMode(1);
    auto* flight = velocity(V3(100, 0, 0), 1.0);
    m.navigator.addCommand(flight);
    run(m.navigator, 2, 0.5);
    EXPECT_TRUE(flight->bDone);
    // The third tick queues the done flight again and starts it in the same tick: from x = 100 it
    // covers 50 units more. Without a loop the position would also be 150, so only the active and
    // previous commands and the cleared bDone tell the two cases apart.
    m.navigator.tick(0.0, 0.5);
    EXPECT_EQ(m.navigator.getActiveCommand(), flight);
    EXPECT_EQ(m.navigator.getPreviousCommand(), nullptr) << "no blend: there is no previous command";
    EXPECT_FALSE(flight->bDone);
    expectNear(m.navigator.position, V3(150, 0, 0));
    m.navigator.tick(0.0, 0.5);
    expectNear(m.navigator.position, V3(200, 0, 0));
}

TEST(NavigatorTest, AHeldPointCyclesBackInLoopModeOneAndIsDroppedInLoopModeTwo)
{
    {
        Moved m;
        m.navigator.gotoPoint(V3(10, 20, 0), 0.5f, nullptr);
        NavCommand* point = m.navigator.getPreviousCommand();
        ASSERT_NE(dynamic_cast<NavFixedPoint*>(point), nullptr);
        m.navigator.tick(0.0, 0.1);
        expectNear(m.navigator.position, V3(10, 20, 0));
        EXPECT_NEAR(m.navigator.direction, 0.5f, 1e-6f);
        m.navigator.setLoopMode(1);
        m.navigator.addCommand(velocity(V3(100, 0, 0), 0.5));
        m.navigator.addCommand(velocity(V3(0, 100, 0), 0.5));
        // Twenty ticks make 5 s, while the two flights last 1 s together. That leaves ample time
        // for the point to come round from its place as the previous command and become active.
        run(m.navigator, 20, 0.25);
        EXPECT_EQ(m.navigator.getActiveCommand(), point) << "the cycle stops at the fixed point for good";
        expectNear(m.navigator.position, V3(10, 20, 0));
    }
    {
        Moved m;
        m.navigator.gotoPoint(V3(10, 20, 0), 0.5f, nullptr);
        // The reference is expected to read as unset once its object is deleted. A plain pointer
        // could not be asked, as it would dangle.
        ObjectRef watch(nullptr);
        watch.set(m.navigator.getPreviousCommand());
        m.navigator.setLoopMode(2);
        auto* right = velocity(V3(100, 0, 0), 0.5);
        auto* up = velocity(V3(0, 100, 0), 0.5);
        m.navigator.addCommand(right);
        m.navigator.addCommand(up);
        run(m.navigator, 20, 0.25);
        EXPECT_FALSE(watch.isSet()) << "the fixed point is deleted";
        // Mode 2 lasts only until the held point has been dropped; from then on the navigator
        // loops in mode 1.
        EXPECT_EQ(m.navigator.loopMode, 1);
        NavCommand* active = m.navigator.getActiveCommand();
        // Which flight is active after 5 s depends on the ticks spent on switching, so either one
        // is accepted.
        EXPECT_TRUE(active == right || active == up) << "the queued commands cycle";
    }
}

TEST(NavigatorTest, TheOrientationModeTurnsTheDirectionIntoTheHeading)
{
    struct Case {
        int32_t mode;
        float expected; // NAN: unchanged
    };
    const float d = 0.25f;
    // Modes 1 to 4 scale the negative cosine of the direction by a factor that halves each time.
    // With d = 0.25 the cosine is about 0.969, which gives about -0.484, -0.242, -0.121 and
    // -0.061. Modes 5 and 6 copy the direction.
    const Case cases[] = {{0, 0.0f},
                          {1, -0.5f * std::cos(d)},
                          {2, -0.25f * std::cos(d)},
                          {3, -0.125f * std::cos(d)},
                          {4, -0.0625f * std::cos(d)},
                          {5, d},
                          {6, d},
                          {7, NAN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Moved m;
        // No row expects 9, so mode 0 must really write its zero, and mode 7 shows that it writes
        // nothing by leaving the 9 in place.
        m.navigator.heading = 9.0f;
        m.navigator.setOrientation(c.mode);
        m.navigator.gotoPoint(V3(), d, nullptr);
        m.navigator.tick(0.0, 0.1);
        // NAN compares unequal even to itself, so it serves only as a mark and is swapped for the
        // starting value before the comparison.
        EXPECT_FLOAT_EQ(m.navigator.heading, std::isnan(c.expected) ? 9.0f : c.expected);
    }
}

TEST(NavigatorTest, ACommandFollowsItsParentAndKeepsItsLastTransformWhenTheParentDies)
{
    Moved m;
    auto* parent = new NavProbe;
    Navigator parentNavigator;
    parent->navigator = &parentNavigator;
    // The heading is added to the angle alone: 0.2 + 0.3 = 0.5. The offset of 10 is not turned by
    // it, or the position would be about (109.6, 53.0) instead of (110, 50).
    parentNavigator.heading = 0.3f;
    parent->position = V3(100, 50, 0);
    // The parent is never ticked in this test, so its transform has to be brought up to date by
    // hand after the position is set.
    parent->updateXform();
    m.navigator.gotoPoint(V3(10, 0, 0), 0.2f, parent);
    m.navigator.tick(0.0, 0.1);
    expectNear(m.navigator.position, V3(110, 50, 0));
    EXPECT_NEAR(m.navigator.direction, 0.5f, 1e-6f);
    // The tick before this one is needed: it gives the command a parent transform to keep.
    // Afterwards the same numbers must come out with the parent gone.
    delete parent;
    m.navigator.tick(0.0, 0.1);
    expectNear(m.navigator.position, V3(110, 50, 0));
    EXPECT_NEAR(m.navigator.direction, 0.5f, 1e-6f);
}

TEST(NavigatorTest, ANavigatorTravelsInItsStateWithItsQueueAndModes)
{
    testsupport::NetTestEngine engine("navigator-state");
    testsupport::LocalGame game(engine, 0.001);
    Client& client = game.addClient(0.001);
    ASSERT_TRUE(game.connectAll());
    NavProbe* probe = nullptr;
    game.asServer([&] {
        probe = new NavProbe;
        // The probe is registered before construct() is called, since the call has to name it to
        // the other peer, and the client's copy is later looked up by the same objectUID.
        game.server->registerObject(probe, 0);
        testsupport::worldOf(*game.server)->netAddChild(probe);
        probe->construct();
        probe->navigator->setLoopMode(3);
        probe->navigator->setOrientation(2);
        auto* wait = new NavWait;
        // Registration gives the command an identity that both peers share; the last check
        // compares the active commands by it.
        game.server->registerObject(wait, 0);
        // The wait is far longer than the five frames run below, about 0.08 s, so it is still the
        // active command when the peers are compared.
        wait->setup(100.0);
        probe->navigator->addCommand(wait);
    });
    for (int i = 0; i < 5; ++i)
        game.frame(1.0 / 60.0);
    testsupport::expectSameWorld(*game.server, client);
    auto* onClient = dynamic_cast<NavProbe*>(client.lookupObject(probe->objectUID));
    ASSERT_NE(onClient, nullptr);
    ASSERT_NE(onClient->navigator, nullptr);
    EXPECT_EQ(onClient->navigator->objectUID, probe->navigator->objectUID);
    EXPECT_EQ(onClient->navigator->getOwner(), onClient);
    EXPECT_EQ(onClient->navigator->loopMode, 3);
    EXPECT_EQ(onClient->navigator->orientationMode, 2);
    ASSERT_NE(onClient->navigator->getActiveCommand(), nullptr);
    EXPECT_EQ(onClient->navigator->getActiveCommand()->objectUID, probe->navigator->getActiveCommand()->objectUID);
}

TEST(NavigatorTest, AServerAndAClientRunTheSameCommandsToTheSamePositionsEachTick)
{
    testsupport::NetTestEngine engine("navigator-peers");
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
        Navigator* nav = probe->navigator;
        // Each command gets its settings first, then netCallPostReplicate, and is queued last, so
        // neither call sees it half set up.
        auto add = [&](NavCommand* command) {
            command->netCallPostReplicate();
            nav->addCommand(command);
        };
        auto* go = new NavGoto;
        server.registerObject(go, 0);
        // These values do not survive a 16-bit float unchanged: 301.3 arrives as 301.25, for
        // example. The peers therefore work with slightly different numbers, and the test shows
        // that their switches still fall on the same ticks.
        go->setup(200.7f, false, V3(301.3f, 407.7f, 0));
        go->setEasing(INTERPOLATE_SINE_IN_OUT);
        add(go);
        auto* flight = new NavVelocity;
        server.registerObject(flight, 0);
        flight->setup(V3(-70.3f, 20.1f, 0), false);
        flight->setDuration(1.3);
        flight->setRamp(INTERPOLATE_SINE_IN_OUT, 1.7f);
        add(flight);
        auto* curve = new NavGotoBezier;
        server.registerObject(curve, 0);
        curve->setSpeed(150.7f, false);
        curve->setEasing(INTERPOLATE_DECELERATE);
        curve->addCurveVertex(V3(200.1f, 300.3f, 0), V3(50.5f, 0, 0));
        curve->addCurveVertex(V3(-100.2f, 50.9f, 0), V3(0, -80.4f, 0));
        curve->addCurveVertex(V3(0.7f, -200.3f, 0), V3(60.1f, 10.2f, 0));
        curve->setRamp(INTERPOLATE_LINEAR, 3.1f);
        add(curve);
        auto* spin = new NavSpin;
        server.registerObject(spin, 0);
        spin->setup(2.3f);
        spin->setDuration(0.9);
        add(spin);
        auto* figure = new NavLissajous;
        server.registerObject(figure, 0);
        figure->setup(40.3f, 0.37f, 0.5f, 0.25f);
        figure->setRamp(INTERPOLATE_DECELERATE, 2.0f);
        add(figure);
        auto* last = new NavGoto;
        server.registerObject(last, 0);
        // Passes true where the first goto passes false, so the sequence covers both forms of the
        // setup.
        last->setup(0.6f, true, V3(-150.3f, -120.9f, 0));
        add(last);
    });
    // 960 frames make 16 s, enough for all six commands to finish.
    for (int i = 0; i < 60 * 16; ++i)
        game.frame(1.0 / 60.0);
    auto* onClient = dynamic_cast<NavProbe*>(client.lookupObject(probe->objectUID));
    ASSERT_NE(onClient, nullptr);
    EXPECT_EQ(probe->navigator->getActiveCommand(), nullptr) << "the whole sequence ran";
    const auto& s = probe->track;
    const auto& c = onClient->track;
    // The server has its navigator first, so its track may be longer but never shorter. The
    // subtraction below relies on that, because the sizes are unsigned.
    ASSERT_GE(s.size(), c.size());
    // Demands more than 11 s of client samples, so that a client which hardly ran cannot pass with
    // a short, matching track.
    ASSERT_GT(c.size(), 60u * 11u);
    // Lines the tracks up at their last samples. With 960 samples on the server and 957 on the
    // client, lead is 3 and the client's first sample is held against the server's fourth.
    const size_t lead = s.size() - c.size();
    size_t worst = 0;
    float worstError = 0.0f;
    for (size_t i = 0; i < c.size(); ++i) {
        const V3& a = s[i + lead].position;
        const V3& b = c[i].position;
        // The error is the larger of the x and y differences. The worst sample's index is kept so
        // that the failure message can show both positions; it starts at 0, which is valid because
        // the client track is known not to be empty.
        float error = std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
        if (error > worstError) {
            worstError = error;
            worst = i;
        }
    }
    // The arguments travel as 16-bit floats (0.25 units apart at these distances); a switch made a
    // tick late would put the peers several units apart.
    EXPECT_LT(worstError, 1.0f) << "at tick " << worst << ": server (" << s[worst + lead].position.x << ", "
                                << s[worst + lead].position.y << "), client (" << c[worst].position.x << ", "
                                << c[worst].position.y << ")";
}

} // namespace navigator_test
