// Fuzz target "ogg": the input is a sound file as the game's archives hold them (Ogg Vorbis). It
// is opened from memory, decoded whole, moved to its middle and decoded on, as samples and music
// streams do; anything may be refused, nothing may crash or read past the input.
#include "FuzzTarget.h"

#include "platform/OggVorbis.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

fuzz::Input encodedTone(int channels, size_t frames)
{
    std::vector<int16_t> pcm(frames * channels);
    for (size_t i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            pcm[i * channels + c] = (int16_t)(9000 * std::sin(0.05 * (double)i * (c + 1)));
    return platform::encodeOggVorbis(pcm.data(), frames, channels, 22050, 0.1f);
}

void seedOgg(std::vector<fuzz::Input>& seeds)
{
    seeds.push_back(encodedTone(1, 2205));
    seeds.push_back(encodedTone(2, 1000));
}

void runOgg(const uint8_t* data, size_t size)
{
    platform::OggVorbisDecoder decoder;
    if (!decoder.open(data, size)) return;
    if (decoder.channels() < 1 || decoder.channels() > 2 || decoder.totalFrames() < 0) {
        std::fprintf(stderr, "ogg fuzz: an accepted file reports an impossible layout\n");
        std::abort();
    }
    int16_t buffer[4096 * 2];
    // Bounded: a file decodes to at most this much however long it claims to be.
    for (int chunks = 0; chunks < 256; chunks++)
        if (decoder.read(buffer, 4096) <= 0) break;
    if (decoder.seek(decoder.totalFrames() / 2))
        for (int chunks = 0; chunks < 16; chunks++)
            if (decoder.read(buffer, 4096) <= 0) break;
}

} // namespace

KZ5_FUZZ_TARGET(ogg, seedOgg, runOgg);
