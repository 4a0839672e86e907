// Menu items and buttons: the caption's fit, which presses are clicks (the pointer must go down
// and come up on the button), confirmation questions, disabled buttons, the back button, the
// touch highlight, the caption's contrast with the button drawn behind it, a panel's title's
// contrast with the panel, the hint line's size and fit on a full screen, and right-to-left
// placement.
#include "game/frontend/gui/MenuItem.h"

#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/ContextPopup.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"
#include "support/TextContrast.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace
{

using platform::WindowEvent;

class MenuItemTest : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        menu = new ContextMenu();
        menu->bDeleteWhenDone = true;
        button = new MenuButton(V3(0, 0, 0), u"Start", u"Starts it");
        menu->addItem(button);
        game->contextManager->addChildContext(menu);
        frame();
    }

    // The button's centre and a point well outside it, in pointer coordinates.
    V3 onButton() const { return V3(400, 240, 0); }
    V3 offButton() const { return V3(400, 100, 0); }

    ContextMenu* menu = nullptr;
    MenuButton* button = nullptr;
};

TEST_F(MenuItemTest, ALongCaptionShrinksToTheRoomInsideTheFrame)
{
    const float room = float(int(button->frameWidth() - button->frameHeight()));
    const UString longCaption = u"A caption much too long for any button";
    const float width = game->fontMedium->measureText(false, nullptr, 0, longCaption).width;
    ASSERT_GT(width, room);
    EXPECT_FLOAT_EQ(button->getCaptionFitScale(longCaption), room / width);
    EXPECT_FLOAT_EQ(button->getCaptionFitScale(u"Go"), 1.0f);
    // A frame with ten units of room or less never scales.
    button->setWidth(int(button->frameHeight()) + 10);
    EXPECT_FLOAT_EQ(button->getCaptionFitScale(longCaption), 1.0f);
}

TEST_F(MenuItemTest, OnlyAPointerThatGoesDownAndComesUpOnTheButtonClicksIt)
{
    struct Row {
        const char* what;
        V3 down, drag, up;
        bool bClick;
    } rows[] = {
        {"pressed and released on it", onButton(), onButton(), onButton(), true},
        {"dragged within it", V3(330, 240, 0), V3(470, 240, 0), V3(470, 240, 0), true},
        {"dragged off it", onButton(), offButton(), offButton(), false},
        {"pressed outside, released on it", offButton(), onButton(), onButton(), false},
    };
    for (const Row& row : rows) {
        button->clicked = false;
        mouse(WindowEvent::MOUSE_MOVE, row.down);
        frame();
        mouse(WindowEvent::MOUSE_DOWN, row.down);
        frame();
        mouse(WindowEvent::MOUSE_MOVE, row.drag);
        frame();
        mouse(WindowEvent::MOUSE_UP, row.up);
        frames(2);
        EXPECT_EQ(button->clicked, row.bClick) << row.what;
    }
}

TEST_F(MenuItemTest, AQuestionComesFirstAndYesClicksEvenADisabledButton)
{
    button->confirmText = u"Really?";
    mouse(WindowEvent::MOUSE_MOVE, onButton());
    frame();
    click();
    auto* question = dynamic_cast<ContextPopup*>(top());
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(button->clicked);
    EXPECT_EQ(question->result, &button->confirmResult);
    EXPECT_EQ(button->confirmResult, -1);
    // Meanwhile the button becomes disabled; YES still performs it.
    button->disabled = true;
    mouse(WindowEvent::MOUSE_MOVE, question->okButton->getNavigationPoint(0));
    frame();
    click();
    frames(2);
    EXPECT_EQ(top(), menu);
    EXPECT_TRUE(button->clicked);
    EXPECT_EQ(button->confirmResult, -1);

    // A disabled button claims no pointer.
    button->clicked = false;
    button->confirmText.clear();
    mouse(WindowEvent::MOUSE_MOVE, onButton());
    frame();
    click();
    EXPECT_FALSE(button->clicked);
    EXPECT_EQ(top(), menu);
}

TEST_F(MenuItemTest, TheBackButtonClosesTheTopScreen)
{
    auto* back = new MenuBackButton(V3(0, -100, 0), u"Back", u"");
    menu->addItem(back);
    // Kept after it closes, to be looked at.
    menu->bDeleteWhenDone = false;
    mouse(WindowEvent::MOUSE_MOVE, back->getNavigationPoint(0));
    frame();
    click();
    EXPECT_TRUE(back->clicked);
    EXPECT_TRUE(menu->bDone);
    frame();
    EXPECT_NE(top(), menu);
    // The manager keeps a closed screen that is not deleted when done until its opener takes it.
    EXPECT_EQ(menu->parent, &game->contextManager->closedScreens);
    delete menu;
}

TEST_F(MenuItemTest, TheHighlightFadesUnderTheMouseAndFollowsTheFingerInTouchMode)
{
    mouse(WindowEvent::MOUSE_MOVE, onButton());
    frame();
    EXPECT_TRUE(button->hovered);
    EXPECT_GT(button->highlightLevel, 0.0);
    EXPECT_LT(button->highlightLevel, 1.0) << "fades in over a quarter of a second";
    frames(40);
    EXPECT_DOUBLE_EQ(button->highlightLevel, 1.0);
    EXPECT_EQ(button->captionColor, button->highlightColor);

    input()->setInputMode(INPUT_MODE_TOUCH);
    frame();
    EXPECT_DOUBLE_EQ(button->highlightLevel, 0.0) << "no finger held";
}

