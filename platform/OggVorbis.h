// Ogg Vorbis in memory: a decoder that reads a file image without copying it (samples and music
// streams), and an encoder that the content tools and tests use to make clips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform
{

class OggVorbisDecoder
{
public:
    OggVorbisDecoder();
    ~OggVorbisDecoder();
    OggVorbisDecoder(const OggVorbisDecoder&) = delete;
    OggVorbisDecoder& operator=(const OggVorbisDecoder&) = delete;

    // False for anything but a seekable Ogg Vorbis stream of 1 or 2 channels at a sane rate.
    // The bytes must stay in place while the decoder is open.
    bool open(const uint8_t* data, size_t size);
    void close();
    bool isOpen() const;

    int channels() const { return channelCount; }
    int rate() const { return sampleRate; }
    int64_t totalFrames() const { return frameCount; }

    // Fills up to `frames` frames of interleaved 16-bit samples. Returns the frames written, 0 at
    // the end of the data, -1 when the data is damaged beyond recovery.
    long read(int16_t* out, long frames);
    // Moves to a frame between 0 and totalFrames(); false when the data does not allow it.
    bool seek(int64_t frame);

private:
    struct State;
    std::unique_ptr<State> state;
    int channelCount = 0;
    int sampleRate = 0;
    int64_t frameCount = 0;
};

// Encodes interleaved 16-bit samples; quality from -0.1 (smallest) to 1.0 (best). The serial
// number makes the output repeatable. Empty on failure.
std::vector<uint8_t> encodeOggVorbis(const int16_t* samples, size_t frames, int channels, int rate, float quality,
                                     int serial = 0x4b5a35);

} // namespace platform
