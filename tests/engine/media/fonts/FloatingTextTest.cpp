// Floating text: what it sets up on the label, its drift and transform, the fade over its last
// quarter second, its removal by its parent, and drawn frames in which its pixels move and fade.
#include "support/FontFixture.h"

#include "engine/media/fonts/FloatingText.h"

#include <algorithm>
#include <climits>

using fonttest::FontFixture;
using fonttest::symbolColour;

namespace
{

class FloatingTextTest : public FontFixture
{
protected:
    struct Box {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN; // inclusive, pixels
        int count = 0;
    };

    // Where the pixels for which `match` holds lie on the screen.
    static Box boxOf(const std::vector<uint32_t>& px, const std::function<bool(uint32_t)>& match)
    {
        Box b;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 800; ++x)
                if (match(pixel(px, x, y))) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                    ++b.count;
                }
        return b;
    }

    std::vector<uint32_t> drawRoot(ZeqBase& root)
    {
        graphics->clear(0xFF000000u);
        root.render();
        return frame();
    }
};

} // namespace

TEST_F(FloatingTextTest, SetsUpAnUnshadowedCentredLabelOnItsBaseline)
{
    FontQuad* font = countingFont();
    FloatingText text(font, V3(10, 20, 30), u"+100", 0xFF123456u, V3(1, -40, 2), 1.5);
    EXPECT_EQ(text.pFont, font);
    EXPECT_EQ(text.text, u"+100");
    EXPECT_EQ(text.position, V3(10, 20, 30));
    EXPECT_EQ(text.color, 0xFF123456u);
    EXPECT_EQ(text.velocity, V3(1, -40, 2));
    EXPECT_EQ(text.lifetime, 1.5);
    EXPECT_FALSE(text.bShadow);
    EXPECT_EQ(text.fadeInTime, 0.0);
    EXPECT_EQ(text.fadeOutTime, 0.25);
    EXPECT_EQ(text.flags, 0x84u);
    EXPECT_EQ(text.delay, 0.0);
    EXPECT_EQ(text.age, 0.0);
    EXPECT_TRUE(text.bDeleteWhenExpired);
    // The transform already holds the position before the first tick.
    EXPECT_EQ(text.local2world(V3()), V3(10, 20, 30));
}

TEST_F(FloatingTextTest, DriftsByItsVelocityAndFadesOutOverItsLastQuarterSecond)
{
    FloatingText text(countingFont(), V3(5, 100, 0), u"x", 0xFF00FF00u, V3(8, -40, 4), 1.0);
    struct Step {
        double age; // after the tick
        V3 position;
        int alpha;
    };
    // Steps of 1/8 s: exact in binary, so the positions and ages are exact.
    const Step steps[] = {
        {0.125, V3(6, 95, 0.5), 255}, {0.25, V3(7, 90, 1), 255},     {0.5, V3(9, 80, 2), 255},
        {0.75, V3(11, 70, 3), 255},   {0.875, V3(12, 65, 3.5), 127}, {1.0, V3(13, 60, 4), 0},
    };
    double age = 0.0;
    for (const Step& s : steps) {
        while (age < s.age) {
            text.tick(0.0, 0.125);
            age += 0.125;
        }
        SCOPED_TRACE(s.age);
        EXPECT_EQ(text.age, s.age);
        EXPECT_EQ(text.position, s.position);
        EXPECT_EQ(text.local2world(V3()), s.position); // the transform follows every step
        EXPECT_EQ(alpha(text), s.alpha);
        EXPECT_EQ(text.color & 0x00FFFFFFu, 0x0000FF00u);
        EXPECT_FALSE(text.bDead);
    }
    // The tick after the lifetime marks it dead; it still moves with that tick.
    text.tick(0.0, 0.125);
    EXPECT_TRUE(text.bDead);
    EXPECT_EQ(text.position, V3(14, 55, 4.5));
}

