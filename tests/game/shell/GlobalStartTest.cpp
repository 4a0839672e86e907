// The game's first start-up step: the data archive beside the program is mounted, and the
// progress bar's and the pointer's textures are loaded from it and registered with their skins.
#include "engine/core/files/FileManager.h"
#include "engine/core/files/ResourceManager.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "game/shell/MyGlobal.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"

#include <memory>

namespace
{

// The pointer's first frame drawn at the middle of the virtual screen, and the frame read back.
std::vector<uint32_t> drawPointer(Texture* pointer)
{
    ZeqGraphics* g = zeq->pZeqGraphics;
    g->beginFrame();
    Matrix proj = matrixPerspectiveLH(2.0f, 2.0f * g->screenAspect, 1.0f, 1048576.0f);
    Matrix view = matrixLookAtLH(Vec3(0.5f, -0.5f, -400.0f), Vec3(0.5f, -0.5f, 0.0f), Vec3(0, 1, 0));
    g->dxDevice->setTransform(GFXTS_PROJECTION, &proj);
    g->dxDevice->setTransform(GFXTS_VIEW, &view);
    Renderable sprite;
    sprite.setSkin(pointer->skins[0]);
    sprite.render();
    std::unique_ptr<CapturedImage> frame(g->captureBackBuffer());
    return frame->pixels;
}

} // namespace

TEST(GlobalStartTest, MountsTheDataArchiveAndRegistersTheLoadersSkins)
{
    testsupport::TestEngine engine("global-start");
    {
        MyGlobal game;
        game.initPreLoader();
        ResourceManager* resources = zeq->pResourceManager;
        EXPECT_TRUE(zeq->pFileManager->fileExistsWad(u"gfx/explosion5b.tga.ini.preload"));

        auto* bar = resources->find<Texture>(true, u"gui-game-progressBar");
        ASSERT_EQ(bar->skins.size(), 2u);
        EXPECT_EQ(bar->flags, Texture::HALVE_TO_FIT);
        EXPECT_EQ(resources->find(false, u"gui-game-progressBar:0"), bar->skins[0]);
        EXPECT_EQ(resources->find(false, u"gui-game-progressBar:1"), bar->skins[1]);
        EXPECT_EQ(resources->find(false, u"gui-game-progressBar:2"), nullptr);
        // The fill sits inside the frame.
        EXPECT_LT(bar->skins[1]->width, bar->skins[0]->width);
        EXPECT_LT(bar->skins[1]->height, bar->skins[0]->height);

        auto* pointer = resources->find<Texture>(true, u"mousePointer");
        ASSERT_EQ(pointer->skins.size(), 4u);
        EXPECT_EQ(resources->find(false, u"mousePointer:3"), pointer->skins[3]);
        // Each frame's arrow tip is moved onto the pointer's position.
        EXPECT_EQ(pointer->skins[0]->origin, V3(-8.5f, 8.5f, 0.0f));

        // While the engine verifies files, nothing is on the device until first drawn.
        EXPECT_EQ(bar->dxTexture, nullptr);
        bar->ensureLoaded();
        ASSERT_NE(bar->dxTexture, nullptr);
        EXPECT_EQ(bar->realWidth, 512);
    }
    engine.shutdown();
}

TEST(GlobalStartTest, PointerLooksTheSameAfterTheDeviceWasLostAndReset)
{
    testsupport::TestEngine engine("global-reset");
    {
        MyGlobal game;
        game.initPreLoader();
        auto* pointer = zeq->pResourceManager->find<Texture>(true, u"mousePointer");
        const int64_t before = Texture::residentBytes;
        const std::vector<uint32_t> first = drawPointer(pointer);
        const int64_t loaded = Texture::residentBytes;
        EXPECT_EQ(loaded, before + 256 * 256 * 4);
        size_t drawn = 0;
        for (uint32_t p : first)
            drawn += (p & 0x00FFFFFF) != 0;
        EXPECT_GT(drawn, 200u);

        zeq->pZeqGraphics->dxDevice->simulateDeviceLoss(0);
        Zeq::get()->frame(nullptr);
        ASSERT_EQ(zeq->zeqMode, MODE_FROZEN);
        EXPECT_EQ(pointer->dxTexture, nullptr);
        EXPECT_EQ(Texture::residentBytes, before);
        for (int i = 0; i < 5 && zeq->zeqMode != MODE_OK; ++i)
            Zeq::get()->frame(nullptr);
        ASSERT_EQ(zeq->zeqMode, MODE_OK);

        EXPECT_EQ(drawPointer(pointer), first);
        EXPECT_EQ(Texture::residentBytes, loaded);
    }
    engine.shutdown();
}
