// A whole file the game writes into its data folder and must be able to trust when it reads
// it back: zlib-compressed data sealed with an MD5 digest over a key made from the file's
// name and the program's version, so a copied, foreign-version, damaged or edited file reads
// as invalid. The stored length is compared with what the caller expects before inflating.
//
//   offset  size  field
//   0       32    name: "KZ5", UTF-8 ended by a zero byte (not checked by readers)
//   32      16    version: "0.01BETA", UTF-8 ended by a zero byte (not checked by readers)
//   48      16    MD5 of the 4-byte little-endian key followed by every byte from offset 64 on
//   64      4     unsigned little-endian length of the uncompressed data
//   68      rest  zlib stream (one-call compress, default level) of the data
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>
#include <vector>

constexpr int32_t BLOB_HEADER_BYTESIZE = 64;
constexpr int32_t BLOB_PAYLOAD_OFFSET = 68;

class SaveBlob
{
public:
    // Makes the blob in memory; false (and nothing held) when size is 0 or compression fails.
    bool build(const void* data, int32_t size, uint32_t key);
    // Writes the whole blob through a temporary file and a rename; false (logged) on failure
    // or when no blob is held.
    bool writeFile(const UString& path);
    // Reads and checks a whole file. With `expectedSize` 0 or more, a blob that holds any
    // other length is refused before anything is inflated, and a file longer than such a
    // blob can be is refused before it is read.
    bool readFile(const UString& path, uint32_t key, int32_t expectedSize = -1);
    // The longest file that can hold a blob of `expectedSize` bytes (any size when negative).
    static int64_t maxFileBytes(int32_t expectedSize);
    // Checks a blob held in memory; when it is valid, `bytes` holds its uncompressed data.
    bool verify(const uint8_t* blob, size_t length, uint32_t key, int32_t expectedSize = -1);

    // The blob after `build`; the uncompressed data after a successful read.
    std::vector<uint8_t> bytes;
    // Why the last read or check failed.
    UString error;
    // The last read found something other than a regular file of ours at the path.
    bool bRefused = false;

private:
    bool fail(const UString& reason);
};
