// Images in system memory: decoding TGA, BMP and JPEG files (layouts in the header), the pixel
// operations textures and fonts need, and the file writers. Files are outside data: every size
// is checked against the file's length and a sane maximum before a pixel is touched.
#include "engine/media/images/MemoryImageFile.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/FileStream.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "platform/ImageWriter.h"
#include "platform/JpegDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// Keeps images as arrays of 32-bit pixels that can be dropped and decoded again. An image with a
// name passes from initFile to unpurge, which loads the file, decodes it into a DecodedImage,
// takes over the pixels and lets the raw bytes go; purge drops the pixels and a later unpurge
// restores them. An image made from a size has an empty imageName, which marks it as having
// nothing to reload from, so it keeps its pixels until it is destroyed. This counter is shared by
// all images, and whatever adds or drops pixels must adjust it while width and height still
// describe them.
int64_t MemoryImageFile::residentBytes = 0;

namespace
{

// Builds the value byte by byte, low byte first, so it works at any alignment and on any host:
// 0x34 0x12 gives 0x1234.
uint16_t get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t get32(const uint8_t* p)
{
    // Each byte is widened before the shift, since a byte of 0x80 or more moved up by 24 would run
    // into the sign bit of an int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Images made in memory read nothing, but their file part still needs a file manager.
FileManager& fileManagerForMemoryImages()
{
    // The fallback is created on first use and then shared, which lets images be made in memory
    // before the services exist.
    if (zeq && zeq->pFileManager) return *zeq->pFileManager;
    static FileManager files;
    return files;
}

// Takes 64-bit values so that the product can't wrap: 65536 x 65536 would be 0 in 32 bits. Zero
// and negative sides are refused too, so decoders can multiply and allocate freely after this
// check.
bool usableSize(int64_t w, int64_t h)
{
    return w > 0 && h > 0 && w <= MemoryImageFile::MAX_SIDE && h <= MemoryImageFile::MAX_SIDE &&
           w * h <= MemoryImageFile::MAX_PIXELS;
}

// A file that can't be opened is skipped without a report, and the caller gets no result either
// way.
void writeFile(const UString& fileName, const std::string& bytes)
{
    DiskFile file(fileName, DiskFile::WRITE);
    if (!file.bOpen) return;
    file.write(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.close();
}

} // namespace

MemoryImageFile::MemoryImageFile(const UString& fileName, int flags) : MemoryFile(flags, fileName), flags(flags)
{
    // Reads the setting from the services object, so zeq must exist before this constructor is
    // used. The next constructor takes the setting from its caller instead.
    initFile(zeq->bVerifyFiles);
}

MemoryImageFile::MemoryImageFile(FileManager& files, const UString& fileName, int flags, bool bVerifyFiles)
    : MemoryFile(files, flags, fileName, bVerifyFiles), flags(flags)
{
    initFile(bVerifyFiles);
}

MemoryImageFile::MemoryImageFile(int32_t w, int32_t h)
    : MemoryFile(fileManagerForMemoryImages(), 0, UString()), bHasAlpha(true), width(w), height(h)
{
    ZEQ_ASSERT(w >= 0 && h >= 0 && int64_t(w) * h <= MAX_PIXELS);
    // The pixels start as zero, which is transparent black. At least one element is allocated, so
    // pImageData is non-null even for an image of size zero.
    pImageData = new uint32_t[std::max<size_t>(1, size_t(w) * size_t(h))]();
    residentBytes += byteSize();
}

void MemoryImageFile::initFile(bool bVerifyFiles)
{
    imageName = filename;
    // Decoding is put off only when verification is on and the flag is set; the flag alone does
    // not delay it. Until unpurge is called, such an image has no pixels.
    if (bVerifyFiles && (flags & DECODE_ON_DEMAND)) return;
    unpurge();
}

MemoryImageFile::~MemoryImageFile()
{
    purge();
    // purge leaves images without a name alone, so their pixels are freed and uncounted here.
    if (imageName.empty()) {
        residentBytes -= byteSize();
        ZEQ_ASSERT(!bForeignData);
        delete[] pImageData;
        pImageData = nullptr;
    }
}

void MemoryImageFile::unpurge()
{
    // Makes repeated calls harmless and keeps takeDecoded from overwriting a pointer that still
    // owns pixels.
    if (pImageData || imageName.empty()) return;
    MemoryFile::load();
    switch (kindOfName(imageName)) {
    case IMAGE_TGA:
        loadTGA();
        break;
    case IMAGE_BMP:
        loadBMP();
        break;
    case IMAGE_JPG:
        loadJPG();
        break;
    default:
        ZEQ_ERROR(u"Unknown image format (%s).", imageName.c_str());
    }
    // A header-only read may leave no pixels, and then there is nothing to count.
    if (pImageData) residentBytes += byteSize();
    // The raw bytes are no longer needed once decoded. The call must name the base class, because
    // plain purge() would throw away the new pixels.
    MemoryFile::purge();
}

// Width and height are kept, so the size can still be read afterwards. Foreign pixels are only let
// go of, not deleted, as this image doesn't own them.
void MemoryImageFile::purge()
{
    if (imageName.empty() || !pImageData) return;
    residentBytes -= byteSize();
    if (!bForeignData) delete[] pImageData;
    pImageData = nullptr;
}

void MemoryImageFile::onZEQmodeChange(int oldMode, int newMode)
{
    // Only the step from paused to frozen frees the pixels; other mode changes leave them in
    // place.
    if (oldMode == MODE_PAUSED && newMode == MODE_FROZEN) purge();
}

void MemoryImageFile::purgeUnused()
{
    purge();
}

bool MemoryImageFile::decode(ImageKind kind, const uint8_t* bytes, size_t length, bool bHeaderOnly, const UString& name,
                             DecodedImage& out)
{
    // Starting from an empty result means a reused object can't carry old pixels or an old error
    // into this call.
    out = DecodedImage();
    switch (kind) {
    case IMAGE_TGA:
        return decodeTGA(bytes, length, bHeaderOnly, name, out);
    case IMAGE_BMP:
        return decodeBMP(bytes, length, name, out);
    case IMAGE_JPG:
        return decodeJPG(bytes, length, bHeaderOnly, name, out);
    default:
        out.error = formatString(u"Unknown image format (%s).", name.c_str());
        return false;
    }
}

// Looks for the extension anywhere in the name, in lower case only, and tests TGA first:
// "a.tga.bmp" counts as TGA and "a.TGA" as unknown.
MemoryImageFile::ImageKind MemoryImageFile::kindOfName(const UString& name)
{
    if (name.find(u".tga") != UString::npos) return IMAGE_TGA;
    if (name.find(u".bmp") != UString::npos) return IMAGE_BMP;
    if (name.find(u".jpg") != UString::npos) return IMAGE_JPG;
    return IMAGE_UNKNOWN;
}

namespace
{
// The result is false in every case, so a decoder can set the error and leave in one return
// statement.
bool sizeError(const char* kind, const UString& name, int64_t w, int64_t h, MemoryImageFile::DecodedImage& out)
{
    out.error = formatString(u"%s %s has an unusable size (%dx%d).", W(kind).c_str(), name.c_str(), int(w), int(h));
    return false;
}
} // namespace

bool MemoryImageFile::decodeTGA(const uint8_t* bytes, size_t length, bool bHeaderOnly, const UString& name,
                                DecodedImage& out)
{
    if (length < 18) {
        out.error = formatString(u"TGA %s is truncated (%d bytes).", name.c_str(), int(length));
        return false;
    }
    // Type 2 is uncompressed true colour, the one TGA type accepted.
    if (bytes[2] != 2) {
        out.error = u"TGA is compressed.";
        return false;
    }
    if (bytes[16] != 32) {
        out.error = u"TGA depth is not 32 bits";
        return false;
    }
    // This bit marks rows stored from the top down. The copy loop below assumes the bottom row
    // comes first, so such files are refused.
    if (bytes[17] & 0x20) {
        out.error = u"TGA is flipped vertically.";
        return false;
    }
    // Sizes are read as signed, so a stored 0x8000 becomes -32768 and fails the size check.
    const int32_t w = static_cast<int16_t>(get16(bytes + 12));
    const int32_t h = static_cast<int16_t>(get16(bytes + 14));
    if (!usableSize(w, h)) return sizeError("TGA", name, w, h, out);
    const int64_t rowBytes = int64_t(w) * 4;
    // A 2x2 image needs 18 + 8 * 2 = 34 bytes; extra bytes at the end are allowed. The check comes
    // before the header-only return, so a truncated file fails in that mode as well.
    if (int64_t(length) < 18 + rowBytes * h) {
        out.error = formatString(u"TGA %s is truncated (%d bytes for %dx%d pixels).", name.c_str(), int(length), w, h);
        return false;
    }
    out.width = w;
    out.height = h;
    out.bHasAlpha = true;
    if (bHeaderOnly) return true;
    out.pixels.reset(new uint32_t[size_t(w) * size_t(h)]);
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* row = bytes + 18 + rowBytes * i;
        // Turns the image the right way up: with h = 4, the first stored row goes to row 3.
        uint32_t* dest = out.pixels.get() + size_t(h - 1 - i) * size_t(w);
        // The file's bytes are blue, green, red, alpha, so 10 20 30 FF (hex) becomes 0xFF302010.
        for (int32_t x = 0; x < w; ++x)
            dest[x] = get32(row + 4 * x);
    }
    return true;
}

bool MemoryImageFile::decodeBMP(const uint8_t* bytes, size_t length, const UString& name, DecodedImage& out)
{
    // 54 bytes are the 14-byte file header and the 40-byte info header, which hold every field
    // read below.
    if (length < 54) {
        out.error = formatString(u"BMP %s is truncated (%d bytes).", name.c_str(), int(length));
        return false;
    }
    if (get16(bytes + 28) != 24) {
        out.error = u"Only 24-bit BMPs are supported.";
        return false;
    }
    const int32_t w = static_cast<int32_t>(get32(bytes + 18));
    const int32_t h = static_cast<int32_t>(get32(bytes + 22));
    // A negative height is how BMP marks top-down rows. Testing it first gives a clearer message
    // than the general size error.
    if (h < 0) {
        out.error = formatString(u"BMP %s is stored top-down, which is not supported.", name.c_str());
        return false;
    }
    if (!usableSize(w, h)) return sizeError("BMP", name, w, h, out);
    // The offset is held in 64 bits so that a huge value from the file can't wrap the length check
    // below.
    const int64_t offset = get32(bytes + 10);
    // Stored rows are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes of pixels and
    // 16 in the file, while a width of 4 takes exactly 12.
    const int64_t rowSize = (int64_t(w) * 3 + 3) & ~int64_t(3);
    // The last row's padding may be missing; its pixels may not.
    if (offset + rowSize * (h - 1) + int64_t(w) * 3 > int64_t(length)) {
        out.error = formatString(u"BMP %s is truncated (%d bytes for %dx%d pixels from offset %d).", name.c_str(),
                                 int(length), w, h, int(offset));
        return false;
    }
    out.width = w;
    out.height = h;
    out.bHasAlpha = false;
    // Header-only reads decode BMPs whole all the same: the pixels are right behind the header.
    out.pixels.reset(new uint32_t[size_t(w) * size_t(h)]);
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* row = bytes + offset + rowSize * i;
        uint32_t* dest = out.pixels.get() + size_t(h - 1 - i) * size_t(w);
        // The file has no alpha, so each pixel is made opaque. The row pointer moves 3 bytes a
        // pixel and never enters the padding.
        for (int32_t x = 0; x < w; ++x, row += 3)
            dest[x] = 0xFF000000u | uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | uint32_t(row[0]);
    }
    return true;
}

