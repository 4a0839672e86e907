// The command base: durations, the influence ramp, parent frames; eased progress; the command's
// own curve run by time or by speed over a range of its length.
#include "game/enemies/navigation/NavCommand.h"

#include "engine/media/animation/Easing.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"

#include "NavTestSupport.h"

#include <cmath>

using namespace navtest;

namespace
{

// A straight curve 400 units long along x, evenly parametrised.
void layStraightCurve(NavBezier& command)
{
    const V3 tangent(400.0f / 3.0f, 0.0f, 0.0f);
    command.addCurveVertex(V3(0, 0, 0), tangent);
    command.addCurveVertex(V3(400, 0, 0), tangent);
}

// Seconds until the command is done, ticking by dt (at most `limit` seconds).
double secondsToFinish(Navigator& navigator, NavCommand& command, double dt, double limit = 20.0)
{
    double t = 0.0;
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
        ASSERT_NEAR(curve->curve.totalLength, 400.0f, 1e-2f);
        curve->setSpeed(c.speed, c.bTimeBased);
        curve->setRange(c.rangeStart, c.rangeEnd);
        m.navigator.addCommand(curve);
        EXPECT_NEAR(secondsToFinish(m.navigator, *curve, 0.25), c.seconds, 1e-9);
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
    EXPECT_FLOAT_EQ(curve->progress, 0.5f);
    expectNear(m.navigator.position, V3(100, 0, 0), 1e-2f); // 400 × 0.5²
}

TEST(NavCommandTest, AResetCommandWaitsForItsBeginWithTheRampAtZero)
{
    auto* point = new NavFixedPoint;
    EXPECT_FALSE(point->bBeginPending);
    EXPECT_EQ(point->influence, 1.0f);
    point->setRamp(INTERPOLATE_LINEAR, 4.0f);
    point->bDone = true;
    point->elapsed = 3.0;
    point->reset();
    EXPECT_TRUE(point->bBeginPending);
    EXPECT_FALSE(point->bDone);
    EXPECT_EQ(point->elapsed, 0.0);
    EXPECT_EQ(point->influence, 0.0f);
    // The influence rises by the rate and stops at 1.
    point->tick(0.0, 0.125);
    EXPECT_FLOAT_EQ(point->influence, 0.5f);
    point->tick(0.0, 1.0);
    EXPECT_EQ(point->influence, 1.0f);
    delete point;
}

TEST(NavCommandTest, ACurveWithoutVerticesOrLengthNeverProducesNotANumber)
{
    Moved m;
    auto* empty = new NavGotoBezier;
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
    EXPECT_FALSE(go->bDone);
    still.navigator.tick(0.0, 0.1);
    EXPECT_TRUE(go->bDone) << "an unbounded rate ends on the first tick that takes time";
    expectNear(still.navigator.position, V3(0, 0, 0));
}
