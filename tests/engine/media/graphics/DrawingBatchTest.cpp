// Draws gathered into batches against the same draws one by one: sprites of several sheets,
// strips, fans and lists, interleaved sheets against the plain renderer, and a first busy frame
// that outgrows its batch; each picture must match to the pixel.
#include "DrawingFixture.h"

#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "platform/GfxReferenceBatch.h"

#include <cmath>
#include <memory>
#include <set>
#include <vector>

using drawingtest::DrawingTest;

namespace
{

// Sprites as the heavy waves draw them: two sheets and an opaque texture, rotated, scaled and
// tinted, with untextured rectangles, lines and a texture rewritten in the middle of the frame.
// Returns the GL draws the frame took.
uint32_t drawSpriteScene(ZeqGraphics* g, Texture* sheetA, Texture* sheetB, Texture* opaque)
{
    GfxDevice* d = g->dxDevice;
    uint32_t drawsBefore = d->drawCallCount();
    g->clear(0xFF203040);
    Quad quads[3];
    Texture* textures[3] = {sheetA, sheetB, opaque};
    for (int k = 0; k < 3; ++k) {
        quads[k].texture = textures[k];
        quads[k].setSize(17.0f + 6.0f * k, 13.0f + 4.0f * k);
    }
    Renderable sprite;
    for (int i = 0; i < 300; ++i) {
        // Runs of one sheet, as a wave of one kind of shot draws them.
        int k = (i / 40) % 3;
        sprite.pSkin = &quads[k];
        sprite.position =
            V3(-380.0f + float((i * 37) % 760) + 0.25f * float(i % 4), 220.0f - float((i * 53) % 440), 0.0f);
        sprite.rotation = V3(0.0f, 0.0f, (i % 7 == 0) ? 0.0f : 0.05f * float(i));
        sprite.scale = V3(1.0f + 0.1f * float(i % 5), 1.0f + 0.05f * float(i % 3), 1.0f);
        sprite.color = (i % 3 == 0) ? 0xFFFFFFFFu : 0x80000000u | ((uint32_t(i) * 2654435761u) & 0x00FFFFFFu);
        sprite.updateXform();
        sprite.render();
        if (i == 150) {
            // The sheet changes under draws that are still gathered.
            std::vector<uint32_t> texels(16, 0xFF00FF00u);
            GfxSurface* level = nullptr;
            sheetA->dxTexture->getSurfaceLevel(0, &level);
            GfxRect r{0, 0, 4, 4};
            gfxLoadSurfaceFromMemory(level, nullptr, texels.data(), GFXFMT_A8R8G8B8, 16, &r);
            level->release();
        }
        if (i % 50 == 25) drawFilledRect(FloatRect{-390.0f + i, 230.0f, -300.0f + i, 200.0f}, 0xC0FF8000u);
        if (i % 90 == 45) drawLine(-400.0f, float(i) - 200.0f, 400.0f, 100.0f - float(i), 0xFFFFFF00u);
    }
    return d->drawCallCount() - drawsBefore;
}

} // namespace

using DrawingBatchTest = DrawingTest;

TEST_F(DrawingBatchTest, BatchedAndDirectDrawingGiveIdenticalFrames)
{
    ZeqGraphics* g = startWindowed800();
    std::vector<uint32_t> checker(64);
    for (int i = 0; i < 64; ++i)
        checker[size_t(i)] = ((i + i / 8) % 2) ? 0xFFE0E0FFu : 0x60FF2020u;
    std::vector<uint32_t> ramp(64);
    for (int i = 0; i < 64; ++i)
        ramp[size_t(i)] = (uint32_t(i * 4) << 24) | 0x00FFFFFFu;
    std::vector<uint32_t> solid(16, 0xFF3080C0u);
    auto sheetA = texture(8, 8, checker);
    auto sheetB = texture(8, 8, ramp);
    auto opaque = texture(4, 4, solid, false);
    for (Texture* t : {sheetA.get(), sheetB.get(), opaque.get()}) {
        t->halfWidth = t->realWidth / 2;
        t->halfHeight = t->realHeight / 2;
    }

    g->dxDevice->setBatching(false);
    uint32_t directDraws = drawSpriteScene(g, sheetA.get(), sheetB.get(), opaque.get());
    auto direct = frame();
    // The scene rewrote a sheet; both runs start from the same texels.
    GfxSurface* level = nullptr;
    sheetA->dxTexture->getSurfaceLevel(0, &level);
    GfxRect r{0, 0, 8, 8};
    gfxLoadSurfaceFromMemory(level, nullptr, checker.data(), GFXFMT_A8R8G8B8, 32, &r);
    level->release();

    g->dxDevice->setBatching(true);
    uint32_t batchedDraws = drawSpriteScene(g, sheetA.get(), sheetB.get(), opaque.get());
    auto batched = frame();

    ASSERT_EQ(direct.size(), batched.size());
    size_t differing = 0;
    for (size_t i = 0; i < direct.size(); ++i)
        differing += direct[i] != batched[i];
    EXPECT_EQ(differing, 0u);
    // The scene is not trivially empty: sprites, tints and blends show many colours.
    std::set<uint32_t> colours(batched.begin(), batched.end());
    EXPECT_GT(colours.size(), 50u);
    // 300 sprites, 6 rectangles and 3 lines drawn one by one; batched, a run of one sheet is one draw,
    // split by the rectangles, the lines and the texture upload.
    EXPECT_EQ(directDraws, 309u);
    EXPECT_LT(batchedDraws, 40u);
}

