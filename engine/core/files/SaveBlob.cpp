// Building, writing, reading and checking blobs; layout in SaveBlob.h.
#include "engine/core/files/SaveBlob.h"

#include "engine/core/files/FileStream.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/PlatformUtils.h"
#include "engine/core/text/Md5.h"

#include <zlib.h>

#include <cstring>

namespace
{

// A blob read without a known size may still not claim more than this.
constexpr int64_t BLOB_MAX_UNKNOWN_SIZE = 256 << 20;
// Deflate never shrinks data by more than this factor.
constexpr int64_t MAX_INFLATE_RATIO = 1032;

} // namespace

// Lets each check end in a single return statement. It also empties `bytes`, so a caller that
// ignores the result finds no data rather than part of it.
bool SaveBlob::fail(const UString& reason)
{
    bytes.clear();
    error = reason;
    return false;
}

bool SaveBlob::build(const void* data, int32_t size, uint32_t key)
{
    // Cleared before any check, so a failed build leaves nothing that writeFile could write.
    bytes.clear();
    if (size <= 0 || !data) return false;
    // compressBound gives the most room the one-call compress can need. compressedSize goes in as
    // that capacity and comes back as the real length, and the resize below then cuts off the
    // unused tail.
    uLongf compressedSize = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> blob(BLOB_PAYLOAD_OFFSET + compressedSize, 0);
    if (compress(blob.data() + BLOB_PAYLOAD_OFFSET, &compressedSize, static_cast<const Bytef*>(data),
                 static_cast<uLong>(size)) != Z_OK)
        return false;
    blob.resize(BLOB_PAYLOAD_OFFSET + compressedSize);
    uint32_t length = static_cast<uint32_t>(size);
    // Written byte by byte so the file does not depend on the machine's byte order: a length of
    // 1000 (0x3E8) is stored as E8 03 00 00.
    for (int i = 0; i < 4; ++i)
        blob[64 + i] = static_cast<uint8_t>(length >> (8 * i));
    copyToUtf8Field32(*reinterpret_cast<char(*)[32]>(blob.data()), getGameName());
    copyToUtf8Field16(*reinterpret_cast<char(*)[16]>(blob.data() + 32), GAME_VERSION);
    // The digest covers everything from offset 64 on, so the length and the compressed data must
    // be final by now. The name, the version and the digest itself lie before that offset and are
    // not covered.
    md5DigestPrefixed(key, blob.data() + BLOB_HEADER_BYTESIZE, static_cast<long>(blob.size() - BLOB_HEADER_BYTESIZE),
                      blob.data() + 48);
    bytes = std::move(blob);
    return true;
}

bool SaveBlob::writeFile(const UString& path)
{
    if (bytes.empty()) return false;
    return writeUserFile(path, bytes.data(), bytes.size());
}

bool SaveBlob::readFile(const UString& path, uint32_t key, int32_t expectedSize)
{
    bytes.clear();
    error.clear();
    bRefused = false;
    // A save is the game's own file: a link, FIFO or another user's file in its place is refused.
    DiskFile file(path, DiskFile::READ | DiskFile::PRIVATE);
    if (file.bRefused) {
        bRefused = true;
        return fail(file.refusal);
    }
    if (!file.bOpen) return fail(u"the file cannot be opened");
    // Tested before the buffer is allocated, so an oversized file costs neither memory nor reading
    // time.
    if (file.size > maxFileBytes(expectedSize))
        return fail(formatString(u"%d bytes are more than a blob of this kind can hold", file.size));
    std::vector<uint8_t> blob(static_cast<size_t>(file.size));
    if (file.size > 0 && file.read(blob.data(), file.size) != file.size) return fail(u"the file cannot be read");
    return verify(blob.data(), blob.size(), key, expectedSize);
}

int64_t SaveBlob::maxFileBytes(int32_t expectedSize)
{
    // Data that does not compress grows a little in zlib's format, so the limit comes from
    // compressBound and not from expectedSize itself.
    return expectedSize >= 0
               ? BLOB_PAYLOAD_OFFSET + static_cast<int64_t>(compressBound(static_cast<uLong>(expectedSize)))
               : BLOB_PAYLOAD_OFFSET + BLOB_MAX_UNKNOWN_SIZE;
}

bool SaveBlob::verify(const uint8_t* blob, size_t length, uint32_t key, int32_t expectedSize)
{
    bytes.clear();
    error.clear();
    // At least one byte follows the header after this test, so the subtraction below cannot wrap.
    // Whether all four length bytes are there is tested separately.
    if (length <= static_cast<size_t>(BLOB_HEADER_BYTESIZE)) return fail(u"too short for a blob");
    size_t payload = length - BLOB_HEADER_BYTESIZE;
    uint8_t digest[16];
    md5DigestPrefixed(key, blob + BLOB_HEADER_BYTESIZE, static_cast<long>(payload), digest);
    // Compared before the length field is read, so damage is reported as damage and not as an odd
    // length.
    if (!md5Equal(digest, blob + 48))
        return fail(u"the digest does not match (damaged, edited, renamed or from another version)");
    if (payload < 4) return fail(u"no room for the data length");
    uint32_t size = static_cast<uint32_t>(blob[64]) | static_cast<uint32_t>(blob[65]) << 8 |
                    static_cast<uint32_t>(blob[66]) << 16 | static_cast<uint32_t>(blob[67]) << 24;
    size_t compressedSize = payload - 4;
    if (expectedSize >= 0 && size != static_cast<uint32_t>(expectedSize))
        return fail(formatString(u"it holds %u bytes, not the expected %d", size, expectedSize));
    // The claimed length is bounded before memory is reserved for it: 10 compressed bytes may
    // claim at most 10320. Zero is refused because build makes no blob of empty data. The fixed
    // cap applies only when the caller gave no expected size.
    if (size == 0 || (size > BLOB_MAX_UNKNOWN_SIZE && expectedSize < 0) ||
        static_cast<int64_t>(size) > static_cast<int64_t>(compressedSize) * MAX_INFLATE_RATIO)
        return fail(formatString(u"it claims an impossible length of %u bytes", size));
    std::vector<uint8_t> data(size);
    uLongf produced = size;
    int result = uncompress(data.data(), &produced, blob + BLOB_PAYLOAD_OFFSET, static_cast<uLong>(compressedSize));
    // A stream that holds more than `size` bytes makes uncompress fail, but a shorter one still
    // returns Z_OK, so the produced count has to be compared as well.
    if (result != Z_OK || produced != size) return fail(formatString(u"the data does not inflate (zlib %d)", result));
    bytes = std::move(data);
    return true;
}
