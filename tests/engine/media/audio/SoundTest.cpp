// Sounds and sound groups: minimum intervals, playback limits, pitch variation, loading on
// demand, dropping the sample on device loss and on purge, muted audio, and group picks.
#include "support/AudioTestEngine.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundGroup.h"

using namespace audiotest;

namespace
{

// Lists the sample's channels oldest first, an order the tests rely on when they take back() as
// the newest. The library returns -1 for a sample it doesn't know, such as handle 0, and that
// becomes an empty list. 64 places are enough because no sound here allows more than 32 playbacks.
std::vector<HCHANNEL> channelsOf(const Sound& s)
{
    std::vector<HCHANNEL> list(64);
    uint32_t n = BASS_SampleGetChannels(s.hSample, list.data());
    list.resize(n == UINT32_MAX ? 0 : n);
    return list;
}

TEST(SoundTest, PlayedSoundIsHeardAndItsSampleLoadedOnFirstPlay)
{
    AudioTestEngine e;
    int32_t before = Sound::sampleMemoryBytes;
    {
        Sound s(0, 4, u"tone1s.ogg");
        EXPECT_EQ(s.hSample, 0u);
        s.play();
        ASSERT_NE(s.hSample, 0u);
        EXPECT_EQ(s.info.freq, 22050u);
        EXPECT_EQ(s.info.length, 44100u);
        // One second at 22050 Hz with 2 bytes per sample is 44100 bytes, counted from the first
        // play until the sound is destroyed.
        EXPECT_EQ(Sound::sampleMemoryBytes, before + 44100);
        EXPECT_GT(rms(e.advance(0.1)), 2000.0);
    }
    EXPECT_EQ(Sound::sampleMemoryBytes, before);
    // The block's end has destroyed the sound while it was playing. The first 20 ms are rendered
    // without a check, and silence is required after that.
    e.render(0.02);
    EXPECT_EQ(rms(e.render(0.1)), 0.0);
}

TEST(SoundTest, SecondPlayWithinTheMinimumIntervalIsSilent)
{
    AudioTestEngine e;
    Sound s(0, 4, u"tone1s.ogg");
    s.minInterval = 0.5;
    e.advance(1.0);
    s.play();
    double started = s.lastPlayTime;
    EXPECT_EQ(started, e.now());
    e.advance(0.3);
    // Only 0.3 s of the 0.5 s have passed, so this play is refused and must leave lastPlayTime
    // alone.
    s.play();
    EXPECT_EQ(channelsOf(s).size(), 1u);
    EXPECT_EQ(s.lastPlayTime, started);
    // The interval runs from the last accepted play: 0.3 + 0.2 s is enough. Counted from the
    // refused one it would be only 0.2 s, and this play would fail.
    e.advance(0.2);
    s.play();
    EXPECT_EQ(channelsOf(s).size(), 2u);
    EXPECT_EQ(s.lastPlayTime, e.now());
}

TEST(SoundTest, ThirdOverlappingPlayTakesOverTheLongestPlaying)
{
    AudioTestEngine e;
    Sound s(0, 2, u"tone1s.ogg");
    s.play();
    std::vector<HCHANNEL> first = channelsOf(s);
    e.advance(0.1);
    s.play();
    e.advance(0.1);
    std::vector<HCHANNEL> two = channelsOf(s);
    ASSERT_EQ(two.size(), 2u);
    // Both playbacks are in use, so the oldest channel is stopped and the new one joins the end of
    // the list, behind the former second.
    s.play();
    std::vector<HCHANNEL> after = channelsOf(s);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(BASS_ChannelIsActive(first[0]), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(after[0], two[1]);
    EXPECT_EQ(BASS_ChannelIsActive(after[1]), BASS_ACTIVE_PLAYING);
}

TEST(SoundTest, PitchVariesWithinTheRange)
{
    AudioTestEngine e;
    // 20 plays with no time passing need 20 channels. The limit of 32 keeps any from being taken
    // over, so back() is the one just started.
    Sound s(0, 32, u"tone1s.ogg");
    s.pitchMin = -0.1f;
    s.pitchMax = 0.1f;
    gameRandom.seed(2024);
    for (int i = 0; i < 20; i++) {
        // Drawing from a copy predicts the number without moving the shared generator. The equal
        // states after play then prove that it drew exactly once.
        GameRandom expectedDraw = gameRandom;
        float r = expectedDraw.getF();
        s.play();
        EXPECT_EQ(gameRandom.state, expectedDraw.state);
        float freq = 0;
        ASSERT_TRUE(BASS_ChannelGetAttribute(channelsOf(s).back(), BASS_ATTRIB_FREQ, &freq));
        // The terms stand in this order because float rounding depends on it and the comparison is
        // exact. A draw of 0.5 gives a factor of 1 - 0.1 + 0.1 = 1, the file's own 22050 Hz.
        EXPECT_EQ(freq, (1.0f + -0.1f + r * 0.2f) * 22050.0f);
        EXPECT_GE(freq, 0.9f * 22050.0f);
        EXPECT_LE(freq, 1.1f * 22050.0f);
    }
}

TEST(SoundTest, PlayWithFrequencyTakesAFactorOrHertz)
{
    AudioTestEngine e;
    Sound s(0, 8, u"tone1s.ogg");
    // 2 and 0.5 multiply the file's 22050 Hz, while 8000 is above the limit of 100 for factors and
    // is taken as hertz.
    const std::pair<float, float> rows[] = {{2.0f, 44100.0f}, {0.5f, 11025.0f}, {8000.0f, 8000.0f}};
    for (auto [given, hertz] : rows) {
        uint32_t state = gameRandom.state;
        s.playWithFrequency(given);
        EXPECT_EQ(gameRandom.state, state) << "no draw for a given frequency";
        float freq = 0;
        BASS_ChannelGetAttribute(channelsOf(s).back(), BASS_ATTRIB_FREQ, &freq);
        EXPECT_EQ(freq, hertz) << given;
    }
}

TEST(SoundTest, MutedPlayDrawsItsNumberAndStaysSilent)
{
    AudioTestEngine e(Options{.bNoAudio = true});
    int32_t before = Sound::sampleMemoryBytes;
    Sound s(0, 4, u"tone1s.ogg");
    GameRandom expected = gameRandom;
    // The draw must happen even when nothing is heard, so that the shared random sequence stays
    // the same with and without audio.
    expected.next();
    s.play();
    EXPECT_EQ(gameRandom.state, expected.state);
    EXPECT_EQ(s.hSample, 0u);
    EXPECT_EQ(Sound::sampleMemoryBytes, before);
    EXPECT_EQ(rms(e.advance(0.1)), 0.0);
}

TEST(SoundTest, DeviceLossDropsTheSampleAndTheNextPlayLoadsIt)
{
    AudioTestEngine e;
    int32_t before = Sound::sampleMemoryBytes;
    Sound s(0, 4, u"tone1s.ogg");
    s.play();
    e.advance(0.1);
    struct Step {
        int from, to;
        bool loaded;
    };
    // The sample goes on the step from 2 to 1 and stays away on the way back. Unlike a music
    // stream, a sound is not restored by the mode change but by its next play.
    const Step steps[] = {{3, 2, true}, {2, 1, false}, {1, 2, false}, {2, 3, false}};
    for (const Step& step : steps) {
        s.onZEQmodeChange(step.from, step.to);
        EXPECT_EQ(s.hSample != 0, step.loaded) << step.from << "->" << step.to;
    }
    EXPECT_EQ(Sound::sampleMemoryBytes, before);
    s.play();
    EXPECT_NE(s.hSample, 0u);
    EXPECT_GT(rms(e.advance(0.1)), 2000.0);
}

TEST(SoundTest, PurgeKeepsASoundingSampleAndDropsAQuietOne)
{
    AudioTestEngine e;
    Sound s(0, 4, u"blip100ms.ogg");
    s.play();
    s.purgeUnused();
    EXPECT_NE(s.hSample, 0u);
    // 0.2 s is longer than the 100 ms sound, so the sample is no longer in use and may be dropped.
    e.advance(0.2);
    s.purgeUnused();
    EXPECT_EQ(s.hSample, 0u);
}

TEST(SoundTest, FilesAreVerifiedOrLoadedAtConstruction)
{
    AudioTestEngine e(Options{.bVerifyFiles = false});
    Sound loaded(0, 1, u"tone1s.ogg");
    EXPECT_NE(loaded.hSample, 0u);
    // Without verification the constructor loads the file at once, so the failure comes from
    // loading. With the flag set below, the check for the file fails first, with another message.
    EXPECT_FATAL(Sound(0, 1, u"missing.ogg"), "missing.ogg");
    e.engine->bVerifyFiles = true;
    EXPECT_FATAL(Sound(0, 1, u"missing.ogg"), "verification failed");
}

TEST(SoundTest, AFileTheLibraryRefusesIsFatal)
{
    AudioTestEngine e;
    std::string dir = testsupport::makeTempDir("audio-bad");
    // The file exists, so verification in the constructor passes and the error appears only when
    // play hands the contents to the library.
    testsupport::writeBytes(dir + "/bad.ogg", "not a sound");
    e.engine->pFileManager->rootFolder = utf8ToWide(dir + "/");
    Sound s(0, 1, u"bad.ogg");
    EXPECT_FATAL(s.play(), "Error: BASS_ERROR_FILEFORM\n Statement: pSample=BASS_SampleLoad( true, f.block.pData, 0, "
                           "f.block.size, savedMaxPlaybacks, bassFlags| BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM )\n "
                           "Function: Sound::recreateSound()");
}

TEST(SoundGroupTest, ThreeOrMoreNeverRepeatTwoMay)
{
    AudioTestEngine e;
    // The picks are compared by address, so three sounds made from the same file still count as
    // different members.
    Sound a(0, 1, u"blip100ms.ogg"), b(0, 1, u"blip100ms.ogg"), c(0, 1, u"blip100ms.ogg");
    SoundGroup three(0.0), two(0.0);
    for (Sound* s : {&a, &b, &c})
        three.addSound(s);
    two.addSound(&a);
    two.addSound(&b);
    gameRandom.seed(7);
    Sound* last = nullptr;
    int threeRepeats = 0, twoRepeats = 0;
    for (int i = 0; i < 200; i++) {
        Sound* picked = three.pick();
        // On the first round last is null, so the first pick never counts as a repeat.
        if (picked == last) threeRepeats++;
        last = picked;
    }
    last = nullptr;
    for (int i = 0; i < 200; i++) {
        Sound* picked = two.pick();
        if (picked == last) twoRepeats++;
        last = picked;
    }
    EXPECT_EQ(threeRepeats, 0);
    EXPECT_GT(twoRepeats, 0);
}

TEST(SoundGroupTest, GroupIntervalRefusesTheNextMemberPlay)
{
    AudioTestEngine e;
    Sound a(0, 4, u"blip100ms.ogg"), b(0, 4, u"blip100ms.ogg"), c(0, 4, u"blip100ms.ogg");
    // Joining a group overwrites the member's own interval: these 5 s become the group's 0.1 s.
    a.minInterval = 5.0;
    SoundGroup group(0.1);
    for (Sound* s : {&a, &b, &c})
        group.addSound(s);
    EXPECT_EQ(a.minInterval, 0.1);
    e.advance(1.0);
    double firstTime = e.now();
    Sound* first = group.pick();
    first->play();
    EXPECT_EQ(group.lastPlayTime, firstTime);
    e.advance(0.05);
    // Within the interval pick still returns a member, but gives it the time of the group's last
    // play. The member's own interval of 0.1 s then refuses the play, since only 0.05 s have
    // passed.
    Sound* second = group.pick();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->lastPlayTime, firstTime);
    second->play();
    EXPECT_TRUE(channelsOf(*second).empty() || second == first);
    EXPECT_EQ(second->lastPlayTime, firstTime);
    e.advance(0.1);
    // The group's time is updated by pick itself, before play is called. 0.15 s have passed since
    // the first play, so this one is accepted.
    Sound* third = group.pick();
    EXPECT_EQ(group.lastPlayTime, e.now());
    third->play();
    EXPECT_EQ(third->lastPlayTime, e.now());
}

TEST(SoundGroupTest, EmptyGroupIsFatalAndMembersOutliveTheGroup)
{
    AudioTestEngine e;
    Sound a(0, 1, u"blip100ms.ogg");
    {
        SoundGroup empty(0.0);
        // Picking from an empty group is fatal, so a member must be added first. One member is
        // enough, and it may be picked again and again.
        EXPECT_FATAL(empty.pick(), "!sounds.isEmpty()");
        empty.addSound(&a);
        EXPECT_EQ(empty.pick(), &a);
    }
    // The group only refers to its members. Its end leaves the sound intact and still able to load
    // and play.
    a.play();
    EXPECT_NE(a.hSample, 0u);
}

} // namespace
