// The progress bar: the fill is clamped and cut from its fixed edge, follows the bar's placement,
// and draws only as much of the fill image as the progress says.
#include "game/shell/ProgressBar.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "support/GameFixture.h"

namespace
{

class ProgressBarTest : public testsupport::GameFixture
{
protected:
    Texture* set() const { return zeq->pResourceManager->find<Texture>(true, u"gui-game-progressBar"); }

    // The bar drawn at the centre of a black screen; the lit columns of the middle row.
    int litWidth(ProgressBar& bar)
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        top()->camera->render();
        bar.render();
        std::unique_ptr<CapturedImage> image(g->captureBackBuffer());
        int lit = 0;
        const size_t row = size_t(image->height / 2) * image->width;
        for (int x = 0; x < image->width; ++x)
            lit += (image->pixels[row + size_t(x)] & 0x00FFFFFFu) != 0;
        return lit;
    }
};

TEST_F(ProgressBarTest, ProgressIsClampedAndCutsTheFillFromItsFixedEdge)
{
    ProgressBar bar(set(), -1, 1, false);
    const Quad* fill = static_cast<const Quad*>(bar.fill.pSkin);
    ASSERT_NE(fill, nullptr);
    const Quad* source = static_cast<const Quad*>(set()->skins[1]);
    struct Row {
        float p, expected;
    } rows[] = {{-0.5f, 0.0f}, {0.25f, 0.25f}, {2.0f, 1.0f}};
    for (const Row& row : rows) {
        bar.setProgress(row.p);
        EXPECT_FLOAT_EQ(bar.progress, row.expected);
        EXPECT_FLOAT_EQ(fill->uv.uLeft, source->uv.uLeft);
        EXPECT_NEAR(fill->uv.uRight, source->uv.uLeft + (source->uv.uRight - source->uv.uLeft) * row.expected, 1e-6f);
        EXPECT_NEAR(fill->width, source->width * row.expected, 1e-3f);
    }
    // The fill's left edge stays at the left edge of the full fill.
    EXPECT_FLOAT_EQ(bar.fill.position.x, -source->width / 2.0f);

    ProgressBar vertical(set(), 0, 1, true);
    vertical.setProgress(0.5f);
    const Quad* vfill = static_cast<const Quad*>(vertical.fill.pSkin);
    EXPECT_FLOAT_EQ(vfill->uv.vBottom, source->uv.vBottom);
    EXPECT_NEAR(vfill->uv.vTop, source->uv.vBottom + (source->uv.vTop - source->uv.vBottom) * 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(vertical.fill.position.y, -source->height / 2.0f);
    EXPECT_EQ(vertical.pSkin, set()->skins[0]);
}

TEST_F(ProgressBarTest, DrawsAsMuchOfTheFillAsTheProgressAndNothingWhenHidden)
{
    ProgressBar bar(set(), -1, 1, false);
    bar.setProgress(1.0f);
    const int full = litWidth(bar);
    ASSERT_GT(full, 100);
    bar.setProgress(0.5f);
    EXPECT_NEAR(litWidth(bar), full / 2, 4);
    // Moving the bar moves the fill with it.
    bar.setPosition(V3(-200.0f, 0.0f, 0.0f));
    EXPECT_NEAR(litWidth(bar), full / 2, 4);
    bar.bHidden = true;
    EXPECT_EQ(litWidth(bar), 0);
}

} // namespace
