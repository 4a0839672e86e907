// The speech bubble: how long a line shows, the empty text, the smallest panel, its shadow drawn
// under the bubble whatever was drawn before it, and its place beside its speaker, whole inside the
// view wherever the speaker stands and however long the text.
#include "game/effects/SpeechBubble.h"

#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "support/EffectFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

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

TEST_F(SpeechBubbleTest, TheShadowFallsUnderTheBubbleNotWhereTheLastThingWasDrawn)
{
    startGraphics();
    addImage(u"gui-game-speechBubble", 128, 128, 1);
    // A ship turned a quarter elsewhere on the screen is drawn first, as the ship draws itself
    // before its bubble; it is clear, so that only a shadow drawn in its place would show there.
    Renderable ship;
    ship.bSkipVisibility = true;
    ship.setPlacement(skin(u"glow:0"), nullptr, nullptr, nullptr, nullptr, nullptr);
    ship.color = 0x00FFFFFFu;
    ship.setPosition(V3(-200.0f, -100.0f, 0.0f));
    ship.rotation = V3(0.0f, 0.0f, 1.5707964f);
    ship.updateXform();
    SpeechBubble bubble;
    bubble.bSkipVisibility = true;
    bubble.setText(u"hello", 5.0, 0.0f);
    bubble.setPosition(V3(100.0f, 50.0f, 0.0f));
    auto image = frame([&] {
        drawFilledRect(FloatRect{-400.0f, 240.0f, 400.0f, -240.0f}, 0xFF808080u);
        ship.render();
        bubble.render();
    });
    // The bubble's box, from its white panel.
    int left = image->width, right = -1, top = image->height, bottom = -1;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            if (image->at(x, y) == 0xFFFFFFFFu) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, right) << "the bubble is drawn";
    // Nothing but the grey outside the bubble and its shadow, two units under it: no copy of the
    // panel where the ship stands.
    int stray = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const bool underBubble = x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 3;
            stray += image->at(x, y) != 0xFF808080u && !underBubble ? 1 : 0;
        }
    EXPECT_EQ(stray, 0);
    // The shadow itself darkens the grey under the bubble's lower edge.
    EXPECT_LT(image->at((left + right) / 2, bottom + 2) & 0xFFu, 0x80u);
}

// The box of a drawn bubble's white panel, in pixels of the frame (empty: left > right).
struct PanelBox {
    int left, top, right, bottom;
};
PanelBox whiteBox(CapturedImage& image)
{
    PanelBox box{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == 0xFFFFFFFFu) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Wherever its speaker stands, at the middle, on an edge, in a corner or just beyond the view, and
// however long its text, the bubble is drawn whole inside the view: the drawn panel is as large as
// the panel (no edge cut off by the screen's) and lies inside the frame with its shadow's drop, and
// beside the speaker, not over it, its nearest corner by the speaker, unless the text needs the
// whole view.
TEST_F(SpeechBubbleTest, TheBubbleStaysWholeInsideTheViewWhereverItsSpeakerStands)
{
    startGraphics();
    addImage(u"gui-game-speechBubble", 128, 128, 1);
    // Letters without glyphs, for the layout alone: 7 units wide, lines 12 high.
    FontQuad font;
    font.spaceWidth = 6;
    font.fontHeight = 12;
    auto words = [](int count) {
        UString text;
        for (int i = 0; i < count; ++i)
            text += i == 0 ? u"word" : u" word";
        return text;
    };
    struct Text {
        const char* name;
        UString text;
        bool bFitsBeside;
    } texts[] = {{"one word", words(1), true},
                 {"a chat line", u"Systems not responding!", true},
                 {"several lines", words(60), true},
                 {"taller than the view", words(2000), false}};
    const FloatRect view{-400.0f, 240.0f, 400.0f, -240.0f};
    const V3 speakers[] = {{0.0f, 0.0f, 0.0f},      {390.0f, 0.0f, 0.0f},    {-390.0f, 0.0f, 0.0f},
                           {0.0f, 230.0f, 0.0f},    {0.0f, -230.0f, 0.0f},   {390.0f, 230.0f, 0.0f},
                           {-390.0f, 230.0f, 0.0f}, {390.0f, -230.0f, 0.0f}, {-390.0f, -230.0f, 0.0f},
                           {300.0f, 150.0f, 0.0f},  {520.0f, 320.0f, 0.0f},  {-520.0f, -320.0f, 0.0f}};
    for (const Text& t : texts)
        for (const V3& speaker : speakers) {
            SCOPED_TRACE(std::string(t.name) + " said at " + std::to_string(int(speaker.x)) + ", " +
                         std::to_string(int(speaker.y)));
            SpeechBubble bubble;
            bubble.font = &font;
            bubble.bSkipVisibility = true;
            bubble.setText(t.text, 5.0, 0.0f);
            bubble.placeBeside(speaker, 1.0f, &view);
            auto image = frame([&] { bubble.render(); });
            const PanelBox box = whiteBox(*image);
            if (box.left > box.right) {
                ADD_FAILURE() << "the bubble is not in sight";
                continue;
            }
            const float s = std::fabs(bubble.scale.x);
            EXPECT_NEAR(box.right - box.left + 1, bubble.panelWidth() * s, 2.0f) << "cut at a side";
            EXPECT_NEAR(box.bottom - box.top + 1, bubble.panelHeight() * s, 2.0f) << "cut at the top or bottom";
            EXPECT_GE(box.left, 0);
            EXPECT_GE(box.top, 0);
            EXPECT_LE(box.right, image->width - 1);
            EXPECT_LE(box.bottom + int(SpeechBubble::SHADOW_DROP), image->height - 1) << "its shadow";
            if (!t.bFitsBeside) continue;
            EXPECT_FLOAT_EQ(std::fabs(s), 1.0f) << "a bubble that fits keeps its size";
            const int x = px(speaker.x), y = py(speaker.y);
            EXPECT_FALSE(x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) << "over its speaker";
            // A speaker in the view has the bubble's nearest corner at the offset from it.
            if (std::fabs(speaker.x) > 400.0f || std::fabs(speaker.y) > 240.0f) continue;
            const int cornerX = std::abs(box.left - x) < std::abs(box.right - x) ? box.left : box.right;
            const int cornerY = std::abs(box.top - y) < std::abs(box.bottom - y) ? box.top : box.bottom;
            EXPECT_LE(std::abs(cornerX - x), int(SpeechBubble::SPEAKER_OFFSET.x) + 1);
            EXPECT_LE(std::abs(cornerY - y), int(SpeechBubble::SPEAKER_OFFSET.y) + 1);
        }
}

} // namespace
