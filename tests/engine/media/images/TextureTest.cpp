// Textures on the headless device: sizing with the simulated 256-texel hardware, skins from skin
// sheets on disk and in archives, halving and tiling of large images (texels read back by drawing
// them one to one), dithering on 16-bit displays, and the release and rebuild across a device loss.
#include "support/GraphicsFixture.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/WadArchive.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/SkinSheet.h"
#include "engine/media/images/Texture.h"
#include "engine/media/images/TiledSkin.h"

#include <functional>
#include <memory>

using graphicstest::adapter;
using graphicstest::GraphicsFixture;

namespace
{

// Every texel tells where it came from: red the low byte of x, green x / 256, blue the row.
uint32_t coded(int x, int y)
{
    // Pixel (509, 399) becomes 0xFFFD018F: 509 is 0x1FD, split into red FD and green 01, and 399
    // keeps only its low byte 8F. Columns stay distinct up to 65535, while rows 256 apart look the
    // same.
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(x >> 8) << 8 | uint32_t(y & 0xFF);
}

// Puts a disk-backed file manager into the engine for each test. A test must call startDevice()
// before it makes textures, and it then reads their contents back through texels().
class TextureTest : public GraphicsFixture
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        files = new FileManager();
        files->rootFolder = W(dir + "/");
        files->bUseWad = false;
        engine->pFileManager = files;
        // With verification off, a texture made from a file loads its texels in the constructor.
        // The device loss test turns it on to put loading off until the first draw.
        engine->bVerifyFiles = false;
    }

    void TearDown() override
    {
        // The engine lets go of the manager before it is deleted, so the base teardown cannot
        // reach a dead object.
        engine->pFileManager = nullptr;
        delete files;
        GraphicsFixture::TearDown();
    }

    // A windowed 800 × 480 device with point filtering: one world unit is one pixel.
    ZeqGraphics* startDevice(bool bSimulate = true)
    {
        // Point filtering matters for texels(): each pixel then shows exactly one texel instead of
        // a blend of neighbours.
        configure({{u"bFullScreen", u"No"},
                   {u"videoModeWidth", u"800"},
                   {u"bBilinearFilter", u"No"},
                   {u"bSimulate256x256TextureHW", bSimulate ? u"Yes" : u"No"}});
        ZeqGraphics* g = start(adapter({{1920, 1080}}));
        setCamera();
        g->beginFrame();
        return g;
    }

    // The default camera: the virtual screen on z = 0, eye shifted by the texel alignment. A reset
    // forgets it.
    void setCamera()
    {
        ZeqGraphics* g = graphics;
        // The near plane is 2 units wide at distance 1, so at distance 400 the view spans 800
        // units, one for each pixel. The height follows from the aspect: 800 × 0.6 = 480. Moving
        // the eye by half a unit puts texel centres on pixel centres.
        Matrix proj = matrixPerspectiveLH(2.0f, 2.0f * g->screenAspect, 1.0f, 1048576.0f);
        Matrix view = matrixLookAtLH(Vec3(0.5f, -0.5f, -400.0f), Vec3(0.5f, -0.5f, 0.0f), Vec3(0, 1, 0));
        g->dxDevice->setTransform(GFXTS_PROJECTION, &proj);
        g->dxDevice->setTransform(GFXTS_VIEW, &view);
    }

    void writeImage(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& texel)
    {
        MemoryImageFile image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.pixel(x, y) = texel(x, y);
        image.saveImageTGA(W(dir + "/" + name));
    }

    void writeText(const std::string& name, const std::string& text)
    {
        testsupport::writeBytes(dir + "/" + name, text);
    }

    // The texels of a rectangle of the texture, drawn one to one at the screen's top left.
    std::vector<uint32_t> texels(Texture* t, int x, int y, int w, int h)
    {
        graphics->beginFrame();
        VertexBuffer vb(4);
        // Coordinates are divided by the real size, not the requested one, because the hardware
        // texture may be larger than the image it holds.
        const float u0 = float(x) / float(t->realWidth), u1 = float(x + w) / float(t->realWidth);
        const float v0 = float(y) / float(t->realHeight), v1 = float(y + h) / float(t->realHeight);
        // The screen's top left is (−400, 240) in world units with y pointing up, so rows run
        // downwards by subtraction. The rectangle must fit into 800 × 480, or the read-back below
        // leaves the frame.
        const float l = -400, top = 240, r = -400 + float(w), b = 240 - float(h);
        // Strip order: top left, top right, bottom left, bottom right.
        vb.vertices[0] = {l, top, 0, 0xFFFFFFFF, u0, v0};
        vb.vertices[1] = {r, top, 0, 0xFFFFFFFF, u1, v0};
        vb.vertices[2] = {l, b, 0, 0xFFFFFFFF, u0, v1};
        vb.vertices[3] = {r, b, 0, 0xFFFFFFFF, u1, v1};
        vb.upload();
        Matrix identity = matrixIdentity();
        graphics->dxDevice->setTransform(GFXTS_WORLD, &identity);
        vb.draw(t, VertexBuffer::TRIANGLE_STRIP, 0, -1);
        std::unique_ptr<CapturedImage> frame(graphics->captureBackBuffer());
        std::vector<uint32_t> out;
        // Row by row, so the expected lists in the tests read left to right, then down.
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                out.push_back(frame->at(i, j));
        return out;
    }

    Texture* tile(Texture* owner, int n)
    {
        // Gives null when n is past the last tile; the loop that collects the tile names ends on
        // that.
        ZeqBase* child = owner->tileContainer->getFirstChild();
        for (int i = 0; i < n && child; ++i)
            child = static_cast<ZeqBase*>(child->next);
        return static_cast<Texture*>(child);
    }

    // Tells every live object of a mode step, as the engine's mode change does.
    void modeStep(int oldMode, int newMode)
    {
        // The objects are gathered before any of them is told, so a handler that changes the
        // master list does not disturb the walk. The pointers are plain, so no handler may delete
        // an object that is still waiting.
        std::vector<ZeqBase*> all;
        for (BasicLink* l = engine->masterList.firstChild; l; l = l->next)
            all.push_back(static_cast<AllObjectsNode*>(l)->object);
        for (ZeqBase* o : all)
            o->onZEQmodeChange(oldMode, newMode);
    }

    FileManager* files = nullptr;
};

} // namespace