TEST_F(DrawingBatchTest, LongStripsFansAndListsGatheredMatchDrawnOneByOne)
{
    ZeqGraphics* g = startWindowed800();
    std::vector<uint32_t> texels(64);
    for (uint32_t i = 0; i < 64; ++i)
        texels[i] = (uint32_t(0x40u + 0x18u * ((i + i / 8) % 8)) << 24) | (i * 0x030507u & 0x00FFFFFFu);
    auto sheet = texture(8, 8, texels);
    sheet->halfWidth = sheet->halfHeight = 4;
    // Shapes whose vertices the triangles share (strips and fans of several triangles) and a list,
    // overlapping, tinted and with each vertex its own colour and texture coordinates.
    struct Shape {
        int kind;
        int32_t vertices;
    };
    const Shape shapes[] = {{VertexBuffer::TRIANGLE_STRIP, 9},
                            {VertexBuffer::TRIANGLE_FAN, 7},
                            {VertexBuffer::TRIANGLE_LIST, 12},
                            {VertexBuffer::TRIANGLE_STRIP, 4},
                            {VertexBuffer::TRIANGLE_FAN, 3}};
    std::vector<std::unique_ptr<VertexBuffer>> buffers;
    for (size_t k = 0; k < std::size(shapes); ++k) {
        auto vb = std::make_unique<VertexBuffer>(shapes[k].vertices);
        for (int32_t i = 0; i < shapes[k].vertices; ++i) {
            const float a = 0.9f * float(i) + 0.3f * float(k);
            const float r = shapes[k].kind == VertexBuffer::TRIANGLE_FAN && i == 0 ? 0.0f : 60.0f + 9.0f * float(i % 3);
            vb->vertices[i] = {-250.0f + 110.0f * float(k) + r * std::cos(a),
                               40.0f * float(k % 2) + r * std::sin(a),
                               0.0f,
                               0xFF000000u | (uint32_t(i) * 0x2A3B4Cu & 0x00FFFFFFu),
                               0.1f * float(i),
                               0.07f * float(i * i % 13)};
        }
        vb->upload();
        buffers.push_back(std::move(vb));
    }
    GfxDevice* d = g->dxDevice;
    auto scene = [&] {
        g->clear(0xFF304050);
        const uint32_t before = d->drawCallCount();
        for (int pass = 0; pass < 2; ++pass)
            for (size_t k = 0; k < buffers.size(); ++k) {
                Renderable holder;
                holder.position = V3(15.0f * float(pass), -30.0f * float(pass), 0.0f);
                holder.color = pass ? 0xB0C0FF80u : 0xFFFFFFFFu;
                holder.updateXform();
                holder.setupColorStages();
                d->setTransform(GFXTS_WORLD, &holder.xform);
                buffers[k]->setColor(holder.color, false);
                buffers[k]->draw(k % 2 ? sheet.get() : nullptr, shapes[k].kind, 0, -1);
            }
        d->finish();
        return d->drawCallCount() - before;
    };
    d->setBatching(false);
    EXPECT_EQ(scene(), 2 * std::size(shapes));
    auto direct = frame();
    d->setBatching(true);
    EXPECT_EQ(scene(), 1u);
    auto gathered = frame();
    ASSERT_EQ(direct.size(), gathered.size());
    size_t differing = 0;
    for (size_t i = 0; i < direct.size(); ++i)
        differing += direct[i] != gathered[i];
    EXPECT_EQ(differing, 0u);
    std::set<uint32_t> colours(gathered.begin(), gathered.end());
    EXPECT_GT(colours.size(), 50u);
}

