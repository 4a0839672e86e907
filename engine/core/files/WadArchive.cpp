// Reading and writing WAD archive directories and entries; layout in WadArchive.h.
#include "engine/core/files/WadArchive.h"

#include "engine/core/files/FileStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>

namespace
{

// Turns the bytes of a WAD archive into checked directory entries, unpacks their contents, and
// builds new archives in memory. When reading, the header check yields a record count, the records
// become `entries`, and an entry's bytes are fetched and inflated on request; a refused directory
// or entry leaves its reason in `error`. When writing, files are queued first, then one pass
// compresses them and assigns offsets, and a second fills the output. Integers are read and
// written byte by byte, so the layout does not depend on the machine's byte order.
int32_t readInt32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift, because a byte of 0x80 or more moved up
    // 24 bits would not fit a signed int. Bytes FF FF FF FF give -1.
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                 static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(v);
}

// Overwrites four bytes in place and never grows `out`, which must already reach `at` + 4.
void writeInt32(std::vector<uint8_t>& out, size_t at, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
    out[at + 2] = static_cast<uint8_t>(v >> 16);
    out[at + 3] = static_cast<uint8_t>(v >> 24);
}

} // namespace

// Gives back false so that a check can report and leave in one statement. Successful calls do not
// clear `error`, so it has meaning only after a false result.
bool WadArchive::fail(const UString& reason)
{
    error = formatString(u"WAD %s is damaged: %s", path.c_str(), reason.c_str());
    return false;
}

bool WadArchive::parseHeader(const uint8_t* header, int64_t fileSize, int32_t& count)
{
    count = 0;
    // Must come before any read of `header`, which may hold fewer than 8 bytes. `count` is already
    // 0, and stays so on every failure.
    if (fileSize < WAD_HEADER_BYTESIZE)
        return fail(formatString(u"%d bytes are too short for a header", static_cast<int>(fileSize)));
    int32_t version = readInt32(header);
    if (version != WAD_VERSION)
        return fail(formatString(u"version %d is not %d (wadVersion==WAD_VERSION)", version, WAD_VERSION));
    int32_t n = readInt32(header + 4);
    if (n < 0) return fail(formatString(u"negative record count %d", n));
    // Worked out in 64 bits, since 92 times a large count overflows 32. A 1000-byte file can hold
    // 10 records (928 bytes) but not 11 (1020).
    if (WAD_HEADER_BYTESIZE + static_cast<int64_t>(WADDISKENTRY_BYTESIZE) * n > fileSize)
        return fail(formatString(u"%d records do not fit in %I64d bytes", n, static_cast<long long>(fileSize)));
    count = n;
    return true;
}

bool WadArchive::decodeName(const uint8_t* field, std::string& utf8)
{
    uint8_t name[WADDISKENTRY_FILENAME_BYTESIZE];
    std::memcpy(name, field, sizeof name);
    // The mask has its top bit set, so an ASCII first byte always comes out as 0x80 or more: 'a'
    // (0x61) is stored as 0xC6. That bit alone tells the two forms apart.
    if (name[0] & 0x80) {
        for (uint8_t& b : name)
            b ^= WAD_NAME_MASK;
    }
    // The search stays inside the field, so a name has at most 79 bytes; the filler after the
    // first zero is ignored.
    const void* zero = std::memchr(name, 0, sizeof name);
    if (!zero) return false;
    utf8.assign(reinterpret_cast<const char*>(name), static_cast<const uint8_t*>(zero) - name);
    return true;
}

// `records` must hold all `count` records; that is the caller's check. Entries accepted before a
// bad record stay in the list, so use it only after a true result.
bool WadArchive::parseRecords(const uint8_t* records, int32_t count, int64_t fileSize)
{
    entries.clear();
    std::unordered_set<UString> seen;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = records + static_cast<size_t>(i) * WADDISKENTRY_BYTESIZE;
        std::string utf8;
        if (!decodeName(record, utf8)) return fail(formatString(u"record %d has an unterminated name", i));
        WadEntry entry;
        entry.filename = utf8ToWide(utf8);
        entry.wadFileName = path;
        entry.offset = readInt32(record + 80);
        entry.size = readInt32(record + 84);
        entry.storedSize = readInt32(record + 88);
        const UChar* name = entry.filename.c_str();
        if (entry.offset < 0 || entry.size < 0 || entry.storedSize < 0)
            return fail(formatString(u"entry %s has offset %d, size %d, stored size %d", name, entry.offset, entry.size,
                                     entry.storedSize));
        // Both numbers are known not to be negative here, and the 64-bit sum cannot wrap even when
        // each is near 2^31.
        if (static_cast<int64_t>(entry.offset) + entry.storedSize > fileSize)
            return fail(formatString(u"entry %s (%d bytes at %d) runs past the end of the file", name, entry.storedSize,
                                     entry.offset));
        if (entry.storedSize > entry.size)
            return fail(formatString(u"entry %s stores %d bytes for %d", name, entry.storedSize, entry.size));
        // Ten stored bytes may claim at most 10320. A record with no stored bytes but a size above
        // 0 is refused here too.
        if (entry.isCompressed() && entry.size > static_cast<int64_t>(entry.storedSize) * WAD_MAX_INFLATE_RATIO)
            return fail(
                formatString(u"entry %s cannot inflate from %d to %d bytes", name, entry.storedSize, entry.size));
        // The set keeps its own copy of the name, so moving the entry away afterwards is harmless.
        // A repeated name is dropped only after passing the same checks.
        if (seen.insert(entry.filename).second) entries.push_back(std::move(entry));
    }
    return true;
}

