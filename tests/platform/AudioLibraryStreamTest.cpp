// The audio library's streams heard through the loopback output: where they start, stop, resume
// and end, the limits of their position, and looping past the end.
#include "platform/AudioLibrary.h"
#include "tests/platform/AudioLibraryFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace audiolibrarytest;

namespace
{

using AudioLibraryStreamTest = AudioLibraryTest;

// Follows a stream's byte position while the output is rendered. The clips hold 44100 bytes per
// second, so a rendered time converts directly into an expected position; a tolerance of 1000
// bytes, about 23 ms, allows for the mixer working in blocks. The tests set or reach a position,
// render, and compare both the position and the playing state, including at the end of the clip,
// after a stop and after a loop.
TEST_F(AudioLibraryStreamTest, StreamStartsAtAGivenPositionAndEnds)
{
    HSTREAM stream = BASS_StreamCreateFile(true, tone.data(), 0, tone.size(), 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, 22050, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 22050u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    EXPECT_GT(rms(render(0.3), 0), 2000.0);
    // Half a second in plus 0.3 s played: 22050 + 13230 = 35280 bytes.
    EXPECT_NEAR((double)BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 22050 + 0.3 * 44100, 1000);
    // Only 0.2 s of the clip are left, so this render runs past the end.
    render(0.3);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 44100u);

    // Played again after its end, it starts over.
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    render(0.1);
    EXPECT_NEAR((double)BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 0.1 * 44100, 1000);
}

TEST_F(AudioLibraryStreamTest, StreamPositionLimits)
{
    HSTREAM stream = BASS_StreamCreateFile(true, tone.data(), 0, tone.size(), 0);
    EXPECT_TRUE(BASS_ChannelSetPosition(stream, 44100, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 44100u);
    // The length itself is still a valid position, but one 16-bit sample further is not. 44102
    // keeps to a whole sample, so the refusal is about the limit and not the alignment.
    EXPECT_FALSE(BASS_ChannelSetPosition(stream, 44102, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
    // Started at its very end, a stream that does not loop is over at once.
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    render(0.02);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
}

TEST_F(AudioLibraryStreamTest, StoppedStreamResumesWhereItStoppedAndRestartRewinds)
{
    HSTREAM stream = BASS_StreamCreateFile(true, music.data(), 0, music.size(), 0);
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    render(0.5);
    ASSERT_TRUE(BASS_ChannelStop(stream));
    QWORD stoppedAt = BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
    EXPECT_NEAR((double)stoppedAt, 0.5 * 44100, 1000);
    render(0.3);
    // The position must be exactly the same after more output has been rendered, since a stopped
    // stream does not move.
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), stoppedAt);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);

    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    render(0.2);
    EXPECT_NEAR((double)BASS_ChannelGetPosition(stream, BASS_POS_BYTE), stoppedAt + 0.2 * 44100, 1000);
    // With true as the second argument the stream goes back to its beginning, where false let it
    // continue from the place it was stopped at.
    ASSERT_TRUE(BASS_ChannelPlay(stream, true));
    render(0.1);
    EXPECT_NEAR((double)BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 0.1 * 44100, 1000);
}

TEST_F(AudioLibraryStreamTest, LoopingStreamPlaysOnPastItsEnd)
{
    HSTREAM stream = BASS_StreamCreateFile(true, music.data(), 0, music.size(), BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    render(2.5);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    // After 2.5 s of a two-second clip the position counts from the start of the second pass, near
    // 22050, and not from the first start.
    EXPECT_NEAR((double)BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 0.5 * 44100, 1000);
    EXPECT_GT(rms(render(0.1), 0), 1000.0);
}

} // namespace