TEST_F(TextureTest, SizesWithAndWithoutTheSimulatedHardware)
{
    startDevice(true);
    struct Case {
        int w, h, flags, realW, realH;
    };
    // Sides round up to a multiple of 256, and even 0 gives 256. Without flag 0x04 they stop at
    // 512, so 700 is cut to 512; with it 700 gives 768, and 1200 stops at 1024.
    const Case simulated[] = {
        {300, 100, 0, 512, 256},     {700, 700, 0, 512, 512}, {700, 700, 0x04, 768, 768},
        {1200, 10, 0x04, 1024, 256}, {0, 1, 0, 256, 256},     {256, 257, 0, 256, 512},
    };
    for (const Case& c : simulated) {
        Texture t;
        t.createEmptyTexture(c.w, c.h, c.flags, false);
        EXPECT_EQ(t.realWidth, c.realW) << c.w << "x" << c.h;
        EXPECT_EQ(t.realHeight, c.realH) << c.w << "x" << c.h;
        EXPECT_EQ(t.requestedWidth, c.w);
        EXPECT_EQ(t.halfWidth, c.realW / 2);
        EXPECT_EQ(t.scaleFactor, 1);
        // The last argument was false: the sizes are worked out, but no hardware texture is made.
        EXPECT_EQ(t.dxTexture, nullptr);
    }
    // The switch is consulted whenever a texture is sized, so changing it on the running device is
    // enough. Sizes are then taken as requested.
    graphics->bSimulate256x256TextureHW = false;
    Texture t;
    t.createEmptyTexture(300, 100, 0, false);
    EXPECT_EQ(t.realWidth, 300);
    EXPECT_EQ(t.realHeight, 100);
    const int64_t before = Texture::residentBytes;
    t.createEmptyTexture(300, 100, 0, true);
    ASSERT_NE(t.dxTexture, nullptr);
    // Four bytes per texel: 300 × 100 × 4 = 120000.
    EXPECT_EQ(Texture::residentBytes, before + 300 * 100 * 4);
}

