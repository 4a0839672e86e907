// The audio library's samples heard through the loopback output: what a clip reports, what is
// played and when it ends, how a full sample hands its channels over or refuses one, looping, the
// output paused and stopped, and stereo clips.
#include "platform/AudioLibrary.h"
#include "platform/OggVorbis.h"
#include "tests/platform/AudioLibraryFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace audiolibrarytest;

namespace
{

// Plays samples and judges them by the level of the rendered output, the channel's state and its
// byte position. Time passes through render, so each test sets up its channels, renders long
// enough for the effect to show and then measures. The sine encoder serves the stereo test: it
// writes the same wave into every channel, so left and right start out equally loud.
std::vector<uint8_t> encodeSine(double freq, double seconds, int channels)
{
    size_t frames = (size_t)(seconds * kRate);
    std::vector<int16_t> pcm(frames * channels);
    for (size_t i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            pcm[i * channels + c] = (int16_t)(12000 * std::sin(2 * M_PI * freq * i / kRate));
    return platform::encodeOggVorbis(pcm.data(), frames, channels, kRate, 0.4f);
}

using AudioLibraryPlaybackTest = AudioLibraryTest;

// One second of 16-bit mono at 22050 Hz is 22050 * 2 = 44100 bytes. The sample and the stream
// opened from the same file must agree on it.
TEST_F(AudioLibraryPlaybackTest, GeneratedClipReportsRateAndByteLength)
{
    HSAMPLE s = load(tone);
    BASS_SAMPLE info;
    ASSERT_TRUE(BASS_SampleGetInfo(s, &info));
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_EQ(info.length, 44100u);
    EXPECT_EQ(info.chans, 1u);

    HSTREAM stream = BASS_StreamCreateFile(true, tone.data(), 0, tone.size(), 0);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), 44100u);
    float freq = 0;
    ASSERT_TRUE(BASS_ChannelGetAttribute(stream, BASS_ATTRIB_FREQ, &freq));
    EXPECT_EQ(freq, 22050.0f);
}

TEST_F(AudioLibraryPlaybackTest, PlayedSampleIsHeardAndStoppedOneIsSilent)
{
    HCHANNEL ch = playOn(load(tone));
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_PLAYING);
    std::vector<int16_t> playing = render(0.1);
    EXPECT_GT(rms(playing, 0), 2000.0);
    EXPECT_GT(rms(playing, 1), 2000.0);

    ASSERT_TRUE(BASS_ChannelStop(ch));
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_STOPPED);
    render(0.02); // lets the mixer finish any fade of the stop
    std::vector<int16_t> stopped = render(0.1);
    // The level must be exactly zero, so even a faint remainder of the tone fails.
    EXPECT_EQ(rms(stopped, 0), 0.0);
    EXPECT_EQ(rms(stopped, 1), 0.0);
}

TEST_F(AudioLibraryPlaybackTest, TakenButUnplayedChannelIsSilent)
{
    HCHANNEL ch = BASS_SampleGetChannel(load(tone), false);
    ASSERT_NE(ch, 0u);
    EXPECT_EQ(rms(render(0.1), 0), 0.0);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_STOPPED);
}

// Covers a sample at its channel limit whose flags let it take a channel back.
TEST_F(AudioLibraryPlaybackTest, FullSampleHandsLongestPlayingChannelOver)
{
    HSAMPLE s = load(tone, 2);
    HCHANNEL first = playOn(s);
    // The render between the two starts gives the first channel a longer playing time, which makes
    // it the one to be handed over.
    render(0.05);
    HCHANNEL second = playOn(s);
    render(0.05);
    HCHANNEL third = BASS_SampleGetChannel(s, false);
    ASSERT_NE(third, 0u);
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);
    // The code belongs to the BASS_ChannelIsActive call just above: the handle of the channel
    // handed over is no longer valid. Another library call in between could change it.
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelIsActive(second), BASS_ACTIVE_PLAYING);
    HCHANNEL list[2] = {};
    ASSERT_EQ(BASS_SampleGetChannels(s, list), 2u);
    EXPECT_EQ(list[0], second);
    // The third channel counts as in use although it was only taken and not played.
    EXPECT_EQ(list[1], third);
}

