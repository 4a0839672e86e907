// Text labels: delay, fades and expiry, what is drawn when, the shadow's alpha; text blocks:
// the layout of their lines and coloured runs, the settings their labels copy, an enlarged owner,
// and their end.
#include "support/FontFixture.h"

#include "engine/media/fonts/TextLabel.h"

#include <algorithm>

using fonttest::Cell;
using fonttest::FontFixture;
using fonttest::symbolColour;

namespace
{

// Drives labels and blocks by hand with tick and render, in fixed time steps, and checks their
// fields or the pixels they leave. A label first uses up its delay, then ages towards its lifetime
// while the fades set its alpha, and only a further tick may mark it dead. A TextBlock reads its
// owner label in the constructor and splits the text into child labels, so the owner must be fully
// set up before the block is built. The expected layouts rely on the counting font, where a
// character is one unit wide and a line ten high, with y pointing up.
class TextLabelTest : public FontFixture
{
};

} // namespace

TEST_F(TextLabelTest, DelayHidesTheLabelThenAgeCounts)
{
    TextLabel label(V3(), u"wait", countingFont(), 0xFFFFFFFF);
    label.delay = 1.0;
    // Steps of 0.25 are exact in binary, so three of them leave a delay of exactly 0.25 and the
    // fourth brings it to zero without rounding trouble.
    for (int i = 0; i < 3; ++i) {
        label.tick(0, 0.25);
        EXPECT_GT(label.delay, 0.0);
        EXPECT_EQ(label.age, 0.0);
    }
    label.tick(0, 0.25);
    EXPECT_LE(label.delay, 0.0);
    // The tick that ends the delay already counts in full towards the age, so the label is 0.25
    // old and not 0.
    EXPECT_DOUBLE_EQ(label.age, 0.25);
    EXPECT_DOUBLE_EQ(TextLabel(V3(), u"", countingFont(), 0).lifetime, 999999.0);
}

TEST_F(TextLabelTest, FadesSetTheAlphaByAge)
{
    struct Row {
        double fadeIn, fadeOut, age;
        int alpha;
    };
    // With a lifetime of 2, fading in gives 255 × age / fadeIn, cut to a whole number: 0.25 / 0.5
    // gives 127 and 0.1 / 0.5 gives 51. Fading out uses the time left, so age 1.75 with a fade of
    // 0.5 gives 127 again. A label with any fade ends up at 255 between the fades, whatever alpha
    // it started with; only the last row, without fades, keeps its own 0x40.
    const Row rows[] = {
        {0.5, 0.0, 0.25, 127}, {0.5, 0.0, 0.5, 255}, {0.5, 0.0, 1.0, 255}, {0.5, 0.5, 1.5, 255},
        {0.0, 0.5, 1.75, 127}, {0.0, 0.5, 2.0, 0},   {0.5, 0.5, 0.1, 51},  {0.0, 0.0, 1.0, 0x40},
    };
    for (const Row& r : rows) {
        TextLabel label(V3(), u"fade", countingFont(), 0x40FFFFFF);
        label.lifetime = 2.0;
        label.fadeInTime = r.fadeIn;
        label.fadeOutTime = r.fadeOut;
        // The age starts one step early so that the tick below lands on the age in the row,
        // because the alpha is worked out during the tick.
        label.age = r.age - 0.05;
        label.tick(0, 0.05);
        EXPECT_EQ(alpha(label), r.alpha) << r.fadeIn << " " << r.fadeOut << " " << r.age;
        EXPECT_EQ(label.color & 0x00FFFFFFu, 0x00FFFFFFu);
    }
}

TEST_F(TextLabelTest, ExpiredLabelsDieOrStayHidden)
{
    for (bool bDelete : {true, false}) {
        TextLabel label(V3(), u"bye", countingFont(), 0xFFFFFFFF);
        label.lifetime = 0.5;
        label.bDeleteWhenExpired = bDelete;
        // The second tick would take the age to 0.8, but it is held at the lifetime of 0.5 and the
        // label is still alive. Only the third tick, which starts from an age already at the
        // lifetime, can set bDead.
        label.tick(0, 0.4);
        label.tick(0, 0.4);
        EXPECT_DOUBLE_EQ(label.age, 0.5);
        EXPECT_FALSE(label.bDead);
        label.tick(0, 0.4);
        EXPECT_EQ(label.bDead, bDelete);
    }
}