TEST_F(TextureTest, ImageWithoutSheetIsOneSkinOfHalfItsPixelSize)
{
    startDevice();
    writeImage("plain.tga", 64, 32, coded);
    Texture t(u"plain.tga", 0);
    ASSERT_EQ(t.skins.size(), 1u);
    auto* q = static_cast<Quad*>(t.skins[0]);
    EXPECT_EQ(q->getClass(), Quad::staticClass());
    EXPECT_FLOAT_EQ(q->width, 32.0f);
    EXPECT_FLOAT_EQ(q->height, 16.0f);
    EXPECT_EQ(q->origin, V3(0, 0, 0));
    EXPECT_TRUE(t.bHasAlpha);
    // Vertices lie around the centre, so a width of 32 starts at −16 and a height of 16 ends at
    // −8.
    EXPECT_EQ(q->vertexBuffer.vertices[0].x, -16.0f);
    EXPECT_EQ(q->vertexBuffer.vertices[3].y, -8.0f);
    // The 64-pixel image sits in a 256-texel texture, so its right edge is at 0.25, not 1.
    EXPECT_FLOAT_EQ(q->uv.uRight, 64.0f / 256.0f);
    // Loaded at once (files are not being verified): the texels are the file's.
    ASSERT_NE(t.dxTexture, nullptr);
    EXPECT_EQ(texels(&t, 62, 30, 2, 1), (std::vector<uint32_t>{coded(62, 30), coded(63, 30)}));
}

TEST_F(TextureTest, SheetRecordsBecomeQuadsWithOriginCorrections)
{
    startDevice();
    writeImage("sheet.tga", 64, 32, coded);
    writeText("sheet.tga.ini", "[Skin 0]\nleft=0\ntop=0\nwidth=15\nheight=10\norigin_adjust_x=2\n"
                               "[Skin 1]\nleft=16\ntop=8\nwidth=32\nheight=24\norigin_adjust_y=-3\n");
    Texture t(u"sheet.tga", 0);
    ASSERT_EQ(t.skins.size(), 2u);
    auto* a = static_cast<Quad*>(t.skins[0]);
    // Two pixels of adjustment are one unit, with the sign reversed in x. The other −0.25 goes
    // with the odd width of 15: half of 7.5 units is 3.75, and −1.25 − 3.75 puts the left edge on
    // −5.
    EXPECT_FLOAT_EQ(a->origin.x, -1.25f);
    EXPECT_FLOAT_EQ(a->origin.y, 0.0f);
    EXPECT_FLOAT_EQ(a->width, 7.5f);
    EXPECT_FLOAT_EQ(a->height, 5.0f);
    auto* b = static_cast<Quad*>(t.skins[1]);
    // In y the sign is kept: −3 pixels give −1.5 units. The even sizes of this record add nothing.
    EXPECT_FLOAT_EQ(b->origin.y, -1.5f);
    EXPECT_EQ(b->sourceRect.left, 16);
    EXPECT_EQ(b->sourceRect.bottom, 32);
    EXPECT_FLOAT_EQ(b->uv.vTop, 8.0f / 256.0f);

    // Every section counts, so a section of another name leaves a number without its keys.
    writeText("gap.tga.ini", "[Skin 0]\nleft=0\ntop=0\nwidth=4\nheight=4\n[Other]\nleft=1\n");
    writeImage("gap.tga", 8, 8, coded);
    EXPECT_FATAL(Texture(u"gap.tga", 0), "Key 'left' could not be found in section 'Skin 1'.");
    writeText("outside.tga.ini", "[Skin 0]\nleft=4\ntop=0\nwidth=8\nheight=4\n");
    writeImage("outside.tga", 8, 8, coded);
    EXPECT_FATAL(Texture(u"outside.tga", 0), "does not lie inside its 8x8 image");
}

