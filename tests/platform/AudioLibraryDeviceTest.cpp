// The audio library's output and devices: what the loopback output reports, and without it the
// silent device, calls before a start, a silent device that keeps time on its own and the headless
// default device.
#include "platform/AudioLibrary.h"
#include "support/TestSupport.h"
#include "tests/platform/AudioLibraryFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace audiolibrarytest;

namespace
{

// Checks how the library starts, describes its devices and shuts down. The first test runs on the
// output that the fixture has already started; the others are plain tests that call BASS_Init and
// BASS_Free themselves, or leave the library unstarted on purpose. A second start is refused with
// BASS_ERROR_ALREADY, so a test that starts the library has to free it before the next one runs.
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
    EXPECT_FALSE(BASS_Init(0, kRate, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
}

TEST(AudioLibraryDeviceTest, NoDeviceLeavesOnlyTheSilentOne)
{
    platform::audio::setRealDevicesHidden(true);
    BASS_DEVICEINFO info;
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    EXPECT_STREQ(info.name, "No sound");
    EXPECT_EQ(info.driver, nullptr);
    EXPECT_EQ(info.flags, BASS_DEVICE_ENABLED);
    EXPECT_FALSE(BASS_GetDeviceInfo(1, &info));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);

    // Device -1 asks for the default device. With the real ones hidden this fails rather than
    // falling back to silent device 0, which has to be asked for by number.
    EXPECT_FALSE(BASS_Init(-1, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
    EXPECT_FALSE(BASS_Init(1, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    ASSERT_TRUE(BASS_Init(0, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    EXPECT_EQ(info.flags, BASS_DEVICE_ENABLED | BASS_DEVICE_INIT);
    EXPECT_TRUE(BASS_Free());
    EXPECT_FALSE(BASS_Free());
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    // HeadlessDefaultDeviceOpens needs device 1, so the real devices are made visible again.
    platform::audio::setRealDevicesHidden(false);
}

TEST(AudioLibraryDeviceTest, CallsBeforeStartAreRefused)
{
    // The clip is a valid one, so the refusals below come from the missing start and not from the
    // file's format.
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

TEST(AudioLibraryDeviceTest, SilentDevicePlaysInRealTimeAndFeedsStreamsInTheBackground)
{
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
    // The target is 0.75 * 44100 = 33075 bytes, three quarters of a second of 16-bit mono at 22050
    // Hz. The same two conditions are checked singly after the wait, so a failure shows which one
    // was not met.
    testsupport::waitUntil([&] {
        return BASS_ChannelGetPosition(stream, BASS_POS_BYTE) >= beyondFirstFill &&
               BASS_ChannelIsActive(ch) == BASS_ACTIVE_STOPPED;
    });
    EXPECT_GE(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), beyondFirstFill);
    EXPECT_EQ(BASS_ChannelIsActive(ch), BASS_ACTIVE_STOPPED);
    EXPECT_TRUE(BASS_Free());
}

TEST(AudioLibraryDeviceTest, HeadlessDefaultDeviceOpens)
{
    // Headless runs use OpenAL's null output: a real device that is heard by nobody.
    BASS_DEVICEINFO info;
    ASSERT_TRUE(BASS_GetDeviceInfo(1, &info));
    EXPECT_NE(info.driver, nullptr);
    // Unlike the silent device, the default one reports a driver name, and -1 must open it.
    ASSERT_TRUE(BASS_Init(-1, 22050, BASS_DEVICE_3D, nullptr, nullptr)) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_Pause());
    ASSERT_TRUE(BASS_Start());
    EXPECT_TRUE(BASS_Free());
}

} // namespace
