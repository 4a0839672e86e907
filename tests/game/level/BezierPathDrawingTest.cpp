// The path's debug view: each segment's curve, handles and travelling marker, and the vertex
// symbol at its start.
#include "game/level/BezierPath.h"

#include "support/EffectFixture.h"

#include <gtest/gtest.h>

namespace
{

struct BezierPathDrawingTest : effecttest::EffectFixture {
};

} // namespace

TEST_F(BezierPathDrawingTest, EverySegmentMarksItsStartWithTheVertexSymbolInHalfTransparentGreen)
{
    startGraphics();
    BezierPath path;
    path.addVertex(V3(-150.0f, 0.0f, 0.0f), V3(50.0f, 0.0f, 0.0f));
    path.addVertex(V3(50.0f, 0.0f, 0.0f), V3(50.0f, 0.0f, 0.0f));
    path.addVertex(V3(150.0f, 100.0f, 0.0f), V3(0.0f, 50.0f, 0.0f));
    const std::unique_ptr<CapturedImage> image = frame([&] { path.render(); });
    auto at = [&](float x, float y) { return image->pixels[size_t(py(y)) * image->width + size_t(px(x))]; };
    // A symbol is 16 units square; its corner lies off the curve and its handle. 0x8080ff00 over
    // black: green at half strength, red at a quarter.
    for (float x : {-150.0f, 50.0f}) {
        SCOPED_TRACE(x);
        const uint32_t p = at(x - 6.0f, 6.0f);
        EXPECT_NEAR(int((p >> 8) & 0xffu), 128, 8);
        EXPECT_NEAR(int((p >> 16) & 0xffu), 64, 8);
        EXPECT_LE(int(p & 0xffu), 8);
    }
    // No symbol where no segment starts.
    EXPECT_EQ(at(150.0f - 6.0f, 106.0f) & 0x00ffffffu, 0u);
}
