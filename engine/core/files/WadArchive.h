// WAD archives: the versioned directory of named entries, each stored raw or zlib-compressed,
// that holds the game's shipped data. Reading checks every record against the archive's size
// before anything is used, so a damaged archive gives one clear error naming the file.
//
// Archive (integers 32-bit signed little-endian):
//   offset        size        field
//   0             4           wadVersion, always 2
//   4             4           count of directory records
//   8             92 * count  records (below)
//   8 + 92*count  rest        entry data; each block starts at a multiple of 8, gaps zero-filled
// Record (92 bytes):
//   0             80          name: UTF-8 ended by a zero byte, filler after it; all 80 bytes
//                             masked by exclusive-or with WAD_NAME_MASK (a record whose first
//                             byte is below 0x80 is read unmasked)
//   80            4           offset of the stored bytes from the start of the file
//   84            4           size of the contents
//   88            4           stored size; smaller than the size means a zlib stream
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>
#include <vector>

class FileStream;

constexpr int32_t WAD_VERSION = 2;
constexpr int WAD_HEADER_BYTESIZE = 8;
constexpr int WADDISKENTRY_FILENAME_BYTESIZE = 80;
constexpr int WADDISKENTRY_BYTESIZE = 92;
constexpr uint8_t WAD_NAME_MASK = 0xA7;
// Deflate never shrinks data by more than this factor; a record that claims more is damaged
// and must not make us allocate its claimed size.
constexpr int64_t WAD_MAX_INFLATE_RATIO = 1032;

// One entry of a directory in memory.
struct WadEntry {
    UString filename;
    UString wadFileName;
    int32_t offset = 0;
    int32_t size = 0;
    int32_t storedSize = 0;

    bool isCompressed() const { return storedSize != size; }
};

// Reads and checks the directory of one archive. The path names the archive in every error
// and becomes each entry's `wadFileName`.
class WadArchive
{
public:
    explicit WadArchive(const UString& path) : path(path) {}

    // Checks the 8-byte header against the archive size and gives the record count.
    bool parseHeader(const uint8_t* header, int64_t fileSize, int32_t& count);
    // Decodes `count` records (92 bytes each) and checks each against the archive size.
    // Entries are kept in record order; a name given twice keeps its first record.
    bool parseRecords(const uint8_t* records, int32_t count, int64_t fileSize);
    // Both steps over an archive held whole (or at least its header and records) in memory.
    bool parseDirectory(const uint8_t* bytes, size_t length, int64_t fileSize);

    // Turns an entry's stored bytes into its contents (`size` bytes at `out`).
    bool unpackEntry(const WadEntry& entry, const uint8_t* stored, uint8_t* out);

    // The same over an open archive file of `fileSize` bytes, read from its start. Buffers are
    // bounded by the file: the checks run before anything of a claimed size is allocated.
    bool readDirectory(FileStream& file, int64_t fileSize);
    // Fills `out`, which holds the entry's `size` bytes.
    bool readEntry(FileStream& file, const WadEntry& entry, uint8_t* out);

    // The name of a record with the mask removed when it is masked, up to its zero byte.
    // False when the 80 bytes hold no zero byte.
    static bool decodeName(const uint8_t* field, std::string& utf8);

    UString path;
    std::vector<WadEntry> entries;
    UString error;

private:
    bool fail(const UString& reason);
};

// Lays out and writes an archive: the same records, masking, alignment and compression
// rule for the engine's archive-building mode and for the archive tool.
class WadWriter
{
public:
    // The stored bytes of one file: deflated when that saves more than 5 %, else the
    // contents themselves. False when zlib fails.
    static bool storeContents(const uint8_t* data, int32_t size, bool compress, std::vector<uint8_t>& stored,
                              bool& bCompressed);

    // Adds one file; the archive keeps the order of the calls.
    void add(const UString& name, std::vector<uint8_t> contents);
    // Builds the whole archive. False (with `error`) when a name does not fit its field, an
    // entry or the archive passes 2 GiB, or zlib fails.
    bool build(bool compress, std::vector<uint8_t>& out);

    struct Item {
        UString name;
        std::vector<uint8_t> contents;
    };
    std::vector<Item> items;
    // The records as written by the last build, in order.
    std::vector<WadEntry> written;
    // State of the generator that fills the unused bytes of each name field; a fixed start
    // keeps archives built from the same files byte-identical.
    uint32_t fillerState = 0;
    UString error;
};
