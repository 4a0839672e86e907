// Frames drawn through the graphics service and read back: the stage-0 tint, transparent
// texels, letterbox bars, vertex-buffer counting and kinds, and the outline aid.
#include "DrawingFixture.h"

#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/images/Texture.h"

#include <memory>

using drawingtest::DrawingTest;
using graphicstest::adapter;

TEST_F(DrawingTest, UntexturedRectangleIsFilledInFactorColour)
{
    startWindowed800();
    // World x -400 maps to column 0 and y 240 to row 0, so this 100 by 100 rectangle fills columns
    // and rows 0 to 99. The samples at 99 and 100 straddle its right and bottom edges.
    drawFilledRect(FloatRect{-400, 240, -300, 140}, 0xFF3366CC);
    auto px = frame();
    EXPECT_EQ(pixel(px, 0, 0), 0xFF3366CCu);
    EXPECT_EQ(pixel(px, 99, 99), 0xFF3366CCu);
    EXPECT_EQ(pixel(px, 100, 50), 0xFF000000u);
    EXPECT_EQ(pixel(px, 50, 100), 0xFF000000u);
}

TEST_F(DrawingTest, TexturedQuadIsTintedByFactorAndKeepsTexelsExact)
{
    startWindowed800();
    engine->frameCount = 1;
    // Texels run row by row from the top left: white and grey, then blue and red.
    auto t = texture(2, 2, {0xFFFFFFFF, 0xFF808080, 0xFF0000FF, 0xFFFF0000});
    VertexBuffer vb;
    // One texel per pixel: a 2 × 2 quad at the top left of the screen.
    quad(vb, -400, 240, -398, 238, 0xFF80FF00);
    vb.draw(t.get(), VertexBuffer::TRIANGLE_STRIP, 0, -1);
    vb.draw(t.get(), VertexBuffer::TRIANGLE_STRIP, 0, -1);
    auto px = frame();
    // Only the first vertex carries the tint, yet the pixels drawn from the other corners are
    // tinted too, so one factor applies to the whole draw.
    EXPECT_EQ(pixel(px, 0, 0), 0xFF80FF00u);
    EXPECT_EQ(pixel(px, 1, 1), 0xFF800000u);
    uint32_t grey = pixel(px, 1, 0);
    // Each channel is texel times tint over 255: red gives 0x80 * 0x80 / 0xFF, about 0x40. The
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(int((grey >> 16) & 0xFF), 0x40, 1);
    EXPECT_NEAR(int((grey >> 8) & 0xFF), 0x80, 1);
    EXPECT_EQ(grey & 0xFF, 0u);
    // Both draws fall in the same frame, so the texture and its 2 × 2 texels count once.
    EXPECT_EQ(engine->texturesUsed, 1);
    EXPECT_EQ(engine->texelsUsed, 4);
}

TEST_F(DrawingTest, TransparentTexelsAreDiscardedEvenWithBlendingOff)
{
    ZeqGraphics* g = startWindowed800();
    g->clear(0xFF102030);
    // The clear texel has white colour bits, so if it were written with blending off, white would
    // replace the background.
    auto t = texture(2, 1, {0x00FFFFFF, 0xFFFFFFFF}, false);
    VertexBuffer vb;
    quad(vb, -400, 240, -398, 239, 0xFFFFFFFF);
    vb.draw(t.get(), VertexBuffer::TRIANGLE_STRIP, 0, -1);
    auto px = frame();
    EXPECT_EQ(pixel(px, 0, 0), 0xFF102030u);
    EXPECT_EQ(pixel(px, 1, 0), 0xFFFFFFFFu);
    // Blending comes back on after a draw that switched it off.
    uint32_t blend = 0;
    g->dxDevice->getRenderState(GFXRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 1u);
}

TEST_F(DrawingTest, LetterboxBarsAreRedInDebugAndBlackInRelease)
{
    for (bool bRelease : {false, true}) {
        engine->bRelease = bRelease;
        configure({{u"videoModeWidth", u"1024"}, {u"videoModeHeight", u"768"}});
        ZeqGraphics* g = start(adapter({{1024, 768}}));
        // The 800:480 picture at 1024 wide is 614.4 high, leaving 153.6 rows, or 76.8 per bar. The
        // picture thus takes rows 77 to 690.
        ASSERT_EQ(g->viewportRect.top, 77);
        g->beginFrame();
        g->clear(0xFF00FF00);
        std::unique_ptr<CapturedImage> image(g->captureBackBuffer());
        uint32_t bar = bRelease ? 0xFF000000u : 0xFFFF0000u;
        EXPECT_EQ(image->at(10, 0), bar);
        EXPECT_EQ(image->at(10, 76), bar);
        EXPECT_EQ(image->at(10, 77), 0xFF00FF00u);
        EXPECT_EQ(image->at(1023, 690), 0xFF00FF00u);
        EXPECT_EQ(image->at(1023, 691), bar);
        stop();
    }
}

TEST_F(DrawingTest, DrawCountsAndKinds)
{
    startWindowed800();
    VertexBuffer empty;
    empty.draw(nullptr, VertexBuffer::TRIANGLE_LIST, 0, -1);
    EXPECT_EQ(engine->verticesDrawn, 0);
    VertexBuffer vb(12);
    for (int i = 0; i < 12; ++i)
        vb.vertices[i] = {float(i), 0, 0, 0xFFFFFFFF, 0, 0};
    vb.upload();
    EXPECT_EQ(engine->vertexBufferWrites, 1);
    vb.draw(nullptr, VertexBuffer::TRIANGLE_LIST, 4, -1);
    // A count of -1 draws to the end of the buffer: 12 vertices less the first 4. The empty buffer
    // added nothing.
    EXPECT_EQ(engine->verticesDrawn, 8);
    EXPECT_FATAL(vb.draw(nullptr, 6, 0, -1), "Unknown primitive type 6");
    // The same count keeps the contents; a new one discards them.
    vb.setNumVertices(12);
    EXPECT_EQ(vb.vertices[5].x, 5.0f);
    vb.setNumVertices(3);
    EXPECT_EQ(vb.numVertices, 3);
}

TEST_F(DrawingTest, OutlineAidShowsOnTexturedDrawsOnly)
{
    startWindowed800();
    engine->debugLevel = 0x08;
    auto t = texture(1, 1, {0x00000000});
    VertexBuffer vb;
    quad(vb, -300, 200, -200, 100, 0xFFFFFFFF);
    vb.draw(t.get(), VertexBuffer::TRIANGLE_STRIP, 0, -1);
    // Four vertices for the quad and four for its outline.
    EXPECT_EQ(engine->verticesDrawn, 8);
    drawFilledRect(FloatRect{0, 0, 10, -10}, 0xFFFFFFFF);
    // The rectangle adds only its own four, as it has no texture to trigger an outline.
    EXPECT_EQ(engine->verticesDrawn, 12);
    auto px = frame();
    // The transparent texture draws nothing; its outline's first edge runs along the top.
    EXPECT_EQ(pixel(px, 150, 40), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(px, 150, 90), 0xFF000000u);
}