bool MemoryImageFile::decodeJPG(const uint8_t* bytes, size_t length, bool bHeaderOnly, const UString& name,
                                DecodedImage& out)
{
    // The buffer belongs to this function until the end, so every failure return below frees it.
    std::unique_ptr<uint32_t[]> pixels;
    platform::JpegResult result =
        platform::decodeJPEG(bytes, length, bHeaderOnly, [&pixels](int w, int h) -> uint32_t* {
            // Returning null turns the size down before any memory is allocated for it.
            if (!usableSize(w, h)) return nullptr;
            pixels.reset(new uint32_t[size_t(w) * size_t(h)]);
            return pixels.get();
        });
    switch (result.status) {
    case platform::JpegStatus::OK:
        break;
    case platform::JpegStatus::LIBRARY_ERROR:
        out.error = W(result.message);
        return false;
    case platform::JpegStatus::DATA_EXHAUSTED:
        out.error = u"Should not ever be called.";
        return false;
    case platform::JpegStatus::UNSUPPORTED_COMPONENTS:
        out.error = u"Not implemented.";
        return false;
    case platform::JpegStatus::REFUSED:
        return sizeError("JPEG", name, result.width, result.height, out);
    case platform::JpegStatus::TOO_SHORT:
        // If the size is unusable as well, that is the error reported, rather than a byte count
        // worked out from it.
        if (!usableSize(result.width, result.height)) return sizeError("JPEG", name, result.width, result.height, out);
        out.error =
            formatString(u"JPEG %s is too short for its size (%dx%d needs %lld bytes of image data, it has %lld).",
                         name.c_str(), result.width, result.height, static_cast<long long>(result.neededBytes),
                         static_cast<long long>(result.dataBytes));
        return false;
    }
    // The check in the callback runs only if the decoder asks for a buffer, so the size is tested
    // again before it is stored.
    if (!usableSize(result.width, result.height)) return sizeError("JPEG", name, result.width, result.height, out);
    out.width = result.width;
    out.height = result.height;
    out.bHasAlpha = false;
    out.pixels = std::move(pixels);
    return true;
}