TEST_F(TextLabelTest, DrawnOnlyWhileShowing)
{
    FontQuad* font = solidFont();
    struct Row {
        const char* what;
        std::function<void(TextLabel&)> setUp;
        bool bDrawn;
    };
    const Row rows[] = {
        {"showing", [](TextLabel&) {}, true},
        {"hidden", [](TextLabel& l) { l.bHidden = true; }, false},
        {"waiting", [](TextLabel& l) { l.delay = 0.5; }, false},
        {"expired", [](TextLabel& l) { l.age = l.lifetime; }, false},
    };
    for (const Row& r : rows) {
        TextLabel label(V3(0, 0, 0), u"E", font, 0xFFFFFFFF);
        // Without a shadow and with flags 0, the text hangs from the position by its top-left
        // corner, so the pixel one unit right and one down belongs to the letter alone.
        label.bShadow = false;
        label.flags = 0;
        r.setUp(label);
        graphics->clear(0xFF000000u);
        label.render();
        auto px = frame();
        EXPECT_EQ(pixel(px, screenX(1), screenY(-1)) == symbolColour('E'), r.bDrawn) << r.what;
    }
}

TEST_F(TextLabelTest, ShadowAlphaFollowsTheLabelsAlpha)
{
    FontQuad* font = solidFont();
    // Shadows are drawn only with the high detail setting, so without this line the opaque case
    // would find plain white.
    graphics->bHighDetail = true;
    for (uint32_t labelAlpha : {0xFFu, 0x00u}) {
        TextLabel label(V3(0, 0, 0), u"E", font, (labelAlpha << 24) | 0xFFFFFF);
        label.flags = 0;
        graphics->clear(0xFFFFFFFFu);
        label.render();
        auto px = frame();
        // Two units below the letter's bottom edge only the shadow falls: black at alpha 64
        // over white leaves 191.
        const uint32_t shadow = pixel(px, screenX(1), screenY(-9));
        // The tolerance of 1 allows for rounding in the blend. With a label alpha of 0 the shadow
        // must vanish together with the letter, so both sampled pixels keep the white background
        // exactly.
        if (labelAlpha == 0xFF) {
            EXPECT_NEAR(int(shadow & 0xFF), 191, 1);
        } else {
            EXPECT_EQ(shadow, 0xFFFFFFFFu);
            EXPECT_EQ(pixel(px, screenX(1), screenY(-1)), 0xFFFFFFFFu);
        }
    }
}

TEST_F(TextLabelTest, BlockCentresEachLineAndColoursItsRuns)
{
    FontQuad* font = countingFont();
    TextLabel owner(V3(100, 50, 3), u"ab \x1E{ff0000}cdef|\x1E{000001}gh", font, 0xFF00FF00);
    owner.flags = TEXT_CENTER_X | 0x1;
    owner.bShadow = false;
    owner.delay = 0.25;
    owner.lifetime = 3.0;
    owner.fadeInTime = 0.5;
    owner.fadeOutTime = 0.75;
    owner.bDeleteWhenExpired = false;
    TextBlock block(owner, 100);
    // The block is as wide as its widest line, "ab cdef" with 7 characters, not the 100 it was
    // allowed. Two lines of 10 make the height.
    EXPECT_FLOAT_EQ(block.width, 7);
    EXPECT_FLOAT_EQ(block.height, 20);
    // The block takes this from the owner's bDeleteWhenExpired, which was switched off above.
    EXPECT_FALSE(block.bDeleteWhenEmpty);

    struct Expected {
        const char16_t* text;
        V3 position;
        UColor colour;
    };
    // Each label stands at the left end of its run. Half of 7 is cut to 3, so the first line
    // starts at 97 and "cdef" follows three characters later at 100; "gh" starts at 100 - 1 = 99,
    // one line height lower.
    const Expected expected[] = {
        {u"ab ", V3(100 - 3, 50, 3), 0xFF00FF00u}, // line "ab cdef" is 7 wide
        {u"cdef", V3(100 - 3 + 3, 50, 3), 0xFFFF0000u},
        {u"gh", V3(100 - 1, 40, 3), 0xFF00FF00u}, // the default marker: the owner's colour
    };
    // This has to stop the test on a mismatch, since the loop below follows the next pointers
    // without checking for null.
    ASSERT_EQ(block.countChildren(), 3);
    const TextLabel* label = static_cast<TextLabel*>(block.firstChild);
    for (const Expected& e : expected) {
        SCOPED_TRACE(wideToUtf8(e.text));
        EXPECT_EQ(label->text, e.text);
        EXPECT_EQ(label->position, e.position);
        EXPECT_EQ(label->color, e.colour);
        EXPECT_EQ(label->flags, 3u);
        EXPECT_EQ(label->pFont, font);
        EXPECT_FALSE(label->bShadow);
        EXPECT_FALSE(label->bDeleteWhenExpired);
        EXPECT_EQ(label->delay, 0.25);
        EXPECT_EQ(label->lifetime, 3.0);
        EXPECT_EQ(label->fadeInTime, 0.5);
        EXPECT_EQ(label->fadeOutTime, 0.75);
        EXPECT_EQ(label->age, 0.0);
        label = static_cast<TextLabel*>(label->next);
    }
}

