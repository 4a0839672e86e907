// One device texture of 32-bit ARGB texels with everything needed to rebuild it: the image file it
// came from (or a saved source image), its requested and real sizes, the skins that show parts of
// it, and, for an image too large for one device texture, the tile textures that hold its pieces.
// The device texture is made and filled the first time something draws with the texture, released
// when the device is lost, and rebuilt by the next draw.
#pragma once

#include "engine/core/files/MemoryBlock.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/media/graphics/PixelRect.h"
#include "platform/GfxDevice.h"

#include <vector>

class MemoryImageFile;
class Skin;
class SkinSheet;
struct PixelPoint;

class Texture : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // Creation flags.
    enum {
        FORCE_ALPHA = 0x01,  // the image has alpha whatever the file says
        HALVE_TO_FIT = 0x02, // a too large image is halved until it fits instead of cut into tiles
        ALLOW_1024 = 0x04,   // with the simulated 256-texel hardware, sizes up to 1024 instead of 512
        KEEP_SOURCE = 0x08,  // keep the source image for reloading and copying
        NEVER_DITHER = 0x10, // not even on a 16-bit display
    };

    // A texture that drawing code fills itself (its device texture set from outside).
    Texture();
    // A texture made in memory, filled with copyImageData; one skin showing the requested size.
    Texture(int32_t width, int32_t height, int32_t flags);
    // A texture of an image file with one skin per record of the image's skin sheet.
    Texture(const UString& fileName, int32_t flags);
    static Texture* createFromFile(const UString& fileName, int32_t flags) { return new Texture(fileName, flags); }
    ~Texture() override;

    void onZEQmodeChange(int oldMode, int newMode) override;
    void purgeUnused() override;

    // Sizes only, unless `bWithDeviceTexture`: then the device texture is created as well.
    void createEmptyTexture(int32_t width, int32_t height, int32_t flags, bool bWithDeviceTexture);
    // Loads when needed, selects the texture on stage 0 and counts it once per frame.
    void setOnDevice();
    // A tile stands for its owner: the owner's device textures are made and its image loaded.
    void ensureLoaded();
    void createDeviceTextures();
    void loadImage();
    // Copies a rectangle of the image (the whole image without one) to the point ((0, 0) without one).
    void copyImageData(MemoryImageFile* source, const PixelRect* sourceRect, const PixelPoint* destPoint);
    MemoryImageFile* getSavedSourceData();

    // The binary sheet of the texture's image: the ".preload" file from the archives, or made
    // from the image's header and ".ini" file on disk.
    MemoryBlock loadSkinSheets();
    // One quad per record, appended to `skins`.
    void createSkins(const SkinSheet& sheet);

    int32_t halfWidth = 0;
    int32_t halfHeight = 0;
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    std::vector<Skin*> skins; // owned, in sheet order
    bool bHasAlpha = true;
    ZeqBase* tileContainer = nullptr; // a child; its children are the tile textures, row by row
    UString name;                     // "%s@(%d,%d)" for a tile texture
    int32_t lastUsedFrame = 0;
    int32_t realWidth = 0;
    int32_t realHeight = 0;
    int32_t scaleFactor = 1;
    MemoryImageFile* pSavedSourceData = nullptr; // owned
    UString fileName;
    int32_t flags = 0;
    bool bLoadFromDisk = false;
    GfxTexture* dxTexture = nullptr;

    // Bytes of all device textures that exist, for the debug overlay.
    static int64_t residentBytes;

private:
    void createTileContainer();
    void releaseDeviceTexture();
    // The tile grid of an image of W × H on textures of the real size.
    struct TileGrid {
        int32_t stepX, stepY, borderX, borderY, across;
    };
    TileGrid tileGrid(int32_t imageWidth, int32_t imageHeight) const;
    void createTiles(int32_t imageWidth, int32_t imageHeight);
    void copyImageIntoTiles(MemoryImageFile* image);

    // What this texture added to residentBytes for its device texture.
    int64_t countedBytes = 0;
};
