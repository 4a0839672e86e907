// The menu edit box on the real engine and game: which typed characters it takes, only while the
// pointer is over it (or it is always highlighted), its maximum, backspace, writing into the
// owner's string on every hovered tick, the blinking cursor and a disabled box.
#include "game/frontend/gui/MenuEditBox.h"

#include "support/GameFixture.h"
#include "support/TestSupport.h"

namespace menu_edit_box_test
{

class MenuEditBoxTest : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        auto* menu = new ContextMenu();
        menu->bDeleteWhenDone = true;
        box = new MenuEditBox(V3(), &target, 5, u"Name", UString());
        menu->addItem(box);
        game->contextManager->addChildContext(menu);
        pointAt(onBox());
        frame();
    }
    V3 onBox() const { return V3(400, 240, 0); }
    V3 offBox() const { return V3(400, 60, 0); }
    // A character typed on the keyboard, seen by the next frame.
    void type(const UString& text)
    {
        for (char16_t c : text) {
            WMhooks::keyChar(c);
            frame();
        }
    }

    UString target = u"ab";
    MenuEditBox* box = nullptr;
};

TEST_F(MenuEditBoxTest, TakesTheNinetyFourAllowedCharactersButNeverTheGraveAccentOrTheTilde)
{
    const UString& allowed = MenuEditBox::allowedCharactersTable();
    ASSERT_EQ(allowed.size(), 94u);
    EXPECT_EQ(allowed.find(u'`'), UString::npos);
    EXPECT_EQ(allowed.find(u'~'), UString::npos);
    struct Row {
        char16_t typed;
        bool bTaken;
    } rows[] = {{u'`', false}, {u'~', false}, {u'\'', true}, {u' ', true}, {u'}', true},
                {u'!', true},  {u'_', true},  {0x7f, false}, {0xe9, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.typed));
        box->text = u"ab";
        type(UString(1, row.typed));
        EXPECT_EQ(box->text, row.bTaken ? UString(u"ab") + row.typed : UString(u"ab"));
        EXPECT_EQ(target, box->text) << "written on the hovered tick";
    }
}

TEST_F(MenuEditBoxTest, TypesOnlyUnderThePointerStopsAtItsMaximumAndBackspaceStillWorks)
{
    EXPECT_EQ(box->text, u"ab") << "starts from its target";
    pointAt(offBox());
    frame();
    type(u"x");
    EXPECT_EQ(box->text, u"ab");
    // Changed elsewhere: the box writes its own text back once the pointer is over it again.
    target = u"elsewhere";
    frame();
    EXPECT_EQ(target, u"elsewhere");
    pointAt(onBox());
    frame();
    EXPECT_EQ(target, u"ab");
    type(u"cdefg");
    EXPECT_EQ(box->text, u"abcde") << "five at most";
    type(UString(1, MenuEditBox::BACKSPACE));
    EXPECT_EQ(box->text, u"abcd");
    type(u"z");
    EXPECT_EQ(target, u"abcdz");
    // Always highlighted: typing anywhere.
    box->alwaysHighlighted = true;
    pointAt(offBox());
    frame();
    type(UString(2, MenuEditBox::BACKSPACE));
    EXPECT_EQ(box->text, u"abc");
}

// A character beyond U+FFFF (two units, here allowed) comes in one frame: Backspace takes it away
// whole, and the maximum of five units takes it whole or not at all.
TEST_F(MenuEditBoxTest, BackspaceTakesAWholeCharacterAndTheMaximumCutsNone)
{
    box->allowedCharacters = MenuEditBox::allowedCharactersTable() + u"\U0001F600";
    const struct Row {
        const char16_t* before;
        const char16_t* typed;
        const char16_t* after;
    } rows[] = {
        {u"ab\U0001F600", u"\b", u"ab"},
        {u"a\U0001F600", u"\b\b", u""},
        {u"abcd", u"\U0001F600", u"abcd"},
        {u"abc", u"\U0001F600", u"abc\U0001F600"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(wideToUtf8(row.before) + " + " + wideToUtf8(row.typed));
        box->text = row.before;
        for (const char16_t* c = row.typed; *c; ++c)
            WMhooks::keyChar(*c);
        frame();
        EXPECT_EQ(box->text, row.after);
        EXPECT_EQ(target, box->text);
    }
}

TEST_F(MenuEditBoxTest, TheCursorBlinksFourTimesASecondAndADisabledBoxTakesNothing)
{
    box->alwaysHighlighted = true;
    for (double t : {0.0, 0.124, 0.25, 0.374}) {
        box->tick(t, 0.0);
        EXPECT_TRUE(box->cursorVisible) << t;
    }
    for (double t : {0.125, 0.249, 0.375}) {
        box->tick(t, 0.0);
        EXPECT_FALSE(box->cursorVisible) << t;
    }
    box->disabled = true;
    box->tick(0.0, 0.0);
    EXPECT_FALSE(box->cursorVisible);
    type(u"q");
    EXPECT_EQ(box->text, u"ab");
}

} // namespace menu_edit_box_test
