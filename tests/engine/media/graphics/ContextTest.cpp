// Contexts: their own time, the hooks around them, the engine's current context while they run,
// and the view arithmetic that puts the pointer and other contexts' points into their space.
#include "engine/media/graphics/Context.h"

#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/Zeq.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace
{

using testsupport::TestEngine;

// Records the time and step it is ticked with, and which context was current.
class Probe : public ZeqBase
{
public:
    // Several probes share one journal by reference, so its order is the order of calls across
    // them; it has to outlive them.
    Probe(std::vector<std::string>& journal, std::string name) : journal(journal), name(std::move(name)) {}
    void tick(double time, double dt) override
    {
        // The suffix is decided at the moment of the call, and a missing engine counts as "out".
        journal.push_back(name + formatN(" tick %.3f %.3f", time, dt) + (zeq && zeq->currentContext ? " in" : " out"));
    }
    void render() override { journal.push_back(name + " render" + (zeq && zeq->currentContext ? " in" : " out")); }

    // The format must take exactly two doubles. Text beyond 63 characters is cut off, not written
    // past the buffer.
    static std::string formatN(const char* format, double a, double b)
    {
        char text[64];
        std::snprintf(text, sizeof text, format, a, b);
        return text;
    }
    std::vector<std::string>& journal;
    std::string name;
};

TEST(ContextTest, HooksRunAroundTheContextAndTheContentsRunAsTheCurrentContext)
{
    TestEngine engine("context-hooks");
    std::vector<std::string> journal;
    Probe pre(journal, "pre"), post(journal, "post");
    Context context;
    context.addChild(new Probe(journal, "child"));
    context.preHook = &pre;
    context.postHook = &post;
    // Set by hand to stand for the frame before: the tick replaces both, but only after the first
    // hook has run.
    context.time = 1.0;
    context.dt = 0.5;
    // The two arguments are not the source of the context's step; that comes from the engine's
    // frame clock.
    context.tickEntry(0, 0);
    context.renderEntry();
    EXPECT_EQ(engine->currentContext, nullptr);
    // Stops the test here if an entry is missing, because the lines below index the journal
    // directly.
    ASSERT_EQ(journal.size(), 6u);
    EXPECT_EQ(journal[0], "pre tick 1.000 0.500 out") << "the hook before sees the previous frame's values";
    // Only the ends of this entry are compared, as its numbers depend on a clock this test does
    // not set.
    EXPECT_EQ(journal[1].substr(0, 10), "child tick");
    EXPECT_EQ(journal[1].substr(journal[1].size() - 3), " in");
    EXPECT_EQ(journal[2].substr(0, 9), "post tick");
    EXPECT_EQ(journal[3], "pre render out");
    EXPECT_EQ(journal[4], "child render in");
    EXPECT_EQ(journal[5], "post render out");
    // Both hooks are locals of this test, so the context gives them up before it is destroyed.
    context.preHook = context.postHook = nullptr;
}

// Sets the engine's frame clock so that the next tick sees `step` seconds.
void frameStep(double step)
{
    // The step is the difference of the two times, so starting from 0 hands over the value without
    // rounding. Needs a live TestEngine, as it writes through zeq.
    zeq->timer.previousTime = 0.0;
    zeq->timer.lastTime = step;
}

TEST(ContextTest, StepIsCappedThenScaled)
{
    TestEngine engine("context-step");
    // The first row tells the order apart: 0.2 is cut to 0.05 and halved to 0.025, whereas scaling
    // first would give 0.1 and then 0.05. In the third row the scaled step is 0.04.
    struct Row {
        double step, timeScale, dt;
    } rows[] = {
        {0.2, 0.5, 0.025}, // capped to 0.05 first
        {0.02, 1.0, 0.02}, {0.02, 2.0, 0.04}, {0.05, 1.0, 0.05}, {0.0, 1.0, 0.0},
    };
    for (const Row& row : rows) {
        // A new context for each row starts at time 0, so after one tick its time equals its step.
        Context c;
        c.timeScale = row.timeScale;
        frameStep(row.step);
        c.tickEntry(0, 0);
        EXPECT_DOUBLE_EQ(c.dt, row.dt) << row.step << " x " << row.timeScale;
        EXPECT_DOUBLE_EQ(c.time, row.dt);
    }
}

TEST(ContextTest, LifetimeEndsAfterTheTimePassesIt)
{
    TestEngine engine("context-lifetime");
    Context c;
    c.lifetime = 1.0;
    for (int tick = 1; tick <= 32; ++tick) {
        // 1/32 is exact in binary, so 32 steps add up to exactly 1.0 and the plain comparison
        // below holds. It is also under the cap of 0.05, so no step is shortened. The 33rd tick
        // brings the time to 1.03125 and ends the context.
        frameStep(1.0 / 32);
        c.tickEntry(0, 0);
    }
    EXPECT_EQ(c.time, 1.0);
    EXPECT_FALSE(c.bDone) << "reaching the lifetime is not passing it";
    frameStep(1.0 / 32);
    c.tickEntry(0, 0);
    EXPECT_TRUE(c.bDone);
}

TEST(ContextTest, ClearColourClearsOnlyWhenNotTransparentBlack)
{
    TestEngine engine("context-clear");
    ZeqGraphics* graphics = engine->pZeqGraphics;
    ASSERT_NE(graphics, nullptr);
    // Reads the middle pixel of the back buffer. The caller owns the captured image and deletes
    // it; the mask drops the alpha byte, so only the colour is compared.
    auto centre = [&] {
        CapturedImage* image = graphics->captureBackBuffer();
        uint32_t pixel = image->at(image->width / 2, image->height / 2);
        delete image;
        return pixel & 0x00FFFFFFu;
    };
    // Red is laid down first so that an unwanted clear by the context would show.
    graphics->clear(0xFFFF0000u);
    Context c;
    c.renderEntry();
    EXPECT_EQ(centre(), 0xFF0000u) << "0 never clears";
    c.clearColour = 0xFF00FF00u;
    c.renderEntry();
    EXPECT_EQ(centre(), 0x00FF00u);
}

TEST(ContextTest, PointerFollowsTheInputThroughTheCamera)
{
    TestEngine engine("context-pointer");
    Context c;
    // The middle of an 800 x 480 screen, which the default camera sees at its origin; pixel 0, 0
    // then lies 400 to the left and 240 below.
    engine->pZeqInput->pointerPosition = V3(400, 240, 0);
    c.tickEntry(0, 0);
    EXPECT_NEAR(c.pointerPosition.x, 0.0f, 1e-3);
    EXPECT_NEAR(c.pointerPosition.y, 0.0f, 1e-3);
    engine->pZeqInput->pointerPosition = V3(0, 0, 0);
    c.tickEntry(0, 0);
    EXPECT_NEAR(c.pointerPosition.x, -400.0f, 1e-3);
    EXPECT_NEAR(c.pointerPosition.y, -240.0f, 1e-3);
    EXPECT_EQ(c.pointerPosition.z, 0.0f);
    // Motion is the difference between two ticks, here from the origin to the corner.
    EXPECT_NEAR(c.pointerMotion.x, -400.0f, 1e-3);
    EXPECT_NEAR(c.pointerMotion.y, -240.0f, 1e-3);

    // Both contexts have the default camera, so the same screen spot has the same coordinates in
    // each.
    Context other;
    V3 same = c.convertPositionFrom(&other, 12.0f, -34.0f, 0.0f);
    EXPECT_NEAR(same.x, 12.0f, 1e-3);
    EXPECT_NEAR(same.y, -34.0f, 1e-3);
}

TEST(ContextTest, AddChildContextReopensAFinishedContext)
{
    Context parent;
    auto* child = new Context();
    // Marked as finished by hand; adding it has to clear the mark, and lastChild shows that it was
    // put at the end.
    child->bDone = true;
    parent.addChildContext(child);
    EXPECT_FALSE(child->bDone);
    EXPECT_EQ(parent.lastChild, child);
}

TEST(ContextTest, NewContextDefaults)
{
    // No TestEngine is made here, so constructing a Context must not depend on one.
    Context c;
    EXPECT_FALSE(c.bDone);
    EXPECT_FALSE(c.bDeleteWhenDone);
    EXPECT_TRUE(c.bEscapeCloses);
    EXPECT_FALSE(c.bCloseOnInput);
    EXPECT_FALSE(c.bConfirmEscape);
    EXPECT_TRUE(c.bShowBackground);
    EXPECT_FALSE(c.bHideFrameRate);
    EXPECT_TRUE(c.bShowPointer);
    EXPECT_TRUE(c.bFirstActivation);
    EXPECT_EQ(c.lifetime, 0.0);
    EXPECT_EQ(c.clearColour, 0u);
    EXPECT_EQ(c.timeScale, 1.0);
    EXPECT_EQ(c.getClass()->getName(), u"Context");
}

TEST(ContextTest, ViewArithmetic)
{
    // The default camera: eye half a screen width in front of the plane z = 0, aspect 0.6.
    // Single precision throughout, as the camera stores its view: 0.6f is not exactly 0.6.
    auto expectNear = [](V3 got, V3 expected) {
        EXPECT_NEAR(got.x, expected.x, 1e-4);
        EXPECT_NEAR(got.y, expected.y, 1e-4);
        EXPECT_NEAR(got.z, expected.z, 1e-4);
    };
    // Eye, target and aspect. The eye is 400 from the plane, which gives a half width of 400 and a
    // half height of 400 x 0.6 = 240.
    Context::View standard{V3(0, 0, -400), V3(0, 0, 0), 0.6f};
    expectNear(Context::pointerInView(standard, 0, 0), V3(-400, -240, 0));
    expectNear(Context::pointerInView(standard, 400, 240), V3(0, 0, 0));

    // Eye and target move together, so the direction of view is unchanged and the middle of the
    // screen lands on the new target.
    Context::View moved{V3(100, 50, -400), V3(100, 50, 0), 0.6f};
    expectNear(Context::pointerInView(moved, 400, 240), V3(100, 50, 0));

    // The second row's point lies off the plane z = 0 and must keep its depth. In the third, 10
    // units at distance 400 cover the same part of the screen as 20 at 800.
    struct Row {
        Context::View from, to;
        V3 point, expected;
    } rows[] = {
        {standard, standard, V3(12, -34, 0), V3(12, -34, 0)},
        {moved, moved, V3(7, 9, 50), V3(7, 9, 50)},
        // The same screen spot seen through a camera twice as far away covers twice the units.
        {standard, Context::View{V3(0, 0, -800), V3(0, 0, 0), 0.6f}, V3(10, 20, 0), V3(20, 40, 0)},
    };
    for (const Row& row : rows) {
        expectNear(Context::convertBetweenViews(row.from, row.to, row.point.x, row.point.y, row.point.z), row.expected);
    }
}

} // namespace

