// The themed edit box on the real game, keys and clicks through the pointer dispatcher: the cursor
// put at the end by a click and moved by the arrows within the text, backspace and typing at the
// cursor, Escape undoing the edit but keeping the focus, the four ways to commit, Delete's clear
// mark, the limits on typed text, the cursor glyphs' phases, the window kept round the cursor,
// and the caret seen on screen only while the box has the focus.
#include "game/frontend/editorgui/GUIeditBox.h"
#include "game/frontend/editorgui/GUItheme.h"
#include "support/TestSupport.h"
#include "tests/game/frontend/editorgui/EditorGuiFixture.h"

namespace gui_edit_box_test
{

using editorgui_fixture::EditorGuiFixture;

// Records the changed events that bubble up from the box.
class ChangeRecorder : public ZeqBase
{
public:
    bool onBubbledEvent(ObjectEvent* event) override
    {
        if (event->type == EVENT_OBJECT_CHANGED) senders.push_back(event->sender);
        return false;
    }
    std::vector<ZeqBase*> senders;
};

class GUIeditBoxTest : public EditorGuiFixture
{
protected:
    void SetUp() override
    {
        EditorGuiFixture::SetUp();
        owner = new ChangeRecorder();
        host->addChild(owner);
        box = new GUIeditBox(game->themeMinimal);
        box->target = &target;
        owner->addChild(box);
        pointAt(pointerAt(V3(0, 150, 0)));
        frames(2);
    }
    void clickBox() { clickAt(V3(10, 0, 0)); }

