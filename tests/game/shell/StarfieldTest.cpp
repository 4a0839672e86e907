// The starfield: scrolling and wrapping within a tile, the skins its modes choose, that it draws
// nothing without its image rather than stopping the game, and that its tiles show no seams or
// grid on the menu.
#include "game/shell/Starfield.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <map>
#include <numbers>

namespace
{

class StarfieldTest : public testsupport::GameFixture
{
protected:
    // The progress bar's frame stands in for the star image: a tile of a known size.
    Texture* tiles() const { return zeq->pResourceManager->find<Texture>(true, u"gui-game-progressBar"); }
    // The loader has registered the real star images; a test puts its own in their place, or
    // none.
    void replaceResource(const UString& name, ZeqBase* resource) const
    {
        if (resource)
            zeq->pResourceManager->map[name] = resource;
        else
            zeq->pResourceManager->map.erase(name);
    }
    // The menu's backdrop (the starfield behind the first screen) as the program draws it.
    std::unique_ptr<CapturedImage> drawBackdrop() const
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        game->background->renderEntry();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
    Starfield* menuStarfield() const
    {
        for (ZeqBase* c = game->background->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* stars = dynamic_cast<Starfield*>(c)) return stars;
        return nullptr;
    }
};

TEST_F(StarfieldTest, WithoutItsImageItHasNoSkinAndDrawsNothing)
{
    replaceResource(u"starfield:0", nullptr);
    replaceResource(u"starfieldHyperspace:0", nullptr);
    Starfield stars(false);
    EXPECT_EQ(stars.pSkin, nullptr);
    stars.speed.setValue(100.0f);
    stars.tick(0.0, 0.5);
    stars.render();
    Starfield hyper(true);
    EXPECT_EQ(hyper.pSkin, nullptr);
    const std::vector<std::string> lines = engine->logLines();
    EXPECT_GE(testsupport::findLine(lines, "findOptionalResource(): Could not find resource 'starfield:0'."), 0);
    EXPECT_GE(testsupport::findLine(lines, "findOptionalResource(): Could not find resource 'starfieldHyperspace:0'."),
              0);
}

TEST_F(StarfieldTest, ScrollsAlongItsDirectionAndWrapsWithinATile)
{
    replaceResource(u"starfield:0", tiles()->skins[0]);
    Starfield stars(false);
    ASSERT_EQ(stars.pSkin, tiles()->skins[0]);
    const float h = stars.pSkin->height;
    stars.speed.setValue(100.0f);
    EXPECT_FLOAT_EQ(stars.direction.value, std::numbers::pi_v<float> / 2.0f);
    stars.tick(0.0, 0.1);
    EXPECT_NEAR(stars.scrollY, 10.0f, 1e-3f);
    EXPECT_NEAR(stars.scrollX, 0.0f, 1e-3f);
    for (int i = 0; i < 10; ++i)
        stars.tick(0.0, 0.1);
    EXPECT_NEAR(stars.scrollY, std::fmod(110.0f, h), 1e-2f);
    EXPECT_NEAR(stars.scrollX, 0.0f, 1e-3f);
    // Backwards wraps into [0, tile) too.
    stars.direction.setValue(std::numbers::pi_v<float>);
    stars.tick(0.0, 0.1);
    EXPECT_GE(stars.scrollX, 0.0f);
    EXPECT_LT(stars.scrollX, stars.pSkin->width);

    // Another mode keeps the skin an ordinary starfield has; a hyperspace one never uses it.
    stars.setSkin(tiles()->skins[1]);
    stars.setMode(1);
    EXPECT_EQ(stars.pSkin, tiles()->skins[1]);
    stars.setMode(0);
    EXPECT_EQ(stars.pSkin, tiles()->skins[0]);
}

TEST_F(StarfieldTest, TilesCoverTheWholeView)
{
    replaceResource(u"starfield:0", tiles()->skins[0]);
    Starfield stars(false);
    stars.scrollX = 17.0f;
    stars.scrollY = 5.0f;
    ZeqGraphics* g = zeq->pZeqGraphics;
    Context* screen = top();
    zeq->currentContext = screen;
    g->beginFrame();
    g->clear(0xffff00ffu);
    screen->camera->render();
    stars.render();
    zeq->currentContext = nullptr;
    std::unique_ptr<CapturedImage> image(g->captureBackBuffer());
    size_t magenta = 0;
    for (uint32_t p : image->pixels)
        magenta += (p & 0x00FFFFFFu) == 0x00FF00FFu;
    EXPECT_LT(magenta, image->pixels.size() / 2) << "the tiles reach every edge";
}

TEST_F(StarfieldTest, TilesMeetWithoutSeamsWhereverTheyScrollTo)
{
    // An even grey tile: where two tiles meet, a gap, an overlap or a texel sampled from the
    // wrong place would show as a line of another colour.
    Texture flat(512, 512, Texture::KEEP_SOURCE);
    MemoryImageFile* image = flat.getSavedSourceData();
    std::fill(image->pImageData, image->pImageData + 512 * 512, 0xff808080u);
    flat.copyImageData(image, nullptr, nullptr);
    flat.skins[0]->setOriginAnchor(1);
    Starfield* stars = menuStarfield();
    ASSERT_NE(stars, nullptr);
    Skin* kept = stars->pSkin;
    stars->setSkin(flat.skins[0]);
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, std::pair{17.25f, 5.5f}, std::pair{255.9f, 128.33f}}) {
        stars->scrollX = x;
        stars->scrollY = y;
        const std::unique_ptr<CapturedImage> shot = drawBackdrop();
        std::map<uint32_t, size_t> colours;
        for (uint32_t p : shot->pixels)
            ++colours[p & 0x00FFFFFFu];
        EXPECT_EQ(colours.size(), 1u) << "scrolled to " << x << ", " << y;
    }
    stars->setSkin(kept);
}

TEST_F(StarfieldTest, TheMenusBackdropShowsNoGridOfTiles)
{
    // The star image repeats across the screen. Anything in it larger than the stars themselves
    // (clouds, a lattice of noise, a darker band) lines up with its copies into a grid, which
    // shows as blocks of the screen brighter or darker than the rest. Stars are capped, so that
    // only what lies behind them counts.
    frames(30);
    const std::unique_ptr<CapturedImage> image = drawBackdrop();
    constexpr int BLOCK = 40;
    constexpr uint32_t STAR_CAP = 40;
    std::vector<double> means;
    for (int by = 0; by + BLOCK <= image->height; by += BLOCK) {
        for (int bx = 0; bx + BLOCK <= image->width; bx += BLOCK) {
            double sum = 0.0;
            for (int y = by; y < by + BLOCK; ++y)
                for (int x = bx; x < bx + BLOCK; ++x) {
                    const uint32_t p = image->at(x, y);
                    sum += std::min(((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu), 3 * STAR_CAP) / 3.0;
                }
            means.push_back(sum / (BLOCK * BLOCK));
        }
    }
    ASSERT_GT(means.size(), 100u);
    double total = 0.0;
    for (double m : means)
        total += m;
    const double mean = total / double(means.size());
    ASSERT_GT(mean, 2.0) << "the backdrop is drawn";
    const auto [darkest, brightest] = std::minmax_element(means.begin(), means.end());
    EXPECT_GT(*darkest, mean * 0.8);
    EXPECT_LT(*brightest, mean * 1.2);
}

} // namespace