namespace
{

TEST(ContextTest, TickPutsTheInputPointerIntoTheCameraSpace)
{
    TestEngine engine("context-pointer");
    ZeqInput* input = engine->pZeqInput;
    ASSERT_NE(input, nullptr);
    // One context serves all the rows, so each tick starts from the pointer position the row
    // before left behind.
    Context c;
    ASSERT_NE(c.camera, nullptr);
    struct Row {
        V3 eye, target;
        float px, py;
        V3 expected;
    } rows[] = {
        {V3(0, 0, -400), V3(0, 0, 0), 0, 0, V3(-400, -240, 0)}, // the lower left corner
        {V3(0, 0, -400), V3(0, 0, 0), 400, 240, V3(0, 0, 0)},
        {V3(100, 50, -400), V3(100, 50, 0), 400, 240, V3(100, 50, 0)},
        {V3(0, 0, -800), V3(0, 0, 0), 800, 480, V3(800, 480, 0)}, // twice as far: twice the units
    };
    for (const Row& row : rows) {
        c.camera->eye = row.eye;
        c.camera->target = row.target;
        input->setPointerPosition(V3(row.px, row.py, 0));
        // Copied before the tick, which overwrites the position and moves the old one into
        // previousPointerPosition.
        V3 before = c.pointerPosition;
        c.tickEntry(0, 0);
        EXPECT_NEAR(c.pointerPosition.x, row.expected.x, 1e-3) << row.px << "," << row.py;
        EXPECT_NEAR(c.pointerPosition.y, row.expected.y, 1e-3) << row.px << "," << row.py;
        EXPECT_EQ(c.pointerPosition.z, 0.0f);
        EXPECT_EQ(c.previousPointerPosition, before);
        // Compared exactly, since the expected value is the same single-precision subtraction of
        // the same two positions.
        EXPECT_EQ(c.pointerMotion, V3(c.pointerPosition.x - before.x, c.pointerPosition.y - before.y, 0));
    }
}

} // namespace