TEST_F(TextureTest, SheetsComeFromTheArchivesPreloadForm)
{
    startDevice();
    MemoryImageFile image(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            image.pixel(x, y) = coded(x, y);
    const std::string tga = image.encodeTGA();
    SkinSheet sheet;
    sheet.imageWidth = 16;
    sheet.imageHeight = 8;
    sheet.bHasAlpha = true;
    sheet.records = {{0, 0, 8, 8, 0, 0}, {8, 0, 8, 8, 0, 0}};
    MemoryBlock preload = sheet.serialize();
    SkinSheet lying = sheet;
    MemoryBlock lyingBytes = lying.serialize();
    // Byte 16 is the low byte of the record count. The block keeps its 68 bytes, and (68 − 20) /
    // 24 gives the 2 records named in the message.
    lyingBytes.data[16] = 5; // five records claimed, two present
    WadWriter writer;
    writer.add(u"gfx/a.tga", std::vector<uint8_t>(tga.begin(), tga.end()));
    writer.add(u"gfx/a.tga.ini.preload", std::vector<uint8_t>(preload.data, preload.data + preload.size));
    writer.add(u"gfx/b.tga", std::vector<uint8_t>(tga.begin(), tga.end()));
    writer.add(u"gfx/c.tga", std::vector<uint8_t>(tga.begin(), tga.end()));
    writer.add(u"gfx/c.tga.ini.preload", std::vector<uint8_t>(lyingBytes.data, lyingBytes.data + lyingBytes.size));
    std::vector<uint8_t> archive;
    ASSERT_TRUE(writer.build(true, archive));
    testsupport::writeBytes(dir + "/data.hq2x", archive);
    files->bUseWad = true;
    files->useWad(u"data");

    Texture t(u"gfx/a.tga", 0);
    ASSERT_EQ(t.skins.size(), 2u);
    EXPECT_EQ(static_cast<Quad*>(t.skins[1])->sourceRect.left, 8);
    EXPECT_EQ(texels(&t, 15, 7, 1, 1), std::vector<uint32_t>{coded(15, 7)});
    // In an archive the sheet is mandatory. On disk an image without its INI file becomes a single
    // skin, but here the missing preload entry is fatal.
    EXPECT_FATAL(Texture(u"gfx/b.tga", 0), "WAD entry gfx/b.tga.ini.preload not found.");
    EXPECT_FATAL(Texture(u"gfx/c.tga", 0), "gfx/c.tga.ini.preload holds 2 records but claims 5.");
}

TEST_F(TextureTest, LargeImageIsCutIntoOverlappingTiles)
{
    startDevice();
    writeImage("big.tga", 1500, 400, coded);
    // The first skin straddles the border between two tiles, and the second covers the whole
    // image.
    writeText("big.tga.ini", "[Skin 0]\nleft=500\ntop=0\nwidth=200\nheight=100\n"
                             "[Skin 1]\nleft=0\ntop=0\nwidth=1500\nheight=400\n");
    Texture t(u"big.tga", 0);
    EXPECT_EQ(t.realWidth, 512);
    EXPECT_EQ(t.dxTexture, nullptr); // a texture cut into tiles has none of its own
    std::vector<UString> names;
    for (int i = 0; tile(&t, i); ++i)
        names.push_back(tile(&t, i)->name);
    // A tile is named after its owner and the image pixel where it starts. The step is 510, not
    // 512, because one texel on each side is kept for the border.
    EXPECT_EQ(names, (std::vector<UString>{u"big.tga@(0,0)", u"big.tga@(510,0)", u"big.tga@(1020,0)"}));

    ASSERT_EQ(t.skins.size(), 2u);
    auto* s = static_cast<TiledSkin*>(t.skins[0]);
    // A tiled skin reports the class of its base, so the class does not reveal it. The cast is
    // right only because the image is known to have been tiled.
    EXPECT_EQ(s->getClass(), Skin::staticClass());
    EXPECT_EQ(s->columns, 2);
    EXPECT_EQ(s->rows, 1);
    EXPECT_EQ(s->tiles[0]->texture, tile(&t, 0));
    // Pixel 500 is texel 501 because of the border. The first tile supplies pixels 500 to 509 and
    // the second 510 to 699: 10 + 190 = 200 pixels, or 100 units.
    EXPECT_EQ(s->tiles[0]->sourceRect.left, 501);
    EXPECT_EQ(s->tiles[0]->sourceRect.right, 511);
    EXPECT_EQ(s->tiles[1]->texture, tile(&t, 1));
    EXPECT_EQ(s->tiles[1]->sourceRect.left, 1);
    EXPECT_EQ(s->tiles[1]->sourceRect.right, 191);
    EXPECT_FLOAT_EQ(s->width, 100.0f);
    EXPECT_FLOAT_EQ(s->height, 50.0f);
    auto* whole = static_cast<TiledSkin*>(t.skins[1]);
    EXPECT_EQ(whole->count, 3);
    EXPECT_FLOAT_EQ(whole->width, 750.0f);

    // Inner borders hold the neighbour's pixels, outer ones repeat the image's edge.
    EXPECT_EQ(texels(tile(&t, 0), 0, 5, 3, 1), (std::vector<uint32_t>{coded(0, 5), coded(0, 5), coded(1, 5)}));
    // Only the columns are shifted by a border texel. The 400 rows fit one tile, so image row 399
    // is also texel row 399.
    EXPECT_EQ(texels(tile(&t, 0), 510, 399, 2, 1), (std::vector<uint32_t>{coded(509, 399), coded(510, 399)}));
    EXPECT_EQ(texels(tile(&t, 1), 0, 0, 2, 1), (std::vector<uint32_t>{coded(509, 0), coded(510, 0)}));
    EXPECT_EQ(texels(tile(&t, 1), 511, 0, 1, 1), (std::vector<uint32_t>{coded(1020, 0)}));
    EXPECT_EQ(texels(tile(&t, 2), 479, 7, 3, 1),
              (std::vector<uint32_t>{coded(1498, 7), coded(1499, 7), coded(1499, 7)}));
}

TEST_F(TextureTest, HalvingFlagShrinksTheImageInsteadOfTiling)
{
    startDevice();
    writeImage("big.tga", 1500, 400, [](int x, int y) { return x < 750 ? 0xFF4080C0u : 0xFFC08040u; });
    writeText("big.tga.ini", "[Skin 0]\nleft=600\ntop=0\nwidth=200\nheight=100\n");
    Texture t(u"big.tga", Texture::HALVE_TO_FIT);
    EXPECT_EQ(t.tileContainer->getFirstChild(), nullptr);
    EXPECT_EQ(t.scaleFactor, 4);
    // Half sizes are kept in pixels of the unshrunk image: 512 texels × 4 / 2 = 1024. Sheet
    // coordinates therefore still apply, and 600 / 2048 is the same place as texel 150 of 512.
    EXPECT_EQ(t.halfWidth, 1024);
    auto* q = static_cast<Quad*>(t.skins[0]);
    EXPECT_FLOAT_EQ(q->uv.uLeft, 600.0f / 2048.0f);
    EXPECT_FLOAT_EQ(q->width, 100.0f);
    // 1500 → 750 → 375 texels: texel 187 mixes both halves. Halving takes each channel's quarter
    // before summing, so opaque alpha ends at 0xFC and the drawn colour loses a little to it.
    const std::vector<uint32_t> row = texels(&t, 186, 0, 3, 1);
    // Texel 187 covers pixels 748 to 751, two from each side of the colour change at 750, so 0x40
    // and 0xC0 meet at 0x80.
    const uint32_t expected[] = {0x4080C0u, 0x808080u, 0xC08040u};
    for (int i = 0; i < 3; ++i)
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int((row[size_t(i)] >> shift) & 0xFF), int((expected[i] >> shift) & 0xFF), 3) << i;
    PixelRect part{0, 0, 1, 1};
    MemoryImageFile image(1, 1);
    // Copying into part of a shrunken texture is refused, since the rectangle's pixels no longer
    // match its texels one to one.
    EXPECT_FATAL(t.copyImageData(&image, &part, nullptr), "scaleFactor==1");
}

