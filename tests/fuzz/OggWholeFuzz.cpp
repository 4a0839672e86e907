// Fuzz target "oggwhole": the input is a sound sample's file, decoded whole into memory the way
// the audio library loads a sample. A file may be refused; an accepted one has a usable layout and
// whole frames, and never more than the library's size limit.
#include "FuzzTarget.h"

#include "platform/AudioLibraryState.h"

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
            pcm[i * channels + c] = (int16_t)(7000 * std::sin(0.03 * (double)i * (c + 2)));
    return platform::encodeOggVorbis(pcm.data(), frames, channels, 11025, 0.0f);
}

void seedOggWhole(std::vector<fuzz::Input>& seeds)
{
    seeds.push_back(encodedTone(1, 1500));
    seeds.push_back(encodedTone(2, 700));
}

void runOggWhole(const uint8_t* data, size_t size)
{
    using namespace platform::audio_detail;
    DecodedSample sample;
    if (decodeWholeFile(data, size, sample) != BASS_OK) return;
    if (sample.channels < 1 || sample.channels > 2 || sample.rate <= 0 || sample.pcm.empty() ||
        sample.pcm.size() % size_t(sample.channels) != 0 || sample.pcm.size() * 2 > kMaxSampleBytes) {
        std::fprintf(stderr, "oggwhole fuzz: an accepted sample has an impossible layout\n");
        std::abort();
    }
}

} // namespace

KZ5_FUZZ_TARGET(oggwhole, seedOggWhole, runOggWhole);
