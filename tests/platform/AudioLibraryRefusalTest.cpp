// What the audio library refuses: damaged files, corrupted ones (which never crash or hang it),
// stale handles and unknown attributes.
#include "platform/AudioLibrary.h"
#include "tests/platform/AudioLibraryFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace audiolibrarytest;

namespace
{

using AudioLibraryRefusalTest = AudioLibraryTest;

// Feeds the library bad input and checks that each call fails with the expected result and, where
// it is read, the expected error code. Damaged files must be turned down by both ways of opening,
// as a sample and as a stream. Randomly corrupted ones may open, but must then play to an end.
// Freed handles and unknown attributes are tried last. Error codes are read directly after the
// call they belong to, before another call can replace them.
TEST_F(AudioLibraryRefusalTest, DamagedFilesAreRefused)
{
    std::vector<uint8_t> badMagic = tone;
    badMagic[0] = 'X';
    const std::string text = "this is not an ogg file at all";
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The rows fail at different depths: no Ogg data, a page cut off early, a wrong first letter
    // in the "OggS" mark, and only the first letter of that mark.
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
    // The file is valid here, but a sample with room for zero channels is an illegal parameter.
    EXPECT_EQ(BASS_SampleLoad(true, tone.data(), 0, (uint32_t)tone.size(), 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

TEST_F(AudioLibraryRefusalTest, CorruptedFilesNeverCrashOrHang)
{
    // Bytes flipped and files cut short all over the clip: each load fails or plays to its end.
    uint32_t random = 12345;
    int samplesLoaded = 0, streamsCreated = 0;
    for (int round = 0; round < 60; round++) {
        std::vector<uint8_t> bytes = music;
        for (int flips = 0; flips < 1 + round % 4; flips++) {
            // A fixed seed and a linear congruential step give the same damage on every run, so a
            // failing round can be repeated.
            random = random * 214013u + 2531011u;
            // The mask lies between 1 and 255. It is not zero, so each flip really changes the
            // byte it hits.
            bytes[(random >> 8) % bytes.size()] ^= (uint8_t)(1 + (random >> 24) % 255);
        }
        // Every third round also cuts the file, to between 1/11 and 10/11 of its length: round 2
        // keeps 3/11, round 20 keeps 1/11 and round 29 keeps 10/11.
        if (round % 3 == 2) bytes.resize(bytes.size() * (round % 10 + 1) / 11);
        HSAMPLE s = BASS_SampleLoad(true, bytes.data(), 0, (uint32_t)bytes.size(), 1, 0);
        if (s) {
            samplesLoaded++;
            BASS_SAMPLE info;
            ASSERT_TRUE(BASS_SampleGetInfo(s, &info));
            // Damaged headers must not lead to a huge decoded sample; the limit is 64 MiB.
            EXPECT_LE(info.length, 64u << 20);
            BASS_ChannelPlay(BASS_SampleGetChannel(s, false), false);
        }
        HSTREAM stream = BASS_StreamCreateFile(true, bytes.data(), 0, bytes.size(), 0);
        if (stream) {
            streamsCreated++;
            BASS_ChannelPlay(stream, false);
            // Seeks while the stream plays. Half of the two-second clip leaves about one second,
            // which the 1.2 s rendered below covers.
            BASS_ChannelSetPosition(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE) / 2, BASS_POS_BYTE);
        }
        render(1.2);
        if (stream) {
            EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED) << round;
        }
        if (s) BASS_SampleFree(s);
        // The stream is freed before the bytes it was opened from go out of scope at the end of
        // the round.
        if (stream) BASS_StreamFree(stream);
    }
    // Some damaged files still open and play (cut ones, damage the decoder takes as an early end).
    EXPECT_GT(samplesLoaded, 0);
    // Without these lower limits the test would also pass if every file were refused and nothing
    // were played.
    EXPECT_GT(streamsCreated, 10);
}

TEST_F(AudioLibraryRefusalTest, StaleHandlesAreRefused)
{
    HSAMPLE s = load(tone);
    HCHANNEL ch = BASS_SampleGetChannel(s, false);
    HSTREAM stream = BASS_StreamCreateFile(true, tone.data(), 0, tone.size(), 0);
    ASSERT_TRUE(BASS_SampleFree(s));
    ASSERT_TRUE(BASS_StreamFree(stream));
    // The channel was not freed itself, but became stale with its sample. Zero is the value that
    // failed loads return, so it must be refused too.
    for (uint32_t handle : {s, ch, stream, 0u}) {
        EXPECT_FALSE(BASS_ChannelPlay(handle, false));
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        EXPECT_FALSE(BASS_ChannelSlideAttribute(handle, BASS_ATTRIB_VOL, 0, 10));
        // A failed length query returns -1 converted to QWORD, the largest value the type can
        // hold.
        EXPECT_EQ(BASS_ChannelGetLength(handle, BASS_POS_BYTE), (QWORD)-1);
    }
    EXPECT_FALSE(BASS_SampleFree(s));
    EXPECT_EQ(BASS_SampleGetChannel(s, false), 0u);
    float value = 0;
    // A valid channel is needed here, so that the refusal is due to the attribute number and not
    // to the handle.
    HCHANNEL live = BASS_SampleGetChannel(load(tone), false);
    EXPECT_FALSE(BASS_ChannelSetAttribute(live, 99, 1.0f));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
    EXPECT_FALSE(BASS_ChannelGetAttribute(live, 0, &value));
}

} // namespace
