// Textures: sizing with the simulated 256-texel hardware, lazy creation of the device texture,
// loading the image (dithered on 16-bit displays, halved or cut into tiles when too large), the
// release on device loss, and the skins built from the image's skin sheet.
#include "engine/media/images/Texture.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/MemoryFile.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/DeviceCheck.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/SkinSheet.h"
#include "engine/media/images/TiledSkin.h"

#include <algorithm>
#include <memory>

// Keeps a device texture that can be dropped and rebuilt at any time from an image file or a kept
// source image. The constructors settle sizes and skins first, a file texture taking them from its
// skin sheet before the image is decoded, and an image too large for the texture is halved or
// spread over child textures in tileContainer. ensureLoaded then creates the device textures and
// has loadImage fill them through copyImageData. Releasing leaves sizes, skins and tiles in place,
// so the next setOnDevice can load again.
ZEQ_REGISTER_CLASS_NO_FACTORY(Texture, ZeqBase);

// Sum of countedBytes over the textures that hold a device texture: createEmptyTexture adds to it
// and releaseDeviceTexture subtracts.
int64_t Texture::residentBytes = 0;

namespace
{

ZeqGraphics* graphics()
{
    return zeq ? zeq->pZeqGraphics : nullptr;
}

FileManager& files()
{
    ZEQ_ASSERT(zeq && zeq->pFileManager);
    return *zeq->pFileManager;
}

} // namespace

Texture::Texture()
{
    createTileContainer();
}

Texture::Texture(int32_t width, int32_t height, int32_t flags) : flags(flags)
{
    createTileContainer();
    // Settles the sizes only; the device texture is created by the first ensureLoaded.
    createEmptyTexture(width, height, flags, false);
    // This constructor makes no tiles and does not halve, so the request must fit the real size.
    // On simulated 256-texel hardware a width of 600 without ALLOW_1024 is capped at 512 and fails
    // here.
    ZEQ_ASSERT_TEXT(realWidth >= requestedWidth, "realWidth>=requestedWidth");
    ZEQ_ASSERT_TEXT(realHeight >= requestedHeight, "realHeight>=requestedHeight");
    if (flags & KEEP_SOURCE) pSavedSourceData = new MemoryImageFile(realWidth, realHeight);
    auto* quad = new Quad();
    quad->texture = this;
    quad->fitSizeToTexture();
    // PixelRect is ordered left, top, bottom, right, hence height before width. The skin shows the
    // requested part, not the rounded-up texture: a width of 300 in a 512-texel texture ends at u
    // = 300 / 512 and is 150 units wide.
    quad->setSourceRect(PixelRect{0, 0, requestedHeight, requestedWidth});
    skins.push_back(quad);
}

// The force-disk setting is remembered at construction so that a reload long afterwards reads the
// image from the same source as the first load.
Texture::Texture(const UString& fileName, int32_t flags)
    : fileName(fileName), flags(flags), bLoadFromDisk(files().bForceDisk)
{
    createTileContainer();
    SkinSheet sheet;
    {
        MemoryBlock bytes = loadSkinSheets();
        UString error;
        if (!sheet.parse(bytes.data, size_t(bytes.size), SkinSheet::preloadName(fileName), error))
            ZEQ_ERROR(u"%s", error.c_str());
    }
    int32_t w = sheet.imageWidth;
    int32_t h = sheet.imageHeight;
    bHasAlpha = sheet.bHasAlpha || (flags & FORCE_ALPHA);
    createEmptyTexture(w, h, flags, false);
    if (realWidth >= w && realHeight >= h) {
        createSkins(sheet);
    } else if (flags & HALVE_TO_FIT) {
        // The skins keep full-size pixel coordinates; loadImage halves the image as often.
        while (realWidth < w || realHeight < h) {
            scaleFactor *= 2;
            w /= 2;
            h /= 2;
        }
        // Has to precede createSkins, since Quad divides by twice these values. With realWidth 512
        // and scaleFactor 2, halfWidth is 512, and full-size pixel 1000 maps to 1000 / 1024, the
        // same place as pixel 500 of the halved image.
        halfWidth *= scaleFactor;
        halfHeight *= scaleFactor;
        createSkins(sheet);
    } else {
        // The skins come first because createTiles reads their source rectangles and then replaces
        // them with tiled ones.
        createSkins(sheet);
        createTiles(w, h);
    }
    if (flags & KEEP_SOURCE) pSavedSourceData = new MemoryImageFile(fileName, MemoryImageFile::DECODE_ON_DEMAND);
    if (zeq->bVerifyFiles)
        files().verifyFile(fileName);
    else
        ensureLoaded();
}

