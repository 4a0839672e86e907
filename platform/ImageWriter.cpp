// Encoders for the screenshot files (layouts in ImageWriter.h); JPEG through libjpeg.
#include "platform/ImageWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace platform
{

namespace
{
// Stores the low 16 bits of `v` low byte first, as both formats want: 0x1234 becomes 34 12. It
// overwrites bytes and never grows the vector, so `out` must already reach past `at + 1`.
void put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}
} // namespace

std::vector<uint8_t> encodeBMP(int width, int height, const uint32_t* pixels)
{
    // A width or height of zero passes and gives a file of just the 54-byte header.
    if (width < 0 || height < 0) return {};
    // Rounds up to a multiple of 4: a width of 5 makes 15 bytes, 15 + 3 = 18, and clearing the low
    // two bits leaves 16. The padding byte keeps the zero the vector was filled with.
    size_t rowSize = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> out(54 + rowSize * size_t(height), 0);
    out[0] = 0x42;
    out[1] = 0x4D;
    put32(out, 2, static_cast<uint32_t>(out.size()));
    put32(out, 10, 54);
    put32(out, 14, 40);
    put32(out, 18, static_cast<uint32_t>(width));
    put32(out, 22, static_cast<uint32_t>(height));
    put16(out, 26, 1);
    put16(out, 28, 24);
    for (int row = 0; row < height; ++row) {
        // The source starts at the top and the file at the bottom, so file row 0 takes source row
        // height - 1.
        const uint32_t* src = pixels + size_t(height - 1 - row) * size_t(width);
        uint8_t* dst = out.data() + 54 + size_t(row) * rowSize;
        for (int x = 0; x < width; ++x) {
            dst[x * 3] = static_cast<uint8_t>(src[x]);
            dst[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
            dst[x * 3 + 2] = static_cast<uint8_t>(src[x] >> 16);
        }
    }
    return out;
}

std::vector<uint8_t> encodeTGA(int width, int height, const uint32_t* pixels)
{
    // The header holds each size in 16 bits, where 65536 would be stored as 0.
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return {};
    std::vector<uint8_t> out(18 + size_t(width) * size_t(height) * 4, 0);
    out[2] = 2;
    put16(out, 12, static_cast<uint32_t>(width));
    put16(out, 14, static_cast<uint32_t>(height));
    out[16] = 32;
    out[17] = 0x08;
    for (int row = 0; row < height; ++row) {
        const uint32_t* src = pixels + size_t(height - 1 - row) * size_t(width);
        uint8_t* dst = out.data() + 18 + size_t(row) * size_t(width) * 4;
        // Low byte first turns 0xAARRGGBB into B G R A, so the word needs no shuffling.
        for (int x = 0; x < width; ++x)
            put32(out, size_t(dst - out.data()) + size_t(x) * 4, src[x]);
    }
    return out;
}

namespace
{
// `manager` has to stay the first member: libjpeg hands back only a pointer to it, which
// onJpegError casts to the whole struct.
struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that this handler never returns, and its default one ends the process. The jump
// lands in encodeJPEG's setjmp, which then returns an empty vector.
void onJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}
} // namespace

std::vector<uint8_t> encodeJPEG(int width, int height, const uint32_t* pixels, int quality)
{
    if (width <= 0 || height <= 0) return {};
    jpeg_compress_struct info;
    ErrorExit error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Both vectors are made before setjmp, so a jump out of libjpeg skips no destructor.
    std::vector<uint8_t> row(size_t(width) * 3);
    std::vector<uint8_t> out;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    // Starting from a null buffer, libjpeg allocates the output itself with malloc, hence
    // std::free and not delete.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality then
    // replaces the default tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        // JPEG rows go from the top, so unlike the other two encoders this one does not flip.
        const uint32_t* src = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<uint8_t>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(src[x]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // `buffer` and `size` describe the whole image only after this call, so the copy has to follow
    // it.
    jpeg_finish_compress(&info);
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace platform
