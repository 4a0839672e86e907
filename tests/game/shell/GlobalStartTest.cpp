// The game's first start-up step: the data archive beside the program is mounted, and the
// progress bar's and the pointer's textures are loaded from it and registered with their skins.
#include "engine/core/FileManager.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "game/shell/MyGlobal.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"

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