TEST_F(TextLabelTest, BlockAnchorsFollowTheOwnersFlags)
{
    FontQuad* font = countingFont();
    struct Row {
        TextAlignFlags flags;
        float firstX, firstY;
    };
    // Two lines, "abcd" and "ef": height 20.
    const Row rows[] = {
        {0, 0, 0},
        {TEXT_RIGHT, -4, 0},
        {TEXT_RIGHT | TEXT_CENTER_X, -4, 0}, // the right edge wins here, unlike the font's flags
        {TEXT_CENTER_Y, 0, 10},
        {TEXT_BOTTOM, 0, 20},
        {TEXT_CENTER_Y | TEXT_BOTTOM, 0, 30},
    };
    for (const Row& r : rows) {
        TextLabel owner(V3(0, 0, 0), u"abcd ef", font, 0xFFFFFFFF);
        owner.flags = r.flags;
        // A limit of 4 just holds "abcd", so the text breaks at the space.
        TextBlock block(owner, 4);
        ASSERT_EQ(block.countChildren(), 2);
        auto* first = static_cast<TextLabel*>(block.firstChild);
        EXPECT_EQ(first->position, V3(r.firstX, r.firstY, 0)) << r.flags;
        // The last line's bottom lies a line height below its top.
        EXPECT_EQ(static_cast<TextLabel*>(first->next)->position.y, r.firstY - 10) << r.flags;
    }
}

// An enlarged owner enlarges the lines, their labels and their spacing; they still wrap within
// the block's width.
TEST_F(TextLabelTest, AScaledOwnerEnlargesTheBlockWithinItsWidth)
{
    FontQuad* font = countingFont();
    TextLabel owner(V3(0, 0, 0), u"abcd ef", font, 0xFFFFFFFF);
    owner.flags = TEXT_CENTER_X | TEXT_CENTER_Y;
    owner.setScaleXY(2.0f);
    // Unscaled, the 7 characters would fit into 8 on one line. Doubled they need 14, so the text
    // wraps, and "abcd" at 4 × 2 = 8 fills the width exactly.
    TextBlock block(owner, 8);
    EXPECT_FLOAT_EQ(block.width, 8);
    EXPECT_FLOAT_EQ(block.height, 40);
    ASSERT_EQ(block.countChildren(), 2);
    auto* first = static_cast<TextLabel*>(block.firstChild);
    auto* second = static_cast<TextLabel*>(first->next);
    EXPECT_EQ(first->text, u"abcd");
    // Positions use the enlarged sizes: half of the width 8 to the left and half of the height 40
    // up. The second line is 4 wide and starts 20 lower, at (-2, 0).
    EXPECT_EQ(first->position, V3(-4, 20, 0));
    EXPECT_EQ(second->text, u"ef");
    EXPECT_EQ(second->position, V3(-2, 0, 0));
    for (const TextLabel* label : {first, second})
        EXPECT_EQ(label->scale, V3(2, 2, 1));
}

TEST_F(TextLabelTest, BlockEndsAfterItsLastLabel)
{
    FontQuad* font = countingFont();
    TextLabel owner(V3(), u"one|two", font, 0xFFFFFFFF);
    owner.lifetime = 0.1;
    // Parent and block are on the heap because the parent deletes a child that has ended; a block
    // on the stack could not be handed over like this.
    auto* parent = new ZeqBase();
    auto* block = new TextBlock(owner, 100);
    parent->addChild(block);
    EXPECT_EQ(block->countChildren(), 2);
    parent->tick(0, 0.1); // the labels reach their lifetime
    EXPECT_EQ(block->countChildren(), 2);
    EXPECT_FALSE(block->bDead);
    // They expire and go; the block, left empty, ends itself and its parent deletes it.
    parent->tick(0, 0.1);
    // The block pointer is dangling by now, so the check goes through the parent's child list
    // instead.
    EXPECT_EQ(parent->firstChild, nullptr);
    delete parent;

    // A block that does not delete itself stays, empty.
    owner.bDeleteWhenExpired = false;
    // Four ticks of 0.1 go well past the second one, on which the earlier block ended. The labels
    // copy the owner's setting too, so they do not mark themselves dead either.
    TextBlock keeper(owner, 100);
    for (int i = 0; i < 4; ++i)
        keeper.tick(0, 0.1);
    EXPECT_FALSE(keeper.bDead);
}

TEST_F(TextLabelTest, OutsideTextWithABrokenCodeStillDraws)
{
    FontQuad* font = solidFont();
    // The label draws the separator as a character without a glyph; the block shows the rest.
    TextLabel label(V3(), u"\x1Exyz", font, 0xFFFFFFFF);
    // The source must be set before the block is built, because the block splits the text by it.
    // As outside text, the broken code is shown as "xyz" without its separator.
    label.markupSource = MARKUP_OUTSIDE;
    graphics->clear(0xFF000000u);
    label.render();
    TextBlock block(label, 200);
    ASSERT_EQ(block.countChildren(), 1);
    EXPECT_EQ(static_cast<TextLabel*>(block.firstChild)->text, u"xyz");
    block.render();
    auto px = frame();
    EXPECT_GT(std::count(px.begin(), px.end(), symbolColour('x')), 0);
}
