// The stock effects: the fan rule, flare sizes, spark-explosion colours and lifetimes, the pieces'
// timelines, effect groups removing themselves, and a drawn frame of an explosion and a burst.
#include "support/GraphicsFixture.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/ObjectRef.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/media/effects/Particle.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

using graphicstest::adapter;
using graphicstest::GraphicsFixture;

namespace
{

// The generator state whose next draw is `wanted`: state = (wanted − 2531011) × 214013⁻¹ mod 2³².
uint32_t seedBefore(uint32_t wanted)
{
    uint32_t inverse = 1;
    for (int i = 0; i < 5; ++i) // Newton's iteration for the inverse of an odd number modulo 2³²
        inverse *= 2u - 214013u * inverse;
    return (wanted - 2531011u) * inverse;
}

class EffectsTest : public GraphicsFixture
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        gameRandom.seed(12345);
        makeStockImages();
    }

    // Plain white images with the stock names and skin counts, so that a drawn piece shows exactly
    // its colour. Made again once a graphics service runs: skins made before it have no device
    // vertex buffers.
    void makeStockImages()
    {
        root->deleteChildren();
        textures.clear();
        delete engine->pResourceManager;
        engine->pResourceManager = new ResourceManager();
        addImage(u"flareBig", 32, 32, 1);
        addImage(u"flareSmall", 32, 16, 2);
        addImage(u"spark", 64, 32, 2);
        addImage(u"glint", 16, 16, 1);
        addImage(u"explosion", 64, 32, 8);
    }

    void TearDown() override
    {
        root.reset();
        textures.clear();
        delete engine->pResourceManager;
        engine->pResourceManager = nullptr;
        engine->pFileManager = nullptr;
        delete files;
        GraphicsFixture::TearDown();
    }

    // The stock images as the content build draws them, read from its staging folder under the
    // names the loader gives them. False when the build made no content.
    bool loadContentImages()
    {
        const char* binary = std::getenv("KZ5_TEST_BINARY_DIR");
        std::string folder = std::string(binary ? binary : "..") + "/content/KZ5.dat/";
        if (!std::filesystem::exists(folder + "gfx/flarebig.tga")) return false;
        root->deleteChildren();
        textures.clear();
        delete engine->pResourceManager;
        engine->pResourceManager = new ResourceManager();
        files = new FileManager();
        files->rootFolder = utf8ToWide(folder);
        files->bUseWad = false;
        engine->pFileManager = files;
        engine->bVerifyFiles = false;
        const std::pair<const char16_t*, const char16_t*> images[] = {
            {u"flareBig", u"gfx/flarebig.tga"},    {u"flareSmall", u"gfx/flareSmall.tga"}, {u"spark", u"gfx/spark.tga"},
            {u"glint", u"gfx/particle-glint.tga"}, {u"explosion", u"gfx/explosion5b.tga"},
        };
        for (auto [name, file] : images)
            addTexture(std::make_unique<Texture>(UString(file), 0), name);
        return true;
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
        addTexture(std::move(t), name);
    }

    void addTexture(std::unique_ptr<Texture> t, const UString& name)
    {
        engine->pResourceManager->addResource(t.get(), name);
        for (size_t i = 0; i < t->skins.size(); ++i)
            engine->pResourceManager->addResource(t->skins[i], name + u":" + utf8ToWide(std::to_string(i)));
        textures.push_back(std::move(t));
    }

    Skin* skin(const UString& name) { return engine->pResourceManager->find<Skin>(true, name); }
    Texture* skinSet(const UString& name) { return engine->pResourceManager->find<Texture>(true, name); }

    // Ticks the root (which owns the effects) in steps of dt until `seconds` have passed.
    void run(double seconds, double dt = 0.01)
    {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i)
            root->tick(0.0, dt);
    }

    std::vector<std::unique_ptr<Texture>> textures;
    FileManager* files = nullptr;
    std::unique_ptr<ZeqBase> root = std::make_unique<ZeqBase>();
};

int countPixels(const CapturedImage& image, uint32_t colour)
{
    int n = 0;
    for (uint32_t p : image.pixels)
        n += (p == colour);
    return n;
}

} // namespace

