// Music playback through the audio library (decoding, queueing, refilling and mixing, rendered
// through the loopback output) against the simplest way to get the same sound: decoding the file
// with the decoder alone. The ratio is the price of playing a stream over merely decoding it.
// Also the cost of one sound effect's channel: take it, set its pitch, start it and stop it.
#include "platform/AudioLibrary.h"
#include "platform/OggVorbis.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr int RATE = 44100;

const std::vector<uint8_t>& music()
{
    static std::vector<uint8_t> file = [] {
        const size_t frames = RATE * 4;
        std::vector<int16_t> pcm(frames * 2);
        for (size_t i = 0; i < frames; i++) {
            pcm[i * 2] = (int16_t)(8000 * std::sin(0.0627 * (double)i));
            pcm[i * 2 + 1] = (int16_t)(8000 * std::sin(0.0941 * (double)i));
        }
        return platform::encodeOggVorbis(pcm.data(), frames, 2, RATE, 0.4f);
    }();
    return file;
}

struct LoopbackOutput {
    LoopbackOutput()
    {
        platform::audio::setLoopbackOutput(true);
        BASS_Init(0, RATE, 0, nullptr, nullptr);
    }
    ~LoopbackOutput()
    {
        BASS_Free();
        platform::audio::setLoopbackOutput(false);
    }
};

void BM_StreamPlayback100ms(benchmark::State& state)
{
    LoopbackOutput output;
    const std::vector<uint8_t>& file = music();
    HSTREAM stream = BASS_StreamCreateFile(true, file.data(), 0, file.size(), BASS_SAMPLE_LOOP);
    BASS_ChannelPlay(stream, false);
    std::vector<int16_t> out(RATE / 10 * 2);
    for (auto _ : state) {
        platform::audio::renderLoopback(out.data(), RATE / 10);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_StreamPlayback100ms);

void BM_DecodeOnly100ms(benchmark::State& state)
{
    const std::vector<uint8_t>& file = music();
    platform::OggVorbisDecoder decoder;
    decoder.open(file.data(), file.size());
    std::vector<int16_t> out(RATE / 10 * 2);
    for (auto _ : state) {
        if (decoder.read(out.data(), RATE / 10) < RATE / 10) decoder.seek(0);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DecodeOnly100ms);

void BM_SoundEffectChannel(benchmark::State& state)
{
    LoopbackOutput output;
    const std::vector<uint8_t>& file = music();
    HSAMPLE sample = BASS_SampleLoad(true, file.data(), 0, (uint32_t)file.size(), 8, BASS_SAMPLE_OVER_POS);
    for (auto _ : state) {
        HCHANNEL channel = BASS_SampleGetChannel(sample, false);
        BASS_ChannelSetAttribute(channel, BASS_ATTRIB_FREQ, 48000.0f);
        BASS_ChannelPlay(channel, false);
        BASS_ChannelStop(channel);
    }
}
BENCHMARK(BM_SoundEffectChannel);

} // namespace
