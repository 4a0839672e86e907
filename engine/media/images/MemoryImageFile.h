// An image of 32-bit 0xAARRGGBB pixels in system memory (stored little-endian: blue, green,
// red, alpha; rows from the top, no padding), decoded from a TGA, BMP or JPEG file or made in
// memory. Offers what textures and fonts need on the CPU side: clearing, copying rectangles,
// halving, error-diffusion dithering, and writing TGA, BMP and JPEG files. File images can drop
// their pixels (device loss, memory pressure) and decode them again on demand.
//
// TGA as read and written (little-endian), 18-byte header, then the rows, bottom row first:
//   0  1  image ID length   ignored        12  2  width   signed 16-bit
//   1  1  colour-map type   ignored        14  2  height  signed 16-bit
//   2  1  image type        must be 2      16  1  bits per pixel, must be 32
//   3  5  colour-map info   ignored        17  1  descriptor: 0x08 written; 0x20 (top-down) refused
//   8  4  x and y origin    ignored
//   Rows: width × 4 bytes (blue, green, red, alpha).
//
// BMP as read and written (little-endian), 14 + 40-byte headers, then the rows, bottom row first:
//   0  2  "BM"                 ignored     18  4  width              used
//   2  4  file size            ignored     22  4  height (>0)        used
//   6  4  reserved 0           ignored     26  2  planes 1           ignored
//  10  4  pixel data offset    used        28  2  bits per pixel     must be 24
//  14  4  info header size 40  ignored     30 24  all 0              ignored
//   Rows: blue, green, red per pixel, padded with zeros to a multiple of 4; alpha read as 0xFF.
#pragma once

#include "engine/core/files/MemoryFile.h"
#include "engine/core/text/UString.h"
#include "engine/media/graphics/PixelRect.h"

#include <cstdint>
#include <memory>
#include <string>

class FileManager;

// A pixel position in an image, y downwards.
struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class MemoryImageFile : public MemoryFile
{
public:
    enum {
        DECODE_ON_DEMAND = 0x01, // while the engine verifies files, only check that the file exists
        HEADER_ONLY = 0x02,      // read the size (and for TGA the alpha flag), not the pixels
    };
    // Images beyond these are refused as damaged: a header must not make us allocate at will.
    static constexpr int32_t MAX_SIDE = 16384;
    static constexpr int64_t MAX_PIXELS = int64_t(4096) * 4096; // 64 MiB of pixels

    // A file image read through the engine's file manager.
    MemoryImageFile(const UString& fileName, int flags);
    // A file image read through the given file manager (tools, tests).
    MemoryImageFile(FileManager& files, const UString& fileName, int flags, bool bVerifyFiles = false);
    // An image made in memory: width × height pixels, all 0 at first; never purged.
    MemoryImageFile(int32_t width, int32_t height);
    ~MemoryImageFile() override;

    // Decodes the file when the pixels are not held and the image has a file.
    void unpurge();
    // Drops the pixels of a file image; images made in memory keep theirs.
    void purge();
    void onZEQmodeChange(int oldMode, int newMode) override;
    void purgeUnused() override;

    // Every pixel of the rectangle (the whole image without one) becomes transparent white or black.
    void clear(const PixelRect* rect, bool white);
    // Copies the source rectangle (whole source without one) unchanged to the point ((0, 0) without one).
    void blit(MemoryImageFile* source, const PixelRect* sourceRect, const PixelPoint* destPoint);
    // Each new pixel is the four-pixel block's channels, each shifted right by 2, summed.
    void halveSize();
    void ditherDiffusion12bpp();
    void ditherDiffusion15bpp();

    // Writers: a file that cannot be created is silently not written.
    void saveImageTGA(const UString& fileName);
    void saveImageBMP(const UString& fileName);
    void saveImageJPG(int quality, const UString& fileName);

    // The encoded file bytes, as the writers store them.
    std::string encodeTGA() const;
    std::string encodeBMP() const;

    uint32_t pixel(int32_t x, int32_t y) const { return pImageData[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t& pixel(int32_t x, int32_t y) { return pImageData[size_t(y) * size_t(width) + size_t(x)]; }

    bool bHasAlpha = false;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* pImageData = nullptr;
    UString imageName;
    int32_t flags = 0;
    bool bForeignData = false;

    // Bytes of pixels held by all images, for the debug overlay.
    static int64_t residentBytes;

    // Decoding without the fatal path, for the readers above, the sheet compiler and the fuzz
    // target: false with `error` set when the bytes are not an image we can use.
    enum ImageKind { IMAGE_UNKNOWN, IMAGE_TGA, IMAGE_BMP, IMAGE_JPG };
    struct DecodedImage {
        int32_t width = 0;
        int32_t height = 0;
        bool bHasAlpha = false;
        std::unique_ptr<uint32_t[]> pixels; // null for a header-only read
        UString error;
    };
    // By the first of ".tga", ".bmp", ".jpg" found anywhere in the name.
    static ImageKind kindOfName(const UString& name);
    static bool decode(ImageKind kind, const uint8_t* bytes, size_t length, bool bHeaderOnly, const UString& name,
                       DecodedImage& out);

private:
    static bool decodeTGA(const uint8_t* bytes, size_t length, bool bHeaderOnly, const UString& name,
                          DecodedImage& out);
    static bool decodeBMP(const uint8_t* bytes, size_t length, const UString& name, DecodedImage& out);
    static bool decodeJPG(const uint8_t* bytes, size_t length, bool bHeaderOnly, const UString& name,
                          DecodedImage& out);
    void initFile(bool bVerifyFiles);
    void loadTGA();
    void loadBMP();
    void loadJPG();
    void takeDecoded(ImageKind kind);
    void ditherDiffusion(uint8_t mask, uint8_t remainderMask);
    int64_t byteSize() const { return int64_t(width) * int64_t(height) * 4; }
};
