// JPEG decoding from bytes held whole in memory, through the system's JPEG library. The
// caller decides the size it accepts and provides the pixel memory (0xAARRGGBB words, rows
// from the top); nothing is read beyond the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform
{

enum class JpegStatus {
    OK,
    LIBRARY_ERROR,          // the library refused the data; `message` holds its text
    DATA_EXHAUSTED,         // the data ended before the image did (or a segment skipped past the end)
    UNSUPPORTED_COMPONENTS, // not 3 colour components (greyscale, CMYK)
    REFUSED,                // the caller's allocator refused the size
    TOO_SHORT,              // the coded data is too short to hold an image of the declared size
};

struct JpegResult {
    JpegStatus status = JpegStatus::OK;
    std::string message;
    int width = 0;
    int height = 0;
    int components = 0;
    // With TOO_SHORT: the fewest bytes of coded data the declared size needs, and what followed the header.
    uint64_t neededBytes = 0;
    uint64_t dataBytes = 0;
};

// Reads the header and, unless `headerOnly`, the pixels. `allocate` is called once with the
// image's size after the header; it returns memory for width × height pixels or null to refuse.
// A size the coded data cannot hold is refused before `allocate` is asked.
JpegResult decodeJPEG(const uint8_t* bytes, size_t size, bool headerOnly,
                      const std::function<uint32_t*(int width, int height)>& allocate);

} // namespace platform