TEST_F(AudioLibraryPlaybackTest, FullSampleRefusesChannelWithoutOverride)
{
    struct Row {
        uint32_t flags;
        bool onlyNew;
    };
    // There are two ways to be refused: the sample has no override flag, or it has one but the
    // caller insists on a new channel.
    const Row rows[] = {{0, false}, {BASS_SAMPLE_OVER_POS, true}};
    for (const Row& row : rows) {
        HSAMPLE s = load(tone, 1, row.flags);
        HCHANNEL first = playOn(s);
        EXPECT_EQ(BASS_SampleGetChannel(s, row.onlyNew), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCHAN);
        EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_PLAYING);
        BASS_SampleFree(s);
        // Freeing the sample also ends the channels that belong to it.
        EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);
    }
}

TEST_F(AudioLibraryPlaybackTest, SampleChannelEndsUnlessItLoops)
{
    HSAMPLE once = load(blip);
    HSAMPLE looped = load(blip, 1, BASS_SAMPLE_LOOP);
    HCHANNEL a = playOn(once);
    HCHANNEL b = playOn(looped);
    // A quarter of a second is longer than the blip, so the single one is over while the looped
    // one has started again.
    render(0.25);
    EXPECT_EQ(BASS_ChannelIsActive(a), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_SampleGetChannels(once, nullptr), 0u);
    EXPECT_EQ(BASS_ChannelIsActive(b), BASS_ACTIVE_PLAYING);
    EXPECT_GT(rms(render(0.05), 0), 1000.0);
}

TEST_F(AudioLibraryPlaybackTest, PauseHoldsOutputAndStartResumesIt)
{
    HCHANNEL ch = playOn(load(tone));
    render(0.2);
    QWORD before = BASS_ChannelGetPosition(ch, BASS_POS_BYTE);
    ASSERT_TRUE(BASS_Pause());
    // The tone had 0.8 s left when it was paused. Rendering a full second would have ended it if
    // its position still moved.
    EXPECT_EQ(rms(render(1.0), 0), 0.0);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelGetPosition(ch, BASS_POS_BYTE), before);
    ASSERT_TRUE(BASS_Start());
    EXPECT_GT(rms(render(0.1), 0), 2000.0);
    EXPECT_GT(BASS_ChannelGetPosition(ch, BASS_POS_BYTE), before);
}

TEST_F(AudioLibraryPlaybackTest, StopSilencesEverySampleAndStreamChannel)
{
    HCHANNEL a = playOn(load(tone));
    HCHANNEL b = playOn(load(blip));
    HSTREAM stream = BASS_StreamCreateFile(true, music.data(), 0, music.size(), 0);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    // Makes sure something is heard first, as the silence after the stop would otherwise prove
    // nothing.
    EXPECT_GT(rms(render(0.05), 0), 2000.0);
    ASSERT_TRUE(BASS_Stop());
    for (uint32_t ch : {a, b, stream})
        EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_STOPPED) << ch;
    EXPECT_EQ(rms(render(0.2), 0), 0.0);
    // A new sound plays as before.
    ASSERT_TRUE(BASS_Start());
    playOn(load(tone));
    EXPECT_GT(rms(render(0.1), 0), 2000.0);
}

TEST_F(AudioLibraryPlaybackTest, StereoClipsPlayAndIgnorePan)
{
    std::vector<uint8_t> stereo = encodeSine(440, 0.5, 2);
    HSAMPLE s = load(stereo);
    BASS_SAMPLE info;
    BASS_SampleGetInfo(s, &info);
    EXPECT_EQ(info.chans, 2u);
    // 0.5 s is 11025 frames, and a stereo frame of 16-bit samples takes 4 bytes, which gives
    // 44100.
    EXPECT_EQ(info.length, 0.5 * kRate * 4);
    HCHANNEL ch = BASS_SampleGetChannel(s, false);
    // Hard left would all but empty the right side for a mono clip. Here both sides must stay
    // within a tenth of each other.
    BASS_ChannelSetAttribute(ch, BASS_ATTRIB_PAN, -1.0f);
    BASS_ChannelPlay(ch, false);
    std::vector<int16_t> out = render(0.1);
    EXPECT_GT(rms(out, 1), 1000.0);
    EXPECT_NEAR(rms(out, 0) / rms(out, 1), 1.0, 0.1);
}

} // namespace
