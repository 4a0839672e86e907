// Inside the audio library: the library object, its handles and channel table, and the
// decoding and format helpers its parts share.
#include "platform/AudioLibraryState.h"

#include <algorithm>
#include <cmath>

namespace platform::audio_detail
{

// Holds what the rest of the audio library builds on: decoding a whole Ogg Vorbis file to 16-bit
// PCM, a table of how loud the remainder of a sample can get, the single library object, and the
// handles of samples and channels. One bit splits the handles: newHandle keeps it clear and
// ChannelTable sets it, so no number names both a sample and a channel. A channel handle packs its
// slot's generation and index plus one, and find checks both before it gives out a pointer.
int attributeIndex(uint32_t attrib)
{
    switch (attrib) {
    case BASS_ATTRIB_FREQ:
        return ATTR_FREQ;
    case BASS_ATTRIB_VOL:
        return ATTR_VOL;
    case BASS_ATTRIB_PAN:
        return ATTR_PAN;
    default:
        return -1;
    }
}

int decodeWholeFile(const uint8_t* data, size_t size, DecodedSample& out)
{
    OggVorbisDecoder decoder;
    if (!decoder.open(data, size)) return BASS_ERROR_FILEFORM;
    out.channels = decoder.channels();
    out.rate = decoder.rate();
    // Two bytes per sample: stereo allows 67108864 / 4 = 16777216 frames. The loop below checks
    // this before each append, so the limit holds whatever length the file claims.
    const size_t maxFrames = kMaxSampleBytes / (size_t)(2 * out.channels);
    // The length in the file is only a hint: a damaged file may claim anything.
    out.pcm.reserve((size_t)std::min<int64_t>(decoder.totalFrames(), 1 << 20) * out.channels);
    std::vector<int16_t> chunk(4096 * (size_t)out.channels);
    for (;;) {
        long got = decoder.read(chunk.data(), 4096);
        if (got < 0) return BASS_ERROR_FILEFORM;
        if (got == 0) break;
        if (out.pcm.size() / out.channels + (size_t)got > maxFrames) return BASS_ERROR_MEM;
        out.pcm.insert(out.pcm.end(), chunk.begin(), chunk.begin() + got * out.channels);
    }
    if (out.pcm.empty()) return BASS_ERROR_FILEFORM;
    return BASS_OK;
}

std::vector<float> peaksAhead(const DecodedSample& decoded, bool loop)
{
    const size_t channels = (size_t)std::max(1, decoded.channels);
    const size_t frames = decoded.pcm.size() / channels;
    std::vector<float> peaks((frames + kPeakBlockFrames - 1) / kPeakBlockFrames, 0.0f);
    for (size_t i = 0; i < frames; i++)
        for (size_t c = 0; c < channels; c++) {
            float& p = peaks[i / kPeakBlockFrames];
            p = std::max(p, std::abs((float)decoded.pcm[i * channels + c]) / 32768.0f);
        }
    float ahead = 0.0f;
    // Walks backwards carrying the maximum, so block peaks of 0.2, 0.9, 0.4 become 0.9, 0.9, 0.4.
    // Afterwards ahead is the peak of the whole sample.
    for (size_t b = peaks.size(); b-- > 0;)
        peaks[b] = ahead = std::max(ahead, peaks[b]);
    // A loop comes round again to its loudest part.
    if (loop)
        for (float& p : peaks)
            p = ahead;
    return peaks;
}

Library& library()
{
    static Library instance;
    return instance;
}

Library::~Library()
{
    std::unique_lock lock(mutex);
    if (device) closeDevice(lock);
}

const char* Library::intern(const std::string& text)
{
    for (const std::string& s : internedNames)
        if (s == text) return s.c_str();
    // A deque does not move its elements on push_back, so pointers handed out earlier stay valid.
    internedNames.push_back(text);
    return internedNames.back().c_str();
}

uint32_t Library::newHandle()
{
    // Sample handles stay below the channel table's bit.
    do {
        // The mask wraps the count to 0, which is skipped because 0 means no handle; numbers of
        // living samples are skipped too.
        nextHandle = (nextHandle + 1) & ~ChannelTable::HANDLE_BIT;
    } while (nextHandle == 0 || samples.count(nextHandle));
    return nextHandle;
}

Channel* ChannelTable::find(uint32_t handle)
{
    if (!(handle & HANDLE_BIT)) return nullptr;
    // A slot part of 0 wraps to the largest size_t and fails the bounds check below.
    size_t index = (handle & 0xffffu) - 1;
    uint16_t generation = (uint16_t)((handle >> 16) & 0x7fffu);
    if (index >= slots.size() || !slots[index].used || slots[index].generation != generation) return nullptr;
    return &slots[index].channel;
}

uint32_t ChannelTable::add(Channel&& channel)
{
    size_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        // Index plus one must fit in the handle's low 16 bits.
        if (slots.size() >= 0xffff) return 0;
        index = slots.size();
        slots.emplace_back();
    }
    Slot& slot = slots[index];
    // Reuse changes the generation, which makes old handles stale. It runs from 1 to 0x7fff and
    // back to 1; the first channel of a new table gets 0x80010001.
    slot.generation = (uint16_t)((slot.generation + 1) & 0x7fffu);
    if (slot.generation == 0) slot.generation = 1;
    slot.used = true;
    slot.channel = std::move(channel);
    return handleOf(index);
}

void ChannelTable::remove(uint32_t handle)
{
    if (!find(handle)) return;
    size_t index = (handle & 0xffffu) - 1;
    slots[index].used = false;
    // A stream's decoder goes with its channel.
    slots[index].channel.stream.reset();
    freeSlots.push_back((uint32_t)index);
}

void ChannelTable::collectHandles(std::vector<uint32_t>& out) const
{
    out.clear();
    for (size_t i = 0; i < slots.size(); i++)
        if (slots[i].used) out.push_back(handleOf(i));
}

ALenum formatFor(int channels)
{
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

} // namespace platform::audio_detail
