// The command base: durations, the influence ramp, parent frames; eased progress; the command's
// own curve run by time or by speed over a range of its length.
#include "game/enemies/navigation/NavCommand.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/animation/Easing.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavLevelCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "support/TestSupport.h"

#include "NavTestSupport.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace nav_command_test
{

using namespace navtest;

namespace
{

// A straight curve 400 units long along x, evenly parametrised.
void layStraightCurve(NavBezier& command)
{
    // A cubic curve runs evenly when its handles stand at thirds of the way: 0, 133.3, 266.7 and
    // 400 give x = 400t. Progress then maps straight to units, which the expected positions in the
    // tests below depend on.
    const V3 tangent(400.0f / 3.0f, 0.0f, 0.0f);
    command.addCurveVertex(V3(0, 0, 0), tangent);
    command.addCurveVertex(V3(400, 0, 0), tangent);
}

// Seconds until the command is done, ticking by dt (at most `limit` seconds).
double secondsToFinish(Navigator& navigator, NavCommand& command, double dt, double limit = 20.0)
{
    double t = 0.0;
    // The limit keeps a command that never finishes from hanging the run; the time returned is
    // then about the limit and fails the caller's comparison. The result is a whole number of
    // ticks, so dt has to divide the expected time.
    while (!command.bDone && t < limit) {
        navigator.tick(0.0, dt);
        t += dt;
    }
    return t;
}

} // namespace

TEST(NavCommandTest, ACurveTakesItsTimeByRateOrByLengthOverSpeed)
{
    struct Case {
        const char* name;
        float speed;
        bool bTimeBased;
        float rangeStart;
        float rangeEnd;
        double seconds;
    };
    // A time-based speed is the share of the way done per second, so 0.5 takes 1 / 0.5 = 2 s
    // whatever the length. Otherwise the time is the length of the range over the speed: 400 / 100
    // = 4 s, and 200 / 100 = 2 s for the range from 0.25 to 0.75.
    const Case cases[] = {
        {"time-based at rate 0.5", 0.5f, true, 0.0f, 1.0f, 2.0},
        {"400 units at 100 a second", 100.0f, false, 0.0f, 1.0f, 4.0},
        {"the middle half at 100 a second", 100.0f, false, 0.25f, 0.75f, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Moved m;
        auto* curve = new NavGotoBezier;
        layStraightCurve(*curve);
        // The expected seconds are worked out from a length of 400, so nothing after this would
        // mean much with another length.
        ASSERT_NEAR(curve->curve.totalLength, 400.0f, 1e-2f);
        curve->setSpeed(c.speed, c.bTimeBased);
        curve->setRange(c.rangeStart, c.rangeEnd);
        m.navigator.addCommand(curve);
        // Sums of 0.25 are exact in binary, which is why so small a tolerance holds.
        EXPECT_NEAR(secondsToFinish(m.navigator, *curve, 0.25), c.seconds, 1e-9);
        // The end is that of the range and not of the curve: 400 × 0.75 = 300 in the last case.
        expectNear(m.navigator.position, V3(400.0f * c.rangeEnd, 0, 0), 1e-2f);
        // Done at exactly 1: it holds its end point afterwards.
        m.navigator.tick(0.0, 0.25);
        m.navigator.tick(0.0, 0.25);
        expectNear(m.navigator.position, V3(400.0f * c.rangeEnd, 0, 0), 1e-2f);
    }
}

TEST(NavCommandTest, TheCurveEasingShapesTheProgressAlongTheWay)
{
    Moved m;
    auto* curve = new NavGotoBezier;
    layStraightCurve(*curve);
    curve->setSpeed(0.5f, true);
    curve->setEasing(INTERPOLATE_ACCELERATE);
    m.navigator.addCommand(curve);
    m.navigator.tick(0.0, 1.0);
    // The easing is applied when the position is worked out and leaves progress itself linear: one
    // second at rate 0.5 gives 0.5, while the position stands at a quarter of the way.
    EXPECT_FLOAT_EQ(curve->progress, 0.5f);
    expectNear(m.navigator.position, V3(100, 0, 0), 1e-2f); // 400 × 0.5²
}

TEST(NavCommandTest, AResetCommandWaitsForItsBeginWithTheRampAtZero)
{
    auto* point = new NavFixedPoint;
    // A new command is at full influence and waits for nothing; only the reset after a ramp has
    // been set brings it to zero.
    EXPECT_FALSE(point->bBeginPending);
    EXPECT_EQ(point->influence, 1.0f);
    point->setRamp(INTERPOLATE_LINEAR, 4.0f);
    // These fields are given values a used command would have, so that the reset has something to
    // clear.
    point->bDone = true;
    point->elapsed = 3.0;
    point->reset();
    EXPECT_TRUE(point->bBeginPending);
    EXPECT_FALSE(point->bDone);
    EXPECT_EQ(point->elapsed, 0.0);
    EXPECT_EQ(point->influence, 0.0f);
    // The influence rises by the rate and stops at 1.
    point->tick(0.0, 0.125);
    // 0.125 s at a rate of 4 gives 0.5; the next tick would add 4 more and has to be cut off at 1.
    EXPECT_FLOAT_EQ(point->influence, 0.5f);
    point->tick(0.0, 1.0);
    EXPECT_EQ(point->influence, 1.0f);
    // This command was never added to a navigator, so it is deleted here by hand.
    delete point;
}

TEST(NavCommandTest, ACurveWithoutVerticesOrLengthNeverProducesNotANumber)
{
    Moved m;
    auto* empty = new NavGotoBezier;
    // Speed over a length of zero is an infinite rate. Infinity times a tick of 0 s is not a
    // number, which would spread to the position, so the tick without time comes first.
    empty->setSpeed(100.0f, false);
    m.navigator.addCommand(empty);
    m.navigator.tick(0.0, 0.0); // a frame of no time with an unbounded rate
    m.navigator.tick(0.0, 0.1);
    EXPECT_TRUE(empty->bDone);
    EXPECT_FALSE(std::isnan(m.navigator.position.x));
    EXPECT_FALSE(std::isnan(m.navigator.direction));

    Moved still;
    auto* go = new NavGoto;
    go->setup(100.0f, false, V3(0, 0, 0)); // the target is where it starts
    still.navigator.addCommand(go);
    still.navigator.tick(0.0, 0.0);
    // A tick that takes no time must not finish the command, even when there is no way left to go.
    EXPECT_FALSE(go->bDone);
    still.navigator.tick(0.0, 0.1);
    EXPECT_TRUE(go->bDone) << "an unbounded rate ends on the first tick that takes time";
    expectNear(still.navigator.position, V3(0, 0, 0));
}

TEST(NavCommandTest, EveryKindsStateReadsBackAsItWasWritten)
{
    // Each kind configured through its own calls; its state written, read into a fresh object of
    // its class and written again must give the same bytes and use them all.
    struct Kind {
        const char16_t* name;
        // The functions take the base and cast it down without a check, so the name in a row and
        // the class in its cast have to agree; a mismatch would write into the wrong object.
        void (*configure)(NavCommand&);
    };
    const Kind kinds[] = {
        {u"NavFixedPoint", [](NavCommand& c) { static_cast<NavFixedPoint&>(c).setup(V3(1, 2, 0), 0.5f); }},
        {u"NavWait", [](NavCommand& c) { static_cast<NavWait&>(c).setup(2.5); }},
        {u"NavKill", [](NavCommand&) {}},
        {u"NavAttack", [](NavCommand& c) { static_cast<NavAttack&>(c).setup(-3); }},
        {u"NavSpin", [](NavCommand& c) { static_cast<NavSpin&>(c).setup(-1.5f); }},
        {u"NavVelocity", [](NavCommand& c) { static_cast<NavVelocity&>(c).setup(V3(-30, 40, 0), true); }},
        {u"NavGlueToGrid", [](NavCommand& c) { static_cast<NavGlueToGrid&>(c).setup(nullptr, 4, -2, true); }},
        {u"NavOrient", [](NavCommand& c) { static_cast<NavOrient&>(c).setup(1.0f); }},
        {u"NavLevelPoint", [](NavCommand& c) { static_cast<NavLevelPoint&>(c).setup(V3(5, 6, 0), 0.25f); }},
        {u"NavLissajous", [](NavCommand& c) { static_cast<NavLissajous&>(c).setup(40.0f, 0.5f, 0.25f, 0.125f); }},
        {u"NavGoto", [](NavCommand& c) { static_cast<NavGoto&>(c).setup(120.0f, true, V3(7, -8, 0)); }},
        {u"NavArc",
         [](NavCommand& c) {
             auto& arc = static_cast<NavArc&>(c);
             arc.setup(50.0f, false, 30.0f);
             arc.addCurveVertex(V3(0, 0, 0), V3(10, 0, 0));
             arc.addCurveVertex(V3(100, 50, 0), V3(0, 10, 0));
         }},
        {u"NavCurveSine",
         [](NavCommand& c) { static_cast<NavCurveSine&>(c).setup(1.0f, true, 20.0f, 3.0, 0.5f, 0.75f); }},
        {u"NavCurveFollow",
         [](NavCommand& c) { static_cast<NavCurveFollow&>(c).setup(80.0f, false, -0.5f, 0.5f, 0.5f, -0.5f, 40.0f); }},
        {u"NavGotoBezier",
         [](NavCommand& c) {
             auto& curve = static_cast<NavGotoBezier&>(c);
             curve.setOffCenter(0.5f, 1.5f, 3);
             curve.setSqueeze(2.0f, 0.5f, 6);
             curve.setMode(2);
             curve.setRange(0.25f, 0.75f);
             curve.setEasing(INTERPOLATE_SINE_IN_OUT);
         }},
        {u"NavGotoBezierScrolling",
         [](NavCommand& c) { static_cast<NavGotoBezierScrolling&>(c).origin = V3(9, 9, 0); }},
        {u"NavGotoBezierGlued",
         [](NavCommand& c) {
             auto& glued = static_cast<NavGotoBezierGlued&>(c);
             glued.bGlueLastPoint = true;
             glued.cameraAtSetup = V3(3, 4, 0);
         }},
        {u"NavOnPath", [](NavCommand& c) { static_cast<NavOnPath&>(c).setup(nullptr, -0.25f); }},
        {u"NavOnPathSpaced", [](NavCommand& c) { static_cast<NavOnPathSpaced&>(c).setup(nullptr, 0.5f, -0.05f); }},
        {u"NavPathSegment",
         [](NavCommand& c) {
             auto& segment = static_cast<NavPathSegment&>(c);
             segment.setup(nullptr, 0.2f, 0.6f, 4, 0.5f, true);
             segment.setHalfTurn(true);
         }},
    };
    RuntimeClassManager* classes = RuntimeClassManager::getInstance();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(N(kind.name));
        ClassRecord* record = classes->findClassName(kind.name);
        // The kinds are created by name, so one that is not registered fails here, before the
        // record is used.
        ASSERT_NE(record, nullptr);
        std::unique_ptr<NavCommand> sent(record->create<NavCommand>());
        kind.configure(*sent);
        // The fields of the base are set after the kind's own setup, so that nothing in the setup
        // can overwrite them and every kind carries them with the same values.
        sent->position = V3(11, 12, 0);
        sent->angle = 0.5f;
        sent->setRamp(INTERPOLATE_DECELERATE, 2.0f);
        sent->setDuration(3.0);
        Packet first(PACKET_NETWORK);
        sent->netSerializeState(first);
        first.rewindToRead();
        std::unique_ptr<NavCommand> received(record->create<NavCommand>());
        received->netSerializeState(first);
        ASSERT_FALSE(first.hasReadError());
        // Nothing may be left over: a reader that takes fewer bytes than were written would put
        // whatever follows in the packet out of step.
        EXPECT_EQ(first.remaining(), 0);
        Packet second(PACKET_NETWORK);
        received->netSerializeState(second);
        // The lengths have to match before the bytes are compared, or memcmp would read past the
        // end of the shorter packet.
        ASSERT_EQ(second.getLength(), first.getLength());
        EXPECT_EQ(std::memcmp(first.data(), second.data(), static_cast<size_t>(first.getLength())), 0);
        // A field left out of both writing and reading would still give equal bytes; these two are
        // therefore compared with the values that were set.
        EXPECT_EQ(received->influenceInterpolation, INTERPOLATE_DECELERATE);
        EXPECT_EQ(received->duration, 3.0);
    }
}

TEST(NavCommandTest, AStateNamingNoCurveOrStyleIsRefused)
{
    struct Case {
        const char* name;
        void (*damage)(NavBezier&);
    };
    // The damaged values are the first ones outside their ranges: types run from 0 to 17 and modes
    // from 0 to 2. They are written to the fields directly, and the sender packs them as they are,
    // so it is the reader that has to refuse them.
    const Case cases[] = {
        {"a ramp type beyond the curves", [](NavBezier& c) { c.influenceInterpolation = 18; }},
        {"a negative easing", [](NavBezier& c) { c.curveEasing = -1; }},
        {"a style beyond the three", [](NavBezier& c) { c.mode = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavBezier sent;
        // Two proper vertices make the rest of the state valid, so the refusal can come only from
        // the damaged field.
        sent.addCurveVertex(V3(0, 0, 0), V3(1, 0, 0));
        sent.addCurveVertex(V3(10, 0, 0), V3(1, 0, 0));
        c.damage(sent);
        Packet out(PACKET_NETWORK);
        sent.netSerializeState(out);
        out.rewindToRead();
        NavBezier received;
        received.netSerializeState(out);
        // The role puts back the state it had when a copy cannot be read; no bad value is taken.
        EXPECT_TRUE(out.hasReadError());
        // All three fields are checked in each case, because a refused read must leave every one
        // of them in range, whichever was damaged.
        EXPECT_TRUE(received.influenceInterpolation >= 0 && received.influenceInterpolation < 18);
        EXPECT_TRUE(received.curveEasing >= 0 && received.curveEasing < 18);
        EXPECT_TRUE(received.mode >= 0 && received.mode <= 2);
    }
}

} // namespace nav_command_test
