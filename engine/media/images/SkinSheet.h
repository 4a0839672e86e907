// The skin sheet of an image: the rectangles of the image that are used as separate skins, each
// with a small origin correction. Written by hand as an INI file beside the image ("x.tga.ini",
// sections "Skin 0" … "Skin N-1" with left, top, width, height and the optional origin_adjust_x
// and origin_adjust_y), and kept precompiled in the archives in this binary form ("x.tga.ini.preload"):
//
//   offset  size     field (integers 32-bit signed little-endian)
//   0       4        leading field, written as 1, ignored
//   4       4        image width in pixels
//   8       4        image height in pixels
//   12      1        alpha flag: 1 when the image carries alpha (TGA), else 0
//   13      3        padding, written 0, ignored
//   16      4        record count N
//   20      24 * N   records: left, top, width, height, origin_adjust_x, origin_adjust_y
//
// An image without an INI file has one record covering the whole image. Sheets are outside data:
// a sheet whose records lie outside its image, or that is shorter than its count says, is refused.
#pragma once

#include "engine/core/files/MemoryBlock.h"
#include "engine/core/text/UString.h"

#include <cstdint>
#include <vector>

class FileManager;
class MemoryIniFile;

struct SkinRecord {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t originAdjustX = 0;
    int32_t originAdjustY = 0;

    bool operator==(const SkinRecord&) const = default;
};

class SkinSheet
{
public:
    static constexpr int32_t HEADER_BYTESIZE = 20;
    static constexpr int32_t RECORD_BYTESIZE = 24;

    // The name of the INI form and of the binary form of an image's sheet.
    static UString iniName(const UString& imageName) { return imageName + u".ini"; }
    static UString preloadName(const UString& imageName) { return imageName + u".ini.preload"; }

    // One record covering the whole image.
    static SkinSheet wholeImage(int32_t width, int32_t height, bool bHasAlpha);

    // The binary form; false with `error` (naming the file) when it is short, its count exceeds
    // its records, its image size is unusable or a record leaves the image.
    bool parse(const uint8_t* bytes, size_t length, const UString& name, UString& error);
    MemoryBlock serialize() const;

    // Appends one record per section "Skin 0" … "Skin N-1", N being the document's section count.
    // A missing required key is the INI document's fatal error.
    void appendFromIni(MemoryIniFile& ini);
    // False with `error` when a record leaves the image or the image size is unusable.
    bool check(const UString& name, UString& error) const;

    // The sheet as read from disk: the image's header, then its INI file when there is one
    // (read from disk whatever the archives say). Damaged images and sheets are fatal.
    static SkinSheet readFromDisk(FileManager& files, const UString& imageName);

    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    bool bHasAlpha = false;
    std::vector<SkinRecord> records;
};
