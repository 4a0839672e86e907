// Screenshot files written from a frame: the BMP's rows, the alpha pass of the TGA with what the
// root drew, the JPEG's markers, and no file for a kind the service does not write.
#include "DrawingFixture.h"

#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/images/Texture.h"

#include <string>

using drawingtest::DrawingTest;

namespace
{

struct DrawsQuad : ZeqBase {
    VertexBuffer* vb = nullptr;
    Texture* tex = nullptr;
    void render() override { vb->draw(tex, VertexBuffer::TRIANGLE_STRIP, 0, -1); }
};

} // namespace

using DrawingScreenshotTest = DrawingTest;

TEST_F(DrawingScreenshotTest, ScreenshotFilesBmpTgaJpg)
{
    ZeqGraphics* g = startWindowed800();
    g->clear(0xFF646464);
    drawFilledRect(FloatRect{-400, 240, -399, 239}, 0xFF0000FF);

    std::string bmp = dir + "/shot.bmp";
    g->saveScreenshot(nullptr, utf8ToWide(bmp));
    auto b = readFile(bmp);
    ASSERT_EQ(b.size(), 54u + 800u * 3u * 480u);
    EXPECT_EQ(b[0], 0x42);
    EXPECT_EQ(b[1], 0x4D);
    EXPECT_EQ(b[28], 24);
    EXPECT_EQ(b[10], 54);
    // The top-left pixel is in the last stored row.
    size_t top = 54 + size_t(479) * 2400;
    EXPECT_EQ(b[top], 0xFF);
    EXPECT_EQ(b[top + 1], 0x00);
    EXPECT_EQ(b[top + 2], 0x00);
    EXPECT_EQ(b[54], 0x64);

    // The alpha pass: a half-transparent texel over grey 100 gives colour 199 with alpha 128.
    auto t = texture(1, 1, {0x80FFFFFF});
    VertexBuffer vb;
    quad(vb, -400, 240, -399, 239, 0xFFFFFFFF);
    DrawsQuad root;
    root.vb = &vb;
    root.tex = t.get();
    std::string tga = dir + "/shot.tga.bmp";
    g->clear(0xFF646464);
    g->saveScreenshot(&root, utf8ToWide(tga));
    auto a = readFile(tga);
    ASSERT_EQ(a.size(), 18u + 800u * 480u * 4u);
    EXPECT_EQ(a[2], 2);
    EXPECT_EQ(a[16], 32);
    EXPECT_EQ(a[17], 0x08);
    size_t first = 18 + size_t(479) * 800 * 4;
    EXPECT_EQ(a[first], 199);
    EXPECT_EQ(a[first + 1], 199);
    EXPECT_EQ(a[first + 2], 199);
    EXPECT_EQ(a[first + 3], 128);
    // Everything the root did not draw is fully transparent and keeps its colour.
    EXPECT_EQ(a[first + 4], 100);
    EXPECT_EQ(a[first + 7], 0);
    EXPECT_FALSE(g->bAlphaCapture);

    std::string jpg = dir + "/crash.jpg";
    g->saveScreenshot(nullptr, utf8ToWide(jpg));
    auto j = readFile(jpg);
    ASSERT_GT(j.size(), 4u);
    EXPECT_EQ(j[0], 0xFF);
    EXPECT_EQ(j[1], 0xD8);
    EXPECT_EQ(j[j.size() - 2], 0xFF);
    EXPECT_EQ(j[j.size() - 1], 0xD9);

    std::string none = dir + "/shot.png";
    g->saveScreenshot(nullptr, utf8ToWide(none));
    EXPECT_TRUE(readFile(none).empty());
}