bool WadArchive::parseDirectory(const uint8_t* bytes, size_t length, int64_t fileSize)
{
    entries.clear();
    int32_t count = 0;
    // Passing the short length as the file size makes the header check fail before it touches
    // `bytes`.
    if (length < WAD_HEADER_BYTESIZE) {
        return parseHeader(bytes, static_cast<int64_t>(length), count);
    }
    if (!parseHeader(bytes, fileSize, count)) return false;
    // The header was measured against the whole file; this measures the records against the part
    // in memory, which may be only the front of it.
    if (WAD_HEADER_BYTESIZE + static_cast<size_t>(count) * WADDISKENTRY_BYTESIZE > length)
        return fail(formatString(u"%d records do not fit in %I64d bytes", count, static_cast<long long>(length)));
    return parseRecords(bytes + WAD_HEADER_BYTESIZE, count, fileSize);
}

bool WadArchive::unpackEntry(const WadEntry& entry, const uint8_t* stored, uint8_t* out)
{
    if (!entry.isCompressed()) {
        if (entry.size > 0) std::memcpy(out, stored, static_cast<size_t>(entry.size));
        return true;
    }
    // zlib takes `length` as the room in `out` and returns the number of bytes written. A stream
    // longer than the entry's size therefore fails instead of writing past the buffer.
    uLongf length = static_cast<uLongf>(entry.size);
    int result = uncompress(out, &length, stored, static_cast<uLong>(entry.storedSize));
    if (result != Z_OK)
        return fail(formatString(u"entry %s does not inflate (zlib %d)", entry.filename.c_str(), result));
    // A stream that ends early still returns Z_OK, so only this comparison catches it.
    if (length != static_cast<uLongf>(entry.size))
        return fail(formatString(u"entry %s inflates to %d bytes instead of %d", entry.filename.c_str(),
                                 static_cast<int>(length), entry.size));
    return true;
}

bool WadArchive::readDirectory(FileStream& file, int64_t fileSize)
{
    entries.clear();
    uint8_t header[WAD_HEADER_BYTESIZE] = {};
    int32_t count = 0;
    file.seek(0);
    int32_t got = file.read(header, WAD_HEADER_BYTESIZE);
    // After a short or failed read the number of bytes received stands in for the file size, so
    // the header is reported as too short.
    if (!parseHeader(header, got == WAD_HEADER_BYTESIZE ? fileSize : std::max(got, 0), count)) return false;
    // The header check has bounded `count` by the file size, so this buffer is no larger than the
    // file. The read continues where the header read stopped.
    std::vector<uint8_t> records(static_cast<size_t>(count) * WADDISKENTRY_BYTESIZE);
    if (file.read(records.data(), static_cast<int32_t>(records.size())) != static_cast<int32_t>(records.size()))
        return fail(formatString(u"its %d records cannot be read", count));
    return parseRecords(records.data(), count, fileSize);
}

bool WadArchive::readEntry(FileStream& file, const WadEntry& entry, uint8_t* out)
{
    // Stored bytes are read whole before use: no need to clear the buffer first.
    std::unique_ptr<uint8_t[]> stored;
    uint8_t* target = out;
    if (entry.isCompressed()) {
        stored.reset(new uint8_t[static_cast<size_t>(std::max(entry.storedSize, 1))]);
        target = stored.get();
    }
    // Raw contents land directly in `out`, while a compressed entry goes through the temporary
    // buffer. Entries with no stored bytes skip the read.
    if (entry.storedSize > 0 && file.readAt(target, entry.storedSize, entry.offset) != entry.storedSize)
        return fail(formatString(u"entry %s (%d bytes at %d) cannot be read", entry.filename.c_str(), entry.storedSize,
                                 entry.offset));
    return !entry.isCompressed() || unpackEntry(entry, stored.get(), out);
}

bool WadWriter::storeContents(const uint8_t* data, int32_t size, bool compress, std::vector<uint8_t>& stored,
                              bool& bCompressed)
{
    bCompressed = false;
    if (compress && size > 0) {
        // zlib's own bound: a smaller buffer fails on data that does not compress.
        uLongf compressedSize = compressBound(static_cast<uLong>(size));
        stored.resize(compressedSize);
        if (::compress(stored.data(), &compressedSize, data, static_cast<uLong>(size)) != Z_OK) return false;
        // With 1000 bytes of contents, a 940-byte result is kept and a 960-byte one discarded. A
        // kept stream is thus shorter than its contents, which is how `isCompressed` recognises
        // it.
        if (static_cast<float>(size) * 0.95 > static_cast<float>(compressedSize)) {
            stored.resize(compressedSize);
            bCompressed = true;
            return true;
        }
    }
    stored.assign(data, data + size);
    return true;
}