    UString target = u"abcd";
    ChangeRecorder* owner = nullptr;
    GUIeditBox* box = nullptr;
};

TEST_F(GUIeditBoxTest, AClickPutsTheCursorAtTheEndAndKeysEditAtTheCursor)
{
    EXPECT_EQ(box->width, GUIeditBox::WIDTH);
    EXPECT_EQ(box->height, game->themeMinimal->rowHeight);
    EXPECT_EQ(box->text, u"abcd") << "follows its target while not editing";
    clickBox();
    ASSERT_EQ(dispatcher()->getFocus(), box);
    EXPECT_TRUE(box->editing);
    EXPECT_EQ(box->cursor, 4);
    struct Step {
        SDL_Scancode key; // or none
        char16_t typed;   // or none
        const char16_t* text;
        int cursor;
    } steps[] = {
        {SDL_SCANCODE_RIGHT, 0, u"abcd", 4},                                             // not beyond the end
        {SDL_SCANCODE_LEFT, 0, u"abcd", 3},        {SDL_SCANCODE_UNKNOWN, 8, u"abd", 2}, // backspace at 3
        {SDL_SCANCODE_LEFT, 0, u"abd", 1},         {SDL_SCANCODE_LEFT, 0, u"abd", 0},
        {SDL_SCANCODE_LEFT, 0, u"abd", 0},    // not below 0
        {SDL_SCANCODE_UNKNOWN, 8, u"abd", 0}, // backspace at 0 does nothing
        {SDL_SCANCODE_UNKNOWN, u'X', u"Xabd", 1},  {SDL_SCANCODE_RIGHT, 0, u"Xabd", 2},
        {SDL_SCANCODE_UNKNOWN, u'y', u"Xaybd", 3},
    };
    for (const Step& step : steps) {
        if (step.key != SDL_SCANCODE_UNKNOWN)
            tap(step.key);
        else
            type(UString(1, step.typed));
        EXPECT_EQ(box->text, step.text);
        EXPECT_EQ(box->cursor, step.cursor);
    }
    EXPECT_EQ(target, u"abcd") << "nothing reaches the target before a commit";
    EXPECT_TRUE(owner->senders.empty());
}

TEST_F(GUIeditBoxTest, EscapeRestoresTheTargetAndKeepsTheFocusUntilEnterCommits)
{
    clickBox();
    type(u"zz");
    EXPECT_EQ(box->text, u"abcdzz");
    tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(box->text, u"abcd");
    EXPECT_EQ(dispatcher()->getFocus(), box);
    EXPECT_TRUE(box->editing);
    EXPECT_LE(box->cursor, 4);
    type(UString(1, u'\r'));
    EXPECT_EQ(target, u"abcd");
    EXPECT_FALSE(box->editing);
    ASSERT_EQ(owner->senders.size(), 1u);
    EXPECT_EQ(owner->senders[0], box);
}

TEST_F(GUIeditBoxTest, EnterTabKeypadEnterAndLosingTheFocusEachCommitOnce)
{
    enum How { ENTER, TAB, KEYPAD_ENTER, FOCUS_LOST };
    for (How how : {ENTER, TAB, KEYPAD_ENTER, FOCUS_LOST}) {
        SCOPED_TRACE(int(how));
        // Dropping the focus commits too: the target is set back after it.
        dispatcher()->setFocus(nullptr);
        frame();
        target = u"abcd";
        frame();
        owner->senders.clear();
        clickBox();
        type(u"x");
        switch (how) {
        case ENTER:
            type(UString(1, u'\r'));
            break;
        case TAB:
            tap(SDL_SCANCODE_TAB);
            break;
        case KEYPAD_ENTER:
            tap(SDL_SCANCODE_KP_ENTER);
            break;
        case FOCUS_LOST:
            clickAt(V3(0, 150, 0));
            break;
        }
        EXPECT_EQ(target, u"abcdx");
        EXPECT_FALSE(box->editing);
        EXPECT_EQ(owner->senders.size(), 1u);
    }
}

TEST_F(GUIeditBoxTest, DeleteCommitsTheSingleClearMarkAtOnce)
{
    clickBox();
    tap(SDL_SCANCODE_DELETE);
    EXPECT_EQ(target, UString(1, GUIeditBox::CLEAR_MARK));
    EXPECT_FALSE(box->editing);
    EXPECT_EQ(owner->senders.size(), 1u);
}

TEST_F(GUIeditBoxTest, TypedControlCodesAreDroppedAndTheTextStopsAtItsLimit)
{
    clickBox();
    type(UString(u"\x01\x02\x1b\x7f", 4));
    EXPECT_EQ(box->text, u"abcd") << "the fonts' symbol codes are never typed";
    box->text = UString(GUIeditBox::MAX_TEXT - 1, u'a');
    box->cursor = 0;
    type(u"bc");
    EXPECT_EQ(box->text.size(), GUIeditBox::MAX_TEXT);
    EXPECT_EQ(box->text[0], u'b');
    // A cursor left beyond a text shortened elsewhere is brought back before the next key.
    box->text = u"ab";
    box->cursor = 40;
    type(UString(1, u'\b'));
    EXPECT_EQ(box->text, u"a");
}

TEST_F(GUIeditBoxTest, TheCursorGlyphAlternatesFourTimesASecondAndStaysInView)
{
    clickBox();
    struct Row {
        double time;
        char16_t glyph;
    } rows[] = {{0.0, 1}, {0.124, 1}, {0.125, 2}, {0.249, 2}, {0.25, 1}, {1.4, 2}};
    for (const Row& row : rows) {
        box->tick(row.time, 0.0);
        EXPECT_EQ(box->caption, UString(u"abcd") + row.glyph) << row.time;
    }
    // A text too long for the box: dots, then the part round the cursor with the cursor in it.
    const UString longText(200, u'M');
    box->text = longText;
    box->cursor = 200;
    box->tick(0.0, 0.0);
    ASSERT_GT(box->caption.size(), 4u);
    EXPECT_EQ(box->caption.substr(0, 3), u"...");
    EXPECT_EQ(box->caption.back(), char16_t(1));
    EXPECT_LT(box->caption.size(), 200u);
    box->cursor = 0;
    box->tick(0.0, 0.0);
    EXPECT_EQ(box->caption[0], char16_t(1)) << "at the start no dots are needed";
    // Without the focus the caption is the text itself (the frame cuts it when drawn).
    dispatcher()->setFocus(nullptr);
    box->tick(0.0, 0.0);
    EXPECT_EQ(box->caption, box->text);
}

TEST_F(GUIeditBoxTest, TheCaretBlinksOnScreenOnlyWhileTheBoxHasTheFocus)
{
    // Lit device pixels inside the box's frame (its edges left out).
    const auto litInside = [&](const CapturedImage& image) {
        const float sx = float(image.width) / 800.0f, sy = float(image.height) / 480.0f;
        int lit = 0;
        for (int y = int((240.0f - 3.0f) * sy); y < int((240.0f + 3.0f) * sy); ++y)
            for (int x = int((400.0f - 48.0f) * sx); x < int((400.0f + 48.0f) * sx); ++x)
                lit += brightness(image.pixels[size_t(y) * size_t(image.width) + size_t(x)]) > 150;
        return lit;
    };
    target = u"AB";
    clickBox();
    // The pointer's own sprite must not cover the box.
    pointAt(pointerAt(V3(0, 150, 0)));
    frame();
    box->cursor = 1;
    box->tick(0.0, 0.0);
    EXPECT_EQ(box->caption, UString(u"A\x01") + u"B");
    const int bar = litInside(*picture());
    box->tick(0.125, 0.0);
    const int gap = litInside(*picture());
    dispatcher()->setFocus(nullptr);
    frame();
    EXPECT_EQ(box->caption, u"AB");
    const int unfocused = litInside(*picture());
    EXPECT_GT(unfocused, 10) << "the text shows";
    EXPECT_GT(bar, gap + 3) << "the caret's bar phase";
    EXPECT_GT(bar, unfocused + 3) << "no caret without the focus";
}

} // namespace gui_edit_box_test
