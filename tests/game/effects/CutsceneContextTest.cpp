// The story scene's screen: its layers, and a soundtrack that starts on activation unless it
// already plays.
#include "support/AudioTestEngine.h"

#include "engine/media/audio/SoundStream.h"
#include "engine/media/audio/ZeqAudio.h"
#include "game/effects/CutsceneContext.h"

using audiotest::AudioTestEngine;

namespace
{

TEST(CutsceneContextTest, ASceneHasItsBackdropFirstAndItsCaptionLayerAfterAndCanBeSkipped)
{
    AudioTestEngine e(audiotest::Options{.bNoAudio = true, .bLoopbackOutput = false});
    CutsceneContext scene;
    EXPECT_EQ(scene.firstChild, scene.backdrop);
    EXPECT_EQ(scene.backdrop->next, scene.captionLayer);
    EXPECT_TRUE(scene.bCloseOnInput);
    EXPECT_EQ(scene.soundtrack, nullptr);
}

TEST(CutsceneContextTest, ActivatingASceneWhoseSoundtrackAlreadyPlaysDoesNotRestartIt)
{
    AudioTestEngine e;
    ZeqAudio& audio = *e.engine->pZeqAudio;
    SoundStream first(SoundStream::FLAG_LOOP, u"music2s.ogg");
    SoundStream second(SoundStream::FLAG_LOOP, u"music2s.ogg");
    audio.playMusic(&first);
    e.advance(0.5);

    CutsceneContext same;
    same.soundtrack = &first;
    same.onActivate(true);
    e.advance(0.1);
    EXPECT_NEAR(static_cast<double>(BASS_ChannelGetPosition(first.hStream, BASS_POS_BYTE)), 0.6 * 44100, 1000);

    CutsceneContext other;
    other.soundtrack = &second;
    other.onActivate(true);
    EXPECT_EQ(audio.pCurrentMusic, &second);
    EXPECT_EQ(BASS_ChannelIsActive(first.hStream), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelIsActive(second.hStream), BASS_ACTIVE_PLAYING);
    audio.playMusic(nullptr);
}

} // namespace
