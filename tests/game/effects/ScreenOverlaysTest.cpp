// The background overlays: their sizes from the screen, the caustics' brightness by camera
// height, the storm's colour, and a drawn frame of each.
#include "support/EffectFixture.h"

#include "game/effects/MeshSkin.h"
#include "game/effects/ScreenOverlays.h"

using effecttest::EffectFixture;

namespace
{

// Checks a water layer whose brightness follows the camera's height and a square storm layer, both
// larger than the screen. Construction fixes their sizes; a tick then sets the water's tint and
// displaces the storm's mesh, so the tests tick first and read fields or pixels afterwards.
// Expected sizes and pixel counts assume an 800 by 480 screen.
class ScreenOverlaysTest : public EffectFixture
{
};

TEST_F(ScreenOverlaysTest, CausticsDarkenWithDepth)
{
    struct Row {
        float y;
        UColor colour;
    };
    // Brightness falls linearly from full at 240 to black at -1200 and is clamped beyond both;
    // alpha stays 0x80. At -480 the camera is 720 of 1440 units down, so 255 × 0.5 is cut to 0x7F.
    const Row rows[] = {{960.0f, 0x80FFFFFFu},
                        {240.0f, 0x80FFFFFFu},
                        {-480.0f, 0x807F7F7Fu},
                        {-1200.0f, 0x80000000u},
                        {-5000.0f, 0x80000000u}};
    for (const Row& r : rows)
        EXPECT_EQ(WaterCaustics::colourAtCameraHeight(r.y), r.colour) << r.y;
    WaterCaustics caustics;
    caustics.tick(1.0, 0.01);
    EXPECT_EQ(caustics.color, 0x80FFFFFFu); // no camera given: full brightness
    float camera = -480.0f;
    // Captured by reference, so the later change to camera shows on the next tick.
    caustics.cameraHeight = [&] { return camera; };
    caustics.tick(2.0, 0.01);
    EXPECT_EQ(caustics.color, 0x807F7F7Fu);
    camera = 960.0f;
    caustics.tick(3.0, 0.01);
    EXPECT_EQ(caustics.color, 0x80FFFFFFu);
}

TEST_F(ScreenOverlaysTest, OverlaysAreAMarginLargerThanTheScreenAndTheStormIsSquare)
{
    startGraphics();
    ASSERT_EQ(graphics->virtualScreenWidth(), 800);
    ASSERT_EQ(graphics->virtualScreenHeight(), 480);
    StormForeground storm;
    // The wider screen side, 800, plus 100.
    EXPECT_EQ(storm.width, 900.0f);
    EXPECT_EQ(storm.height, 900.0f);
    EXPECT_EQ(storm.mesh()->width, 900.0f);
    EXPECT_EQ(storm.mesh()->height, 900.0f);
    EXPECT_EQ(storm.color, 0x40FFFFFFu);
    WaterCaustics caustics;
    EXPECT_EQ(caustics.width, 900.0f);
    EXPECT_EQ(caustics.height, 580.0f);
    EXPECT_EQ(caustics.mesh()->_knotsX, 8);
    EXPECT_EQ(caustics.mesh()->_knotsY, 8);
}

TEST_F(ScreenOverlaysTest, WaveAndDriftStartFromTheRestGridEveryTick)
{
    StormForeground storm;
    storm.tick(0.25, 0.01);
    // A copy, since later ticks rewrite the mesh. Returning to 0.25 must reproduce it, which fails
    // if offsets pile up between ticks.
    std::vector<Vertex> first = storm.mesh()->knots;
    storm.tick(0.5, 0.01);
    storm.tick(0.25, 0.01);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_FLOAT_EQ(storm.mesh()->knots[i].x, first[i].x) << i;
        EXPECT_FLOAT_EQ(storm.mesh()->knots[i].u, first[i].u) << i;
    }
}

TEST_F(ScreenOverlaysTest, FrameShowsEachOverlayOverTheWholeScreen)
{
    startGraphics();
    WaterCaustics caustics;
    caustics.tick(0.0, 0.0);
    auto image = frame([&] { caustics.render(); });
    // Half-transparent white over black: mid grey nearly everywhere.
    int grey = 0;
    for (uint32_t p : image->pixels) {
        uint32_t r = (p >> 16) & 0xFF;
        grey += r >= 0x7E && r <= 0x81 && (p & 0xFF) == r;
    }
    EXPECT_GT(grey, 800 * 480 * 9 / 10);
    StormForeground storm;
    storm.tick(0.0, 0.0);
    image = frame([&] { storm.render(); });
    int faint = 0;
    for (uint32_t p : image->pixels) {
        uint32_t r = (p >> 16) & 0xFF;
        // Alpha 0x40 white over black gives about 0x40, with slack for rounding.
        faint += r >= 0x3E && r <= 0x41;
    }
    EXPECT_GT(faint, 800 * 480 * 9 / 10);
}

} // namespace