// Needs the raw file already in data and no pixels held yet; unpurge sees to both.
void MemoryImageFile::takeDecoded(ImageKind kind)
{
    DecodedImage decoded;
    if (!decode(kind, data.data, static_cast<size_t>(data.size), (flags & HEADER_ONLY) != 0, imageName, decoded)) {
        // Several decoder errors, such as "TGA is compressed.", don't name the file, so the name
        // is logged first.
        zeqLog(u"Cannot read the image %s.", imageName.c_str());
        ZEQ_ERROR(u"%s", decoded.error.c_str());
    }
    width = decoded.width;
    height = decoded.height;
    bHasAlpha = decoded.bHasAlpha;
    // Ownership passes to the raw pointer, which purge later frees with delete[]. It is null after
    // a header-only TGA read.
    pImageData = decoded.pixels.release();
}

void MemoryImageFile::loadTGA()
{
    takeDecoded(IMAGE_TGA);
}

void MemoryImageFile::loadBMP()
{
    takeDecoded(IMAGE_BMP);
}

void MemoryImageFile::loadJPG()
{
    takeDecoded(IMAGE_JPG);
}

void MemoryImageFile::clear(const PixelRect* rect, bool white)
{
    ZEQ_ASSERT(!bForeignData);
    // No rectangle means the whole image. The initialiser takes height before width, and right and
    // bottom lie just outside the area.
    PixelRect r = rect ? *rect : PixelRect{0, 0, height, width};
    ZEQ_ASSERT_TEXT(r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height,
                    "rect->left>=0 && rect->top>=0 && rect->right<=width && rect->bottom<=height");
    // Both values have zero alpha, so even the white fill is fully transparent.
    const uint32_t value = white ? 0x00FFFFFFu : 0x00000000u;
    // A row at a time: the font caches clear a cell for every new string they hold.
    if (r.right <= r.left) return;
    for (int32_t y = r.top; y < r.bottom; ++y)
        std::fill_n(&pixel(r.left, y), size_t(r.right - r.left), value);
}

