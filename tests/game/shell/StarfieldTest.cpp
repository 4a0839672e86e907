// The starfield: scrolling and wrapping within a tile, the skins its modes choose, and that it
// draws nothing without its image rather than stopping the game.
#include "game/shell/Starfield.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "support/GameFixture.h"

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

} // namespace
