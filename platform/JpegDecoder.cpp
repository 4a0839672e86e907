// JPEG decoding on the system's JPEG library (release 6b interface). The source manager serves
// the whole buffer at once and never refills it; the library's errors leave through a long
// jump to the frame that set it up, so only plain C state lives between the two.
#include "platform/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace platform
{

namespace
{

struct DecodeErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    JpegStatus status;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto* error = reinterpret_cast<DecodeErrorExit*>(info->err);
    (*info->err->format_message)(info, error->message);
    error->status = JpegStatus::LIBRARY_ERROR;
    std::longjmp(error->jump, 1);
}

// Warnings (corrupt but recoverable data) are not errors for us; the library counts them.
void onMessage(j_common_ptr, int) {}

void initSource(j_decompress_ptr) {}

// Every byte was handed over at the start: a request for more means the data ends early.
boolean fillInputBuffer(j_decompress_ptr info)
{
    auto* error = reinterpret_cast<DecodeErrorExit*>(info->err);
    error->status = JpegStatus::DATA_EXHAUSTED;
    std::longjmp(error->jump, 1);
}

void skipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* src = info->src;
    if (static_cast<unsigned long>(count) > src->bytes_in_buffer) {
        auto* error = reinterpret_cast<DecodeErrorExit*>(info->err);
        error->status = JpegStatus::DATA_EXHAUSTED;
        std::longjmp(error->jump, 1);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr) {}

// Everything the decoding touches after setjmp lives here, in memory the caller owns, so its
// values are defined again after a long jump.
struct DecodeState {
    jpeg_decompress_struct info;
    jpeg_source_mgr source;
    DecodeErrorExit error;
    std::vector<JSAMPLE> row;
    JpegResult result;
    bool bCreated = false;
};

void decodeInto(DecodeState* s, const uint8_t* bytes, size_t size, bool headerOnly,
                const std::function<uint32_t*(int, int)>& allocate)
{
    s->info.err = jpeg_std_error(&s->error.manager);
    s->error.manager.error_exit = onError;
    s->error.manager.emit_message = onMessage;
    s->error.status = JpegStatus::OK;
    s->error.message[0] = '\0';
    if (setjmp(s->error.jump)) {
        s->result.status = s->error.status;
        s->result.message = s->error.message;
        return;
    }
    jpeg_create_decompress(&s->info);
    s->bCreated = true;
    s->source.init_source = initSource;
    s->source.fill_input_buffer = fillInputBuffer;
    s->source.skip_input_data = skipInputData;
    s->source.resync_to_restart = jpeg_resync_to_restart;
    s->source.term_source = termSource;
    s->source.next_input_byte = bytes;
    s->source.bytes_in_buffer = size;
    s->info.src = &s->source;

    jpeg_read_header(&s->info, TRUE);
    s->result.width = static_cast<int>(s->info.image_width);
    s->result.height = static_cast<int>(s->info.image_height);
    s->result.components = s->info.num_components;
    if (headerOnly) return;

    // Huffman coding spends at least one bit on the DC term of every 8 x 8 block of every
    // component; the library fills blocks missing at the end of the data with grey instead of
    // failing, so a few hundred bytes could otherwise claim an image of many megabytes.
    // Arithmetic coding has no such floor: its size is left to the caller's limit.
    if (!s->info.arith_code) {
        uint64_t blocks = 0;
        for (int c = 0; c < s->info.num_components; ++c)
            blocks += uint64_t(s->info.comp_info[c].width_in_blocks) * s->info.comp_info[c].height_in_blocks;
        if (s->source.bytes_in_buffer < blocks / 8) {
            s->result.status = JpegStatus::TOO_SHORT;
            s->result.neededBytes = blocks / 8;
            s->result.dataBytes = s->source.bytes_in_buffer;
            return;
        }
    }
    // The size is the caller's to accept before the library allocates anything for the image.
    const int width = s->result.width;
    const int height = s->result.height;
    uint32_t* pixels = allocate(width, height);
    if (!pixels) {
        s->result.status = JpegStatus::REFUSED;
        return;
    }
    jpeg_start_decompress(&s->info);
    s->result.components = s->info.output_components;
    if (s->info.output_components != 3 || int(s->info.output_width) != width || int(s->info.output_height) != height) {
        s->result.status = JpegStatus::UNSUPPORTED_COMPONENTS;
        return;
    }
    s->row.resize(size_t(width) * 3);
    while (s->info.output_scanline < s->info.output_height) {
        const size_t y = s->info.output_scanline;
        JSAMPROW rows[1] = {s->row.data()};
        if (jpeg_read_scanlines(&s->info, rows, 1) != 1) {
            s->result.status = JpegStatus::DATA_EXHAUSTED;
            return;
        }
        uint32_t* out = pixels + y * size_t(width);
        const JSAMPLE* in = s->row.data();
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = 0xFF000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | uint32_t(in[2]);
    }
    jpeg_finish_decompress(&s->info);
}

} // namespace

JpegResult decodeJPEG(const uint8_t* bytes, size_t size, bool headerOnly,
                      const std::function<uint32_t*(int width, int height)>& allocate)
{
    DecodeState state;
    std::memset(&state.info, 0, sizeof(state.info));
    std::memset(&state.source, 0, sizeof(state.source));
    decodeInto(&state, bytes, size, headerOnly, allocate);
    if (state.bCreated) jpeg_destroy_decompress(&state.info);
    return state.result;
}

} // namespace platform
