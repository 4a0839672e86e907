// Channels of a sound: frequency as factor or Hz, volume clamping and slides (a slide to 0 ends
// in a stop), the minimum interval on play, and what happens to a channel when its object goes.
#include "support/AudioTestEngine.h"

#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundChannel.h"
#include "support/RecordingAudioChannels.h"

using namespace audiotest;

namespace
{

// A failed query fails the test here and leaves -1, which matches no volume or frequency expected
// below.
float attribute(HCHANNEL ch, uint32_t attrib)
{
    float value = -1;
    EXPECT_TRUE(BASS_ChannelGetAttribute(ch, attrib, &value));
    return value;
}

TEST(SoundChannelTest, FrequencyIsAFactorUpTo100AndHertzAbove)
{
    AudioTestEngine e;
    Sound s(0, 8, u"tone1s.ogg");
    // The file runs at 22050 Hz, so a factor of 1.5 gives 33075 Hz. 100 is still a factor, while
    // 101 already means 101 Hz, and negative input becomes 0.
    const std::pair<float, float> rows[] = {
        {1.5f, 33075.0f}, {100.0f, 2205000.0f}, {101.0f, 101.0f}, {-3.0f, 0.0f}, {0.0f, 0.0f}};
    for (auto [given, hertz] : rows) {
        SoundChannel channel(&s);
        channel.setFrequency(given, 0.0);
        EXPECT_EQ(attribute(channel.hChannel, BASS_ATTRIB_FREQ), hertz) << given;
        // A duration of 0 sets the frequency directly and starts no slide.
        EXPECT_FALSE(BASS_ChannelIsSliding(channel.hChannel, BASS_ATTRIB_FREQ));
    }
}

TEST(SoundChannelTest, FrequencySlideReachesItsTarget)
{
    AudioTestEngine e;
    Sound s(0, 1, u"tone1s.ogg");
    SoundChannel channel(&s);
    channel.play();
    channel.setFrequency(2.0f, 0.1);
    EXPECT_TRUE(BASS_ChannelIsSliding(channel.hChannel, BASS_ATTRIB_FREQ));
    e.advance(0.1);
    EXPECT_EQ(attribute(channel.hChannel, BASS_ATTRIB_FREQ), 44100.0f);
}

TEST(SoundChannelTest, VolumeIsClampedAndASlideToZeroStopsTheChannel)
{
    AudioTestEngine e;
    Sound s(0, 4, u"tone1s.ogg");
    SoundChannel channel(&s);
    channel.setVolume(2.0f, 0.0);
    EXPECT_EQ(attribute(channel.hChannel, BASS_ATTRIB_VOL), 1.0f);
    channel.setVolume(-1.0f, 0.0);
    EXPECT_EQ(attribute(channel.hChannel, BASS_ATTRIB_VOL), 0.0f);
    // The clamped -1 left the channel at 0, so full volume has to be restored before the fade can
    // be heard.
    channel.setVolume(1.0f, 0.0);
    channel.play();
    channel.setVolume(0.0f, 0.5);
    EXPECT_TRUE(BASS_ChannelIsSliding(channel.hChannel, BASS_ATTRIB_VOL));
    // Half way through the fade the channel is still audible and active, so the stop comes from
    // the end of the slide and not from the call.
    EXPECT_GT(rms(e.advance(0.25)), 1000.0);
    EXPECT_EQ(BASS_ChannelIsActive(channel.hChannel), BASS_ACTIVE_PLAYING);
    e.advance(0.25);
    EXPECT_EQ(BASS_ChannelIsActive(channel.hChannel), BASS_ACTIVE_STOPPED);
    // The first 20 ms after the stop are rendered but not judged; silence is required only from
    // then on.
    e.render(0.02);
    EXPECT_EQ(rms(e.render(0.1)), 0.0);
}

TEST(SoundChannelTest, DurationsBecomeWholeMillisecondsAndNeverAnInstantSet)
{
    // Fractions of a millisecond are cut off, not rounded: 0.0019 s gives 1. Negative durations
    // give 0, because the result is unsigned and would otherwise turn into a huge number.
    EXPECT_EQ(SoundChannel::toMilliseconds(0.5), 500u);
    EXPECT_EQ(SoundChannel::toMilliseconds(0.0004), 0u);
    EXPECT_EQ(SoundChannel::toMilliseconds(0.0019), 1u);
    EXPECT_EQ(SoundChannel::toMilliseconds(-2.0), 0u);

    AudioTestEngine e;
    Sound s(0, 4, u"tone1s.ogg");
    SoundChannel channel(&s);
    channel.play();
    // 0.0004 s is a slide of 0 ms: the value changes on the library's next update, not now.
    channel.setVolume(0.5f, 0.0004);
    EXPECT_TRUE(BASS_ChannelIsSliding(channel.hChannel, BASS_ATTRIB_VOL));
    EXPECT_EQ(attribute(channel.hChannel, BASS_ATTRIB_VOL), 1.0f);
    // One rendered block is enough for the library to carry out the slide of 0 ms.
    e.render(0.01);
    EXPECT_EQ(attribute(channel.hChannel, BASS_ATTRIB_VOL), 0.5f);
    // A negative fade time fades at once instead of over weeks.
    channel.setVolume(0.0f, -1.0);
    e.render(0.01);
    EXPECT_EQ(BASS_ChannelIsActive(channel.hChannel), BASS_ACTIVE_STOPPED);
}

TEST(SoundChannelTest, StartedChannelPlaysOnAndUnstartedOneStopsWithItsObject)
{
    AudioTestEngine e;
    Sound s(0, 4, u"tone1s.ogg");
    s.minInterval = 1.0;
    e.advance(1.0);
    // The handles are copied out because the checks below run after both channel objects are gone.
    HCHANNEL started, refused;
    {
        SoundChannel channel(&s);
        channel.play();
        EXPECT_TRUE(channel.bStarted);
        started = channel.hChannel;
    }
    {
        SoundChannel channel(&s);
        // No time has passed since the first play, so the interval of 1 s refuses this one. The
        // channel was still obtained, which is why its handle is not 0.
        channel.play();
        EXPECT_FALSE(channel.bStarted);
        refused = channel.hChannel;
        EXPECT_NE(refused, 0u);
    }
    EXPECT_EQ(BASS_ChannelIsActive(started), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelIsActive(refused), BASS_ACTIVE_STOPPED);
    // Only the started channel still belongs to the sample. The refused one was stopped with its
    // object and does not use up one of the four playbacks.
    EXPECT_EQ(BASS_SampleGetChannels(s.hSample, nullptr), 1u);
    EXPECT_GT(rms(e.advance(0.1)), 2000.0);
}

TEST(SoundChannelTest, MutedChannelIsZeroAndEveryCallIsHarmless)
{
    AudioTestEngine e(Options{.bNoAudio = true});
    Sound s(0, 4, u"tone1s.ogg");
    SoundChannel channel(&s);
    EXPECT_EQ(channel.hChannel, 0u);
    channel.setFrequency(1.5f, 0.0);
    channel.setVolume(0.0f, 0.2);
    channel.play();
    // bStarted records that the play was accepted, not that anything can be heard, so it is set
    // even with a handle of 0.
    EXPECT_TRUE(channel.bStarted);
}

TEST(SoundChannelTest, PanIsClampedAndEveryCallGoesThroughTheServicesChannelCalls)
{
    AudioTestEngine e;
    Sound s(0, 4, u"tone1s.ogg");
    {
        // This channel is never started, so it ends with its block and the count of 0 further down
        // is not disturbed by it.
        SoundChannel channel(&s);
        const std::pair<float, float> rows[] = {{0.25f, 0.25f}, {2.0f, 1.0f}, {-3.0f, -1.0f}};
        for (auto [given, pan] : rows) {
            channel.setPan(given);
            EXPECT_EQ(attribute(channel.hChannel, BASS_ATTRIB_PAN), pan) << given;
        }
    }
    // With a recorder installed the library sees nothing of a channel's life.
    RecordingAudioChannels rec(e.engine->pZeqAudio);
    {
        SoundChannel channel(&s);
        channel.setPan(0.5f);
        channel.setVolume(0.0f, 0.1);
        channel.play();
        // The sample is real and loaded, yet it has no channel even after play, because the
        // recorder took the request for one.
        EXPECT_EQ(BASS_SampleGetChannels(s.hSample, nullptr), 0u);
    }
    using Rec = RecordingAudioChannels;
    // Getting the channel, pan, slide and play make four calls. The channel was started, so
    // destroying its object adds no fifth call to stop it.
    ASSERT_EQ(rec.calls.size(), 4u);
    const Rec::Kind kinds[] = {Rec::GET, Rec::SET, Rec::SLIDE, Rec::PLAY};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(rec.calls[i].kind, kinds[i]) << i;
    EXPECT_EQ(rec.calls[1].attrib, BASS_ATTRIB_PAN);
    EXPECT_EQ(rec.calls[2].milliseconds, 100u);
    // Only the clock is moved here. The recorder finishes the 100 ms slide on that clock and, like
    // the library, ends a slide to 0 in a stop.
    e.time.advance(0.1);
    EXPECT_TRUE(rec.state(rec.calls[0].channel).bStopped);
}

TEST(SoundChannelTest, NullSoundIsFatal)
{
    AudioTestEngine e;
    EXPECT_FATAL(SoundChannel(nullptr), "Statement: pSound!=NULL\n Function: SoundChannel::SoundChannel()");
}

} // namespace
