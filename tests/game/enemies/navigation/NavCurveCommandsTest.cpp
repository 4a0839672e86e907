// Curve commands: a sideways sway, an arc out of the current heading, curves glued to or
// scrolling with the level, and curves to a random point drawn alike on every peer.
#include "game/enemies/navigation/NavCurveCommands.h"

#include "engine/core/stream/Packet.h"
#include "engine/media/animation/Camera.h"
#include "engine/net/NetRandom.h"
#include "support/NetHarness.h"
#include "support/TestWorld.h"

#include "NavTestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace nav_curve_commands_test
{

using namespace navtest;

namespace
{

// Lays one straight segment along x. Each tangent is a third of the length, which as Bezier
// handles puts the inner control points at one and two thirds, so equal parameter steps cover
// equal distances: for 300 the handles are 100 long.
void layStraight(NavBezier& command, float length)
{
    const V3 tangent(length / 3.0f, 0.0f, 0.0f);
    command.addCurveVertex(V3(0, 0, 0), tangent);
    command.addCurveVertex(V3(length, 0, 0), tangent);
}

// What NetRandom::getF gives for the next word of `random`.
float drawF(NetRandom& random, float range)
{
    // Takes one word from random, so the order of calls matters. The divisor is the largest 32-bit
    // word; that word gives range itself, and fmod folds it back to 0. range must not be zero,
    // since fmod by zero is not a number.
    double x = static_cast<double>(random.next()) * static_cast<double>(range) / 4294967295.0;
    return static_cast<float>(std::fmod(x, static_cast<double>(range)));
}

} // namespace

TEST(NavCurveCommandsTest, ASineSwaySitsToTheLeftOfTheCurveAndTheHeadingFollowsByAFraction)
{
    for (float follow : {0.0f, 1.0f}) {
        SCOPED_TRACE(follow);
        Moved m;
        auto* sway = new NavCurveSine;
        sway->setup(0.5f, true, 30.0f, 0.0, 0.0f, follow);
        layStraight(*sway, 300.0f);
        m.navigator.addCommand(sway);
        // One second at 0.5 covers half of the 300, x 150. The sway adds its full 30 on the left,
        // which is +y for a curve along +x. The heading turns towards that side by the follow
        // factor: 0 leaves it along the curve, 1 gives a quarter turn.
        m.navigator.tick(0.0, 1.0);
        expectNear(m.navigator.position, V3(150, 30, 0), 1e-2f);
        EXPECT_NEAR(m.navigator.direction, follow * HALF_PI_FLOAT, 1e-4f);
    }
}

TEST(NavCurveCommandsTest, AnArcLeavesFromWhereTheNavigatorStandsAlongItsHeadingThroughEveryAddedVertex)
{
    // The creator's first vertex is a point the arc must pass (the centre of the view, for the
    // ships that sweep through it): the start goes in front of it, never in its place.
    Moved m;
    m.navigator.gotoPoint(V3(50, 60, 0), HALF_PI_FLOAT, nullptr);
    auto* arc = new NavArc;
    arc->setup(1.0f, true, 80.0f);
    layStraight(*arc, 300.0f);
    m.navigator.addCommand(arc);
    // A tick of zero seconds begins the arc, which puts the start vertex in, without moving along
    // it, so the vertices can be checked before the flight.
    m.navigator.tick(0.0, 0.0);
    ASSERT_EQ(arc->curve.segmentCount(), 2);
    V3 at, tangent;
    arc->curve.getVertex(0, &at, &tangent);
    expectNear(at, V3(50, 60, 0));
    expectNear(tangent, V3(0, 80, 0));
    arc->curve.getVertex(1, &at, &tangent);
    expectNear(at, V3(0, 0, 0));
    expectNear(tangent, V3(100, 0, 0));
    arc->curve.getVertex(2, &at, nullptr);
    expectNear(at, V3(300, 0, 0));
    // Putting a vertex in front must also renew the total, which would otherwise still be the 300
    // of the one added segment.
    EXPECT_NEAR(arc->curve.totalLength, arc->curve.firstSegment()->length + arc->curve.lastSegment()->length, 1e-3f);
    // Along the way it comes by the first added vertex, and it ends at the last.
    float nearest = 1e9f;
    // 64 steps of 1/64 add up to exactly one second, which at speed 1 is the whole curve. The
    // position is only sampled at these steps, so the nearest sample may miss the vertex at the
    // origin by a few units.
    for (int i = 0; i < 64; ++i) {
        m.navigator.tick(0.0, 1.0 / 64.0);
        nearest = std::min(nearest, std::hypot(m.navigator.position.x, m.navigator.position.y));
    }
    EXPECT_LT(nearest, 5.0f);
    expectNear(m.navigator.position, V3(300, 0, 0));
}

TEST(NavCurveCommandsTest, AReceivedArcKnowsWhetherItsStartIsInFromWhetherItHasBegun)
{
    // A peer that joins later gets the curve as it is: begun, it holds the start vertex already,
    // and a later begin there must move it, as it does on the peers that saw the first begin.
    for (bool bBegun : {false, true}) {
        SCOPED_TRACE(bBegun);
        NavArc sent;
        sent.setup(1.0f, true, 80.0f);
        layStraight(sent, 300.0f);
        if (bBegun) sent.begin(V3(50, 60, 0), 0.0f, nullptr);
        ASSERT_EQ(sent.bStartInserted, bBegun);
        Packet packet(PACKET_NETWORK);
        sent.netSerializeState(packet);
        packet.rewindToRead();
        NavArc received;
        received.netSerializeState(packet);
        ASSERT_FALSE(packet.hasReadError());
        EXPECT_EQ(received.curve.segmentCount(), sent.curve.segmentCount());
        EXPECT_EQ(received.bStartInserted, bBegun);
    }
}

TEST(NavCurveCommandsTest, GluedVerticesStayOnTheLevelAndScrollingCurvesMoveWithIt)
{
    GameControllerView gc;
    Camera camera;
    camera.eye = V3(0, 0, -400);
    // The commands are not handed gc or the camera; they find the level camera through the view,
    // so changing camera.eye is enough to scroll the level under them.
    gc.levelCamera = &camera;
    {
        Moved m;
        auto* glued = new NavGotoBezierGlued;
        glued->bGlueLastPoint = true;
        layStraight(*glued, 300.0f);
        glued->setSpeed(1.0f, true); // notes the camera here
        camera.eye.x = 200.0f;
        m.navigator.addCommand(glued);
        m.navigator.tick(0.0, 0.0);
        V3 first, last;
        // The tick began the command with the camera 200 further on than at setSpeed. Only the
        // last vertex is shifted, from 300 to 100; the first stays at 0, where the navigator
        // stands.
        glued->curve.getVertex(0, &first, nullptr);
        glued->curve.getVertex(1, &last, nullptr);
        expectNear(first, V3(0, 0, 0));
        expectNear(last, V3(100, 0, 0)); // 200 further left on the screen
    }
    {
        camera.eye.x = 50.0f;
        Moved m;
        auto* scrolling = new NavGotoBezierScrolling;
        scrolling->origin = V3(10, 0, 0);
        layStraight(*scrolling, 300.0f);
        scrolling->setSpeed(1.0f, true);
        m.navigator.addCommand(scrolling);
        m.navigator.tick(0.0, 0.5);
        // Half of the curve is 150, plus the origin's 10, less the camera's 50. The camera has not
        // moved since setSpeed, so its whole position is taken off here, not just a change as for
        // the glued curve.
        expectNear(m.navigator.position, V3(150 + 10 - 50, 0, 0), 1e-2f);
    }
}

TEST(NavCurveCommandsTest, ACurveToARandomPointDrawsYThenXInsideItsBeginOnEveryPeer)
{
    testsupport::NetTestEngine engine("nav-follow");
    testsupport::LocalGame game(engine, 0.001);
    Client& client = game.addClient(0.001);
    ASSERT_TRUE(game.connectAll());
    std::unique_ptr<GameControllerView> serverView, clientView;
    game.asServer([&] { serverView = std::make_unique<GameControllerView>(); });
    game.asClient(client, [&] { clientView = std::make_unique<GameControllerView>(); });

    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        bool bAbsolute;
    };
    const Case cases[] = {
        {"world rectangle", -500.0f, 300.0f, 500.0f, 200.0f, true},
        {"middle half of the screen", -0.5f, 0.5f, 0.5f, -0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavProbe* probe = nullptr;
        NavCurveFollow* follow = nullptr;
        game.asServer([&] {
            probe = new NavProbe;
            game.server->registerObject(probe, 0);
            testsupport::worldOf(*game.server)->netAddChild(probe);
            probe->construct();
            probe->navigator->gotoPoint(V3(20, -30, 0), 0.0f, nullptr);
            follow = new NavCurveFollow;
            game.server->registerObject(follow, 0);
            follow->setup(100.0f, false, c.x1, c.y1, c.x2, c.y2, 50.0f);
            probe->navigator->addCommand(follow);
        });
        // setup is not told which units the rectangle has; it decides from the numbers themselves.
        // Corners at 500 and 200 are world units, corners at 0.5 are fractions of half the screen.
        EXPECT_EQ(follow->bAbsolute, c.bAbsolute);
        // A copy, taken before the frame in which the command begins, so that predicting the draws
        // does not advance the server's own generator. The case before has used up words, so each
        // case copies anew.
        NetRandom expected = game.server->netRandom;
        // y must be drawn before x, as the command does: swapping the two lines would hand each
        // axis the other's word. The draw is added to the lower edge, for example 200 plus up to
        // 100.
        const float y = c.y2 + drawF(expected, c.y1 - c.y2);
        const float x = c.x1 + drawF(expected, c.x2 - c.x1);
        // Half the visible area is 400 by 300, so a fraction of 0.5 ends at x 200 and y 150.
        const float scaleX = c.bAbsolute ? 1.0f : 400.0f;
        const float scaleY = c.bAbsolute ? 1.0f : 300.0f;
        game.frame(1.0 / 60.0);
        ASSERT_EQ(follow->curve.segmentCount(), 1);
        V3 start, target, tangent;
        follow->curve.getVertex(0, &start, nullptr);
        follow->curve.getVertex(1, &target, &tangent);
        expectNear(start, V3(20, -30, 0));
        expectNear(target, V3(x * scaleX, y * scaleY, 0));
        const float d = std::atan2(target.y - start.y, target.x - start.x);
        expectNear(tangent, V3(std::cos(d) * 50.0f, std::sin(d) * 50.0f, 0));
        if (c.bAbsolute) {
            EXPECT_TRUE(target.x >= -500.0f && target.x < 500.0f && target.y > 200.0f && target.y <= 300.0f);
        } else {
            EXPECT_TRUE(target.x >= -200.0f && target.x < 200.0f && target.y > -150.0f && target.y <= 150.0f);
        }
        auto* onClient = dynamic_cast<NavCurveFollow*>(client.lookupObject(follow->objectUID));
        ASSERT_NE(onClient, nullptr);
        ASSERT_EQ(onClient->curve.segmentCount(), 1);
        V3 clientTarget;
        onClient->curve.getVertex(1, &clientTarget, nullptr);
        expectNear(clientTarget, target, 0.5f);
    }
}

TEST(NavCurveCommandsTest, ACurveToARandomPointStartsAtItsOwnOriginWhenTheStartParentDiffers)
{
    testsupport::NetTestEngine engine("nav-follow-parent");
    testsupport::LocalGame game(engine, 0.001);
    ASSERT_TRUE(game.connectAll());
    NavCurveFollow* follow = nullptr;
    game.asServer([&] {
        auto* anchor = new NavProbe;
        game.server->registerObject(anchor, 0);
        testsupport::worldOf(*game.server)->netAddChild(anchor);
        auto* probe = new NavProbe;
        game.server->registerObject(probe, 0);
        testsupport::worldOf(*game.server)->netAddChild(probe);
        probe->construct();
        // The navigator's point belongs to anchor, a parent the command does not share, so (20,
        // -30) cannot be used as a start in the command's space and the curve leaves from its
        // origin instead.
        probe->navigator->gotoPoint(V3(20, -30, 0), 0.0f, anchor);
        follow = new NavCurveFollow;
        game.server->registerObject(follow, 0);
        follow->setup(100.0f, false, -500.0f, 300.0f, 500.0f, 200.0f, 50.0f);
        probe->navigator->addCommand(follow);
    });
    game.frame(1.0 / 60.0);
    V3 start;
    follow->curve.getVertex(0, &start, nullptr);
    expectNear(start, V3(0, 0, 0));
}

TEST(NavCurveCommandsTest, RandomRectangleValuesFromOutsideMustBeNumbers)
{
    // The rectangle travels as raw 32-bit floats in the command's state: a value that is not a
    // finite number is refused with the state.
    auto* sent = new NavCurveFollow;
    sent->x1 = -1.0f;
    Packet out(PACKET_NETWORK);
    sent->netSerializeState(out);
    out.rewindToRead();
    NavCurveFollow fine;
    fine.netSerializeState(out);
    EXPECT_FALSE(out.hasReadError());
    EXPECT_EQ(fine.x1, -1.0f);
    sent->x1 = INFINITY;
    Packet bad(PACKET_NETWORK);
    sent->netSerializeState(bad);
    bad.rewindToRead();
    NavCurveFollow refused;
    refused.netSerializeState(bad);
    // Reading raises the packet's error and leaves x1 at 0, so the infinity does not reach the
    // rectangle that the draws use.
    EXPECT_TRUE(bad.hasReadError());
    EXPECT_EQ(refused.x1, 0.0f);
    // No navigator was given this command, so it is deleted here.
    delete sent;
}

} // namespace nav_curve_commands_test
