// The audio library, heard through the loopback output: what is played, at which pitch, pan and
// volume, when it ends, and how samples, channels and streams keep their limits and positions.
#include "platform/AudioLibrary.h"
#include "platform/OggVorbis.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Plays clips through the loopback output and measures what comes out: level by root mean square,
// pitch by counting zero crossings, and the highest sample for the headroom tests. The fixture
// starts the library and reads the clips, and render moves the audio on by a chosen time, so
// results there do not depend on the clock. The device tests at the end do without the fixture and
// start and free the library themselves. At this rate 16-bit mono takes 44100 bytes per second,
// which the expected positions are built on.
constexpr int kRate = 22050;

// Reads the clip below the directory named by the variable, or below the working directory without
// it. A missing clip is reported with EXPECT and returned empty, since ASSERT does not work in a
// function that returns a value.
std::vector<uint8_t> readClip(const std::string& name)
{
    const char* dir = std::getenv("KZ5_TEST_BINARY_DIR");
    std::string path = std::string(dir ? dir : ".") + "/tests/data/audio/" + name + ".ogg";
    std::vector<uint8_t> bytes = testsupport::readByteVector(path);
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

// Writes the same sine into every channel, so a stereo clip is equally loud on both sides. With an
// amplitude of 12000 its root mean square is about 8485, well above the levels the tests ask for.
std::vector<uint8_t> encodeSine(double freq, double seconds, int channels)
{
    size_t frames = (size_t)(seconds * kRate);
    std::vector<int16_t> pcm(frames * channels);
    for (size_t i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            pcm[i * channels + c] = (int16_t)(12000 * std::sin(2 * M_PI * freq * i / kRate));
    return platform::encodeOggVorbis(pcm.data(), frames, channels, kRate, 0.4f);
}

// Root mean square of one output channel (0 left, 1 right).
double rms(const std::vector<int16_t>& stereo, int channel)
{
    // Summed as double, because the squares of even a few loud 16-bit samples exceed the range of
    // an int.
    double sum = 0;
    size_t n = stereo.size() / 2;
    for (size_t i = 0; i < n; i++)
        sum += (double)stereo[i * 2 + channel] * stereo[i * 2 + channel];
    // An empty buffer counts as silence instead of dividing zero by zero.
    return n ? std::sqrt(sum / n) : 0.0;
}

// Estimates pitch from the left channel: a sine goes from below zero to zero or above once per
// cycle, so 440 Hz over 0.2 s gives about 88. A silent buffer gives 0, as it has no negative
// sample to rise from.
int risingZeroCrossings(const std::vector<int16_t>& stereo)
{
    int count = 0;
    // Starts at the second frame, as each sample is compared with the one a frame earlier, two
    // values back.
    for (size_t i = 2; i < stereo.size(); i += 2)
        if (stereo[i - 2] < 0 && stereo[i] >= 0) count++;
    return count;
}

class AudioLibraryTest : public ::testing::Test
{
protected:
    // The loopback output is chosen before the library starts. If the start fails, ASSERT leaves
    // SetUp at once and googletest skips the test body, but TearDown still runs.
    void SetUp() override
    {
        platform::audio::setLoopbackOutput(true);
        ASSERT_TRUE(BASS_Init(0, kRate, BASS_DEVICE_3D, nullptr, nullptr)) << BASS_ErrorGetCode();
        tone = readClip("tone1s");
        blip = readClip("blip100ms");
        music = readClip("music2s");
    }
    // Frees the library while the clips still exist, as googletest destroys the fixture's members
    // after this. The global volumes are put back to full so that a test that lowered them does
    // not quieten the next.
    void TearDown() override
    {
        BASS_Free();
        BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 10000);
        BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000);
        platform::audio::setLoopbackOutput(false);
    }

    // Turns seconds into whole frames of two samples each: 0.02 s is 441 frames, or 882 values.
    // renderLoopback is given the number of frames, not values.
    std::vector<int16_t> render(double seconds)
    {
        std::vector<int16_t> out((size_t)std::lround(seconds * kRate) * 2);
        EXPECT_TRUE(platform::audio::renderLoopback(out.data(), (int)(out.size() / 2)));
        return out;
    }
    // By default a sample has four channels and may take one back when all are in use. Tests about
    // the limit pass their own count and flags.
    HSAMPLE load(const std::vector<uint8_t>& file, uint32_t max = 4, uint32_t flags = BASS_SAMPLE_OVER_POS)
    {
        HSAMPLE s = BASS_SampleLoad(true, file.data(), 0, (uint32_t)file.size(), max, flags);
        EXPECT_NE(s, 0u) << BASS_ErrorGetCode();
        return s;
    }
    // Passing false allows a channel to be reused when the sample is full, so a handle from an
    // earlier call can become invalid.
    HCHANNEL playOn(HSAMPLE sample)
    {
        HCHANNEL ch = BASS_SampleGetChannel(sample, false);
        EXPECT_NE(ch, 0u) << BASS_ErrorGetCode();
        EXPECT_TRUE(BASS_ChannelPlay(ch, false));
        return ch;
    }

    // Encoded file contents, not decoded audio; each test opens them from memory as a sample or a
    // stream.
    std::vector<uint8_t> tone, blip, music;
};

