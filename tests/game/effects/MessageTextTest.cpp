// Message lines: letters fly in from the line centre outward and leave in the opposite order,
// fading on their way out without stretching into bars; right-to-left languages get whole fading
// runs; an emptied message removes itself.
#include "game/effects/MessageText.h"

#include "engine/language/Language.h"
#include "engine/media/fonts/TextLabel.h"
#include "support/FontFixture.h"

#include <algorithm>
#include <vector>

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

TEST_F(MessageTextTest, ALeavingLetterFadesAndStaysWithinTwiceItsWidth)
{
    MessageText message(solidFont(), 0.0f, 0.0f, 0.0f, true, MessageText::CENTRE_X);
    message.setText(u"A", 1.0);
    for (ZeqBase* c = message.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        static_cast<Renderable*>(c)->bSkipVisibility = true;
    // The drawn letter's columns and its ink (the cells' blue times their coverage).
    auto look = [&](int& columns, int& ink) {
        graphics->clear(0xFF000000u);
        message.render();
        const std::vector<uint32_t> px = frame();

        int first = 800, last = -1;
        ink = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 800; ++x) {
                const uint32_t p = pixel(px, x, y);
                if ((p & 0x00FFFFFFu) == 0) continue;
                first = std::min(first, x);
                last = std::max(last, x);
                ink += int(p & 0xFFu);
            }
        columns = last - first + 1;
    };
    auto* letter = static_cast<FlyingLetter*>(message.getFirstChild());
    auto until = [&](double s) {
        while (letter->timeInState < s - 1e-9)
            message.tick(0.0, 0.005);
    };
    until(letter->delay + 0.5);
    int restColumns = 0, restInk = 0;
    look(restColumns, restInk);
    ASSERT_GT(restColumns, 2);
    // Halfway out: the last quarter second of its time is its way out.
    until(letter->delay + letter->hold - 0.125);
    int columns = 0, ink = 0;
    look(columns, ink);
    EXPECT_LE(columns, 2 * restColumns + 1);
    EXPECT_LT(ink, restInk / 5) << "faded";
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