TEST_F(TextureTest, SixteenBitDisplaysGetDitheredTexelsUnlessForbidden)
{
    startDevice();
    // These must be set before the textures are made, because the texels are prepared while
    // loading. The device was started earlier, and the frame still returns full 8-bit channels.
    graphics->bitsPerPixel = 16;
    engine->ditherDepth = 12;
    writeImage("d.tga", 2, 1, [](int x, int) { return x == 0 ? 0xFF878787u : 0xFF8E8E8Eu; });
    Texture dithered(u"d.tga", 0);
    // A depth of 12 bits leaves four per channel, here with the low four bits zero. Plain
    // truncation would turn both 0x87 and 0x8E into 0x80; the 0x90 shows the dithering.
    EXPECT_EQ(texels(&dithered, 0, 0, 2, 1), (std::vector<uint32_t>{0xFF808080u, 0xFF909090u}));
    Texture plain(u"d.tga", Texture::NEVER_DITHER);
    EXPECT_EQ(texels(&plain, 0, 0, 2, 1), (std::vector<uint32_t>{0xFF878787u, 0xFF8E8E8Eu}));
}

TEST_F(TextureTest, DeviceLossReleasesAndTheNextDrawRebuildsTheSamePixels)
{
    startDevice();
    writeImage("p.tga", 40, 20, [](int x, int y) { return 0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(y * 12); });
    writeImage("big.tga", 1100, 30, coded);
    const int64_t before = Texture::residentBytes;
    {
        engine->bVerifyFiles = true; // made at the first draw
        Texture t(u"p.tga", 0);
        Texture big(u"big.tga", 0);
        EXPECT_EQ(t.dxTexture, nullptr);
        EXPECT_EQ(Texture::residentBytes, before);

        Renderable sprite;
        sprite.setSkin(t.skins[0]);
        sprite.setPosition(V3(-380, 230, 0)); // 20 × 10 units at the top left
        Renderable wide;
        wide.setSkin(big.skins[0]);
        // The image is 550 units wide, so this centre spans −400 to 150. The whole skin is on
        // screen, and drawing it loads its three tiles.
        wide.setPosition(V3(-125, 0, 0));
        auto draw = [&] {
            graphics->beginFrame();
            sprite.render();
            wide.render();
            std::unique_ptr<CapturedImage> frame(graphics->captureBackBuffer());
            return frame->pixels;
        };
        const std::vector<uint32_t> first = draw();
        const int64_t loaded = Texture::residentBytes;
        // One 256 × 256 texture for the small image and three 512 × 256 tiles for the large one,
        // whose owner adds nothing: 1835008 bytes.
        EXPECT_EQ(loaded, before + 256 * 256 * 4 + 3 * 512 * 256 * 4);
        // Row 10, column 20 is the centre of the sprite. Without this check two black frames would
        // pass the comparison below.
        EXPECT_NE(first[size_t(10) * 800 + 20], 0xFF000000u);

        // Pausing alone keeps the textures; the step to frozen releases them, tiles included.
        modeStep(MODE_OK, MODE_PAUSED);
        EXPECT_NE(t.dxTexture, nullptr);
        modeStep(MODE_PAUSED, MODE_FROZEN);
        EXPECT_EQ(t.dxTexture, nullptr);
        EXPECT_EQ(tile(&big, 1)->dxTexture, nullptr);
        EXPECT_EQ(Texture::residentBytes, before);
        // The order counts: textures are released before the device is restored, and the camera is
        // set again before the next draw.
        ASSERT_TRUE(graphics->restorePresentation(true));
        setCamera();
        modeStep(MODE_FROZEN, MODE_PAUSED);
        modeStep(MODE_PAUSED, MODE_OK);

        EXPECT_EQ(draw(), first);
        EXPECT_EQ(Texture::residentBytes, loaded);
    }
    // The inner block has ended, so both textures are destroyed and must have given back every
    // byte they counted.
    EXPECT_EQ(Texture::residentBytes, before);
}