// Checks the decoded size: one second at 22050 Hz with 2 bytes per sample is 44100 bytes, for the
// sample as well as for the stream.
TEST_F(AudioLibraryTest, GeneratedClipReportsRateAndByteLength)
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
    // Starts at 0, so a call that reports success without writing the value is noticed.
    float freq = 0;
    ASSERT_TRUE(BASS_ChannelGetAttribute(stream, BASS_ATTRIB_FREQ, &freq));
    EXPECT_EQ(freq, 22050.0f);
}

TEST_F(AudioLibraryTest, PlayedSampleIsHeardAndStoppedOneIsSilent)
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
    EXPECT_EQ(rms(stopped, 0), 0.0);
    EXPECT_EQ(rms(stopped, 1), 0.0);
}

// Taking a channel only reserves it; it stays stopped and silent until BASS_ChannelPlay.
TEST_F(AudioLibraryTest, TakenButUnplayedChannelIsSilent)
{
    HCHANNEL ch = BASS_SampleGetChannel(load(tone), false);
    ASSERT_NE(ch, 0u);
    EXPECT_EQ(rms(render(0.1), 0), 0.0);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_STOPPED);
}

// A target below zero asks for a stop at the end of the slide, which frees the channel for the
// sample's next sound.
TEST_F(AudioLibraryTest, VolumeSlideToNegativeTargetStopsChannelWhenItEnds)
{
    HSAMPLE s = load(tone);
    HCHANNEL ch = playOn(s);
    ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, -0.001f, 100));
    std::vector<int16_t> first = render(0.05);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(BASS_ChannelIsSliding(ch, BASS_ATTRIB_VOL));
    float volume = 0;
    ASSERT_TRUE(BASS_ChannelGetAttribute(ch, BASS_ATTRIB_VOL, &volume));
    // Halfway through the 100 ms the volume has gone from 1 to about 0.4995, halfway to -0.001.
    // The tolerance leaves room for updates in steps.
    EXPECT_NEAR(volume, 0.5f, 0.06f);

    render(0.05);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_STOPPED);
    // The channel no longer counts as in use, so it was really released and not merely turned down
    // to nothing.
    EXPECT_EQ(BASS_SampleGetChannels(s, nullptr), 0u);
    render(0.02);
    EXPECT_EQ(rms(render(0.05), 0), 0.0);
}

TEST_F(AudioLibraryTest, SlidesReachTheirTargetAndSettingEndsASlide)
{
    HCHANNEL ch = playOn(load(tone));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_FREQ, 44100.0f, 100));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, 0.0f, 0));
    EXPECT_TRUE(BASS_ChannelIsSliding(ch, BASS_ATTRIB_VOL)); // a 0 ms slide still ends on the next update
    // A little longer than the 100 ms slide, so the last update falls inside the rendered time.
    render(0.11);
    float freq = 0, volume = 1;
    BASS_ChannelGetAttribute(ch, BASS_ATTRIB_FREQ, &freq);
    BASS_ChannelGetAttribute(ch, BASS_ATTRIB_VOL, &volume);
    // Compared exactly: a slide must finish on its target and not on a rounded step beside it.
    EXPECT_EQ(freq, 44100.0f);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_PLAYING); // a slide to exactly 0 does not stop

    ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, 1.0f, 1000));
    ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_VOL, 0.25f));
    EXPECT_FALSE(BASS_ChannelIsSliding(ch, BASS_ATTRIB_VOL));
    render(0.05);
    BASS_ChannelGetAttribute(ch, BASS_ATTRIB_VOL, &volume);
    // The one-second slide towards 1.0 would have raised the volume during these 50 ms. An
    // unchanged 0.25 shows that setting the value cancelled it.
    EXPECT_EQ(volume, 0.25f);
}

TEST_F(AudioLibraryTest, FrequencyAttributeChangesPitch)
{
    struct Row {
        float freq;
        int crossingsIn200ms; // of the 440 Hz tone
    };
    // The pitch follows the ratio to the clip's own rate: 33075 / 22050 = 1.5 turns 88 crossings
    // into 132, and half the rate gives 44. A frequency of 0 stands for the clip's own rate.
    const Row rows[] = {{22050.0f, 88}, {33075.0f, 132}, {11025.0f, 44}, {0.0f, 88}};
    HSAMPLE s = load(tone);
    for (const Row& row : rows) {
        HCHANNEL ch = BASS_SampleGetChannel(s, false);
        ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_FREQ, row.freq));
        ASSERT_TRUE(BASS_ChannelPlay(ch, false));
        render(0.02);
        EXPECT_NEAR(risingZeroCrossings(render(0.2)), row.crossingsIn200ms, 3) << row.freq;
        // Stopped and rendered out, so that this row's tone does not mix with the next one's and
        // disturb the count.
        BASS_ChannelStop(ch);
        render(0.05);
    }
}