Texture::~Texture()
{
    delete pSavedSourceData;
    pSavedSourceData = nullptr;
    for (Skin* skin : skins)
        skin->netDelete();
    skins.clear();
    releaseDeviceTexture();
}

void Texture::createTileContainer()
{
    tileContainer = new ZeqBase();
    addChild(tileContainer);
}

// Can be called repeatedly: without a device texture it does nothing, so the bytes are subtracted
// once. Tiles hold device textures of their own, which are not released from here.
void Texture::releaseDeviceTexture()
{
    if (!dxTexture) return;
    dxTexture->release();
    dxTexture = nullptr;
    residentBytes -= countedBytes;
    countedBytes = 0;
}

void Texture::onZEQmodeChange(int oldMode, int newMode)
{
    if (oldMode == MODE_PAUSED && newMode == MODE_FROZEN) releaseDeviceTexture();
}

void Texture::purgeUnused()
{
    // A texture used in this frame or the one before is kept: at frame 100, last use in 99 stays
    // and last use in 98 is released.
    if (zeq && lastUsedFrame < zeq->frameCount - 1) releaseDeviceTexture();
}

// Resets all size fields from the requested size and, if asked, replaces the device texture.
// scaleFactor goes back to 1, so loadImage must apply the halving again after each call that
// precedes a load.
void Texture::createEmptyTexture(int32_t width, int32_t height, int32_t createFlags, bool bWithDeviceTexture)
{
    realWidth = requestedWidth = halfWidth = width;
    realHeight = requestedHeight = halfHeight = height;
    ZeqGraphics* g = graphics();
    if (g && g->bSimulate256x256TextureHW) {
        const int32_t limit = (createFlags & ALLOW_1024) ? 1024 : 512;
        // Rounds up to a multiple of 256, then caps: 256 stays 256, 257 becomes 512, and 700
        // becomes 768 with ALLOW_1024 but 512 without it. A capped size smaller than the image is
        // what leads to halving or tiles.
        realWidth = std::min(((width - 1) / 256 + 1) * 256, limit);
        realHeight = std::min(((height - 1) / 256 + 1) * 256, limit);
    }
    if (bWithDeviceTexture) {
        // The old texture goes first; otherwise its pointer would be overwritten unreleased and
        // its bytes would stay in the total.
        releaseDeviceTexture();
        GfxResult result = g && g->dxDevice ? gfxCreateTexture(g->dxDevice, uint32_t(std::max(realWidth, 1)),
                                                               uint32_t(std::max(realHeight, 1)), 1, 0, GFXFMT_A8R8G8B8,
                                                               GFXPOOL_MANAGED, &dxTexture)
                                            : GFXERR_INVALIDCALL;
        if (gfxFailed(result))
            ZEQ_DEVICE_FAILED(result, "D3DXCreateTexture( zeq->pZeqGraphics->dxDevice, realWidth, realHeight, 1, 0, "
                                      "D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &dxTexture )");
        GfxSurfaceDesc desc;
        // The device may create another size than requested, so the byte count and the half sizes
        // below are taken from what it reports.
        if (!gfxFailed(dxTexture->getLevelDesc(0, &desc))) {
            realWidth = int32_t(desc.width);
            realHeight = int32_t(desc.height);
        }
        countedBytes = int64_t(realWidth) * realHeight * 4;
        residentBytes += countedBytes;
    }
    halfWidth = realWidth / 2;
    halfHeight = realHeight / 2;
    scaleFactor = 1;
}

