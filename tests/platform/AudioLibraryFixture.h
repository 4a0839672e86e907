// What the audio library's tests share: the generated clips read from the build, the level of an
// output channel, and the fixture that starts the library on the loopback output and renders it.
#pragma once

#include "platform/AudioLibrary.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace audiolibrarytest
{

// Gives the loopback tests a started library, three clips and a way to hear the result. SetUp
// starts the library on the loopback output and reads the clips; a test then loads and plays them,
// calls render to move the audio on by a chosen time, and measures the returned samples with rms.
// TearDown undoes this in reverse order. At this rate 16-bit mono takes 44100 bytes per second,
// the figure behind the byte positions in the tests.
constexpr int kRate = 22050;

// Falls back to the working directory when the variable is not set. A clip that cannot be read
// fails the test through EXPECT but still returns an empty vector, because ASSERT cannot be used
// in a function that returns a value.
inline std::vector<uint8_t> readClip(const std::string& name)
{
    const char* dir = std::getenv("KZ5_TEST_BINARY_DIR");
    std::string path = std::string(dir ? dir : ".") + "/tests/data/audio/" + name + ".ogg";
    std::vector<uint8_t> bytes = testsupport::readByteVector(path);
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

// Root mean square of one output channel (0 left, 1 right).
inline double rms(const std::vector<int16_t>& stereo, int channel)
{
    double sum = 0;
    size_t n = stereo.size() / 2;
    for (size_t i = 0; i < n; i++)
        sum += (double)stereo[i * 2 + channel] * stereo[i * 2 + channel];
    return n ? std::sqrt(sum / n) : 0.0;
}

class AudioLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::audio::setLoopbackOutput(true);
        ASSERT_TRUE(BASS_Init(0, kRate, BASS_DEVICE_3D, nullptr, nullptr)) << BASS_ErrorGetCode();
        tone = readClip("tone1s");
        blip = readClip("blip100ms");
        music = readClip("music2s");
    }
    void TearDown() override
    {
        BASS_Free();
        BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 10000);
        BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000);
        platform::audio::setLoopbackOutput(false);
    }

    // Rounds the time to whole frames and makes room for two samples in each: 0.1 s is 2205
    // frames, or 4410 values. renderLoopback takes the count in frames, hence the division by 2.
    std::vector<int16_t> render(double seconds)
    {
        std::vector<int16_t> out((size_t)std::lround(seconds * kRate) * 2);
        EXPECT_TRUE(platform::audio::renderLoopback(out.data(), (int)(out.size() / 2)));
        return out;
    }
    HSAMPLE load(const std::vector<uint8_t>& file, uint32_t max = 4, uint32_t flags = BASS_SAMPLE_OVER_POS)
    {
        HSAMPLE s = BASS_SampleLoad(true, file.data(), 0, (uint32_t)file.size(), max, flags);
        EXPECT_NE(s, 0u) << BASS_ErrorGetCode();
        return s;
    }
    HCHANNEL playOn(HSAMPLE sample)
    {
        HCHANNEL ch = BASS_SampleGetChannel(sample, false);
        EXPECT_NE(ch, 0u) << BASS_ErrorGetCode();
        EXPECT_TRUE(BASS_ChannelPlay(ch, false));
        return ch;
    }

    std::vector<uint8_t> tone, blip, music;
};

} // namespace audiolibrarytest