TEST_F(EffectsTest, FanKeepsFullDistanceOnAFullCircleAndShortensTowardsTheEdgesOfAFan)
{
    struct Row {
        uint32_t firstDraw; // the generator state that gives r₁
        float spread;
        float expectAngle;
        float expectDistance;
    };
    const Row rows[] = {
        {0x00000000u, TWO_PI_FLOAT, 1.0f - PI_FLOAT, 100.0f}, // u = −1 on a full circle
        {0x00000000u, 7.0f, 1.0f - 3.5f, 100.0f},             // more than a circle too
        {0x00000000u, 1.0f, 0.5f, 0.0f},                      // u = −1 on a fan: cos(π/2)
        {0x80000000u, 1.0f, 1.0f, 100.0f},                    // u = 0: the middle flies furthest
    };
    for (const Row& r : rows) {
        gameRandom.seed(seedBefore(r.firstDraw));
        FanDraw d = drawFanPiece(1.0f, r.spread, 100.0f, 100.0f);
        EXPECT_NEAR(d.angle, r.expectAngle, 1e-6f) << r.spread;
        EXPECT_NEAR(d.distance, r.expectDistance, 1e-4f) << r.spread;
    }
    // The distance between the two given ones by the second draw.
    gameRandom.seed(seedBefore(0x80000000u));
    uint32_t after = 0x80000000u; // the state of the first draw
    float r2 = static_cast<float>((after * 214013u + 2531011u) >> 16) / 65536.0f;
    FanDraw d = drawFanPiece(0.0f, TWO_PI_FLOAT, 10.0f, 30.0f);
    EXPECT_FLOAT_EQ(d.distance, 10.0f + r2 * 20.0f);
}

TEST_F(EffectsTest, FlareFlashPicksItsImageBySize)
{
    std::unique_ptr<FlareFlash> small(FlareFlash::createBySize(V3(1, 2, 3), 0xFF112233u, 2.0f, 4.0));
    EXPECT_EQ(small->pSkin, skinSet(u"flareSmall")->skins[0]);
    EXPECT_EQ(small->size, 2.0f);
    EXPECT_EQ(small->position, V3(1, 2, 3));
    EXPECT_EQ(small->color, 0xFF112233u);
    std::unique_ptr<FlareFlash> big(FlareFlash::createBySize(V3(), 0xFFFFFFFFu, 3.0f, 4.0));
    EXPECT_EQ(big->pSkin, skin(u"flareBig:0"));
    EXPECT_EQ(big->size, 1.5f);
}