void Texture::setOnDevice()
{
    ZeqGraphics* g = graphics();
    if (!g || !g->dxDevice) return;
    ensureLoaded();
    g->dxDevice->setTexture(0, dxTexture);
    // Counts a texture once per frame however often it is set, so the totals measure distinct
    // textures and their texels.
    if (lastUsedFrame < zeq->frameCount) {
        ++zeq->texturesUsed;
        zeq->texelsUsed += realWidth * realHeight;
        lastUsedFrame = zeq->frameCount;
    }
}

// A tile has no file of its own, so it looks two levels up, past the container, for the texture
// that owns it. If that owner holds no device texture, which is the case once it has tiles, the
// owner loads the image into all its tiles, so the first tile needed brings in the rest.
void Texture::ensureLoaded()
{
    if (dxTexture) return;
    Texture* target = this;
    ZeqBase* container = getParent();
    ZeqBase* owner = container ? container->getParent() : nullptr;
    if (owner && owner->getClass()->isKindOf(Texture::staticClass())) {
        auto* ownerTexture = static_cast<Texture*>(owner);
        if (!ownerTexture->dxTexture) target = ownerTexture;
    }
    // Creation has to come before loading: copyImageData calls ensureLoaded again, and the
    // existing dxTexture is what ends that recursion.
    target->createDeviceTextures();
    target->loadImage();
}

void Texture::createDeviceTextures()
{
    if (dxTexture) return;
    // A texture with tiles gets no device texture of its own. Starting from the requested size
    // rather than the real one makes each reload repeat the same size calculation.
    if (!tileContainer->getFirstChild()) createEmptyTexture(requestedWidth, requestedHeight, flags, true);
    for (ZeqBase* tile = tileContainer->getFirstChild(); tile; tile = static_cast<ZeqBase*>(tile->next))
        static_cast<Texture*>(tile)->createDeviceTextures();
}

void Texture::loadImage()
{
    // With neither a file nor a kept source there is nothing to copy; tiles are in this position
    // and are filled by their owner.
    if (fileName.empty() && !pSavedSourceData) return;
    std::unique_ptr<MemoryImageFile> decoded;
    MemoryImageFile* image = nullptr;
    // The file takes precedence over a kept source, so changes made to the kept pixels of a file
    // texture do not survive a reload.
    if (!fileName.empty()) {
        FileManager& fm = files();
        const bool bWasForceDisk = fm.bForceDisk;
        fm.bForceDisk = bLoadFromDisk;
        decoded = std::make_unique<MemoryImageFile>(fileName, 0);
        fm.bForceDisk = bWasForceDisk;
        // The sizes, skins and tiles were made from the sheet: an image of another size would
        // not fit them.
        if (decoded->width != requestedWidth || decoded->height != requestedHeight)
            ZEQ_ERROR(u"Image %s is %dx%d, but its skin sheet says %dx%d.", fileName.c_str(), decoded->width,
                      decoded->height, requestedWidth, requestedHeight);
        ZeqGraphics* g = graphics();
        // Dithering alters the freshly decoded copy, never the kept source. A ditherDepth other
        // than 15 or 12 leaves the pixels as they are.
        if (g && g->bitsPerPixel <= 16 && !(flags & NEVER_DITHER)) {
            if (zeq->ditherDepth == 15)
                decoded->ditherDiffusion15bpp();
            else if (zeq->ditherDepth == 12)
                decoded->ditherDiffusion12bpp();
        }
        image = decoded.get();
    } else {
        image = getSavedSourceData();
    }
    if (realWidth >= image->width && realHeight >= image->height) {
        copyImageData(image, nullptr, nullptr);
    } else if (flags & HALVE_TO_FIT) {
        // Repeats the constructor's halving on the real pixels. createEmptyTexture has just reset
        // scaleFactor and the half sizes, so they reach the same values as before and the skins'
        // texture coordinates remain right.
        while (realWidth < image->width || realHeight < image->height) {
            image->halveSize();
            scaleFactor *= 2;
        }
        halfWidth *= scaleFactor;
        halfHeight *= scaleFactor;
        copyImageData(image, nullptr, nullptr);
    } else {
        copyImageIntoTiles(image);
    }
}

