// Ogg Vorbis decoding from memory and encoding, on libvorbisfile and libvorbisenc.
#include "platform/OggVorbis.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace platform
{

namespace
{

// Decodes Ogg Vorbis from a byte buffer the caller owns, and encodes 16-bit samples into a new
// one. Opening wraps the buffer in a cursor that libvorbisfile reads and seeks through C
// callbacks. The cursor and the library's file object live together in the decoder's state, and
// reading and seeking need that state to exist. The encoder shares nothing with the decoder and
// runs from setup to teardown in one call.
struct MemorySource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

// Follows fread: only whole items are copied and counted. With 10 bytes left, a size of 4 and a
// count of 5, it copies 8 bytes, returns 2 and leaves 2 unread.
size_t memoryRead(void* ptr, size_t size, size_t count, void* source)
{
    auto* m = static_cast<MemorySource*>(source);
    if (size == 0 || count == 0) return 0;
    size_t available = (m->size - m->pos) / size;
    size_t n = std::min(count, available);
    std::memcpy(ptr, m->data + m->pos, n * size);
    m->pos += n * size;
    return n;
}

int memorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* m = static_cast<MemorySource*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = (ogg_int64_t)m->pos;
    else if (whence == SEEK_END)
        base = (ogg_int64_t)m->size;
    else if (whence != SEEK_SET)
        return -1;
    ogg_int64_t target = base + offset;
    // The end itself is a valid position, since the library seeks there to learn the length.
    // Refusing anything beyond keeps `pos` at or below `size`, so the unsigned subtraction in
    // memoryRead cannot wrap.
    if (target < 0 || target > (ogg_int64_t)m->size) return -1;
    m->pos = (size_t)target;
    return 0;
}

long memoryTell(void* source)
{
    return (long)static_cast<MemorySource*>(source)->pos;
}

// The null entry is the close callback: the bytes belong to the caller, so ov_clear has nothing to
// close.
const ov_callbacks kMemoryCallbacks = {memoryRead, memorySeek, nullptr, memoryTell};

} // namespace

// The library keeps a pointer to `source`, so both members sit in one heap object whose address
// survives the move of the unique_ptr.
struct OggVorbisDecoder::State {
    MemorySource source;
    OggVorbis_File file;
    int bitstream = 0;
};

OggVorbisDecoder::OggVorbisDecoder() = default;

OggVorbisDecoder::~OggVorbisDecoder()
{
    close();
}

bool OggVorbisDecoder::isOpen() const
{
    return state != nullptr;
}

void OggVorbisDecoder::close()
{
    // Must come before the reset: destroying the state frees only the struct, not the memory the
    // library allocated behind `file`.
    if (state) ov_clear(&state->file);
    state.reset();
    channelCount = sampleRate = 0;
    frameCount = 0;
}

bool OggVorbisDecoder::open(const uint8_t* data, size_t size)
{
    close();
    if (!data || size == 0) return false;
    auto s = std::make_unique<State>();
    s->source = MemorySource{data, size, 0};
    // On failure the library clears the file itself.
    if (ov_open_callbacks(&s->source, &s->file, nullptr, 0, kMemoryCallbacks) < 0) return false;
    // Stored only after a successful open, so close() never clears a file that the library has
    // already cleared.
    state = std::move(s);
    vorbis_info* info = ov_info(&state->file, -1);
    ogg_int64_t total = ov_pcm_total(&state->file, -1);
    // Chained files whose links differ in layout would change format mid-stream: refused.
    bool sameLayout = true;
    for (long link = 1; info && link < ov_streams(&state->file); link++) {
        vorbis_info* other = ov_info(&state->file, (int)link);
        if (!other || other->channels != info->channels || other->rate != info->rate) sameLayout = false;
    }
    if (!info || !ov_seekable(&state->file) || total < 0 || info->channels < 1 || info->channels > 2 ||
        info->rate < 1000 || info->rate > 192000 || !sameLayout) {
        close();
        return false;
    }
    channelCount = info->channels;
    sampleRate = (int)info->rate;
    frameCount = total;
    return true;
}

long OggVorbisDecoder::read(int16_t* out, long frames)
{
    if (!state || frames <= 0) return state ? 0 : -1;
    long written = 0;
    int holes = 0;
    while (written < frames) {
        // Counted in bytes, two per sample: 1000 stereo frames are 4000 bytes. The cap below keeps
        // the request within an int, and the loop asks again because ov_read may return less than
        // it was asked for.
        long bytes = (frames - written) * channelCount * 2;
        long got = ov_read(&state->file, reinterpret_cast<char*>(out + written * channelCount),
                           (int)std::min(bytes, 1L << 20), 0, 2, 1, &state->bitstream);
        if (got == OV_HOLE) {
            // A gap in the data: skip it, but give up on a file that is nothing but gaps.
            if (++holes > 64) return written ? written : -1;
            continue;
        }
        // Frames already decoded are handed over before an error is reported.
        if (got < 0) return written ? written : -1;
        if (got == 0) break;
        written += got / (channelCount * 2);
    }
    return written;
}

bool OggVorbisDecoder::seek(int64_t frame)
{
    if (!state || frame < 0 || frame > frameCount) return false;
    // Seeking to `frameCount` is allowed and leaves the next read at the end of the data.
    return ov_pcm_seek(&state->file, frame) == 0;
}

std::vector<uint8_t> encodeOggVorbis(const int16_t* samples, size_t frames, int channels, int rate, float quality,
                                     int serial)
{
    std::vector<uint8_t> out;
    if (channels < 1 || channels > 2 || rate < 1000) return out;

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, std::clamp(quality, -0.1f, 1.0f)) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    ogg_page page;
    ogg_packet packet;
    // The page points into memory owned by the stream, valid only until the next call on it, so
    // each page is copied out at once.
    auto writePage = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
    // Vorbis fixes this order of the three header packets, and a decoder needs them before any
    // audio.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    // The headers end on a page of their own, as players expect.
    while (ogg_stream_flush(&os, &page))
        writePage();

    const size_t chunk = 1024;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        size_t n = std::min(chunk, frames - done);
        if (n == 0) {
            // A count of zero tells the encoder that the input has ended, so that it marks its
            // last packet. 2500 frames go in as 1024, 1024, 452 and then 0.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, (int)n);
            for (size_t i = 0; i < n; i++)
                for (int c = 0; c < channels; c++)
                    buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, (int)n);
            done += n;
        }
        // One chunk may complete no block or several, so blocks are drained until the encoder
        // wants more input.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (!eos && ogg_stream_pageout(&os, &page)) {
                    writePage();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Ends the loop when no page carried the end mark; `n` stays 0 from here on.
        if (n == 0 && !eos) {
            // Everything was written; flush what is left.
            while (ogg_stream_flush(&os, &page))
                writePage();
            eos = true;
        }
    }

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

} // namespace platform