TEST_F(TextureTest, MemoryTextureKeepsItsContentsAcrossALossOnlyWithItsSavedSource)
{
    startDevice();
    // Both values contain 0x08, which keeps a copy of the source in memory; the second adds the
    // larger size limit of 0x04.
    for (int32_t flags : {0x08, 0x0C}) {
        Texture t(64, 32, flags);
        ASSERT_EQ(t.skins.size(), 1u);
        EXPECT_FLOAT_EQ(static_cast<Quad*>(t.skins[0])->width, 32.0f);
        MemoryImageFile* saved = t.getSavedSourceData();
        // The saved copy has the real size of 256, not the requested 64.
        ASSERT_EQ(saved->width, 256);
        saved->pixel(3, 2) = 0xFF123456u;
        t.copyImageData(saved, nullptr, nullptr);
        EXPECT_EQ(texels(&t, 3, 2, 1, 1), std::vector<uint32_t>{0xFF123456u});
        // Only the release is announced. The draw inside texels() must rebuild the texture from
        // the saved copy, changed pixel included.
        modeStep(MODE_PAUSED, MODE_FROZEN);
        EXPECT_EQ(t.dxTexture, nullptr);
        EXPECT_EQ(texels(&t, 3, 2, 1, 1), std::vector<uint32_t>{0xFF123456u});
    }
    // Without 0x04 the width stops at 512, less than the 700 requested. A texture made in memory
    // is not cut into tiles, so this is fatal.
    EXPECT_FATAL(Texture(700, 10, 0), "realWidth>=requestedWidth");
    Texture bare(8, 8, 0);
    EXPECT_FATAL(bare.getSavedSourceData(), "pSavedSourceData!=NULL");
}