// The tone lasts 1 s, or 0.5 s at 44100 Hz. After 0.6 s only the fast channel is over; after 1.1 s
// both are.
TEST_F(AudioLibraryTest, DoubleRateEndsSampleInHalfTheTime)
{
    HSAMPLE s = load(tone);
    HCHANNEL fast = playOn(s);
    // Set after the channel was started, so the new rate has to reach a sound that is already
    // playing.
    BASS_ChannelSetAttribute(fast, BASS_ATTRIB_FREQ, 44100.0f);
    HCHANNEL normal = playOn(s);
    render(0.6);
    EXPECT_EQ(BASS_ChannelIsActive(fast), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelIsActive(normal), BASS_ACTIVE_PLAYING);
    render(0.5);
    EXPECT_EQ(BASS_ChannelIsActive(normal), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_SampleGetChannels(s, nullptr), 0u);
}

TEST_F(AudioLibraryTest, PanMovesAMonoChannel)
{
    struct Row {
        float pan;
        double minLeftOverRight, maxLeftOverRight;
    };
    // The limits mirror each other: hard left must be at least four times as loud on the left,
    // hard right at most a quarter.
    const Row rows[] = {{-1.0f, 4.0, 1e9}, {0.0f, 0.9, 1.1}, {1.0f, 0.0, 0.25}};
    HSAMPLE s = load(tone);
    for (const Row& row : rows) {
        HCHANNEL ch = BASS_SampleGetChannel(s, false);
        ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_PAN, row.pan));
        ASSERT_TRUE(BASS_ChannelPlay(ch, false));
        render(0.02);
        std::vector<int16_t> out = render(0.1);
        // Hard left may leave the right side silent, so the divisor is kept at 1 or more.
        double ratio = rms(out, 0) / std::max(1.0, rms(out, 1));
        EXPECT_GE(ratio, row.minLeftOverRight) << row.pan;
        EXPECT_LE(ratio, row.maxLeftOverRight) << row.pan;
        BASS_ChannelStop(ch);
        render(0.05);
    }
}

TEST_F(AudioLibraryTest, GlobalVolumesScaleSamplesAndStreamsSeparately)
{
    HCHANNEL ch = playOn(load(tone));
    // Skips the first frames, so that the level is measured on a steady tone. The short renders
    // after each volume change do the same for the mixer's fade.
    render(0.02);
    double full = rms(render(0.1), 0);
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 5000));
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 5000u);
    render(0.02);
    // 5000 out of 10000 halves the amplitude, not the loudness as heard.
    EXPECT_NEAR(rms(render(0.1), 0) / full, 0.5, 0.05);
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 0));
    render(0.02);
    EXPECT_EQ(rms(render(0.1), 0), 0.0);
    // A volume of zero silences the channel but does not stop it.
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_PLAYING);

    // The stream volume leaves samples alone and scales music.
    HSTREAM stream = BASS_StreamCreateFile(true, music.data(), 0, music.size(), 0);
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 0));
    ASSERT_TRUE(BASS_ChannelPlay(stream, true));
    EXPECT_EQ(rms(render(0.1), 0), 0.0);
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000));
    render(0.02);
    // The sample volume is still zero, so whatever is heard here comes from the stream.
    EXPECT_GT(rms(render(0.1), 0), 1000.0);

    // 10000 is the highest volume accepted; one more is refused.
    EXPECT_FALSE(BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 10001));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

// With two channels allowed and both playing, a third request takes the one that has played
// longest.
TEST_F(AudioLibraryTest, FullSampleHandsLongestPlayingChannelOver)
{
    HSAMPLE s = load(tone, 2);
    HCHANNEL first = playOn(s);
    // Puts the two starts at different times. Without it neither channel would have played longer.
    render(0.05);
    HCHANNEL second = playOn(s);
    render(0.05);
    HCHANNEL third = BASS_SampleGetChannel(s, false);
    ASSERT_NE(third, 0u);
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);
    // Reads the error of the BASS_ChannelIsActive call just above: the old handle is now invalid,
    // which is more than being stopped.
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelIsActive(second), BASS_ACTIVE_PLAYING);
    HCHANNEL list[2] = {};
    ASSERT_EQ(BASS_SampleGetChannels(s, list), 2u);
    // The list holds the surviving channel first and the new one after it, and includes the new
    // one before it is played.
    EXPECT_EQ(list[0], second);
    EXPECT_EQ(list[1], third);
}