TEST_F(EffectsTest, FlareFlashFlickersShrinksAndDies)
{
    auto* flare = new FlareFlash(skin(u"flareBig:0"), V3(), 0xFFFFFFFFu, 4.0f, 2.0);
    root->addChild(flare);
    gameRandom.seed(7);
    GameRandom copy = gameRandom;
    root->tick(0.0, 0.25);
    float r = copy.getF();
    EXPECT_EQ(flare->age, 0.5f);
    EXPECT_FLOAT_EQ(flare->scale.x, 4.0f * 0.5f * (0.75f + 0.5f * r));
    EXPECT_EQ(flare->scale.y, flare->scale.x);
    root->tick(0.0, 0.25);
    EXPECT_FALSE(flare->bDead); // age exactly 1
    EXPECT_EQ(flare->scale.x, 0.0f);
    root->tick(0.0, 0.01);
    root->tick(0.0, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(EffectsTest, SparkExplosionColours)
{
    SparkExplosion plain(3, V3(5, 6, 0), 100, 0, TWO_PI_FLOAT, 0, 2.0f, 1.0f, 50);
    EXPECT_EQ(plain.color, 0xFFFF4000u);
    EXPECT_EQ(plain.pSkin, skin(u"flareBig:0"));
    EXPECT_EQ(plain.countChildren(), 3);
    for (BasicLink* c = plain.firstChild; c; c = c->next) {
        auto* spark = static_cast<SparkParticle*>(c);
        EXPECT_EQ(spark->pSkin, skin(u"spark:1"));
        EXPECT_EQ(spark->color, 0xFFFFFFFFu);
        EXPECT_EQ(spark->origin, V3(5, 6, 0));
        EXPECT_EQ(spark->rate, 1.0);
    }
    SparkExplosion green(2, V3(), 100, 0, TWO_PI_FLOAT, 0xFF00FF00u, 2.0f, 1.0f, 50);
    EXPECT_EQ(green.color, 0xFF00FF00u);
    for (BasicLink* c = green.firstChild; c; c = c->next) {
        EXPECT_EQ(static_cast<SparkParticle*>(c)->pSkin, skin(u"spark:0"));
        EXPECT_EQ(static_cast<SparkParticle*>(c)->color, 0xFF00FF00u);
    }
}

TEST_F(EffectsTest, SparkExplosionLastsForItsFlashOrItsLastSpark)
{
    // The root deletes an effect in the tick that kills it: the link sees it go.
    auto* empty = new SparkExplosion(0, V3(), 100, 0, TWO_PI_FLOAT, 0, 2.0f, 1.0f, 50);
    ObjectRef emptyRef;
    emptyRef.set(empty);
    root->addChild(empty);
    run(0.125, 0.0625);
    EXPECT_EQ(empty->scale.x, 1.0f); // half way through the flash
    run(0.0625, 0.0625);
    EXPECT_EQ(empty->scale.x, 0.5f);
    root->tick(0.0, 0.0625); // the flash is over and there is no spark
    EXPECT_FALSE(emptyRef.isSet());
    EXPECT_EQ(root->firstChild, nullptr);

    // Sparks at rate 2 live 0.375 s (gone at p = 0.75): the explosion stays until then.
    auto* withSparks = new SparkExplosion(4, V3(), 100, 0, TWO_PI_FLOAT, 0, 2.0f, 2.0f, 50);
    root->addChild(withSparks);
    run(0.3, 0.05);
    EXPECT_EQ(root->firstChild, withSparks);
    EXPECT_EQ(withSparks->scale.x, 0.0f);
    run(0.2, 0.05);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(EffectsTest, ParticlePlaysItsFlipBookAndSlowsDown)
{
    auto* p = new Particle(V3(10, 0, 0), 2.0f, 0xFFFFFFFFu, skinSet(u"explosion"), 2.0, 100.0f, 0.0f);
    root->addChild(p);
    EXPECT_EQ(p->pSkin, nullptr); // no skin before the first tick
    EXPECT_EQ(p->scale, V3(2, 2, 1));
    EXPECT_EQ(p->endPos, V3(110, 0, 0));
    float spinAtStart = p->rotation.z;
    root->tick(0.0, 0.0);
    EXPECT_EQ(p->pSkin, skinSet(u"explosion")->skins[0]);
    root->tick(0.0, 0.25); // p = 0.5
    EXPECT_EQ(p->pSkin, skinSet(u"explosion")->skins[3]);
    EXPECT_EQ(p->position, V3(10 + 100 * 0.75f, 0, 0)); // decelerating
    EXPECT_EQ(p->rotation.z, spinAtStart);
    root->tick(0.0, 0.25); // p = 1: last frame
    EXPECT_EQ(p->pSkin, skinSet(u"explosion")->skins[7]);
    root->tick(0.0, 0.01);
    root->tick(0.0, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(EffectsTest, SparkStreakGrowsShrinksFromBehindAndDiesAfterThreeQuarters)
{
    auto* s = new SparkParticle(skin(u"spark:0"), V3(0, 0, 0), HALF_PI_FLOAT, 0xFFFFFFFFu, 1.0, 100.0f);
    ObjectRef ref; // cleared when the root deletes the dead spark
    ref.set(s);
    root->addChild(s);
    EXPECT_EQ(s->scale.x, 0.0f); // nothing shows before the first tick
    EXPECT_EQ(s->scale.y, 0.0f);
    float width = skin(u"spark:0")->width;
    ASSERT_EQ(width, 16.0f);
    root->tick(0.0, 0.5); // head 75, tail 1.25 × 100 × (1 − 0.75²) = 54.6875
    EXPECT_NEAR(s->position.y, 75.0f, 1e-4f);
    EXPECT_NEAR(s->scale.x, (75.0f - 54.6875f) / width, 1e-5f);
    EXPECT_EQ(s->scale.y, std::max(s->scale.x * 0.5f, 0.25f));
    root->tick(0.0, 0.25); // p = 0.75: head and tail meet
    EXPECT_FALSE(s->bDead);
    EXPECT_EQ(s->scale.x, 0.0f);
    root->tick(0.0, 0.01);
    EXPECT_FALSE(ref.isSet());
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(EffectsTest, GlintSpinsShrinksAndDies)
{
    auto* g = new GlintParticle(V3(0, 0, 0), 0xFF00FFFFu, 2.0, 40.0f, 0.0f);
    root->addChild(g);
    EXPECT_EQ(g->pSkin, skin(u"glint:0"));
    float spin = g->spin;
    root->tick(0.0, 0.25);
    EXPECT_EQ(g->scale, V3(1.5f - 1.5f * 0.25f, 1.5f - 1.5f * 0.25f, 1));
    EXPECT_FLOAT_EQ(g->rotation.z, spin + 2.0f);
    EXPECT_EQ(g->position, V3(30, 0, 0));
    root->tick(0.0, 0.25);
    EXPECT_EQ(g->scale.x, 0.0f);
    root->tick(0.0, 0.01);
    root->tick(0.0, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(EffectsTest, FadingSpriteWaitsFadesInHoldsFadesOutAndGoes)
{
    auto* f = new FadingSprite();
    f->delay = 1.0;
    f->lifetime = 2.0;
    f->fadeIn = 0.5;
    f->fadeOut = 0.5;
    f->color = 0x00123456u;
    root->addChild(f);
    struct Step {
        double dt;
        uint32_t alpha;
    };
    // Waiting until 1.0; then ages 0.25 (half in), 1.0 (opaque), 1.75 (half out), 2.0.
    // The tick that ends the delay ages the sprite by its whole step.
    const Step steps[] = {{0.5, 0x00}, {0.25, 0x00}, {0.25, 0x7F}, {0.75, 0xFF}, {0.75, 0x7F}, {0.25, 0x00}};
    for (const Step& s : steps) {
        int visited = engine->renderablesVisited;
        f->render();
        EXPECT_EQ(engine->renderablesVisited - visited, f->delay > 0.0 ? 0 : 1);
        root->tick(0.0, s.dt);
        EXPECT_EQ(f->color >> 24, s.alpha) << f->age;
        EXPECT_EQ(f->color & 0xFFFFFF, 0x123456u);
    }
    EXPECT_FALSE(f->bDead);
    root->tick(0.0, 0.01);
    root->tick(0.0, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(EffectsTest, EffectGroupRemovesItselfWhenEmptyAndDestroysWhatIsLeft)
{
    auto* group = new EffectGroup();
    root->addChild(group);
    root->tick(0.0, 0.01);
    EXPECT_EQ(root->firstChild, nullptr); // nothing in it: gone at once

    auto* burst = new GlintBurstEffect(5, V3(), 50, 0, TWO_PI_FLOAT, 0xFFFFFFFFu, 4.0f, 20);
    EXPECT_EQ(burst->countChildren(), 5);
    root->addChild(burst);
    run(0.2, 0.05);
    EXPECT_EQ(root->firstChild, burst);
    run(0.1, 0.05);
    EXPECT_EQ(root->firstChild, nullptr);

    // Destroying a group destroys its pieces.
    auto* held = new ParticleBurstEffect(3, V3(), 10, 0, 1, 1, 2, 0xFFFFFFFFu, skinSet(u"explosion"), 1, 2, 0);
    size_t liveBefore = 0;
    for (BasicLink* n = engine->masterList.firstChild; n; n = n->next)
        ++liveBefore;
    delete held;
    size_t liveAfter = 0;
    for (BasicLink* n = engine->masterList.firstChild; n; n = n->next)
        ++liveAfter;
    EXPECT_EQ(liveBefore - liveAfter, 4u);
}

TEST_F(EffectsTest, BurstDrawsRateAndScaleAfterTheFanAndThenTheParticleTurn)
{
    gameRandom.seed(99);
    GameRandom copy = gameRandom;
    ExplosionBurstEffect burst(2, V3(0, 0, 0), 80, 0, TWO_PI_FLOAT, 1.0f, 3.0f, 0xFFFFFFFFu, 2.0f, 4.0f, 40);
    auto* p = static_cast<Particle*>(burst.firstChild);
    EXPECT_EQ(p->pSkinSet, skinSet(u"explosion"));
    float r1 = copy.getF(), r2 = copy.getF(), r3 = copy.getF(), r4 = copy.getF(), r5 = copy.getF();
    float angle = (TWO_PI_FLOAT / 2.0f) * (2.0f * r1 - 1.0f);
    float distance = 40.0f + r2 * 40.0f;
    EXPECT_EQ(p->rate, static_cast<double>(2.0f + r3 * 2.0f));
    EXPECT_EQ(p->scale.x, 1.0f + r4 * 2.0f);
    EXPECT_EQ(p->rotation.z, r5 * TWO_PI_FLOAT);
    EXPECT_NEAR(p->endPos.x, std::cos(angle) * distance, 1e-4f);
    EXPECT_NEAR(p->endPos.y, std::sin(angle) * distance, 1e-4f);
    EXPECT_EQ(gameRandom.state, [&] {
        for (int i = 0; i < 5; ++i)
            copy.next();
        return copy.state;
    }());
}

TEST_F(EffectsTest, DrawnFrameShowsTheExplosionAndTheBurstInTheirColours)
{
    configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
    ZeqGraphics* g = start(adapter({{1920, 1080}}));
    makeStockImages();
    const uint32_t GREEN = 0xFF00FF00u, BLUE = 0xFF0000FFu;
    root->addChild(new SparkExplosion(12, V3(-200, 0, 0), 120, 0, TWO_PI_FLOAT, GREEN, 3.0f, 1.0f, 60));
    root->addChild(new ExplosionBurstEffect(12, V3(200, 0, 0), 120, 0, TWO_PI_FLOAT, 2.0f, 4.0f, BLUE, 1.0f, 1.5f, 60));
    Camera camera;

    auto drawFrame = [&] {
        g->beginFrame();
        g->clear(0xFF000000u);
        camera.render();
        root->render();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    };
    run(0.1);
    auto image = drawFrame();
    int green = countPixels(*image, GREEN), blue = countPixels(*image, BLUE);
    EXPECT_GT(green, 50);
    EXPECT_GT(blue, 50);
    // Each effect stays on its side of the screen.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 800; ++x) {
            uint32_t p = image->at(x, y);
            if (p == GREEN) {
                EXPECT_LT(x, 400);
            } else if (p == BLUE) {
                EXPECT_GT(x, 400);
            }
        }
    }

    // Past every lifetime both effects have removed themselves and nothing is drawn.
    run(1.1);
    EXPECT_EQ(root->firstChild, nullptr);
    image = drawFrame();
    EXPECT_EQ(countPixels(*image, 0xFF000000u), 800 * 480);
}

TEST_F(EffectsTest, ContentImagesDrawTheEffectsInTheirTints)
{
    configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
    ZeqGraphics* g = start(adapter({{1920, 1080}}));
    if (!loadContentImages()) GTEST_SKIP() << "built without content";
    ASSERT_EQ(skinSet(u"explosion")->skins.size(), 8u);
    ASSERT_EQ(skinSet(u"spark")->skins.size(), 2u);
    // Tinted pieces keep only the tint's channel of the art: green on the left, blue on the right.
    root->addChild(new SparkExplosion(12, V3(-200, 0, 0), 120, 0, TWO_PI_FLOAT, 0xFF00FF00u, 2.0f, 1.0f, 60));
    root->addChild(
        new ExplosionBurstEffect(12, V3(200, 0, 0), 120, 0, TWO_PI_FLOAT, 1.0f, 2.0f, 0xFF0000FFu, 1.0f, 1.5f, 60));
    std::unique_ptr<FlareFlash> flare(FlareFlash::createBySize(V3(0, 200, 0), 0xFFFF0000u, 8.0f, 1.0));
    Camera camera;
    run(0.1);
    g->beginFrame();
    g->clear(0xFF000000u);
    camera.render();
    root->render();
    flare->render();
    std::unique_ptr<CapturedImage> image(g->captureBackBuffer());
    // Over black every lit pixel holds its tint's channel only.
    int green = 0, blue = 0, red = 0, mixed = 0, misplaced = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 800; ++x) {
            uint32_t p = image->at(x, y);
            uint32_t r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
            mixed += (r != 0) + (gr != 0) + (b != 0) > 1;
            if (gr > 64) {
                ++green;
                misplaced += x >= 400;
            }
            if (b > 64) {
                ++blue;
                misplaced += x <= 400;
            }
            if (r > 64) {
                ++red;
                misplaced += y >= 240;
            }
        }
    }
    EXPECT_GT(green, 100);
    EXPECT_GT(blue, 100);
    EXPECT_GT(red, 100);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(misplaced, 0);
    run(1.1);
    EXPECT_EQ(root->firstChild, nullptr);
}