TEST_F(DrawingBatchTest, InterleavedSheetsAreOneDrawAndMatchThePlainRenderer)
{
    ZeqGraphics* g = startWindowed800();
    // Four sheets of one size, each its own pattern, hue and transparent corners.
    std::vector<std::vector<uint32_t>> sheets;
    std::vector<std::unique_ptr<Texture>> textures;
    for (uint32_t k = 0; k < 4; ++k) {
        std::vector<uint32_t> texels(64);
        for (uint32_t i = 0; i < 64; ++i) {
            const uint32_t x = i % 8, y = i / 8;
            const bool bCorner = (x == 0 || x == 7) && (y == 0 || y == 7);
            const uint32_t alpha = bCorner ? 0u : 0x60u + 0x20u * ((x + y + k) % 5);
            texels[i] = (alpha << 24) | (0xFFu << (8 * (k % 3))) | ((x * 32 + k * 16) & 0xFFu) << 8 * ((k + 1) % 3);
        }
        textures.push_back(texture(8, 8, texels));
        textures.back()->halfWidth = textures.back()->halfHeight = 4;
        sheets.push_back(std::move(texels));
    }
    Quad quads[4];
    for (int k = 0; k < 4; ++k) {
        quads[k].texture = textures[size_t(k)].get();
        quads[k].setSize(24.0f, 24.0f);
    }
    std::vector<GfxReferenceBatch::Sprite> plain;
    auto scene = [&] {
        g->clear(0xFF102030);
        Renderable sprite;
        for (int i = 0; i < 240; ++i) {
            // The sheet changes with every sprite, and the sprites overlap: order decides the picture.
            const int k = i % 4;
            sprite.pSkin = &quads[k];
            sprite.position = V3(-380.0f + float((i * 29) % 760), 220.0f - float((i * 41) % 440), 0.0f);
            sprite.rotation = V3(0.0f, 0.0f, 0.13f * float(i % 11));
            sprite.scale = V3(1.0f + 0.25f * float(i % 3), 1.0f, 1.0f);
            sprite.color = (i % 5 == 0) ? 0xFFFFFFFFu : 0xA0000000u | ((uint32_t(i) * 2654435761u) & 0x00FFFFFFu);
            sprite.updateXform();
            sprite.render();
            GfxReferenceBatch::Sprite s;
            s.world = sprite.xform;
            s.halfWidth = s.halfHeight = 12.0f;
            s.tint = sprite.color;
            s.layer = uint32_t(k);
            plain.push_back(s);
        }
    };
    GfxDevice* d = g->dxDevice;
    const uint32_t before = d->drawCallCount();
    scene();
    auto engine = frame();
    EXPECT_EQ(d->drawCallCount() - before, 1u);

    GfxReferenceBatch reference(d, 8, 8, sheets);
    ASSERT_TRUE(reference.valid());
    Matrix view, projection;
    d->getTransform(GFXTS_VIEW, &view);
    d->getTransform(GFXTS_PROJECTION, &projection);
    reference.clear(0xFF102030);
    reference.draw(plain.data(), plain.size(), view, projection);
    auto plainFrame = frame();
    EXPECT_EQ(reference.drawCalls, 1u);

    ASSERT_EQ(engine.size(), plainFrame.size());
    size_t differing = 0;
    for (size_t i = 0; i < engine.size(); ++i)
        differing += engine[i] != plainFrame[i];
    EXPECT_EQ(differing, 0u);
    std::set<uint32_t> colours(engine.begin(), engine.end());
    EXPECT_GT(colours.size(), 100u);

    // Sheets of other sizes and an untextured rectangle between the sprites join their draw, and
    // the picture is the one of every sprite drawn on its own.
    std::vector<uint32_t> stripes(16 * 8);
    for (uint32_t i = 0; i < stripes.size(); ++i)
        stripes[i] = (i % 16 < 2 ? 0u : 0xC0000000u) | ((i % 3) * 0x500000u) | ((i / 16) * 0x1800u) | 0x40u;
    std::vector<std::unique_ptr<Texture>> others;
    others.push_back(texture(4, 4, std::vector<uint32_t>(16, 0xFF808080u)));
    others.push_back(texture(16, 8, stripes));
    others.push_back(texture(32, 32, std::vector<uint32_t>(32 * 32, 0x9020E040u)));
    Quad otherQuads[3];
    for (size_t k = 0; k < others.size(); ++k) {
        others[k]->halfWidth = others[k]->realWidth / 2;
        others[k]->halfHeight = others[k]->realHeight / 2;
        otherQuads[k].texture = others[k].get();
        otherQuads[k].setSize(10.0f + 6.0f * float(k), 10.0f);
    }
    auto mixedScene = [&] {
        g->clear(0xFF102030);
        Renderable sprite;
        for (int i = 0; i < 120; ++i) {
            sprite.pSkin = i % 2 ? &quads[(i / 2) % 4] : &otherQuads[(i / 2) % 3];
            sprite.position = V3(-300.0f + float((i * 37) % 600), 200.0f - float((i * 53) % 400), 0.0f);
            sprite.rotation = V3(0.0f, 0.0f, 0.21f * float(i % 7));
            sprite.color = (i % 4 == 0) ? 0xFFFFFFFFu : 0xC0000000u | ((uint32_t(i) * 2246822519u) & 0x00FFFFFFu);
            sprite.updateXform();
            sprite.render();
            // After a tinted sprite, whose stage setting a tinted rectangle shares.
            if (i % 16 == 3) drawFilledRect(FloatRect{-10.0f, 10.0f, 10.0f, -10.0f}, 0x80FF0000u);
        }
    };
    d->setBatching(false);
    mixedScene();
    auto mixedDirect = frame();
    d->setBatching(true);
    const uint32_t mixed = d->drawCallCount();
    mixedScene();
    auto mixedBatched = frame();
    EXPECT_EQ(d->drawCallCount() - mixed, 1u);
    ASSERT_EQ(mixedDirect.size(), mixedBatched.size());
    differing = 0;
    for (size_t i = 0; i < mixedDirect.size(); ++i)
        differing += mixedDirect[i] != mixedBatched[i];
    EXPECT_EQ(differing, 0u);
    std::set<uint32_t> mixedColours(mixedBatched.begin(), mixedBatched.end());
    EXPECT_GT(mixedColours.size(), 50u);

    // Ten sizes in turn: more pages than a draw binds, so a draw ends when a page finds no unit,
    // and the picture still is the one of every sprite on its own.
    std::vector<std::unique_ptr<Texture>> sizes;
    std::vector<Quad> sizeQuads(10);
    for (uint32_t k = 0; k < 10; ++k) {
        const uint32_t w = 2 + k, h = 12 - k;
        std::vector<uint32_t> texels(w * h);
        for (uint32_t i = 0; i < texels.size(); ++i)
            texels[i] = 0xB0000000u | (k * 0x190000u) | ((i * 37u) & 0xFFu) << 8 | 0x30u;
        sizes.push_back(texture(w, h, texels));
        sizes.back()->halfWidth = sizes.back()->realWidth / 2;
        sizes.back()->halfHeight = sizes.back()->realHeight / 2;
        sizeQuads[k].texture = sizes.back().get();
        sizeQuads[k].setSize(14.0f, 14.0f);
    }
    auto sizeScene = [&] {
        g->clear(0xFF102030);
        Renderable sprite;
        sprite.color = 0xE0C0FFA0u;
        for (int i = 0; i < 100; ++i) {
            sprite.pSkin = &sizeQuads[size_t(i % 10)];
            sprite.position = V3(-200.0f + float((i * 23) % 400), 150.0f - float((i * 31) % 300), 0.0f);
            sprite.updateXform();
            sprite.render();
        }
    };
    d->setBatching(false);
    sizeScene();
    auto sizesDirect = frame();
    d->setBatching(true);
    const uint32_t beforeSizes = d->drawCallCount();
    sizeScene();
    auto sizesBatched = frame();
    const uint32_t sizeDraws = d->drawCallCount() - beforeSizes;
    EXPECT_GT(sizeDraws, 1u);
    EXPECT_LE(sizeDraws, 13u);
    ASSERT_EQ(sizesDirect.size(), sizesBatched.size());
    differing = 0;
    for (size_t i = 0; i < sizesDirect.size(); ++i)
        differing += sizesDirect[i] != sizesBatched[i];
    EXPECT_EQ(differing, 0u);
}

