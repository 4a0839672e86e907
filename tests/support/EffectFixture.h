// A graphics test engine with plain white images under the names the game's effects look up, in
// the skin counts the content build makes, so a drawn piece shows exactly its tint; a root that
// owns the effects under test; and a frame drawn with the default camera (one world unit a pixel,
// the origin at the centre of the 800 × 480 screen) and read back.
#pragma once

#include "support/GraphicsFixture.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace effecttest
{

class EffectFixture : public graphicstest::GraphicsFixture
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        gameRandom.seed(12345);
        makeImages();
    }

    void TearDown() override
    {
        root.reset();
        textures.clear();
        delete engine->pResourceManager;
        engine->pResourceManager = nullptr;
        GraphicsFixture::TearDown();
    }

    // An 800 × 480 window; the images are made again on the device.
    void startGraphics()
    {
        configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
        start(graphicstest::adapter({{1920, 1080}}));
        makeImages();
    }

    void makeImages()
    {
        root->deleteChildren();
        textures.clear();
        delete engine->pResourceManager;
        engine->pResourceManager = new ResourceManager();
        struct Image {
            const char16_t* name;
            int w, h, skins;
        };
        static const Image images[] = {
            {u"flareBig", 32, 32, 1},      {u"flareSmall", 32, 16, 2},    {u"spark", 64, 32, 2},
            {u"glint", 16, 16, 1},         {u"explosion", 64, 32, 8},     {u"smoke", 64, 8, 8},
            {u"airBubble", 128, 32, 8},    {u"particleVent", 16, 16, 1},  {u"particleExhaust", 16, 16, 1},
            {u"debrisNut", 64, 16, 4},     {u"debrisScrew", 64, 16, 4},   {u"debrisPanel", 64, 16, 4},
            {u"debrisGlass", 64, 16, 4},   {u"debrisGlass2", 64, 16, 4},  {u"debrisEggshell", 64, 16, 4},
            {u"debrisCrystal", 64, 16, 4}, {u"feather", 256, 16, 16},     {u"energyPull5", 256, 16, 2},
            {u"hud", 256, 64, 4},          {u"sun", 64, 64, 1},           {u"cavePlant", 96, 16, 6},
            {u"eggBreak", 64, 16, 4},      {u"waterCaustics", 64, 64, 1}, {u"stormFG", 64, 64, 1},
            {u"beam", 64, 16, 1},          {u"glow", 64, 64, 1},          {u"editor_symbols", 192, 32, 6},
        };
        for (const Image& i : images)
            addImage(i.name, i.w, i.h, i.skins);
    }

    // A texture of `skins` equal cells side by side, registered with its skins as "name:i".
    void addImage(const UString& name, int w, int h, int skins)
    {
        auto t = std::make_unique<Texture>(w, h, Texture::KEEP_SOURCE);
        MemoryImageFile* image = t->pSavedSourceData;
        for (int32_t y = 0; y < image->height; ++y)
            for (int32_t x = 0; x < image->width; ++x)
                image->pixel(x, y) = 0xFFFFFFFFu;
        int cell = w / skins;
        static_cast<Quad*>(t->skins[0])->setSourceRect(PixelRect{0, 0, h, cell});
        for (int i = 1; i < skins; ++i) {
            auto* q = new Quad();
            q->texture = t.get();
            q->setSourceRect(PixelRect{cell * i, 0, h, cell * (i + 1)});
            t->skins.push_back(q);
        }
        engine->pResourceManager->addResource(t.get(), name);
        for (size_t i = 0; i < t->skins.size(); ++i)
            engine->pResourceManager->addResource(t->skins[i], name + u":" + utf8ToWide(std::to_string(i)));
        textures.push_back(std::move(t));
    }

    Skin* skin(const UString& name) { return engine->pResourceManager->find<Skin>(true, name); }
    Quad* quad(const UString& name) { return engine->pResourceManager->find<Quad>(true, name); }
    Texture* skinSet(const UString& name) { return engine->pResourceManager->find<Texture>(true, name); }

    // Ticks the root in steps of dt until `seconds` have passed; `time` runs on with them.
    void run(double seconds, double dt = 0.01)
    {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) {
            time += dt;
            root->tick(time, dt);
        }
    }

    // One frame of whatever `draw` renders over black, read back.
    template <class Draw> std::unique_ptr<CapturedImage> frame(Draw draw)
    {
        graphics->beginFrame();
        graphics->clear(0xFF000000u);
        Camera camera;
        camera.render();
        draw();
        return std::unique_ptr<CapturedImage>(graphics->captureBackBuffer());
    }

    // The screen pixel of a world point at depth 0.
    static int px(float x) { return 400 + static_cast<int>(std::lround(x)); }
    static int py(float y) { return 240 - static_cast<int>(std::lround(y)); }

    static int count(const CapturedImage& image, uint32_t colour)
    {
        int n = 0;
        for (uint32_t p : image.pixels)
            n += p == colour;
        return n;
    }
    // Pixels of the colour in one screen column.
    static int countColumn(CapturedImage& image, int x, uint32_t colour)
    {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            n += image.at(x, y) == colour;
        return n;
    }

    std::vector<std::unique_ptr<Texture>> textures;
    std::unique_ptr<ZeqBase> root = std::make_unique<ZeqBase>();
    double time = 0.0;
};

} // namespace effecttest
