// The ring wipe: where its rings meet, how coverage follows its target, and what it leaves of a
// white screen at a few coverages; the pointer sprite's frames and visibility.
#include "game/frontend/gui/TransitionRings.h"

#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Texture.h"
#include "game/frontend/gui/MousePointerSprite.h"
#include "support/GameFixture.h"

#include <cmath>

namespace
{

// Checks the ring wipe as plain numbers first, then as pixels read back from a drawn frame, and
// ends with the pointer sprite. The two geometry tests need no game; the others run on a
// GameFixture. The drawing tests get their picture from draw, which renders one frame at a given
// coverage and detail, and then sample or count its pixels. The sampled radii follow from the ring
// edges: 10 and 35 are the middles of the rings 0 to 20 and 20 to 50.
TEST(TransitionRingsGeometry, RingEdgesOnTheDefaultScreen)
{
    // The reach is the distance from the centre to a corner: the square root of 400 * 400 + 240 *
    // 240.
    const float reach = TransitionRings::screenReach(800, 480);
    EXPECT_NEAR(reach, 466.476f, 1e-3f);
    const std::vector<float> edges = TransitionRings::ringEdges(reach);
    // Each ring is 1.5 times as wide as the one inside it: 20, 30, 45, 67.5 and so on. The list
    // ends with the first edge beyond the reach, because 415.625 would still leave the corners
    // outside.
    const std::vector<float> expected{0.0f, 20.0f, 50.0f, 95.0f, 162.5f, 263.75f, 415.625f, 643.4375f};
    ASSERT_EQ(edges.size(), expected.size());
    for (size_t i = 0; i < edges.size(); ++i)
        EXPECT_NEAR(edges[i], expected[i], 1e-3f) << i;
}

TEST(TransitionRingsGeometry, CoverageFollowsItsTargetWithoutOvershooting)
{
    TransitionRings rings;
    rings.targetCoverage = 1.0f;
    // Coverage moves by 3 a second, so 0.1 s adds 0.3 and the 0.05 s below takes off 0.15.
    rings.tick(0.0, 0.1);
    EXPECT_NEAR(rings.coverage, 0.3f, 1e-6f);
    rings.targetCoverage = 0.0f;
    rings.tick(0.0, 0.05);
    EXPECT_NEAR(rings.coverage, 0.15f, 1e-6f);
    // A full second would move it by 3, far past 0, so this step has to stop on the target.
    rings.tick(0.0, 1.0);
    EXPECT_EQ(rings.coverage, 0.0f);
    rings.targetCoverage = 0.5f;
    // Steps of 0.03 do not divide 0.5 evenly: the 17th would reach 0.51. The exact comparison
    // holds only if that step lands on the target and the later ones stay there.
    for (int i = 0; i < 100; ++i)
        rings.tick(0.0, 0.01);
    EXPECT_EQ(rings.coverage, 0.5f);
}

class TransitionRingsTest : public testsupport::GameFixture
{
protected:
    // The rings drawn at the centre of a white screen; the frame read back.
    std::unique_ptr<CapturedImage> draw(float coverage, int detail)
    {
        game->configuration.detail = detail;
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xffffffffu);
        Context view;
        view.camera->tick(0.0, 0.0);
        view.camera->render();
        TransitionRings rings;
        // Set directly and never ticked, so the picture shows exactly this coverage whatever the
        // target is.
        rings.coverage = coverage;
        rings.render();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
    // The mask drops the top byte, so alpha plays no part in the comparison.
    static bool isBlack(uint32_t p) { return (p & 0x00FFFFFFu) == 0; }
    // Pixel at a distance from the centre along +x, in logical units.
    static uint32_t at(const CapturedImage& image, float radius)
    {
        const float ppu = float(image.width) / 800.0f;
        // Reads the middle row. The radius must stay below 400: on an 800 pixel wide image 399
        // gives column 799, the last one, and 400 would run into the next row.
        return image.pixels[size_t(image.height / 2) * image.width + size_t(float(image.width) / 2.0f + radius * ppu)];
    }
};

TEST_F(TransitionRingsTest, SmallCoverageDrawsOnlyTheInnermostBandAndFullCoverageBlacksTheScreen)
{
    std::unique_ptr<CapturedImage> none = draw(0.0f, 1);
    EXPECT_EQ(at(*none, 10.0f), 0xffffffffu);

    std::unique_ptr<CapturedImage> small = draw(0.05f, 0);
    EXPECT_FALSE(isBlack(at(*small, 4.0f)));
    EXPECT_FALSE(isBlack(at(*small, 35.0f)));
    size_t black = 0;
    for (uint32_t p : small->pixels)
        black += isBlack(p);
    EXPECT_GT(black, 0u);
    EXPECT_LT(black, size_t(small->width) * 4) << "a band of half-thickness 0.25 around radius 10";

    std::unique_ptr<CapturedImage> full = draw(1.0f, 0);
    for (float r : {0.5f, 10.0f, 100.0f, 300.0f, 399.0f})
        EXPECT_TRUE(isBlack(at(*full, r))) << r;
    EXPECT_TRUE(isBlack(full->pixels[0])) << "the corners are within reach";
    EXPECT_TRUE(isBlack(full->pixels.back()));

    // Half closed: the centre's rings are black, the rim still shows the screen.
    std::unique_ptr<CapturedImage> half = draw(0.5f, 0);
    EXPECT_TRUE(isBlack(at(*half, 10.0f)));
    EXPECT_FALSE(isBlack(half->pixels[0]));
}

TEST_F(TransitionRingsTest, SoftEdgesOnlyAtTheHigherDetailLevel)
{
    auto greys = [](const CapturedImage& image) {
        size_t n = 0;
        for (uint32_t p : image.pixels) {
            // The rings are black on white, so a pixel that is neither can only come from a
            // blended edge.
            const uint32_t c = p & 0x00FFFFFFu;
            n += c != 0 && c != 0x00FFFFFFu;
        }
        return n;
    };
    const size_t hard = greys(*draw(0.5f, 0));
    const size_t soft = greys(*draw(0.5f, 1));
    // The margin of 1000 pixels keeps a few stray greys from passing as soft edges.
    EXPECT_GT(soft, hard + 1000) << hard;
}

TEST_F(TransitionRingsTest, ThePointerSpritePlaysItsFramesWhileHeldAndHidesForTouchInRelease)
{
    ContextManager* manager = game->contextManager;
    MousePointerSprite* sprite = manager->pointerSprite;
    ASSERT_NE(sprite->pointerFrames, nullptr);
    const auto& frames4 = sprite->pointerFrames->skins;
    ASSERT_EQ(frames4.size(), 4u);
    pointAt(V3(100, 100, 0));
    frame();
    EXPECT_EQ(sprite->pSkin, frames4[0]);
    // The sprite's position has its origin at the centre: 100 - 400 = -300 and 100 - 240 = -140.
    EXPECT_NEAR(sprite->position.x, -300.0f, 1.0f);
    EXPECT_NEAR(sprite->position.y, -140.0f, 1.0f);
    mouse(platform::WindowEvent::MOUSE_DOWN, V3(100, 100, 0));
    frames(20);
    EXPECT_FLOAT_EQ(sprite->pressLevel, 1.0f);
    EXPECT_EQ(sprite->pSkin, frames4[3]);
    mouse(platform::WindowEvent::MOUSE_UP, V3(100, 100, 0));
    frames(20);
    EXPECT_EQ(sprite->pSkin, frames4[0]);
    EXPECT_FALSE(sprite->bHidden);
    input()->setInputMode(INPUT_MODE_TOUCH);
    frame();
    EXPECT_TRUE(sprite->bHidden);
}

} // namespace