// Copies source pixels into the device texture without scaling. If the texture is not resident,
// its own image is loaded first, so a partial copy lands on complete contents.
void Texture::copyImageData(MemoryImageFile* sourceData, const PixelRect* sourceRectIn, const PixelPoint* destPointIn)
{
    ensureLoaded();
    ZEQ_ASSERT_TEXT(dxTexture != nullptr, "dxTexture!=NULL");
    const PixelRect whole{0, 0, sourceData->height, sourceData->width};
    const PixelRect* sourceRect = &whole;
    if (sourceRectIn) {
        // A partial rectangle is in source pixels, which match texels only when nothing was
        // halved. Whole-image copies skip this test because loadImage passes them an image already
        // reduced to fit.
        ZEQ_ASSERT_TEXT(scaleFactor == 1, "scaleFactor==1");
        sourceRect = sourceRectIn;
    }
    const PixelPoint origin;
    const PixelPoint* destPoint = destPointIn ? destPointIn : &origin;
    ZEQ_ASSERT_TEXT(destPoint->x + sourceRect->width() <= realWidth &&
                        destPoint->y + sourceRect->height() <= realHeight,
                    "destPoint->x+sourceRect->width()<=realWidth && destPoint->y+sourceRect->height()<=realHeight");
    // Reading outside the source's pixels would read past its memory.
    ZEQ_ASSERT_TEXT(sourceData->pImageData && sourceRect->left >= 0 && sourceRect->top >= 0 &&
                        sourceRect->right <= sourceData->width && sourceRect->bottom <= sourceData->height,
                    "sourceRect->left>=0 && sourceRect->top>=0 && sourceRect->right<=sourceData->width && "
                    "sourceRect->bottom<=sourceData->height");
    if (sourceRect->width() <= 0 || sourceRect->height() <= 0) return;
    GfxSurface* pSurfaceLevel = nullptr;
    GfxResult result = dxTexture->getSurfaceLevel(0, &pSurfaceLevel);
    if (gfxFailed(result)) ZEQ_DEVICE_FAILED(result, "dxTexture->GetSurfaceLevel(0,&pSurfaceLevel)");
    const GfxRect destRectDX{destPoint->x, destPoint->y, destPoint->x + sourceRect->width(),
                             destPoint->y + sourceRect->height()};
    const GfxRect sourceRectDX{sourceRect->left, sourceRect->top, sourceRect->right, sourceRect->bottom};
    // The row pitch is width × 4 because the image's rows have no padding. GfxRect is ordered
    // left, top, right, bottom, unlike PixelRect.
    result = gfxLoadSurfaceFromMemory(pSurfaceLevel, &destRectDX, sourceData->pImageData, GFXFMT_A8R8G8B8,
                                      uint32_t(sourceData->width) * 4, &sourceRectDX);
    // Released before the result is examined, so the surface reference is given up on failure as
    // well.
    pSurfaceLevel->release();
    if (gfxFailed(result))
        ZEQ_DEVICE_FAILED(result, "D3DXLoadSurfaceFromMemory( pSurfaceLevel, NULL, &destRectDX, "
                                  "sourceData->pImageData, D3DFMT_A8R8G8B8, sourceData->width*sizeof(UColor), NULL, "
                                  "&sourceRectDX, D3DX_FILTER_NONE, 0 )");
}

// Needs a texture made with KEEP_SOURCE. Purged pixels are decoded again before the pointer is
// returned; the texture keeps ownership and deletes the image in its destructor.
MemoryImageFile* Texture::getSavedSourceData()
{
    ZEQ_ASSERT_TEXT(pSavedSourceData != nullptr, "pSavedSourceData!=NULL");
    pSavedSourceData->unpurge();
    return pSavedSourceData;
}

MemoryBlock Texture::loadSkinSheets()
{
    FileManager& fm = files();
    if (fm.bUseWad && !fm.bForceDisk) {
        MemoryFile preload(fm, 0, SkinSheet::preloadName(fileName));
        return MemoryBlock(preload.data.data, preload.data.size);
    }
    // Serialising a sheet that is parsed again straight away lets the constructor treat both
    // sources alike, with the same checks.
    return SkinSheet::readFromDisk(fm, fileName).serialize();
}