// Copies pixels as they are, alpha included, without blending or scaling. Nothing is clipped: both
// areas must lie inside their images. Leaving out the rectangle takes the whole source, and
// leaving out the point places it at the top left corner.
void MemoryImageFile::blit(MemoryImageFile* source, const PixelRect* sourceRectIn, const PixelPoint* destPointIn)
{
    ZEQ_ASSERT(!bForeignData);
    const PixelRect whole{0, 0, source->height, source->width};
    const PixelRect* sourceRect = sourceRectIn ? sourceRectIn : &whole;
    const PixelPoint origin;
    const PixelPoint* destPoint = destPointIn ? destPointIn : &origin;
    MemoryImageFile* sourceData = source;
    ZEQ_ASSERT_TEXT(sourceRect->left >= 0 && sourceRect->top >= 0 && sourceRect->right <= sourceData->width &&
                        sourceRect->bottom <= sourceData->height,
                    "sourceRect->left>=0 && sourceRect->top>=0 && sourceRect->right<=sourceData->width && "
                    "sourceRect->bottom<=sourceData->height");
    ZEQ_ASSERT_TEXT(destPoint->x >= 0 && destPoint->y >= 0 && destPoint->x + sourceRect->width() <= width &&
                        destPoint->y + sourceRect->height() <= height,
                    "destPoint->x>=0 && destPoint->y>=0 && destPoint->x+sourceRect->width()<=width && "
                    "destPoint->y+sourceRect->height()<=height");
    // An empty or reversed width must stop here, because converting a negative one to size_t would
    // give an enormous copy length.
    const int32_t w = sourceRect->width();
    if (w <= 0) return;
    // memmove allows a row to overlap itself when the source is this same image.
    for (int32_t i = 0; i < sourceRect->height(); ++i)
        std::memmove(&pixel(destPoint->x, destPoint->y + i), &sourceData->pixel(sourceRect->left, sourceRect->top + i),
                     size_t(w) * 4);
}

