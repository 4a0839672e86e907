// Music streams: starting part-way, never restarting a playing stream, fading out, surviving the
// loss of the graphics device near the same position, purging, and muted audio.
#include "support/AudioTestEngine.h"

#include "engine/media/audio/SoundStream.h"

using namespace audiotest;

namespace
{

// The position comes in bytes, and the test files hold 44100 bytes per second (22050 samples of 2
// bytes), so 22050 bytes are 0.5 s. A file in another format would need another divisor.
double seconds(const SoundStream& s)
{
    return BASS_ChannelGetPosition(s.hStream, BASS_POS_BYTE) / 44100.0;
}

// If the query fails, -1 is returned, which matches no volume the tests expect.
float volumeOf(const SoundStream& s)
{
    float v = -1;
    BASS_ChannelGetAttribute(s.hStream, BASS_ATTRIB_VOL, &v);
    return v;
}

// The engine's order for one mode step: the audio service first, then the objects.
void step(AudioTestEngine& e, SoundStream& s, int from, int to)
{
    e.engine->pZeqAudio->onZEQmodeChange(from, to);
    s.onZEQmodeChange(from, to);
}

TEST(SoundStreamTest, PlayStartsAtTheGivenFractionOfTheLength)
{
    AudioTestEngine e;
    SoundStream middle(0, u"tone1s.ogg"), past(0, u"tone1s.ogg");
    // Half of the file's 44100 bytes is 22050, the position checked next.
    middle.play(0.5f);
    EXPECT_EQ(BASS_ChannelGetPosition(middle.hStream, BASS_POS_BYTE), 22050u);
    // A fraction above 1 is limited to the end of the file, so this stream has nothing left to
    // play.
    past.play(2.0f);
    EXPECT_EQ(BASS_ChannelGetPosition(past.hStream, BASS_POS_BYTE), 44100u);
    // What is heard after 0.3 s can only be the middle stream, which still has 0.2 s to go.
    EXPECT_GT(rms(e.advance(0.3)), 1000.0);
    EXPECT_EQ(BASS_ChannelIsActive(past.hStream), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelIsActive(middle.hStream), BASS_ACTIVE_PLAYING);
    e.advance(0.3);
    EXPECT_EQ(BASS_ChannelIsActive(middle.hStream), BASS_ACTIVE_STOPPED);
}

TEST(SoundStreamTest, PlayingStreamIsNeitherRestartedNorTurnedUp)
{
    AudioTestEngine e;
    SoundStream s(SoundStream::FLAG_LOOP, u"music2s.ogg");
    s.play(0.0f);
    e.advance(0.3);
    // The volume is lowered first so that a second play that reset it to 1 would show.
    s.setVolume(0.5f, 0.0);
    s.play(0.0f);
    EXPECT_EQ(volumeOf(s), 0.5f);
    e.advance(0.1);
    // The position has run on through the second play: 0.3 + 0.1 = 0.4 s. A restart would give
    // 0.1.
    EXPECT_NEAR(seconds(s), 0.4, 0.02);

    // Stopped, it starts over at full volume.
    s.stop();
    s.play(0.0f);
    EXPECT_EQ(volumeOf(s), 1.0f);
    e.advance(0.1);
    EXPECT_NEAR(seconds(s), 0.1, 0.02);
}

TEST(SoundStreamTest, VolumeIsClampedAndAFadeToZeroStops)
{
    AudioTestEngine e;
    SoundStream s(SoundStream::FLAG_LOOP, u"music2s.ogg");
    s.play(0.0f);
    struct Row {
        float given, set;
        bool fading;
    };
    // The rows run in order on one stream. A target of 0 or below marks it as fading even when set
    // at once, and a later volume above 0 clears the mark again.
    const Row rows[] = {{-0.5f, 0.0f, true}, {1.5f, 1.0f, false}, {0.0f, 0.0f, true}, {0.3f, 0.3f, false}};
    for (const Row& row : rows) {
        s.setVolume(row.given, 0.0);
        EXPECT_EQ(volumeOf(s), row.set) << row.given;
        EXPECT_EQ(s.bFadingOut, row.fading) << row.given;
    }
    // No play is needed here: setting 0 at once only silenced the stream, and it is still active
    // in the middle of the fade below.
    s.setVolume(1.0f, 0.0);
    s.setVolume(0.0f, 1.0);
    EXPECT_TRUE(s.bFadingOut);
    e.advance(0.5);
    EXPECT_EQ(BASS_ChannelIsActive(s.hStream), BASS_ACTIVE_PLAYING);
    // The extra 0.01 s takes the clock just past the end of the fade of 1 s.
    e.advance(0.51);
    EXPECT_EQ(BASS_ChannelIsActive(s.hStream), BASS_ACTIVE_STOPPED);
}

TEST(SoundStreamTest, PlayingMusicResumesNearItsPositionAfterDeviceLoss)
{
    AudioTestEngine e;
    // The counter is shared by all streams, so the tests compare it with its value at the start
    // instead of with 0.
    int32_t before = SoundStream::streamMemoryBytes;
    SoundStream s(SoundStream::FLAG_LOOP, u"music2s.ogg");
    s.play(0.0f);
    EXPECT_EQ(SoundStream::streamMemoryBytes, before + s.sourceData.data.size);
    e.advance(0.8);
    step(e, s, 3, 2);
    step(e, s, 2, 1);
    EXPECT_EQ(s.hStream, 0u);
    // 0.8 s into a file of 2 s is a fraction of 0.4. It is kept because both the stream and its
    // file data are released.
    EXPECT_NEAR(s.resumeFraction, 0.4f, 0.01f);
    EXPECT_FALSE(s.sourceData.isLoaded());
    EXPECT_EQ(SoundStream::streamMemoryBytes, before);
    step(e, s, 1, 2);
    // Coming back to mode 2 is not enough; the stream is created again only on the step from 2 to
    // 3.
    EXPECT_EQ(s.hStream, 0u);
    step(e, s, 2, 3);
    ASSERT_NE(s.hStream, 0u);
    // The fraction is used up by resuming, and 0.4 of 2 s puts the music back at 0.8 s.
    EXPECT_EQ(s.resumeFraction, 0.0f);
    EXPECT_EQ(BASS_ChannelIsActive(s.hStream), BASS_ACTIVE_PLAYING);
    EXPECT_NEAR(seconds(s), 0.8, 0.02);
    EXPECT_EQ(volumeOf(s), 1.0f);
    EXPECT_GT(rms(e.advance(0.1)), 1000.0);
}

TEST(SoundStreamTest, FadingOrEndedMusicStaysSilentAfterDeviceLoss)
{
    AudioTestEngine e;
    SoundStream fading(SoundStream::FLAG_LOOP, u"music2s.ogg"), ended(0, u"blip100ms.ogg");
    fading.play(0.0f);
    ended.play(0.0f);
    // By now the 100 ms sound has ended by itself, while the looping music still plays and can be
    // caught in the middle of its fade.
    e.advance(0.3);
    fading.setVolume(0.0f, 1.0);
    for (auto [from, to] : {std::pair{3, 2}, {2, 1}, {1, 2}, {2, 3}}) {
        step(e, fading, from, to);
        // This stream gets the change directly, because step has already passed it to the audio
        // service, which should see each change once.
        ended.onZEQmodeChange(from, to);
    }
    EXPECT_EQ(fading.hStream, 0u);
    EXPECT_EQ(ended.hStream, 0u);
    EXPECT_EQ(rms(e.advance(0.1)), 0.0);
}

TEST(SoundStreamTest, PurgeFreesOnlyAStreamThatIsNotPlaying)
{
    AudioTestEngine e;
    int32_t before = SoundStream::streamMemoryBytes;
    SoundStream s(0, u"blip100ms.ogg");
    EXPECT_FALSE(s.sourceData.isLoaded()) << "verified only until first used";
    s.play(0.0f);
    // The stream has only just started, so purging must leave it alone. After 0.2 s the 100 ms
    // sound is over and the same call frees it.
    s.purgeUnused();
    EXPECT_NE(s.hStream, 0u);
    e.advance(0.2);
    s.purgeUnused();
    EXPECT_EQ(s.hStream, 0u);
    EXPECT_FALSE(s.sourceData.isLoaded());
    EXPECT_EQ(SoundStream::streamMemoryBytes, before);
    // Purging loses nothing for good: the next play loads the file and creates the stream again.
    s.play(0.0f);
    EXPECT_TRUE(s.sourceData.isLoaded());
    EXPECT_EQ(BASS_ChannelIsActive(s.hStream), BASS_ACTIVE_PLAYING);
}

TEST(SoundStreamTest, RecreatingKeepsAStreamThatExists)
{
    AudioTestEngine e;
    int32_t before = SoundStream::streamMemoryBytes;
    SoundStream s(SoundStream::FLAG_LOOP, u"music2s.ogg");
    s.play(0.0f);
    HSTREAM h = s.hStream;
    e.advance(0.2);
    // With a stream in place this call changes nothing. Loading again would cut off the music and
    // count the file's memory twice.
    s.recreateSoundStream();
    EXPECT_EQ(s.hStream, h);
    EXPECT_EQ(SoundStream::streamMemoryBytes, before + s.sourceData.data.size);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
}

TEST(SoundStreamTest, MutedStreamLoadsNothingAndDoesNothing)
{
    AudioTestEngine e(Options{.bNoAudio = true});
    int32_t before = SoundStream::streamMemoryBytes;
    SoundStream s(SoundStream::FLAG_LOOP, u"music2s.ogg");
    s.play(0.5f);
    s.setVolume(0.0f, 1.0);
    s.stop();
    s.onZEQmodeChange(2, 1);
    // This is the step on which music that was playing is created again, so it must do nothing
    // when audio is muted.
    s.onZEQmodeChange(2, 3);
    s.purgeUnused();
    EXPECT_EQ(s.hStream, 0u);
    EXPECT_FALSE(s.sourceData.isLoaded());
    EXPECT_EQ(SoundStream::streamMemoryBytes, before);
}

TEST(SoundStreamTest, MissingFileIsFatalAndUnverifiedOneLoadsAtOnce)
{
    // Without verification the file is loaded in the constructor. With it, the constructor only
    // checks the file, and loading waits for the first use.
    AudioTestEngine e(Options{.bVerifyFiles = false});
    SoundStream now(0, u"tone1s.ogg");
    EXPECT_NE(now.hStream, 0u);
    EXPECT_TRUE(now.sourceData.isLoaded());
    // The flag is read when a stream is constructed, so changing it affects the next stream and
    // not the one above.
    e.engine->bVerifyFiles = true;
    EXPECT_FATAL(SoundStream(0, u"missing.ogg"), "verification failed");
}

} // namespace
