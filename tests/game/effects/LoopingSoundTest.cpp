// The looping sound member: cross-fades on a second play, fades that outlive their owner and end
// in a stop, the two pan rules (screen pixels on play, world units on updatePan), fade-ins, the
// minimum replay interval, and no sound on a server or a silent role. Most cases run on a
// recording stand-in of the audio library's channel calls; two run on the real output.
#include "support/AudioTestEngine.h"
#include "support/RecordingAudioChannels.h"
#include "support/TestRoles.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundChannel.h"
#include "engine/net/Client.h"
#include "game/effects/LoopingSound.h"
#include "game/level/GameControllerView.h"

using namespace audiotest;
using Rec = RecordingAudioChannels;

namespace
{

class LoopingSoundTest : public ::testing::Test
{
protected:
    Options muted()
    {
        Options o;
        o.bNoAudio = true;
        return o;
    }

    AudioTestEngine e{muted()};
    Rec rec{e.engine->pZeqAudio};
    Sound sound{Sound::FLAG_LOOP, 4, u"tone1s.ogg"};
};

int countKind(const std::vector<Rec::Call>& calls, Rec::Kind kind, uint32_t attrib = 0)
{
    int n = 0;
    for (const Rec::Call& c : calls)
        n += c.kind == kind && (kind == Rec::PLAY || kind == Rec::STOP || kind == Rec::GET || c.attrib == attrib);
    return n;
}

TEST_F(LoopingSoundTest, TwoPlaysInOneFrameLeaveOneChannelAndFadeTheFirstOutThenStopIt)
{
    double start = e.now();
    LoopingSound loop;
    loop.play(&sound, V3(), 1.0f, 0.0, 1.0f);
    ASSERT_TRUE(loop.isPlaying());
    HCHANNEL first = loop.pChannel->hChannel;
    loop.play(&sound, V3(), 0.5f, 0.0, 1.0f);
    HCHANNEL second = loop.pChannel->hChannel;
    ASSERT_NE(first, second);
    EXPECT_EQ(rec.audibleChannels(), 2);
    // The first channel slides below silence over 250 ms and nothing else touches it after that.
    std::vector<Rec::Call> calls = rec.callsOf(first);
    ASSERT_FALSE(calls.empty());
    const Rec::Call& last = calls.back();
    EXPECT_EQ(last.kind, Rec::SLIDE);
    EXPECT_EQ(last.attrib, BASS_ATTRIB_VOL);
    EXPECT_LT(last.value, 0.0f);
    EXPECT_EQ(last.milliseconds, 250u);
    EXPECT_EQ(countKind(calls, Rec::STOP), 0); // released started: it plays its fade out
    e.time.advance(0.2);
    EXPECT_EQ(rec.audibleChannels(), 2);
    e.time.advance(0.05);
    EXPECT_TRUE(rec.state(first).bStopped);
    EXPECT_NEAR(rec.state(first).stopTime, start + 0.25, 1e-9);
    EXPECT_EQ(rec.audibleChannels(), 1);
    EXPECT_FALSE(rec.state(second).bStopped);
    EXPECT_EQ(rec.state(second).attributes.at(BASS_ATTRIB_VOL), 0.5f);
}

TEST_F(LoopingSoundTest, PlayPansByScreenPixelsAndUpdatePanByWorldUnits)
{
    // No graphics service: an 800-pixel screen.
    struct Row {
        float x;
        float playPan;
    };
    const Row rows[] = {{400.0f, 1.0f}, {-400.0f, -1.0f}, {0.0f, 0.0f},
                        {200.0f, 0.5f}, {5000.0f, 1.0f},  {-900.0f, -1.0f}};
    for (const Row& r : rows) {
        LoopingSound loop;
        loop.play(&sound, V3(r.x, 17.0f, 3.0f), 1.0f, 0.0, 1.0f);
        EXPECT_FLOAT_EQ(rec.state(loop.pChannel->hChannel).attributes.at(BASS_ATTRIB_PAN), r.playPan) << r.x;
    }
    // updatePan divides the world x by the camera's pixel scale first.
    GameControllerView view;
    view.pixelScale = 2.0f;
    LoopingSound loop;
    loop.play(&sound, V3(200.0f, 0, 0), 1.0f, 0.0, 1.0f);
    HCHANNEL h = loop.pChannel->hChannel;
    EXPECT_FLOAT_EQ(rec.state(h).attributes.at(BASS_ATTRIB_PAN), 0.5f);
    loop.updatePan(V3(200.0f, 999.0f, 0));
    EXPECT_FLOAT_EQ(rec.state(h).attributes.at(BASS_ATTRIB_PAN), 0.25f);
    loop.updatePan(V3(800.0f, 0, 0));
    EXPECT_FLOAT_EQ(rec.state(h).attributes.at(BASS_ATTRIB_PAN), 1.0f);
    loop.updatePan(V3(-10000.0f, 0, 0));
    EXPECT_FLOAT_EQ(rec.state(h).attributes.at(BASS_ATTRIB_PAN), -1.0f);
}

TEST_F(LoopingSoundTest, FadeInSlidesUpFromSilenceAndNoFadeSetsTheVolumeAtOnce)
{
    LoopingSound fading;
    fading.play(&sound, V3(), 0.8f, 0.5, 1.0f);
    std::vector<Rec::Call> calls = rec.callsOf(fading.pChannel->hChannel);
    ASSERT_GE(calls.size(), 2u);
    // Frequency set at once (never slid), then pan, then silence and the slide up, then play.
    EXPECT_EQ(countKind(calls, Rec::SET, BASS_ATTRIB_FREQ), 1);
    EXPECT_EQ(countKind(calls, Rec::SLIDE, BASS_ATTRIB_FREQ), 0);
    const Rec::Call& slide = calls[calls.size() - 2];
    EXPECT_EQ(slide.kind, Rec::SLIDE);
    EXPECT_EQ(slide.value, 0.8f);
    EXPECT_EQ(slide.milliseconds, 500u);
    EXPECT_EQ(calls.back().kind, Rec::PLAY);
    EXPECT_EQ(rec.state(fading.pChannel->hChannel).attributes.at(BASS_ATTRIB_VOL), 0.0f);
    e.time.advance(0.5);
    EXPECT_EQ(rec.state(fading.pChannel->hChannel).attributes.at(BASS_ATTRIB_VOL), 0.8f);

    for (double fadeIn : {0.0, -1.0}) {
        LoopingSound at;
        at.play(&sound, V3(), 0.3f, fadeIn, 1.0f);
        std::vector<Rec::Call> c = rec.callsOf(at.pChannel->hChannel);
        EXPECT_EQ(countKind(c, Rec::SLIDE, BASS_ATTRIB_VOL), 0) << fadeIn;
        EXPECT_EQ(rec.state(at.pChannel->hChannel).attributes.at(BASS_ATTRIB_VOL), 0.3f) << fadeIn;
    }
}

TEST_F(LoopingSoundTest, FadeOfTheDestroyedOwnerRunsOnAndEndsInAStop)
{
    HCHANNEL h;
    {
        LoopingSound loop;
        loop.play(&sound, V3(), 1.0f, 0.0, 1.0f);
        h = loop.pChannel->hChannel;
    }
    EXPECT_TRUE(rec.state(h).bPlaying);
    e.time.advance(0.249);
    EXPECT_TRUE(rec.state(h).bPlaying);
    e.time.advance(0.002);
    EXPECT_TRUE(rec.state(h).bStopped);
    // A stop with a longer fade, and a stop without one.
    LoopingSound slow;
    slow.play(&sound, V3(), 1.0f, 0.0, 1.0f);
    HCHANNEL s = slow.pChannel->hChannel;
    slow.stop(1.0);
    EXPECT_FALSE(slow.isPlaying());
    e.time.advance(0.9);
    EXPECT_FALSE(rec.state(s).bStopped);
    e.time.advance(0.2);
    EXPECT_TRUE(rec.state(s).bStopped);
    LoopingSound cut;
    cut.play(&sound, V3(), 1.0f, 0.0, 1.0f);
    HCHANNEL c = cut.pChannel->hChannel;
    cut.stop(0.0);
    EXPECT_TRUE(rec.state(c).bStopped);
    EXPECT_EQ(rec.audibleChannels(), 0);
}

TEST_F(LoopingSoundTest, SoundInsideItsReplayIntervalGetsAChannelButDoesNotStart)
{
    sound.minInterval = 1.0;
    sound.lastPlayTime = e.now();
    LoopingSound loop;
    loop.play(&sound, V3(400.0f, 0, 0), 0.6f, 0.0, 1.0f);
    ASSERT_TRUE(loop.isPlaying());
    HCHANNEL h = loop.pChannel->hChannel;
    EXPECT_FALSE(loop.pChannel->bStarted);
    EXPECT_EQ(rec.state(h).attributes.at(BASS_ATTRIB_PAN), 1.0f);
    EXPECT_EQ(rec.state(h).attributes.at(BASS_ATTRIB_VOL), 0.6f);
    EXPECT_EQ(countKind(rec.callsOf(h), Rec::PLAY), 0);
    e.time.advance(1.0);
    loop.play(&sound, V3(), 0.6f, 0.0, 1.0f); // the unstarted one is stopped with its object
    EXPECT_TRUE(rec.state(h).bStopped);
    EXPECT_TRUE(loop.pChannel->bStarted);
}

TEST_F(LoopingSoundTest, ServerAndSilentRolesPlayNothing)
{
    RuntimeClassManager::getInstance()->sortClasses();
    {
        testsupport::NullRole server(true);
        NetRoleBase::setCurrent(&server);
        LoopingSound loop;
        loop.play(&sound, V3(), 1.0f, 0.0, 1.0f);
        EXPECT_FALSE(loop.isPlaying());
        loop.updatePan(V3(100, 0, 0));
        loop.stop(0.25);
        NetRoleBase::setCurrent(nullptr);
    }
    {
        Client client(NetRole::GAME_LOCAL, u"KZ5", 0.01, u"second", 0.05);
        client.bSecondaryClient = true;
        LoopingSound loop;
        loop.play(&sound, V3(), 1.0f, 0.0, 1.0f);
        EXPECT_FALSE(loop.isPlaying());
        client.bSecondaryClient = false;
        loop.play(&sound, V3(), 1.0f, 0.0, 1.0f);
        EXPECT_TRUE(loop.isPlaying()); // a client that is not silent plays
        loop.stop(0.0);
    }
    EXPECT_EQ(countKind(rec.calls, Rec::PLAY), 1);
}

// On the real output: a sound at the right edge is heard on the right only, and a stop's fade
// ends in silence.
TEST(LoopingSoundOutputTest, RightEdgeIsHeardOnTheRightAndAStopFadesToSilence)
{
    AudioTestEngine e;
    Sound sound(Sound::FLAG_LOOP, 4, u"tone1s.ogg");
    LoopingSound loop;
    loop.play(&sound, V3(400.0f, 0, 0), 1.0f, 0.0, 1.0f);
    ASSERT_TRUE(loop.isPlaying());
    std::vector<int16_t> out = e.advance(0.2);
    double left = rms(out, 0), right = rms(out, 1);
    EXPECT_GT(right, 1000.0);
    EXPECT_LT(left, right / 4.0);
    loop.stop(0.1);
    e.advance(0.15);
    e.render(0.02);
    EXPECT_EQ(rms(e.render(0.1)), 0.0);
    EXPECT_EQ(BASS_SampleGetChannels(sound.hSample, nullptr), 0u);
}

TEST(LoopingSoundOutputTest, CrossFadeLeavesOneChannelOfTheSample)
{
    AudioTestEngine e;
    Sound sound(Sound::FLAG_LOOP, 4, u"tone1s.ogg");
    LoopingSound loop;
    loop.play(&sound, V3(), 1.0f, 0.0, 1.0f);
    loop.play(&sound, V3(), 1.0f, 0.0, 1.0f);
    EXPECT_EQ(BASS_SampleGetChannels(sound.hSample, nullptr), 2u);
    e.advance(0.3);
    EXPECT_EQ(BASS_SampleGetChannels(sound.hSample, nullptr), 1u);
    EXPECT_GT(rms(e.render(0.1)), 1000.0);
}

} // namespace
