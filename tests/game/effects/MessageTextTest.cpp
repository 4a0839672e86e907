// Message lines: letters fly in from the line centre outward and leave in the opposite order;
// right-to-left languages get whole fading runs; an emptied message removes itself.
#include "game/effects/MessageText.h"

#include "engine/language/Language.h"
#include "engine/media/fonts/TextLabel.h"
#include "support/FontFixture.h"

namespace
{

class MessageTextTest : public fonttest::FontFixture
{
protected:
    template <class T> static int countChildren(ZeqBase& parent)
    {
        int n = 0;
        for (ZeqBase* c = parent.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            n += dynamic_cast<T*>(c) ? 1 : 0;
        return n;
    }
};

TEST_F(MessageTextTest, LettersNearTheCentreComeFirstAndLeaveLast)
{
    MessageText message(solidFont(), 0.0f, 0.0f, 0.0f, true, MessageText::CENTRE_X);
    message.setText(u"ABCDE", 3.0);
    ASSERT_EQ(countChildren<FlyingLetter>(message), 5);
    auto* first = static_cast<FlyingLetter*>(message.getFirstChild());
    auto* middle = static_cast<FlyingLetter*>(first->next->next);
    EXPECT_LT(middle->delay, first->delay);
    EXPECT_NEAR(first->delay, std::abs(first->spread) * 0.25, 1e-9);
    EXPECT_NEAR(first->hold, 3.0 - 2.0 * first->delay, 1e-9);
    EXPECT_LT(std::abs(middle->spread), 0.2f);
    // Halfway through its flight a letter is partly there, at full alpha when it has arrived.
    message.tick(0.0, middle->delay + 0.125);
    EXPECT_GT(alpha(*middle), 0);
    EXPECT_LT(alpha(*middle), 255);
    message.tick(0.0, 0.5);
    EXPECT_EQ(alpha(*middle), 255);
    EXPECT_FLOAT_EQ(middle->scale.x, 1.0f);
}

TEST_F(MessageTextTest, RightToLeftLanguagesFadeWholeRunsInstead)
{
    language->rightToLeft = 1;
    MessageText message(solidFont(), 0.0f, 0.0f, 0.0f, true, MessageText::CENTRE_X);
    message.setText(u"ABC", 2.0);
    EXPECT_EQ(countChildren<FlyingLetter>(message), 0);
    ASSERT_EQ(countChildren<TextLabel>(message), 1);
    auto* label = static_cast<TextLabel*>(message.getFirstChild());
    EXPECT_EQ(label->lifetime, 2.0);
    EXPECT_EQ(label->fadeInTime, 1.0);
    EXPECT_FALSE(label->bShadow);
    language->rightToLeft = 0;
}

TEST_F(MessageTextTest, AnEmptiedMessageRemovesItsLettersAndThenItself)
{
    MessageText message(solidFont(), 0.0f, 0.0f, 0.0f, true, 0);
    message.setText(u"AB", 3.0);
    EXPECT_EQ(countChildren<FlyingLetter>(message), 2);
    message.setText(u"", 3.0);
    EXPECT_EQ(message.getFirstChild(), nullptr);
    EXPECT_FALSE(message.bDead);
    message.tick(0.0, 0.01);
    EXPECT_TRUE(message.bDead);
}

} // namespace