// Names are not checked until `build`. A name added twice gets two records, of which
// `parseRecords` keeps the first.
void WadWriter::add(const UString& name, std::vector<uint8_t> contents)
{
    items.push_back({name, std::move(contents)});
}

// Everything that can fail happens before `out` is sized, so a false result leaves it empty.
// `items` is kept, but `fillerState` runs on, so a second build by the same writer continues with
// other filler.
bool WadWriter::build(bool compress, std::vector<uint8_t>& out)
{
    out.clear();
    written.clear();
    error.clear();
    const int64_t limit = std::numeric_limits<int32_t>::max();
    if (items.size() > static_cast<size_t>((limit - WAD_HEADER_BYTESIZE) / WADDISKENTRY_BYTESIZE)) {
        error = formatString(u"%d entries are too many for one archive", static_cast<int>(items.size()));
        return false;
    }
    int32_t count = static_cast<int32_t>(items.size());
    std::vector<std::vector<uint8_t>> stored(items.size());
    int64_t totalOffset = WAD_HEADER_BYTESIZE + static_cast<int64_t>(WADDISKENTRY_BYTESIZE) * count;
    std::vector<int64_t> offsets(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        std::string utf8 = wideToUtf8(item.name);
        if (utf8.empty() || static_cast<uint8_t>(utf8[0]) >= 0x80) {
            // A masked name must begin with a byte of 0x80 or more, or readers take it as unmasked.
            error = formatString(u"The name '%s' does not begin with an ASCII character.", item.name.c_str());
            return false;
        }
        if (utf8.size() >= static_cast<size_t>(WADDISKENTRY_FILENAME_BYTESIZE)) {
            error = formatString(u"The name %s does not fit the %d-byte name field "
                                 u"(i->second.filename.length()<WADDISKENTRY_FILENAME_BYTESIZE).",
                                 item.name.c_str(), WADDISKENTRY_FILENAME_BYTESIZE);
            return false;
        }
        // Must precede the cast to 32 bits in the call below.
        if (item.contents.size() > static_cast<size_t>(limit)) {
            error = formatString(u"%s is larger than 2 GiB", item.name.c_str());
            return false;
        }
        bool bCompressed = false;
        if (!storeContents(item.contents.data(), static_cast<int32_t>(item.contents.size()), compress, stored[i],
                           bCompressed)) {
            error =
                formatString(u"Compressing %s failed "
                             u"(compress(pCompressed, &compressedSize, uncompressedData, uncompressedSize) == Z_OK).",
                             item.name.c_str());
            return false;
        }
        // With three records the directory ends at 284, so the first block starts at 288.
        if (totalOffset % 8 != 0) totalOffset += 8 - totalOffset % 8;
        offsets[i] = totalOffset;
        totalOffset += static_cast<int64_t>(stored[i].size());
        if (totalOffset > limit) {
            error = formatString(u"The archive passes 2 GiB at %s", item.name.c_str());
            return false;
        }
    }

    // Zero-filling the whole buffer also fills the alignment gaps, which nothing writes later.
    out.assign(static_cast<size_t>(totalOffset), 0);
    writeInt32(out, 0, WAD_VERSION);
    writeInt32(out, 4, count);
    for (size_t i = 0; i < items.size(); ++i) {
        size_t at = WAD_HEADER_BYTESIZE + i * WADDISKENTRY_BYTESIZE;
        uint8_t* field = out.data() + at;
        for (int b = 0; b < WADDISKENTRY_FILENAME_BYTESIZE; ++b) {
            // The generator steps for all 80 bytes, even those the name then covers, so its state
            // does not depend on name lengths.
            fillerState = fillerState * 214013u + 2531011u;
            field[b] = static_cast<uint8_t>((fillerState >> 16) % 255);
        }
        std::string utf8 = wideToUtf8(items[i].name);
        std::memcpy(field, utf8.c_str(), utf8.size() + 1);
        // Masking comes last because it must cover the name, its zero byte and the filler alike.
        for (int b = 0; b < WADDISKENTRY_FILENAME_BYTESIZE; ++b)
            field[b] ^= WAD_NAME_MASK;

        WadEntry entry;
        entry.filename = items[i].name;
        // These casts lose nothing: the first pass kept every offset and size within 32 bits.
        entry.offset = static_cast<int32_t>(offsets[i]);
        entry.size = static_cast<int32_t>(items[i].contents.size());
        entry.storedSize = static_cast<int32_t>(stored[i].size());
        writeInt32(out, at + 80, entry.offset);
        writeInt32(out, at + 84, entry.size);
        writeInt32(out, at + 88, entry.storedSize);
        if (!stored[i].empty()) std::memcpy(out.data() + offsets[i], stored[i].data(), stored[i].size());
        written.push_back(std::move(entry));
    }
    return true;
}