TEST_F(TextureTest, TiledSkinLaysCellsOutFromTheTopLeft)
{
    startDevice();
    Texture t(256, 256, 0);
    const float widths[] = {100, 60, 100, 60};
    const float heights[] = {80, 80, 40, 40};
    // The quads are owned here and the skin gets plain pointers, so this vector is declared first
    // and outlives the skin.
    std::vector<std::unique_ptr<Quad>> quads;
    TiledSkin skin;
    skin.columns = 2;
    skin.rows = 2;
    skin.count = 4;
    // Four vertices for each of the four cells; the buffer must have its size before layout()
    // fills it.
    skin.vertexBuffer.setNumVertices(16);
    for (int i = 0; i < 4; ++i) {
        quads.push_back(std::make_unique<Quad>());
        quads.back()->texture = &t;
        quads.back()->setSize(widths[i], heights[i]);
        skin.tiles.push_back(quads.back().get());
    }
    skin.layout();
    EXPECT_FLOAT_EQ(skin.width, 160.0f);
    EXPECT_FLOAT_EQ(skin.height, 120.0f);
    EXPECT_FLOAT_EQ(skin.vertexBuffer.vertices[0].x, -80.0f);
    EXPECT_FLOAT_EQ(skin.vertexBuffer.vertices[0].y, 60.0f);
    // Cells run row by row, so vertex 12 opens the last one, at column 1 and row 1. Its left is
    // −80 + 100 = 20 and its top 60 − 80 = −20.
    EXPECT_FLOAT_EQ(skin.vertexBuffer.vertices[12].x, 20.0f);
    EXPECT_FLOAT_EQ(skin.vertexBuffer.vertices[12].y, -20.0f);
    EXPECT_FLOAT_EQ(skin.vertexBuffer.vertices[15].x, 80.0f);
    EXPECT_FLOAT_EQ(skin.vertexBuffer.vertices[15].y, -60.0f);
}