TEST_F(AudioLibraryTest, FullSampleRefusesChannelWithoutOverride)
{
    struct Row {
        uint32_t flags;
        bool onlyNew;
    };
    // The first row has no override flag; the second has it, but onlyNew forbids taking a used
    // channel. Both must leave the playing channel alone.
    const Row rows[] = {{0, false}, {BASS_SAMPLE_OVER_POS, true}};
    for (const Row& row : rows) {
        HSAMPLE s = load(tone, 1, row.flags);
        HCHANNEL first = playOn(s);
        EXPECT_EQ(BASS_SampleGetChannel(s, row.onlyNew), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCHAN);
        EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_PLAYING);
        BASS_SampleFree(s);
        EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);
    }
}

TEST_F(AudioLibraryTest, SampleChannelEndsUnlessItLoops)
{
    HSAMPLE once = load(blip);
    HSAMPLE looped = load(blip, 1, BASS_SAMPLE_LOOP);
    HCHANNEL a = playOn(once);
    HCHANNEL b = playOn(looped);
    // Longer than the blip, so the plain channel has ended and the looped one is in a later pass.
    render(0.25);
    EXPECT_EQ(BASS_ChannelIsActive(a), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_SampleGetChannels(once, nullptr), 0u);
    EXPECT_EQ(BASS_ChannelIsActive(b), BASS_ACTIVE_PLAYING);
    EXPECT_GT(rms(render(0.05), 0), 1000.0);
}

TEST_F(AudioLibraryTest, PauseHoldsOutputAndStartResumesIt)
{
    HCHANNEL ch = playOn(load(tone));
    render(0.2);
    QWORD before = BASS_ChannelGetPosition(ch, BASS_POS_BYTE);
    ASSERT_TRUE(BASS_Pause());
    // The tone had 0.8 s to go. A full second of silence would have used it up if the channel had
    // kept moving while paused.
    EXPECT_EQ(rms(render(1.0), 0), 0.0);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelGetPosition(ch, BASS_POS_BYTE), before);
    ASSERT_TRUE(BASS_Start());
    EXPECT_GT(rms(render(0.1), 0), 2000.0);
    EXPECT_GT(BASS_ChannelGetPosition(ch, BASS_POS_BYTE), before);
}