TEST_F(DrawingBatchTest, FirstBusyFrameGrowsItsBatchAndKeepsOrder)
{
    ZeqGraphics* g = startWindowed800();
    std::vector<std::unique_ptr<Texture>> sheets;
    Quad quads[3];
    for (uint32_t k = 0; k < 3; ++k) {
        std::vector<uint32_t> texels(64);
        for (uint32_t i = 0; i < 64; ++i)
            texels[i] =
                ((0x70u + 0x30u * ((i + k) % 4)) << 24) | (0xFFu << (8 * k)) | ((i * 4u) & 0xFFu) << 8 * ((k + 1) % 3);
        sheets.push_back(texture(8, 8, texels));
        sheets.back()->halfWidth = sheets.back()->halfHeight = 4;
        quads[k].texture = sheets.back().get();
        quads[k].setSize(20.0f, 14.0f);
    }
    // A fan and a strip of more than two triangles among the quads: they become lists inside the
    // same batch.
    VertexBuffer fan(6), strip(7);
    for (int i = 0; i < 6; ++i) {
        const float a = 1.1f * float(i);
        fan.vertices[i] = {i ? 30.0f * std::cos(a) : 0.0f,       i ? 30.0f * std::sin(a) : 0.0f,      0, 0xFFFFFFFFu,
                           i ? 0.5f + 0.5f * std::cos(a) : 0.5f, i ? 0.5f + 0.5f * std::sin(a) : 0.5f};
    }
    for (int i = 0; i < 7; ++i)
        strip.vertices[i] = {-60.0f + 20.0f * float(i / 2), float(i % 2) * 25.0f, 0, 0xFFFFFFFFu,
                             float(i / 2) / 3.0f,           float(i % 2)};
    fan.upload();
    strip.upload();
    // On a fresh device, 6,000 sprites outgrow the gathered vertices' first room and the ring's
    // first size in the middle of the batch.
    auto scene = [&] {
        g->clear(0xFF101820);
        Renderable sprite;
        for (int i = 0; i < 6000; ++i) {
            sprite.pSkin = &quads[i % 3];
            sprite.position = V3(-390.0f + float((i * 37) % 780), 230.0f - float((i * 53) % 460), 0.0f);
            sprite.rotation = V3(0.0f, 0.0f, 0.17f * float(i % 9));
            sprite.color = (i % 4 == 0) ? 0xFFFFFFFFu : 0xB0000000u | ((uint32_t(i) * 2654435761u) & 0x00FFFFFFu);
            sprite.updateXform();
            sprite.render();
            if (i % 1000 == 500) {
                Matrix at = matrixTranslation(-300.0f + 0.1f * float(i), 100.0f - 0.02f * float(i), 0.0f);
                g->dxDevice->setTransform(GFXTS_WORLD, &at);
                g->dxDevice->setRenderState(GFXRS_TEXTUREFACTOR, 0xE0FFFFFFu);
                fan.draw(sheets[1].get(), VertexBuffer::TRIANGLE_FAN, 0, -1);
                strip.draw(sheets[2].get(), VertexBuffer::TRIANGLE_STRIP, 0, -1);
            }
        }
    };
    GfxDevice* d = g->dxDevice;
    uint32_t before = d->drawCallCount();
    scene();
    auto first = frame();
    const uint32_t firstDraws = d->drawCallCount() - before;
    before = d->drawCallCount();
    scene();
    auto second = frame();
    const uint32_t secondDraws = d->drawCallCount() - before;
    d->setBatching(false);
    scene();
    auto direct = frame();
    d->setBatching(true);

    EXPECT_EQ(firstDraws, 1u);
    EXPECT_EQ(secondDraws, 1u);
    ASSERT_EQ(direct.size(), first.size());
    ASSERT_EQ(direct.size(), second.size());
    size_t differingFirst = 0, differingSecond = 0;
    for (size_t i = 0; i < direct.size(); ++i) {
        differingFirst += direct[i] != first[i];
        differingSecond += direct[i] != second[i];
    }
    EXPECT_EQ(differingFirst, 0u);
    EXPECT_EQ(differingSecond, 0u);
    std::set<uint32_t> colours(direct.begin(), direct.end());
    EXPECT_GT(colours.size(), 100u);
}
