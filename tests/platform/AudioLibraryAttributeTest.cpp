// A channel's attributes heard through the loopback output: volume and pitch slides and their ends,
// pitch, pan, and the global volumes of samples and streams.
#include "platform/AudioLibrary.h"
#include "tests/platform/AudioLibraryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace audiolibrarytest;

namespace
{

// Counts the cycles in the left channel. Samples are interleaved, so even indices are left and i -
// 2 is the previous left sample; a step from below zero to zero or above counts once per cycle.
// 440 Hz over 0.2 s gives about 88. Silence, an empty buffer or a single frame gives 0.
int risingZeroCrossings(const std::vector<int16_t>& stereo)
{
    int count = 0;
    for (size_t i = 2; i < stereo.size(); i += 2)
        if (stereo[i - 2] < 0 && stereo[i] >= 0) count++;
    return count;
}

using AudioLibraryAttributeTest = AudioLibraryTest;

// The slide runs from full volume to just below zero in 100 ms. The first 50 ms check the halfway
// state, the next 50 ms bring the slide to its end, where the negative target stops the channel.
TEST_F(AudioLibraryAttributeTest, VolumeSlideToNegativeTargetStopsChannelWhenItEnds)
{
    HSAMPLE s = load(tone);
    HCHANNEL ch = playOn(s);
    ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, -0.001f, 100));
    std::vector<int16_t> first = render(0.05);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(BASS_ChannelIsSliding(ch, BASS_ATTRIB_VOL));
    float volume = 0;
    ASSERT_TRUE(BASS_ChannelGetAttribute(ch, BASS_ATTRIB_VOL, &volume));
    // Halfway from 1 to -0.001 is about 0.5; the tolerance of 0.06 amounts to some 6 ms of slide.
    EXPECT_NEAR(volume, 0.5f, 0.06f);

    render(0.05);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_STOPPED);
    // The stopped channel must also be gone from the sample's list, not merely silent.
    EXPECT_EQ(BASS_SampleGetChannels(s, nullptr), 0u);
    render(0.02);
    EXPECT_EQ(rms(render(0.05), 0), 0.0);
}

TEST_F(AudioLibraryAttributeTest, SlidesReachTheirTargetAndSettingEndsASlide)
{
    HCHANNEL ch = playOn(load(tone));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_FREQ, 44100.0f, 100));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, 0.0f, 0));
    EXPECT_TRUE(BASS_ChannelIsSliding(ch, BASS_ATTRIB_VOL)); // a 0 ms slide still ends on the next update
    // 10 ms longer than the frequency slide, so both slides are over and their values must equal
    // the targets exactly.
    render(0.11);
    float freq = 0, volume = 1;
    BASS_ChannelGetAttribute(ch, BASS_ATTRIB_FREQ, &freq);
    BASS_ChannelGetAttribute(ch, BASS_ATTRIB_VOL, &volume);
    EXPECT_EQ(freq, 44100.0f);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_PLAYING); // a slide to exactly 0 does not stop

    ASSERT_TRUE(BASS_ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, 1.0f, 1000));
    ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_VOL, 0.25f));
    EXPECT_FALSE(BASS_ChannelIsSliding(ch, BASS_ATTRIB_VOL));
    // Had the 1 s slide survived the set, these 50 ms would have moved the volume away from 0.25.
    render(0.05);
    BASS_ChannelGetAttribute(ch, BASS_ATTRIB_VOL, &volume);
    EXPECT_EQ(volume, 0.25f);
}