TEST_F(FloatingTextTest, StepIsTakenInSinglePrecision)
{
    // A seventh of a second is rounded to a float before it scales the velocity: 3 × (float)(1/7)
    // is 0.428571463, where the product taken in double precision would give 0.428571433.
    FloatingText text(countingFont(), V3(), u"x", 0xFFFFFFFFu, V3(3, -3, 0), 10.0);
    text.tick(0.0, 1.0 / 7.0);
    const float step = static_cast<float>(1.0 / 7.0);
    EXPECT_EQ(text.position, V3(3 * step, -3 * step, 0));
    EXPECT_NE(text.position.x, static_cast<float>(3 * (1.0 / 7.0)));
}

TEST_F(FloatingTextTest, ParentRemovesItAfterItsLifetime)
{
    ZeqBase root;
    auto* text = new FloatingText(countingFont(), V3(), u"gone", 0xFFFFFFFFu, V3(0, -40, 0), 1.0);
    root.addChild(text);
    for (int i = 0; i < 8; ++i)
        root.tick(0.0, 0.125);
    ASSERT_EQ(root.firstChild, text); // at the end of its lifetime, but not past it
    EXPECT_EQ(alpha(*text), 0);
    root.tick(0.0, 0.125); // past it: dead, and deleted by its parent in the same walk
    EXPECT_EQ(root.firstChild, nullptr);
}

TEST_F(FloatingTextTest, DrawnFramesShowTheTextMovingFadingAndGone)
{
    FontQuad* font = solidFont();
    const uint32_t five = symbolColour('5'), zero = symbolColour('0');
    ZeqBase root;
    root.addChild(new FloatingText(font, V3(-100, 50, 0), u"50", 0xFFFFFFFFu, V3(40, -40, 0), 1.0));

    auto isText = [&](uint32_t p) { return p == five || p == zero; };
    auto px = drawRoot(root);
    const Box start = boxOf(px, isText);
    // Two 3 × 8 glyphs a pixel apart, 7 wide, centred on x = −100 with the baseline (the glyphs'
    // height, 8) on y = 50: the glyphs' tops are 8 above the position.
    EXPECT_EQ(start.count, 2 * 3 * 8);
    EXPECT_EQ(start.right - start.left + 1, 7);
    EXPECT_EQ(start.bottom - start.top + 1, 8);
    EXPECT_EQ(start.left, screenX(-100 - 3));
    EXPECT_EQ(start.top, screenY(50 + 8));
    EXPECT_EQ(pixel(px, start.left, start.top), five);
    EXPECT_EQ(pixel(px, start.right, start.bottom), zero);

    // Half a second later it has moved 20 right and 20 down, fully opaque still.
    for (int i = 0; i < 4; ++i)
        root.tick(0.0, 0.125);
    px = drawRoot(root);
    const Box moved = boxOf(px, isText);
    EXPECT_EQ(moved.count, start.count);
    EXPECT_EQ(moved.left, start.left + 20);
    EXPECT_EQ(moved.top, start.top + 20);

    // Halfway through the fade-out it shows at about half its brightness over black, 35 from the start.
    for (int i = 0; i < 3; ++i)
        root.tick(0.0, 0.125);
    px = drawRoot(root);
    EXPECT_EQ(boxOf(px, isText).count, 0);
    const Box faded = boxOf(px, [](uint32_t p) { return (p & 0x00FFFFFFu) != 0; });
    EXPECT_EQ(faded.count, start.count);
    EXPECT_EQ(faded.left, start.left + 35);
    EXPECT_EQ(faded.top, start.top + 35);
    const uint32_t dimmed = pixel(px, faded.left, faded.top);
    EXPECT_NEAR(int((dimmed >> 8) & 0xFF), int(((five >> 8) & 0xFF) * 127 / 255), 2);
    EXPECT_NEAR(int(dimmed & 0xFF), int((five & 0xFF) * 127 / 255), 2);

    // After its lifetime it is gone and the frame is black.
    for (int i = 0; i < 2; ++i)
        root.tick(0.0, 0.125);
    EXPECT_EQ(root.firstChild, nullptr);
    px = drawRoot(root);
    EXPECT_EQ(std::count(px.begin(), px.end(), 0xFF000000u), 800 * 480);
}