// Averages each 2x2 block into one pixel. An odd last column or row is dropped, so 5x3 becomes
// 2x1. A named image that is purged and decoded again comes back at full size.
void MemoryImageFile::halveSize()
{
    ZEQ_LOG(u"Halving texture size (original size: %dx%d)", width, height);
    ZEQ_ASSERT(!bForeignData);
    const int32_t w = width / 2;
    const int32_t h = height / 2;
    uint32_t* halved = new uint32_t[std::max<size_t>(1, size_t(w) * size_t(h))]();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p[4] = {pixel(2 * x, 2 * y), pixel(2 * x + 1, 2 * y), pixel(2 * x, 2 * y + 1),
                                   pixel(2 * x + 1, 2 * y + 1)};
            uint32_t out = 0;
            // Red, green, blue and alpha are averaged separately, so nothing carries from one into
            // the next.
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 0;
                // Each value is quartered before it is added, which keeps the sum within a byte at
                // the cost of some rounding down: four times 255 gives 4 * 63 = 252.
                for (uint32_t v : p)
                    sum += ((v >> shift) & 0xFF) >> 2;
                out |= sum << shift;
            }
            halved[size_t(y) * size_t(w) + size_t(x)] = out;
        }
    }
    // The counter follows the pixels actually held, so that purging or destroying a halved
    // image returns it to where it was before the image was decoded.
    residentBytes -= byteSize();
    delete[] pImageData;
    pImageData = halved;
    // The size changes only now because the loop above still reads the old pixels at the old size.
    width = w;
    height = h;
    residentBytes += byteSize();
}

void MemoryImageFile::ditherDiffusion12bpp()
{
    ZEQ_ASSERT(!bForeignData);
    // Keeps the top 4 bits of each colour and spreads the low 4 as error. The masks must
    // complement each other, or brightness would be lost or counted twice.
    ditherDiffusion(0xF0, 0x0F);
}