// Pitch follows the ratio of the set rate to the tone's 22050: 33075 is 1.5 times as fast, so 440
// Hz becomes 660 Hz and 0.2 s holds 132 cycles. A rate of 0 means the sample's own rate, hence 88
// again. The tolerance of 3 covers cycles cut off at the window's ends.
TEST_F(AudioLibraryAttributeTest, FrequencyAttributeChangesPitch)
{
    struct Row {
        float freq;
        int crossingsIn200ms; // of the 440 Hz tone
    };
    const Row rows[] = {{22050.0f, 88}, {33075.0f, 132}, {11025.0f, 44}, {0.0f, 88}};
    HSAMPLE s = load(tone);
    for (const Row& row : rows) {
        HCHANNEL ch = BASS_SampleGetChannel(s, false);
        ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_FREQ, row.freq));
        ASSERT_TRUE(BASS_ChannelPlay(ch, false));
        render(0.02);
        EXPECT_NEAR(risingZeroCrossings(render(0.2)), row.crossingsIn200ms, 3) << row.freq;
        // Stop and render on, so this row's tone does not run into the next row's measurement.
        BASS_ChannelStop(ch);
        render(0.05);
    }
}

// Two channels play the same sample side by side. At 0.6 s only the one at double rate has
// finished; by 1.1 s both have, and the sample has no channels left.
TEST_F(AudioLibraryAttributeTest, DoubleRateEndsSampleInHalfTheTime)
{
    HSAMPLE s = load(tone);
    HCHANNEL fast = playOn(s);
    BASS_ChannelSetAttribute(fast, BASS_ATTRIB_FREQ, 44100.0f);
    HCHANNEL normal = playOn(s);
    render(0.6);
    EXPECT_EQ(BASS_ChannelIsActive(fast), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelIsActive(normal), BASS_ACTIVE_PLAYING);
    render(0.5);
    EXPECT_EQ(BASS_ChannelIsActive(normal), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_SampleGetChannels(s, nullptr), 0u);
}

TEST_F(AudioLibraryAttributeTest, PanMovesAMonoChannel)
{
    struct Row {
        float pan;
        double minLeftOverRight, maxLeftOverRight;
    };
    // Hard left needs at least four times as much on the left, the centre allows 10 percent either
    // way, and hard right mirrors the first row with a quarter. 1e9 stands for no upper limit.
    const Row rows[] = {{-1.0f, 4.0, 1e9}, {0.0f, 0.9, 1.1}, {1.0f, 0.0, 0.25}};
    HSAMPLE s = load(tone);
    for (const Row& row : rows) {
        HCHANNEL ch = BASS_SampleGetChannel(s, false);
        ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_PAN, row.pan));
        ASSERT_TRUE(BASS_ChannelPlay(ch, false));
        render(0.02);
        std::vector<int16_t> out = render(0.1);
        // The floor of 1 keeps the division defined when the right side is silent; the ratio is
        // then simply the left level.
        double ratio = rms(out, 0) / std::max(1.0, rms(out, 1));
        EXPECT_GE(ratio, row.minLeftOverRight) << row.pan;
        EXPECT_LE(ratio, row.maxLeftOverRight) << row.pan;
        BASS_ChannelStop(ch);
        render(0.05);
    }
}

TEST_F(AudioLibraryAttributeTest, GlobalVolumesScaleSamplesAndStreamsSeparately)
{
    HCHANNEL ch = playOn(load(tone));
    render(0.02);
    // The channel's own level serves as the baseline, so the half volume check does not depend on
    // how loud the tone is.
    double full = rms(render(0.1), 0);
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 5000));
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 5000u);
    render(0.02);
    EXPECT_NEAR(rms(render(0.1), 0) / full, 0.5, 0.05);
    // Volume 0 mutes without stopping. It also stays at 0 for the rest of the test, so what is
    // heard further down comes from the stream alone.
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 0));
    render(0.02);
    EXPECT_EQ(rms(render(0.1), 0), 0.0);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_PLAYING);

    // The stream volume leaves samples alone and scales music.
    HSTREAM stream = BASS_StreamCreateFile(true, music.data(), 0, music.size(), 0);
    // Set before the stream starts, so its very first samples must already be silent.
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 0));
    ASSERT_TRUE(BASS_ChannelPlay(stream, true));
    EXPECT_EQ(rms(render(0.1), 0), 0.0);
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000));
    render(0.02);
    EXPECT_GT(rms(render(0.1), 0), 1000.0);

    // One above the top of the range, 10000. The error code is read straight away, since a further
    // BASS call would replace it.
    EXPECT_FALSE(BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 10001));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

} // namespace
