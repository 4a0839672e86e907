// The mix's headroom, heard through the loopback output: channels together never reach full scale,
// channels started into a full mix wait until the others are turned down, and a channel turned down
// comes back when the others end.
#include "platform/AudioLibrary.h"
#include "tests/platform/AudioLibraryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace audiolibrarytest;

namespace
{

int loudest(const std::vector<int16_t>& stereo, int channel)
{
    int peak = 0;
    for (size_t i = (size_t)channel; i < stereo.size(); i += 2)
        peak = std::max(peak, std::abs((int)stereo[i]));
    return peak;
}

using AudioLibraryHeadroomTest = AudioLibraryTest;

TEST_F(AudioLibraryHeadroomTest, ManyChannelsAtOnceStayBelowFullScale)
{
    // Twelve copies of the tone (half of full scale) in step: played as they are, they would add
    // up to several times full scale. The mix stays below full scale from its first frame, and
    // the channels stay loud; music beside them keeps its level while the effects make room.
    struct Row {
        const char* what;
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
            musicAlone = rms(render(0.5), 0);
            ASSERT_GT(musicAlone, 1000.0);
        }
        for (int i = 0; i < 12; i++) {
            HCHANNEL ch = BASS_SampleGetChannel(s, false);
            ASSERT_NE(ch, 0u);
            const float pan = row.pan > 1.0f ? -1.0f + 2.0f * (float)i / 11.0f : row.pan;
            ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_PAN, pan));
            ASSERT_TRUE(BASS_ChannelPlay(ch, false));
        }
        std::vector<int16_t> out = render(0.5);
        const int peak = std::max(loudest(out, 0), loudest(out, 1));
        EXPECT_LT(peak, 32767);
        EXPECT_LE(peak, (int)(0.9 * 32768));
        EXPECT_GT(peak, (int)(0.3 * 32768)) << "the effects were turned down further than needed";
        if (row.bMusic) {
            EXPECT_GT(rms(out, 0), 0.9 * musicAlone) << "the music gave way before the effects";
        }
        BASS_Stop();
        if (stream) BASS_StreamFree(stream);
        render(0.1);
    }
}

TEST_F(AudioLibraryHeadroomTest, ChannelsStartedIntoAFullMixWaitUntilTheOthersAreDown)
{
    // Two tones fill the left side up to the mix's ceiling. The mixer fades a source to a new
    // gain over its next update, so twelve more started at once would be heard beside the two at
    // their old gain: they wait that long, then start. The library's sources are new, or have
    // played before (and are stopped, not new, as far as the mixer knows).
    for (bool bUsedBefore : {false, true}) {
        SCOPED_TRACE(bUsedBefore ? "sources used before" : "new sources");
        BASS_Free();
        ASSERT_TRUE(BASS_Init(0, kRate, BASS_DEVICE_3D, nullptr, nullptr));
        if (bUsedBefore) {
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
        const double two = rms(render(0.1), 0);
        ASSERT_GT(loudest(render(0.1), 0), (int)(0.6 * 32768)) << "two tones should fill the mix";
        for (int i = 0; i < 12; i++) {
            HCHANNEL ch = BASS_SampleGetChannel(s, false);
            BASS_ChannelSetAttribute(ch, BASS_ATTRIB_PAN, -1.0f);
            BASS_ChannelPlay(ch, false);
        }
        std::vector<int16_t> out = render(0.2);
        EXPECT_LE(loudest(out, 0), (int)(0.9 * 32768));
        // They have started within a few hundredths of a second: the tones no longer add up in step.
        const std::vector<int16_t> later(out.begin() + (ptrdiff_t)(0.1 * kRate) * 2, out.end());
        EXPECT_EQ(BASS_SampleGetChannels(s, nullptr), 14u);
        EXPECT_GT(std::abs(rms(later, 0) - two), 0.02 * two) << "the twelve never started";
    }
}

TEST_F(AudioLibraryHeadroomTest, ChannelTurnedDownComesBackWhenTheOthersEnd)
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
    ASSERT_EQ(BASS_ChannelIsActive(toneChannel), BASS_ACTIVE_PLAYING);
    render(0.05);
    EXPECT_NEAR(rms(render(0.2), 0) / alone, 1.0, 0.02);
}

} // namespace