// Appends one quad per record, in sheet order, so a skin's index is its record number.
void Texture::createSkins(const SkinSheet& sheet)
{
    for (const SkinRecord& r : sheet.records) {
        auto* quad = new Quad();
        quad->texture = this;
        quad->fitSizeToTexture();
        // Odd sizes stay aligned to the texel grid: half a texel is a quarter unit.
        if (r.width & 1) quad->origin.x -= 0.25f;
        if (r.height & 1) quad->origin.y += 0.25f;
        // Corrections are in image pixels, two to a world unit. The origin is later subtracted, so
        // a positive X moves the picture right and a positive Y moves it down. A width of 33 with
        // originAdjustX 4 gives origin.x = -0.25 - 2 = -2.25.
        quad->origin.x -= float(r.originAdjustX) * 0.5f;
        quad->origin.y += float(r.originAdjustY) * 0.5f;
        quad->setSourceRect(PixelRect{r.left, r.top, r.top + r.height, r.left + r.width});
        skins.push_back(quad);
    }
}

Texture::TileGrid Texture::tileGrid(int32_t imageWidth, int32_t imageHeight) const
{
    // Tiles overlap their neighbours by a one-pixel border along a direction that needs tiles, so
    // that filtering at the seams samples the right texels.
    TileGrid grid;
    const bool fitsX = realWidth >= imageWidth;
    const bool fitsY = realHeight >= imageHeight;
    // A bordered tile gives up two texels to its borders. For an image 1000 wide in 512-texel
    // tiles the step is 510 and across is 999 / 510 + 1 = 2.
    grid.stepX = fitsX ? realWidth : realWidth - 2;
    grid.stepY = fitsY ? realHeight : realHeight - 2;
    grid.borderX = fitsX ? 0 : 1;
    grid.borderY = fitsY ? 0 : 1;
    grid.across = (imageWidth - 1) / grid.stepX + 1;
    return grid;
}

// Creates the tiles row by row, then replaces each quad in skins by a TiledSkin. It must run once,
// after createSkins, because the skins are cast to Quad. copyImageIntoTiles relies on this tile
// order.
void Texture::createTiles(int32_t imageWidth, int32_t imageHeight)
{
    const TileGrid g = tileGrid(imageWidth, imageHeight);
    std::vector<Texture*> tiles;
    for (int32_t ty = 0; ty < imageHeight; ty += g.stepY) {
        for (int32_t tx = 0; tx < imageWidth; tx += g.stepX) {
            // The owner's 1024 allowance goes to its tiles, or they could not hold a step.
            auto* tile = new Texture(realWidth, realHeight, flags & ALLOW_1024);
            tileContainer->addChild(tile);
            tile->name = formatString(u"%s@(%d,%d)", fileName.c_str(), tx, ty);
            tile->bHasAlpha = bHasAlpha;
            tiles.push_back(tile);
        }
    }
    for (Skin*& skin : skins) {
        auto* quad = static_cast<Quad*>(skin);
        const PixelRect& s = quad->sourceRect;
        const int32_t c0 = s.left / g.stepX;
        const int32_t r0 = s.top / g.stepY;
        auto* tiled = new TiledSkin();
        // Uses the last pixel inside, right - 1, so a skin ending exactly on a tile boundary does
        // not claim the next tile.
        tiled->columns = (s.right - 1) / g.stepX - c0 + 1;
        tiled->rows = (s.bottom - 1) / g.stepY - r0 + 1;
        tiled->count = tiled->columns * tiled->rows;
        tiled->tiles.resize(size_t(tiled->count));
        tiled->vertexBuffer.setNumVertices(tiled->count * 4);
        for (int32_t i = 0; i < tiled->rows; ++i) {
            for (int32_t j = 0; j < tiled->columns; ++j) {
                const int32_t tx = g.stepX * (c0 + j);
                const int32_t ty = g.stepY * (r0 + i);
                // Clips the skin to this tile and shifts it past the border. With step 510 and
                // border 1, a skin from x 500 to 520 becomes 501 to 511 in the first tile and 1 to
                // 11 in the second, 10 pixels each.
                const PixelRect cell{std::min(g.stepX, std::max(0, s.left - tx)) + g.borderX,
                                     std::min(g.stepY, std::max(0, s.top - ty)) + g.borderY,
                                     std::min(g.stepY, std::max(0, s.bottom - ty)) + g.borderY,
                                     std::min(g.stepX, std::max(0, s.right - tx)) + g.borderX};
                Texture* tile = tiles[size_t(g.across * (r0 + i) + c0 + j)];
                auto* cellQuad = new Quad();
                cellQuad->texture = tile;
                cellQuad->fitSizeToTexture();
                cellQuad->setSourceRect(cell);
                // The tile's skins list takes the quad, so the tile's destructor releases it;
                // tiled->tiles points to the same object.
                tile->skins.push_back(cellQuad);
                tiled->tiles[size_t(i * tiled->columns + j)] = cellQuad;
            }
        }
        tiled->layout();
        tiled->origin = quad->origin;
        // s refers into this quad, so neither may be used after this call.
        quad->netDelete();
        skin = tiled;
    }
}

