// The story scene's screen: its layers, the caption whose letters fly in at the bottom of the
// screen, and a soundtrack that starts on activation unless it already plays.
#include "support/AudioTestEngine.h"
#include "support/FontFixture.h"
#include "support/TestGlobal.h"

#include "engine/media/audio/SoundStream.h"
#include "engine/media/audio/ZeqAudio.h"
#include "game/effects/CutsceneContext.h"
#include "game/effects/MessageText.h"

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

using CutsceneCaptionTest = fonttest::FontFixture;

TEST_F(CutsceneCaptionTest, TheCaptionFliesInCentredAboveTheBottomEdgeAndStaysWhenEmptied)
{
    testsupport::TestGlobal game;
    game.fontLarge = solidFont();
    CutsceneContext scene;
    ASSERT_NE(scene.caption, nullptr);
    EXPECT_EQ(scene.caption->parent, scene.captionLayer);
    EXPECT_FLOAT_EQ(scene.caption->maxWidth, 720.0f);

    scene.setCaption(u"EEEE", 3.0);
    int letters = 0;
    for (ZeqBase* c = scene.caption->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        letters += dynamic_cast<FlyingLetter*>(c) ? 1 : 0;
    EXPECT_EQ(letters, 4);

    // Once the letters have arrived, the line is drawn centred on x = 0 with its bottom 10 units
    // above the bottom edge of the screen.
    scene.caption->tick(0.0, 1.0);
    graphics->clear(0xFF000000u);
    scene.caption->render();
    const auto px = frame();
    int left = 800, right = -1, top = 480, bottom = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x)
            if (pixel(px, x, y) == fonttest::symbolColour('E')) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0);
    EXPECT_NEAR((left + right + 1) / 2.0, 400.0, 1.0);
    EXPECT_NEAR(bottom + 1, screenY(-230.0f), 1);
    EXPECT_LT(top, bottom);

    // A long text wraps at 90 % of the screen width.
    UString line;
    for (int i = 0; i < 400; ++i)
        line += i % 5 == 4 ? u' ' : u'E';
    scene.setCaption(line, 3.0);
    float lowest = 0.0f, highest = -1000.0f;
    for (ZeqBase* c = scene.caption->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* letter = dynamic_cast<FlyingLetter*>(c)) {
            lowest = std::min(lowest, letter->home.y);
            highest = std::max(highest, letter->home.y);
        }
    EXPECT_GT(highest, lowest);

    // An emptied caption waits for the next text instead of leaving the scene.
    scene.setCaption(u"", 0.0);
    EXPECT_EQ(scene.caption->getFirstChild(), nullptr);
    scene.caption->tick(0.0, 0.1);
    EXPECT_FALSE(scene.caption->bDead);
}

} // namespace
