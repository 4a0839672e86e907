// The speech bubble: how long a line shows, the empty text, the smallest panel.
#include "game/effects/SpeechBubble.h"

#include "support/EffectFixture.h"

namespace
{

class SpeechBubbleTest : public effecttest::EffectFixture
{
};

TEST_F(SpeechBubbleTest, ALineShowsForATimeThatFollowsItsLength)
{
    struct Row {
        int characters;
        double duration;
        double shown;
    } rows[] = {{10, 0.0, 2.5}, {25, 0.0, 2.5}, {40, 0.0, 4.0}, {40, -1.0, 4.0}, {40, 1.0, 1.0}};
    for (const Row& row : rows) {
        SpeechBubble bubble;
        bubble.setText(UString(size_t(row.characters), u'x'), row.duration, 0.0f);
        EXPECT_DOUBLE_EQ(bubble.remaining, row.shown) << row.characters << " " << row.duration;
    }
}

TEST_F(SpeechBubbleTest, RunsOutRemovesItselfAndAnEmptyTextHides)
{
    SpeechBubble bubble;
    EXPECT_EQ(bubble.remaining, 0.0);
    bubble.setText(u"hello", 1.0, 0.0f);
    EXPECT_GE(bubble.panelWidth(), 40.0f);
    EXPECT_GE(bubble.panelHeight(), 40.0f);
    bubble.tick(0.0, 0.5);
    EXPECT_FALSE(bubble.bDead);
    bubble.tick(0.0, 0.5);
    EXPECT_TRUE(bubble.bDead);

    SpeechBubble kept;
    kept.autoRemove = false;
    kept.setText(u"hello", 1.0, 0.0f);
    kept.setText(u"", 5.0, 0.0f);
    EXPECT_EQ(kept.remaining, 0.0);
    kept.tick(0.0, 2.0);
    EXPECT_FALSE(kept.bDead);
}

} // namespace