TEST_F(MenuItemTest, TheCaptionStandsOutFromTheButtonAtRestAndHighlighted)
{
    // The frame drawn as the program draws it, once as it is and once without the caption: the
    // pixels that differ are the caption's. Its solid strokes (the quarter that differs most) are
    // measured against what the button shows behind them.
    auto shot = [&] {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        game->contextManager->renderEntry();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    };
    auto measure = [&] {
        const auto with = shot();
        const UString caption = button->caption;
        button->caption.clear();
        const auto without = shot();
        button->caption = caption;
        return testsupport::measureText(*with, *without);
    };

    pointAt(offButton());
    frames(40);
    const testsupport::TextMeasure rest = measure();
    EXPECT_GE(rest.ratio, 4.5) << "caption at rest";
    // The caption keeps its colour: the art behind it gives the contrast.
    EXPECT_EQ(rest.stroke, button->normalColor & 0x00FFFFFFu);

    pointAt(onButton());
    frames(40);
    ASSERT_DOUBLE_EQ(button->highlightLevel, 1.0);
    const testsupport::TextMeasure lit = measure();
    EXPECT_GE(lit.ratio, 4.5) << "highlighted caption";
    EXPECT_EQ(lit.stroke, button->highlightColor & 0x00FFFFFFu);
}

TEST_F(MenuItemTest, APanelsTitleStandsOutFromThePanelInBothFrames)
{
    // The titles of the name question, the players screen (the alternate frame) and the pause
    // menu (the plain one), each on a panel above the button, drawn with and without the title.
    const struct {
        bool bAlternate;
        const char16_t* title;
    } rows[] = {{true, u"Enter your name:"}, {true, u"Players"}, {false, u"Paused"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(wideToUtf8(row.title));
        auto* panel = new MenuPanel(V3(0, 130, 0), row.bAlternate, row.title, 320, 160);
        menu->addChild(panel);
        frame();
        const auto with = drawnFrame();
        panel->title.clear();
        const auto without = drawnFrame();
        const testsupport::TextMeasure title = testsupport::measureText(*with, *without);
        EXPECT_GE(title.ratio, 4.5);
        delete panel;
    }
}

TEST_F(MenuItemTest, ACaptionLocationOffTheKeypadIsAProgrammingError)
{
    for (int location : {4, 5, 6, 8}) {
        button->captionLocation = location;
        button->render();
    }
    for (int location : {0, 3, 7, 9}) {
        button->captionLocation = location;
        EXPECT_FATAL(button->render(), "Invalid caption location.");
    }
    button->captionLocation = MenuItem::CAPTION_INSIDE;
}

// On a full screen of 1024 x 768 pixels, as players judge it.
class MenuItemFullScreen : public MenuItemTest
{
protected:
    std::string settings() const override { return fullScreen1024x768(); }
};

// The hint of the item under the pointer reads at a glance at the bottom of a full screen: its
// capitals 11 pixels high or more, the whole line inside the screen. A hint too long for the width
// shrinks to fit rather than running off both edges.
TEST_F(MenuItemFullScreen, TheHintLineReadsAtAGlanceAndStaysOnTheScreen)
{
    ZeqGraphics* g = zeq->pZeqGraphics;
    ASSERT_EQ(g->backBufferWidth, 1024);
    ASSERT_EQ(g->backBufferHeight, 768);
    const double pixelsPerUnit = double(g->viewportHeight) / double(g->screenHeight);
    UString overlong;
    for (int i = 0; i < 6; ++i)
        overlong += u"Far more words than the bottom line of any screen can hold. ";
    const struct {
        UString hint;
        bool bFits;
    } rows[] = {
        {u"Starts it", true},
        {u"View the worldwide career rankings on the web (the game will close)", true},
        {overlong, false},
    };
    pointAt(onButton());
    frames(40);
    ASSERT_TRUE(button->hovered);
    for (const auto& row : rows) {
        SCOPED_TRACE(wideToUtf8(row.hint).substr(0, 40));
        button->hint = row.hint;
        const auto with = drawnFrame();
        button->hint.clear();
        const auto without = drawnFrame();
        const testsupport::TextMeasure line = testsupport::measureText(*with, *without);
        ASSERT_GT(line.pixels, 0u);
        EXPECT_GE(line.left, 0);
        EXPECT_LT(line.right, g->backBufferWidth);
        EXPECT_GE(line.bottom, g->viewportRect.bottom - 8) << "at the screen's bottom edge";
        const float unscaled = game->fontSmall->measureText(false, nullptr, 0, row.hint).width;
        if (row.bFits) {
            const float letter =
                game->fontSmall->measureText(false, nullptr, 0, row.hint.substr(0, 1)).width * MenuItem::HINT_SCALE;
            EXPECT_GE(testsupport::firstLetterHeight(*with, *without, line, int(double(letter) * pixelsPerUnit)), 11);
            EXPECT_NEAR(line.width(), unscaled * MenuItem::HINT_SCALE * pixelsPerUnit, 12.0);
        } else {
            ASSERT_GT(unscaled * MenuItem::HINT_SCALE, float(g->screenWidth));
            EXPECT_GE(line.left, int(MenuItem::HINT_SIDE_MARGIN * pixelsPerUnit) - 2);
            EXPECT_LE(line.right, g->backBufferWidth - int(MenuItem::HINT_SIDE_MARGIN * pixelsPerUnit) + 2);
        }
    }
}

TEST(MenuItemLayout, RightToLeftLanguagesMirrorTheItemAndItsCaption)
{
    menuLayout.apply(1);
    MenuItem item(V3(100, 20, 0), u"Name", u"");
    menuLayout.apply(0);
    EXPECT_EQ(item.position, V3(-100, 20, 0));
    EXPECT_EQ(item.captionLocation, MenuItem::CAPTION_RIGHT);
    MenuItem plain(V3(100, 20, 0), u"Name", u"");
    EXPECT_EQ(plain.captionLocation, MenuItem::CAPTION_LEFT);
}

} // namespace