TEST_F(AudioLibraryTest, StopSilencesEverySampleAndStreamChannel)
{
    HCHANNEL a = playOn(load(tone));
    HCHANNEL b = playOn(load(blip));
    HSTREAM stream = BASS_StreamCreateFile(true, music.data(), 0, music.size(), 0);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    // Shows that the sounds were audible, which gives the silence after the stop its meaning.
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

// Starts half a second into a one-second tone, so 0.6 s of output runs past the end.
TEST_F(AudioLibraryTest, StreamStartsAtAGivenPositionAndEnds)
{
    HSTREAM stream = BASS_StreamCreateFile(true, tone.data(), 0, tone.size(), 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, 22050, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 22050u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    EXPECT_GT(rms(render(0.3), 0), 2000.0);
    // 22050 + 0.3 * 44100 = 35280 bytes. The 1000 bytes allowed either way are about 23 ms.
    EXPECT_NEAR((double)BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 22050 + 0.3 * 44100, 1000);
    render(0.3);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 44100u);

    // Played again after its end, it starts over.
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    render(0.1);
    EXPECT_NEAR((double)BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 0.1 * 44100, 1000);
}

TEST_F(AudioLibraryTest, StreamPositionLimits)
{
    HSTREAM stream = BASS_StreamCreateFile(true, tone.data(), 0, tone.size(), 0);
    EXPECT_TRUE(BASS_ChannelSetPosition(stream, 44100, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 44100u);
    // The end of the clip is a valid position; the next whole 16-bit sample after it is the first
    // that is refused.
    EXPECT_FALSE(BASS_ChannelSetPosition(stream, 44102, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
    // Started at its very end, a stream that does not loop is over at once.
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    render(0.02);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
}

TEST_F(AudioLibraryTest, StoppedStreamResumesWhereItStoppedAndRestartRewinds)
{
    HSTREAM stream = BASS_StreamCreateFile(true, music.data(), 0, music.size(), 0);
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    render(0.5);
    ASSERT_TRUE(BASS_ChannelStop(stream));
    QWORD stoppedAt = BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
    EXPECT_NEAR((double)stoppedAt, 0.5 * 44100, 1000);
    render(0.3);
    // Compared exactly, as rendering must not move a stopped stream.
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), stoppedAt);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);

    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    render(0.2);
    EXPECT_NEAR((double)BASS_ChannelGetPosition(stream, BASS_POS_BYTE), stoppedAt + 0.2 * 44100, 1000);
    // The second argument decides between the two cases: false continued from the stop, true goes
    // back to the beginning.
    ASSERT_TRUE(BASS_ChannelPlay(stream, true));
    render(0.1);
    EXPECT_NEAR((double)BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 0.1 * 44100, 1000);
}

TEST_F(AudioLibraryTest, LoopingStreamPlaysOnPastItsEnd)
{
    HSTREAM stream = BASS_StreamCreateFile(true, music.data(), 0, music.size(), BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    render(2.5);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    // 2.5 s of a two-second clip leave the second pass half a second in, near byte 22050.
    EXPECT_NEAR((double)BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 0.5 * 44100, 1000);
    EXPECT_GT(rms(render(0.1), 0), 1000.0);
}

TEST_F(AudioLibraryTest, StereoClipsPlayAndIgnorePan)
{
    std::vector<uint8_t> stereo = encodeSine(440, 0.5, 2);
    HSAMPLE s = load(stereo);
    BASS_SAMPLE info;
    BASS_SampleGetInfo(s, &info);
    EXPECT_EQ(info.chans, 2u);
    // 11025 frames of 4 bytes each, two 16-bit samples per frame, make 44100.
    EXPECT_EQ(info.length, 0.5 * kRate * 4);
    HCHANNEL ch = BASS_SampleGetChannel(s, false);
    BASS_ChannelSetAttribute(ch, BASS_ATTRIB_PAN, -1.0f);
    BASS_ChannelPlay(ch, false);
    std::vector<int16_t> out = render(0.1);
    EXPECT_GT(rms(out, 1), 1000.0);
    // A mono clip set hard left would be at least four times louder on that side; the stereo clip
    // must stay balanced.
    EXPECT_NEAR(rms(out, 0) / rms(out, 1), 1.0, 0.1);
}

TEST_F(AudioLibraryTest, DamagedFilesAreRefused)
{
    std::vector<uint8_t> badMagic = tone;
    badMagic[0] = 'X';
    const std::string text = "this is not an ogg file at all";
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // From no Ogg data at all to a cut page, a damaged "OggS" mark and its first letter alone;
    // each must give the same error from both functions.
    const Row rows[] = {
        {"text", std::vector<uint8_t>(text.begin(), text.end())},
        {"first 64 bytes", std::vector<uint8_t>(tone.begin(), tone.begin() + 64)},
        {"bad magic", badMagic},
        {"one byte", std::vector<uint8_t>(1, 0x4f)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(BASS_SampleLoad(true, row.bytes.data(), 0, (uint32_t)row.bytes.size(), 1, 0), 0u) << row.name;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM) << row.name;
        EXPECT_EQ(BASS_StreamCreateFile(true, row.bytes.data(), 0, row.bytes.size(), 0), 0u) << row.name;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM) << row.name;
    }
    EXPECT_EQ(BASS_SampleLoad(true, tone.data(), 0, 0, 1, 0), 0u);
    // Here the file is fine and the channel limit of zero is what is refused, with a different
    // error than for a damaged file.
    EXPECT_EQ(BASS_SampleLoad(true, tone.data(), 0, (uint32_t)tone.size(), 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

TEST_F(AudioLibraryTest, CorruptedFilesNeverCrashOrHang)
{
    // Bytes flipped and files cut short all over the clip: each load fails or plays to its end.
    uint32_t random = 12345;
    int samplesLoaded = 0, streamsCreated = 0;
    for (int round = 0; round < 60; round++) {
        std::vector<uint8_t> bytes = music;
        // One to four flips, depending on the round. The generator starts from a fixed seed, so a
        // failing round has the same damage on the next run.
        for (int flips = 0; flips < 1 + round % 4; flips++) {
            random = random * 214013u + 2531011u;
            // Adding 1 keeps the mask from being zero, which would leave the byte as it was.
            bytes[(random >> 8) % bytes.size()] ^= (uint8_t)(1 + (random >> 24) % 255);
        }
        // Rounds 2, 5, 8 and so on also lose their tail. The part kept runs from 1/11, as in round
        // 20, to 10/11, as in round 29.
        if (round % 3 == 2) bytes.resize(bytes.size() * (round % 10 + 1) / 11);
        HSAMPLE s = BASS_SampleLoad(true, bytes.data(), 0, (uint32_t)bytes.size(), 1, 0);
        if (s) {
            samplesLoaded++;
            BASS_SAMPLE info;
            ASSERT_TRUE(BASS_SampleGetInfo(s, &info));
            // Keeps a corrupted file from claiming an enormous decoded size; the limit is 64 MiB.
            EXPECT_LE(info.length, 64u << 20);
            BASS_ChannelPlay(BASS_SampleGetChannel(s, false), false);
        }
        HSTREAM stream = BASS_StreamCreateFile(true, bytes.data(), 0, bytes.size(), 0);
        if (stream) {
            streamsCreated++;
            BASS_ChannelPlay(stream, false);
            // Seeking to the middle tests the decoder on damaged data and leaves about one second
            // at most to play, less than the 1.2 s rendered next.
            BASS_ChannelSetPosition(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE) / 2, BASS_POS_BYTE);
        }
        render(1.2);
        if (stream) {
            EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED) << round;
        }
        if (s) BASS_SampleFree(s);
        // Has to happen in the same round, because the stream was opened from bytes that are
        // destroyed when it ends.
        if (stream) BASS_StreamFree(stream);
    }
    // Some damaged files still open and play (cut ones, damage the decoder takes as an early end).
    EXPECT_GT(samplesLoaded, 0);
    // Guards against a test that passes only because nothing could be opened.
    EXPECT_GT(streamsCreated, 10);
}

TEST_F(AudioLibraryTest, StaleHandlesAreRefused)
{
    HSAMPLE s = load(tone);
    HCHANNEL ch = BASS_SampleGetChannel(s, false);
    HSTREAM stream = BASS_StreamCreateFile(true, tone.data(), 0, tone.size(), 0);
    ASSERT_TRUE(BASS_SampleFree(s));
    ASSERT_TRUE(BASS_StreamFree(stream));
    // Covers a freed sample, a channel that went with its sample, a freed stream and the zero
    // returned by failed calls.
    for (uint32_t handle : {s, ch, stream, 0u}) {
        EXPECT_FALSE(BASS_ChannelPlay(handle, false));
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        EXPECT_FALSE(BASS_ChannelSlideAttribute(handle, BASS_ATTRIB_VOL, 0, 10));
        EXPECT_EQ(BASS_ChannelGetLength(handle, BASS_POS_BYTE), (QWORD)-1);
    }
    EXPECT_FALSE(BASS_SampleFree(s));
    EXPECT_EQ(BASS_SampleGetChannel(s, false), 0u);
    float value = 0;
    // The attribute checks use a channel that exists, so that BASS_ERROR_ILLTYPE can only be about
    // the attribute.
    HCHANNEL live = BASS_SampleGetChannel(load(tone), false);
    EXPECT_FALSE(BASS_ChannelSetAttribute(live, 99, 1.0f));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
    EXPECT_FALSE(BASS_ChannelGetAttribute(live, 0, &value));
}

TEST_F(AudioLibraryTest, InfoDescribesTheOutput)
{
    BASS_INFO info;
    ASSERT_TRUE(BASS_GetInfo(&info));
    EXPECT_EQ(info.freq, (uint32_t)kRate);
    EXPECT_EQ(info.initflags, BASS_DEVICE_3D);
    EXPECT_GT(info.freesam, 16u);
    EXPECT_TRUE(info.flags & DSCAPS_SECONDARY16BIT);
    EXPECT_TRUE(BASS_Update(100));
    EXPECT_GE(BASS_GetCPU(), 0.0f);
    // The fixture has already started the library, and a second start without BASS_Free is refused
    // even for the same device.
    EXPECT_FALSE(BASS_Init(0, kRate, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
}

// ---- headroom: channels together never reach full scale ----

int loudest(const std::vector<int16_t>& stereo, int channel)
{
    // Samples are widened to int before their absolute value is taken, as 32768, the size of the
    // lowest 16-bit sample, does not fit in 16 bits.
    int peak = 0;
    for (size_t i = (size_t)channel; i < stereo.size(); i += 2)
        peak = std::max(peak, std::abs((int)stereo[i]));
    return peak;
}

TEST_F(AudioLibraryTest, ManyChannelsAtOnceStayBelowFullScale)
{
    // Twelve copies of the tone (half of full scale) in step: played as they are, they would add
    // up to several times full scale. The mix stays below full scale from its first frame, and
    // the channels stay loud; music beside them keeps its level while the effects make room.
    struct Row {
        const char* what;
        // From -1 for left to 1 for right. A value above 1 is not a pan but tells the loop to
        // spread the channels across the whole width.
        float pan;
        bool bMusic;
    };
    const Row rows[] = {
        {"in the middle", 0.0f, false},
        {"hard left", -1.0f, false},
        {"spread", 2.0f, false},
        {"hard right over music", 1.0f, true},
    };
    HSAMPLE s = load(tone, 12);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HSTREAM stream = 0;
        double musicAlone = 0;
        if (row.bMusic) {
            stream = BASS_StreamCreateFile(true, music.data(), 0, music.size(), BASS_SAMPLE_LOOP);
            ASSERT_TRUE(BASS_ChannelPlay(stream, false));
            // Measured on the left, while the effects in this row are panned hard right. The left
            // side can then show whether the music itself was turned down.
            musicAlone = rms(render(0.5), 0);
            ASSERT_GT(musicAlone, 1000.0);
        }
        for (int i = 0; i < 12; i++) {
            HCHANNEL ch = BASS_SampleGetChannel(s, false);
            ASSERT_NE(ch, 0u);
            // For the spread row, channel 0 gets -1 and channel 11 gets -1 + 22 / 11 = 1, with the
            // others evenly between them.
            const float pan = row.pan > 1.0f ? -1.0f + 2.0f * (float)i / 11.0f : row.pan;
            ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_PAN, pan));
            ASSERT_TRUE(BASS_ChannelPlay(ch, false));
        }
        std::vector<int16_t> out = render(0.5);
        const int peak = std::max(loudest(out, 0), loudest(out, 1));
        EXPECT_LT(peak, 32767);
        // The highest sample may reach 29491. The lower limit below, 9830, catches a mix that
        // avoids clipping by becoming far too quiet.
        EXPECT_LE(peak, (int)(0.9 * 32768));
        EXPECT_GT(peak, (int)(0.3 * 32768)) << "the effects were turned down further than needed";
        if (row.bMusic) {
            EXPECT_GT(rms(out, 0), 0.9 * musicAlone) << "the music gave way before the effects";
        }
        BASS_Stop();
        if (stream) BASS_StreamFree(stream);
        // Renders out any fade of the stop, so the next row starts from silence.
        render(0.1);
    }
}

TEST_F(AudioLibraryTest, ChannelsStartedIntoAFullMixWaitUntilTheOthersAreDown)
{
    // Two tones fill the left side up to the mix's ceiling. The mixer fades a source to a new
    // gain over its next update, so twelve more started at once would be heard beside the two at
    // their old gain: they wait that long, then start. The library's sources are new, or have
    // played before (and are stopped, not new, as far as the mixer knows).
    for (bool bUsedBefore : {false, true}) {
        SCOPED_TRACE(bUsedBefore ? "sources used before" : "new sources");
        // The fixture's library is replaced in each pass, because sources that have already played
        // would spoil the case with new ones.
        BASS_Free();
        ASSERT_TRUE(BASS_Init(0, kRate, BASS_DEVICE_3D, nullptr, nullptr));
        if (bUsedBefore) {
            // Fourteen blips use as many sources as the two tones and twelve later ones need, and
            // all must have ended before the tones start.
            HSAMPLE blips = load(blip, 14);
            for (int i = 0; i < 14; i++)
                playOn(blips);
            render(0.3);
            ASSERT_EQ(BASS_SampleGetChannels(blips, nullptr), 0u);
        }
        HSAMPLE s = load(tone, 14);
        for (int i = 0; i < 2; i++) {
            HCHANNEL ch = BASS_SampleGetChannel(s, false);
            BASS_ChannelSetAttribute(ch, BASS_ATTRIB_PAN, -1.0f);
            BASS_ChannelPlay(ch, false);
        }
        // The level of the two tones alone, kept for comparison with the level after the other
        // twelve have joined.
        const double two = rms(render(0.1), 0);
        ASSERT_GT(loudest(render(0.1), 0), (int)(0.6 * 32768)) << "two tones should fill the mix";
        for (int i = 0; i < 12; i++) {
            HCHANNEL ch = BASS_SampleGetChannel(s, false);
            BASS_ChannelSetAttribute(ch, BASS_ATTRIB_PAN, -1.0f);
            BASS_ChannelPlay(ch, false);
        }
        // Includes the very first frames after the twelve were started, where old gains and new
        // sounds would overlap.
        std::vector<int16_t> out = render(0.2);
        EXPECT_LE(loudest(out, 0), (int)(0.9 * 32768));
        // They have started within a few hundredths of a second: the tones no longer add up in step.
        const std::vector<int16_t> later(out.begin() + (ptrdiff_t)(0.1 * kRate) * 2, out.end());
        EXPECT_EQ(BASS_SampleGetChannels(s, nullptr), 14u);
        // The level may go up or down, as tones out of step can cancel each other. A change of
        // more than 2 percent shows that the others are heard; the channel count alone does not.
        EXPECT_GT(std::abs(rms(later, 0) - two), 0.02 * two) << "the twelve never started";
    }
}

TEST_F(AudioLibraryTest, ChannelTurnedDownComesBackWhenTheOthersEnd)
{
    // A tone goes on under twelve blips that take its room; when they have ended, it is as loud
    // as it was before them.
    HCHANNEL toneChannel = playOn(load(tone));
    render(0.02);
    const double alone = rms(render(0.2), 0);
    HSAMPLE blips = load(blip, 12);
    for (int i = 0; i < 12; i++)
        playOn(blips);
    render(0.3); // they end
    ASSERT_EQ(BASS_SampleGetChannels(blips, nullptr), 0u);
    // The tone lasts 1 s and all the renders of this test add up to 0.77 s, so it is still playing
    // when it is measured again.
    ASSERT_EQ(BASS_ChannelIsActive(toneChannel), BASS_ACTIVE_PLAYING);
    // Gives the mixer time to bring the tone back up before the second measurement.
    render(0.05);
    EXPECT_NEAR(rms(render(0.2), 0) / alone, 1.0, 0.02);
}

// ---- devices, without the loopback output ----

TEST(AudioLibraryDevices, NoDeviceLeavesOnlyTheSilentOne)
{
    platform::audio::setRealDevicesHidden(true);
    BASS_DEVICEINFO info;
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    EXPECT_STREQ(info.name, "No sound");
    EXPECT_EQ(info.driver, nullptr);
    EXPECT_EQ(info.flags, BASS_DEVICE_ENABLED);
    // Device numbers end after the silent device, and asking beyond them fails with an error,
    // which is how a caller listing devices finds the end.
    EXPECT_FALSE(BASS_GetDeviceInfo(1, &info));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);

    // The default device must not quietly become the silent one: -1 and 1 both fail, and only an
    // explicit 0 starts.
    EXPECT_FALSE(BASS_Init(-1, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
    EXPECT_FALSE(BASS_Init(1, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    ASSERT_TRUE(BASS_Init(0, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    // The flag for a started device is added while the library runs on it.
    EXPECT_EQ(info.flags, BASS_DEVICE_ENABLED | BASS_DEVICE_INIT);
    EXPECT_TRUE(BASS_Free());
    EXPECT_FALSE(BASS_Free());
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    // Undoes the hiding for the tests that follow, as HeadlessDefaultDeviceOpens looks for device
    // 1.
    platform::audio::setRealDevicesHidden(false);
}

// Uses a valid clip, so that BASS_ERROR_INIT can only come from the missing start. The version is
// the one thing asked for here that needs no started device.
TEST(AudioLibraryDevices, CallsBeforeStartAreRefused)
{
    std::vector<uint8_t> tone = readClip("tone1s");
    EXPECT_EQ(BASS_SampleLoad(true, tone.data(), 0, (uint32_t)tone.size(), 1, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_EQ(BASS_StreamCreateFile(true, tone.data(), 0, tone.size(), 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_FALSE(BASS_Pause());
    EXPECT_FALSE(BASS_Start());
    EXPECT_FALSE(BASS_Update(100));
    uint32_t version = BASS_GetVersion();
    EXPECT_GE(version, 0x02040a08u);
}

TEST(AudioLibraryDevices, SilentDevicePlaysInRealTimeAndFeedsStreamsInTheBackground)
{
    // The loopback output is not switched on here, so device 0 is the silent device that runs by
    // the clock.
    ASSERT_TRUE(BASS_Init(0, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    std::vector<uint8_t> blip = readClip("blip100ms");
    std::vector<uint8_t> music = readClip("music2s");
    HSAMPLE s = BASS_SampleLoad(true, blip.data(), 0, (uint32_t)blip.size(), 1, 0);
    ASSERT_NE(s, 0u);
    HCHANNEL ch = BASS_SampleGetChannel(s, false);
    BASS_ChannelPlay(ch, false);
    HSTREAM stream = BASS_StreamCreateFile(true, music.data(), 0, music.size(), 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));

    // Nobody calls BASS_Update here: the library's own thread keeps time and the stream fed,
    // beyond what was decoded when it started.
    const QWORD beyondFirstFill = (QWORD)(0.75 * 44100);
    // Waits for two things: the stream passing 33075 bytes, 0.75 s into the clip, and the blip
    // ending by itself. The checks after it repeat them one by one, so a failure names the
    // condition.
    testsupport::waitUntil([&] {
        return BASS_ChannelGetPosition(stream, BASS_POS_BYTE) >= beyondFirstFill &&
               BASS_ChannelIsActive(ch) == BASS_ACTIVE_STOPPED;
    });
    EXPECT_GE(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), beyondFirstFill);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_STOPPED);
    EXPECT_TRUE(BASS_Free());
}

TEST(AudioLibraryDevices, HeadlessDefaultDeviceOpens)
{
    // Headless runs use OpenAL's null output: a real device that is heard by nobody.
    BASS_DEVICEINFO info;
    ASSERT_TRUE(BASS_GetDeviceInfo(1, &info));
    EXPECT_NE(info.driver, nullptr);
    // The error code is added to the message, as an output that cannot be opened depends on the
    // machine the test runs on.
    ASSERT_TRUE(BASS_Init(-1, 22050, BASS_DEVICE_3D, nullptr, nullptr)) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_Pause());
    ASSERT_TRUE(BASS_Start());
    EXPECT_TRUE(BASS_Free());
}

} // namespace
