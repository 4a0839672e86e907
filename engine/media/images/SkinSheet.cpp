// Skin sheets: the binary form (layout in the header), its checks, and building it from an
// image's header and its INI file.
#include "engine/media/images/SkinSheet.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/images/MemoryImageFile.h"

namespace
{

// Converts skin sheets between their binary form, the INI form and a list of records. Integers are
// assembled byte by byte, so neither the alignment of the buffer nor the byte order of the machine
// matters. A sheet read from disk takes its size and alpha flag from the image's header and its
// records from the INI file, or one whole-image record without it. Both parse and the INI path end
// in check, which holds the records to the image's bounds.
int32_t get32(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void put32(uint8_t* p, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

} // namespace

SkinSheet SkinSheet::wholeImage(int32_t width, int32_t height, bool bHasAlpha)
{
    SkinSheet sheet;
    sheet.imageWidth = width;
    sheet.imageHeight = height;
    sheet.bHasAlpha = bHasAlpha;
    sheet.records.push_back({0, 0, width, height, 0, 0});
    return sheet;
}

// Fills the sheet as it reads, so after a false return the fields may hold a mixture of new and
// old values and must not be used.
bool SkinSheet::parse(const uint8_t* bytes, size_t length, const UString& name, UString& error)
{
    records.clear();
    if (length < size_t(HEADER_BYTESIZE)) {
        error = formatString(u"Skin sheet %s is truncated (%d bytes).", name.c_str(), int(length));
        return false;
    }
    imageWidth = get32(bytes + 4);
    imageHeight = get32(bytes + 8);
    bHasAlpha = bytes[12] != 0;
    const int32_t count = get32(bytes + 16);
    // Whole records that fit after the header: 70 bytes leave 50, which is 2 records. Testing the
    // count against this before reserve keeps a false count from causing a huge allocation or a
    // read past the end. Surplus bytes at the end are accepted, and so is a count of 0.
    const int64_t available = (int64_t(length) - HEADER_BYTESIZE) / RECORD_BYTESIZE;
    if (count < 0 || count > available) {
        error = formatString(u"Skin sheet %s holds %d records but claims %d.", name.c_str(), int(available), count);
        return false;
    }
    records.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = bytes + HEADER_BYTESIZE + size_t(i) * RECORD_BYTESIZE;
        records.push_back({get32(r), get32(r + 4), get32(r + 8), get32(r + 12), get32(r + 16), get32(r + 20)});
    }
    return check(name, error);
}

bool SkinSheet::check(const UString& name, UString& error) const
{
    // The sides are tested before the product, which is formed in 64 bits. 16384 × 1024 is exactly
    // MAX_PIXELS and passes; 16384 × 1025 is refused.
    if (imageWidth <= 0 || imageHeight <= 0 || imageWidth > MemoryImageFile::MAX_SIDE ||
        imageHeight > MemoryImageFile::MAX_SIDE || int64_t(imageWidth) * imageHeight > MemoryImageFile::MAX_PIXELS) {
        error = formatString(u"Skin sheet %s is for an unusable image size (%dx%d).", name.c_str(), imageWidth,
                             imageHeight);
        return false;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const SkinRecord& r = records[i];
        // The sums are widened to 64 bits because two large 32-bit values would overflow and could
        // appear to fit. In an image 256 wide, left 200 with width 56 passes and width 57 does
        // not. Origin corrections are not limited here.
        if (r.left < 0 || r.top < 0 || r.width <= 0 || r.height <= 0 || int64_t(r.left) + r.width > imageWidth ||
            int64_t(r.top) + r.height > imageHeight) {
            error = formatString(u"Skin %d of %s (%d,%d %dx%d) does not lie inside its %dx%d image.", int(i),
                                 name.c_str(), r.left, r.top, r.width, r.height, imageWidth, imageHeight);
            return false;
        }
    }
    return true;
}

MemoryBlock SkinSheet::serialize() const
{
    // Zero-filling the buffer also writes the three padding bytes after the alpha flag. Two
    // records give 20 + 2 × 24 = 68 bytes.
    std::vector<uint8_t> bytes(size_t(HEADER_BYTESIZE) + records.size() * RECORD_BYTESIZE, 0);
    put32(bytes.data(), 1);
    put32(bytes.data() + 4, imageWidth);
    put32(bytes.data() + 8, imageHeight);
    bytes[12] = bHasAlpha ? 1 : 0;
    put32(bytes.data() + 16, static_cast<int32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        uint8_t* r = bytes.data() + HEADER_BYTESIZE + i * RECORD_BYTESIZE;
        const SkinRecord& s = records[i];
        put32(r, s.left);
        put32(r + 4, s.top);
        put32(r + 8, s.width);
        put32(r + 12, s.height);
        put32(r + 16, s.originAdjustX);
        put32(r + 20, s.originAdjustY);
    }
    return MemoryBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void SkinSheet::appendFromIni(MemoryIniFile& ini)
{
    // Counted first: looking a section up creates it.
    const int count = static_cast<int>(ini.sections.size());
    for (int i = 0; i < count; ++i) {
        // Sections are looked up by number, not by what the document contains, so the numbering
        // must run from 0 without gaps. A document with three sections must hold "Skin 0" to "Skin
        // 2"; an unrelated section would raise the count and make a further skin be looked up.
        const UString section = formatString(u"Skin %d", i);
        SkinRecord r;
        r.left = ini.getInt(section, u"left");
        r.top = ini.getInt(section, u"top");
        r.width = ini.getInt(section, u"width");
        r.height = ini.getInt(section, u"height");
        if (ini.hasKey(section, u"origin_adjust_x")) r.originAdjustX = ini.getInt(section, u"origin_adjust_x");
        if (ini.hasKey(section, u"origin_adjust_y")) r.originAdjustY = ini.getInt(section, u"origin_adjust_y");
        records.push_back(r);
    }
}

SkinSheet SkinSheet::readFromDisk(FileManager& files, const UString& imageName)
{
    SkinSheet sheet;
    {
        MemoryImageFile header(files, imageName, MemoryImageFile::HEADER_ONLY);
        sheet.imageWidth = header.width;
        sheet.imageHeight = header.height;
        sheet.bHasAlpha = header.bHasAlpha;
    }
    const UString ini = iniName(imageName);
    if (!files.fileExists(ini)) {
        sheet.records.push_back({0, 0, sheet.imageWidth, sheet.imageHeight, 0, 0});
        return sheet;
    }
    // The flag belongs to the shared file manager, so it is put back as soon as the INI file has
    // been read; otherwise later reads of other files would be forced to disk too.
    const bool bWasForceDisk = files.bForceDisk;
    files.bForceDisk = true;
    MemoryIniFile document(files, ini);
    files.bForceDisk = bWasForceDisk;
    sheet.appendFromIni(document);
    UString error;
    if (!sheet.check(ini, error)) ZEQ_ERROR(u"%s", error.c_str());
    return sheet;
}
