// The pop-up message box: its panel size from the text, title and buttons, where the buttons
// stand, which answer each writes, and that Escape or an outside press writes none.
#include "game/frontend/gui/ContextPopup.h"

#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "game/frontend/gui/MenuItem.h"
#include "support/GameFixture.h"

namespace
{

using testsupport::pushKeyEvent;

class ContextPopupTest : public testsupport::GameFixture
{
protected:
    float L() const { return float(int(float(game->fontMedium->fontHeight) * 1.25f)); }

    ContextPopup* open(const UString& ok, const UString& cancel, int* result, const UString& title = u"",
                       const UString& text = u"")
    {
        auto* popup = new ContextPopup();
        popup->title = title;
        popup->text = text;
        popup->okCaption = ok;
        popup->cancelCaption = cancel;
        popup->result = result;
        popup->buildLayout();
        game->contextManager->addChildContext(popup);
        frame();
        return popup;
    }

    void clickOn(MenuButton* button)
    {
        pointAt(button->getNavigationPoint(0));
        frame();
        click();
    }
};

TEST_F(ContextPopupTest, PanelSizeAndButtonsFollowTheContents)
{
    int result = 7;
    ContextPopup* plain = open(u"OK", u"", &result);
    EXPECT_EQ(result, -1) << "laid out: nothing chosen yet";
    EXPECT_FLOAT_EQ(plain->panelWidth, 430.0f);
    EXPECT_FLOAT_EQ(plain->panelHeight, L() + 150.0f);
    ASSERT_NE(plain->okButton, nullptr);
    EXPECT_EQ(plain->cancelButton, nullptr);
    EXPECT_FLOAT_EQ(plain->okButton->position.x, 0.0f);
    EXPECT_TRUE(plain->bCloseOnInput) << "a message closes on any press";
    EXPECT_TRUE(plain->bDeleteWhenDone);
    EXPECT_EQ(menuText(STR_OK), u"OK");

    // A long title widens the panel beyond the buttons' minimum.
    const UString title = u"A title far wider than the panel's smallest width";
    const float titleWidth = game->fontLarge->measureText(false, nullptr, 0, title).width;
    ASSERT_GT(titleWidth, 330.0f);
    ContextPopup* titled = open(u"Yes", u"No", nullptr, title);
    EXPECT_FLOAT_EQ(titled->panelWidth, titleWidth + 100.0f);
    EXPECT_FALSE(titled->bCloseOnInput);
    EXPECT_FLOAT_EQ(titled->okButton->position.x, -85.0f);
    EXPECT_FLOAT_EQ(titled->cancelButton->position.x, 85.0f);

    // Only the second caption: one button, still on the right.
    ContextPopup* second = open(u"", u"Cancel", nullptr);
    EXPECT_EQ(second->okButton, nullptr);
    ASSERT_NE(second->cancelButton, nullptr);
    EXPECT_FLOAT_EQ(second->cancelButton->position.x, 85.0f);

    // No button: the panel is as wide as tall at least, and only Escape or a press closes it.
    ContextPopup* bare = open(u"", u"", nullptr, u"", u"Line one|Line two|Line three|Line four");
    EXPECT_TRUE(bare->bCloseOnInput);
    EXPECT_GE(bare->panelWidth, bare->panelHeight);

    // A very long text wraps at three quarters of the screen's width.
    UString longText;
    for (int i = 0; i < 40; ++i)
        longText += u"words and more ";
    ContextPopup* wrapped = open(u"OK", u"", nullptr, u"", longText);
    const float whole = game->fontMedium->measureText(false, nullptr, 0, longText).width;
    EXPECT_LT(wrapped->panelWidth, whole / 2.0f);
    EXPECT_GT(wrapped->panelWidth, 0.75f * 800.0f * 0.9f + 100.0f);
    EXPECT_GT(wrapped->panelHeight, L() * 4.0f + 150.0f);
}

TEST_F(ContextPopupTest, EachButtonWritesItsAnswerAndClosesThePopUp)
{
    struct Row {
        bool bFirst;
        int expected;
    } rows[] = {{true, 0}, {false, 1}};
    for (const Row& row : rows) {
        int result = 5;
        ContextPopup* popup = open(u"Yes", u"No", &result);
        clickOn(row.bFirst ? popup->okButton : popup->cancelButton);
        EXPECT_EQ(result, row.expected);
        frame();
        EXPECT_NE(top(), popup);
    }
}

TEST_F(ContextPopupTest, EscapeAndAPressOutsideAMessageCloseWithoutAnAnswer)
{
    int result = 5;
    ContextPopup* question = open(u"Yes", u"No", &result);
    tap(SDL_SCANCODE_ESCAPE);
    frame();
    EXPECT_NE(top(), question);
    EXPECT_EQ(result, -1);

    result = 5;
    ContextPopup* message = open(u"OK", u"", &result);
    pointAt(V3(20, 20, 0));
    frame();
    click();
    EXPECT_NE(top(), message);
    EXPECT_EQ(result, -1);
}

} // namespace