void MemoryImageFile::ditherDiffusion15bpp()
{
    ZEQ_ASSERT(!bForeignData);
    // As above with 5 bits kept and 3 spread. The pixels stay 32 bits wide; only their low colour
    // bits are cleared.
    ditherDiffusion(0xF8, 0x07);
}

// Floyd–Steinberg in sixteenths with 8-bit wrapping accumulators; entry k of a row belongs to
// pixel column k - 1, so the neighbours of the first and last pixels need no tests.
void MemoryImageFile::ditherDiffusion(uint8_t mask, uint8_t remainderMask)
{
    // One spare entry on each side catches error pushed past the edges. Each entry has three
    // bytes, one per colour.
    const size_t entries = size_t(width) + 2;
    std::vector<uint8_t> rowA(entries * 3, 0), rowB(entries * 3, 0);
    uint8_t* e = rowA.data();
    uint8_t* n = rowB.data();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t& p = pixel(x, y);
            // Stops after three channels, so alpha is neither rounded nor given any error.
            for (int c = 0; c < 3; ++c) {
                const int shift = 8 * c;
                // With a colour of 107 and 48 gathered, v is 107 + 3 = 110. The mask 0xF0 keeps 96
                // and leaves an error of 14, which goes out as 98 to the right, 42 below left, 70
                // below and 14 below right: 224 in all, or 16 * 14.
                int v = int((p >> shift) & 0xFF) + e[(x + 1) * 3 + c] / 16;
                // Without this limit a bright pixel could pass 255, and masking would turn it
                // dark.
                if (v > 255) v = 255;
                const uint8_t quantised = static_cast<uint8_t>(v & mask);
                const uint8_t error = static_cast<uint8_t>(v & remainderMask);
                p = (p & ~(0xFFu << shift)) | uint32_t(quantised) << shift;
                // Before the edge step below, an entry gathers at most 7+3+5+1 = 16 times the
                // largest error, 16 * 15 = 240, which fits in a byte.
                e[(x + 2) * 3 + c] = static_cast<uint8_t>(e[(x + 2) * 3 + c] + 7 * error);
                n[x * 3 + c] = static_cast<uint8_t>(n[x * 3 + c] + 3 * error);
                n[(x + 1) * 3 + c] = static_cast<uint8_t>(n[(x + 1) * 3 + c] + 5 * error);
                n[(x + 2) * 3 + c] = static_cast<uint8_t>(n[(x + 2) * 3 + c] + error);
            }
        }
        // Error that fell off the right end of this row or the left end of the next is added to
        // the next row's first pixel instead of being dropped.
        for (int c = 0; c < 3; ++c)
            n[3 + c] = static_cast<uint8_t>(n[3 + c] + e[(size_t(width) + 1) * 3 + c] + n[c]);
        // Only the pointers change places. The finished row is then cleared, because the loop adds
        // to whatever the next row already holds.
        std::swap(e, n);
        std::memset(n, 0, entries * 3);
    }
}

// The pixels must be loaded, as nothing here brings them back after a purge. The string is a byte
// container built from a range, so zero bytes inside it are kept.
std::string MemoryImageFile::encodeTGA() const
{
    const std::vector<uint8_t> bytes = platform::encodeTGA(width, height, pImageData);
    return std::string(bytes.begin(), bytes.end());
}

std::string MemoryImageFile::encodeBMP() const
{
    const std::vector<uint8_t> bytes = platform::encodeBMP(width, height, pImageData);
    return std::string(bytes.begin(), bytes.end());
}

void MemoryImageFile::saveImageTGA(const UString& fileName)
{
    writeFile(fileName, encodeTGA());
}

void MemoryImageFile::saveImageBMP(const UString& fileName)
{
    writeFile(fileName, encodeBMP());
}

void MemoryImageFile::saveImageJPG(int quality, const UString& fileName)
{
    std::vector<uint8_t> bytes = platform::encodeJPEG(width, height, pImageData, quality);
    // An empty result ends here before the file is opened, so an existing file of that name stays
    // as it was.
    if (bytes.empty()) return;
    writeFile(fileName, std::string(bytes.begin(), bytes.end()));
}