// Computes the same grid as createTiles and walks the tiles in the same order. This works because
// loadImage has already checked that the image has the size the grid was made for.
void Texture::copyImageIntoTiles(MemoryImageFile* image)
{
    const int32_t W = image->width;
    const int32_t H = image->height;
    const TileGrid g = tileGrid(W, H);
    ZeqBase* next = tileContainer->getFirstChild();
    for (int32_t y0 = 0; y0 < H; y0 += g.stepY) {
        const int32_t y1 = std::min(y0 + g.stepY, H);
        for (int32_t x0 = 0; x0 < W; x0 += g.stepX) {
            const int32_t x1 = std::min(x0 + g.stepX, W);
            // Widens the tile's share by the border so that it includes its neighbours' edge
            // pixels. At width 1000 and step 510, the first tile asks for -1 to 511 and the second
            // for 509 to 1001.
            PixelRect r{x0 - g.borderX, y0 - g.borderY, y1 + g.borderY, x1 + g.borderX};
            PixelPoint d;
            // Recorded before clamping, since the repeats below need to know which sides ran over
            // the image. A direction without a border never runs over.
            const bool bLeft = r.left<0, bTop = r.top<0, bRight = r.right> W, bBottom = r.bottom> H;
            // Clamping the left edge moves the destination to 1, which keeps image pixel 0 at
            // texel 1, where createTiles placed the skins.
            if (bLeft) r.left = 0, d.x = 1;
            if (bTop) r.top = 0, d.y = 1;
            if (bRight) r.right = W;
            if (bBottom) r.bottom = H;
            ZEQ_ASSERT(next != nullptr);
            auto* tile = static_cast<Texture*>(next);
            next = static_cast<ZeqBase*>(next->next);
            tile->copyImageData(image, &r, &d);
            // Where the image ends, its edge pixels are repeated into the border; corners stay.
            if (bLeft) {
                const PixelRect c{r.left, r.top, r.bottom, r.left + 1};
                const PixelPoint p{d.x - 1, d.y};
                tile->copyImageData(image, &c, &p);
            }
            if (bTop) {
                const PixelRect c{r.left, r.top, r.top + 1, r.right};
                const PixelPoint p{d.x, d.y - 1};
                tile->copyImageData(image, &c, &p);
            }
            if (bRight) {
                const PixelRect c{r.right - 1, r.top, r.bottom, r.right};
                // The column just after the copied pixels: for the second tile above, 1000 - 509 +
                // 0 = 491.
                const PixelPoint p{r.right - r.left + d.x, d.y};
                tile->copyImageData(image, &c, &p);
            }
            if (bBottom) {
                const PixelRect c{r.left, r.bottom - 1, r.bottom, r.right};
                const PixelPoint p{d.x, r.bottom - r.top + d.y};
                tile->copyImageData(image, &c, &p);
            }
        }
    }
}
