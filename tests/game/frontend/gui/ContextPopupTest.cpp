// The pop-up message box: its panel size from the text, title and buttons, the key-binding prompt
// whole on a full screen, where the buttons stand, which answer each writes, that Escape or an
// outside press writes none, that the question Escape asks shows No as its default from the start
// and Enter takes the lit button, and that every question a screen's button asks before it
// destroys something opens on No.
#include "game/frontend/gui/ContextPopup.h"

#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/career/ContextCustomization.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MenuKeyBinding.h"
#include "game/frontend/info/ContextHighScoreOptions.h"
#include "game/frontend/options/ContextKeyBindings.h"
#include "game/frontend/startup/ContextPlayers.h"
#include "game/session/ProfileData.h"
#include "support/GameFixture.h"
#include "support/TextContrast.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    const UString title = u"Wider than buttons";
    const float titleWidth = game->fontLarge->measureText(false, nullptr, 0, title).width;
    ASSERT_GT(titleWidth, 330.0f);
    ASSERT_LT(titleWidth, 0.75f * 800.0f) << "and within the room of a line";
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

// On a full screen of 1024 x 768 pixels, as players judge it.
class PopupFullScreen : public ContextPopupTest
{
protected:
    std::string settings() const override { return fullScreen1024x768(); }
};

// The prompt of a key binding, opened as a player opens it (Return on "Move up" of the player's
// controls): its title is longer than a line of the screen; it stands whole inside the screen and
// inside its panel, every word of it shown, large enough to read at a glance.
TEST_F(PopupFullScreen, TheKeyBindingPromptWrapsInsideTheScreen)
{
    ZeqGraphics* g = zeq->pZeqGraphics;
    ASSERT_EQ(g->backBufferWidth, 1024);
    ASSERT_EQ(g->backBufferHeight, 768);
    toMainMenu();
    auto* page = new ContextKeyBindings(1);
    game->contextManager->addChildContext(page);
    frames(2);
    MenuKeyBinding* up = nullptr;
    for (ZeqBase* child = page->getFirstChild(); child && !up; child = static_cast<ZeqBase*>(child->next))
        up = dynamic_cast<MenuKeyBinding*>(child);
    ASSERT_NE(up, nullptr);
    ASSERT_EQ(up->caption, u"Move up");
    pointAt(up->getNavigationPoint(0));
    frame();
    tap(SDL_SCANCODE_RETURN);
    frames(3);
    auto* prompt = dynamic_cast<ContextKeyCapture*>(top());
    ASSERT_NE(prompt, nullptr);
    frames(2);

    std::vector<TextLabel*> titleLines;
    for (ZeqBase* child = prompt->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
        if (auto* label = dynamic_cast<TextLabel*>(child); label && label->pFont == game->fontLarge)
            titleLines.push_back(label);
    ASSERT_FALSE(titleLines.empty());
    EXPECT_GE(titleLines.size(), 2u) << "wrapped";
    UString words;
    for (TextLabel* line : titleLines)
        words += (words.empty() ? u"" : u" ") + line->text;
    EXPECT_EQ(words, menuText(STR_CONTROLSHINT)) << "every word shown";

    const std::unique_ptr<CapturedImage> shown = drawnFrame();
    keepPicture(*shown, "key-binding-prompt-1024x768.tga");
    for (TextLabel* line : titleLines)
        line->bHidden = true;
    const std::unique_ptr<CapturedImage> untitled = drawnFrame();
    for (TextLabel* line : titleLines)
        line->bHidden = false;
    auto* panel = dynamic_cast<MenuPanel*>(prompt->getFirstChild());
    ASSERT_NE(panel, nullptr);
    panel->bHidden = true;
    const std::unique_ptr<CapturedImage> bare = drawnFrame();
    panel->bHidden = false;

    const PixelRect& view = g->viewportRect;
    const testsupport::TextMeasure text = testsupport::measureText(*shown, *untitled);
    const testsupport::TextMeasure panelBox = testsupport::measureText(*shown, *bare);
    ASSERT_GT(text.pixels, 0u);
    ASSERT_GT(panelBox.pixels, 0u);
    for (const testsupport::TextMeasure* box : {&text, &panelBox}) {
        EXPECT_GT(box->left, view.left) << "inside the screen's left edge";
        EXPECT_LT(box->right, view.right - 1) << "inside its right edge";
    }
    EXPECT_GT(text.left, panelBox.left) << "the prompt inside its panel";
    EXPECT_LT(text.right, panelBox.right);
    // Read at a glance: the first letter's capital 11 pixels high or more.
    const double pixelsPerUnit = double(g->viewportHeight) / double(g->screenHeight);
    const float letter = game->fontLarge->measureText(false, nullptr, 0, u"P").width;
    EXPECT_GE(testsupport::firstLetterHeight(*shown, *untitled, text, int(double(letter) * pixelsPerUnit)), 11);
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

// The question Escape asks on the menu, met on a first start (empty data folder) with the
// keyboard: nothing has moved the pointer, which rests above the buttons, unless the menu was
// walked with the arrows.
class ConfirmQuestion : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        toMainMenu();
    }
    // The mean brightness (red + green + blue) of a button's inside, as drawn.
    static double brightness(const CapturedImage& image, const MenuButton& button)
    {
        const float w = float(zeq->pZeqGraphics->screenWidth), h = float(zeq->pZeqGraphics->screenHeight);
        const float sx = float(image.width) / w, sy = float(image.height) / h;
        const float halfW = button.frameWidth() / 2.0f - 12.0f, halfH = button.frameHeight() / 2.0f - 6.0f;
        double sum = 0.0;
        int n = 0;
        for (int y = int((h / 2.0f - button.position.y - halfH) * sy);
             y < int((h / 2.0f - button.position.y + halfH) * sy); ++y)
            for (int x = int((button.position.x - halfW + w / 2.0f) * sx);
                 x < int((button.position.x + halfW + w / 2.0f) * sx); ++x) {
                const uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
                sum += double(((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu));
                ++n;
            }
        return n ? sum / n : 0.0;
    }
    std::unique_ptr<CapturedImage> draw()
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        game->contextManager->renderEntry();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
    // Which of the two buttons is drawn lit: 0 Yes, 1 No, -1 neither clearly.
    int litButton(const ContextPopup& popup)
    {
        const std::unique_ptr<CapturedImage> image = draw();
        const double yes = brightness(*image, *popup.okButton), no = brightness(*image, *popup.cancelButton);
        if (yes > no + 20.0) return 0;
        if (no > yes + 20.0) return 1;
        return -1;
    }
};

// Yes quits: the question opens on No, so that Enter alone never ends the program.
TEST_F(ConfirmQuestion, NoIsDrawnAsTheDefaultFromTheStartAndEnterAnswersTheLitButton)
{
    struct Row {
        const char* name;
        bool bKeyboardBefore; // the menu was walked with the arrows before Escape
        std::vector<SDL_Scancode> moves;
        int lit;
        bool bQuits;
    } rows[] = {
        {"enter at once", false, {}, 1, false},
        {"down onto the buttons", false, {SDL_SCANCODE_DOWN}, 1, false},
        {"left to Yes", false, {SDL_SCANCODE_LEFT}, 0, true},
        {"left, then right back to No", false, {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, 1, false},
        {"the keyboard in use: enter at once", true, {}, 1, false},
        {"the keyboard in use: left to Yes", true, {SDL_SCANCODE_LEFT}, 0, true},
    };
    bool bFirst = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!bFirst) {
            TearDown();
            SetUp();
        }
        bFirst = false;
        ASSERT_EQ(global->profiles.countProfiles(), 1);
        Context* menu = top();
        ASSERT_TRUE(menu->bConfirmEscape);
        if (row.bKeyboardBefore) {
            tap(SDL_SCANCODE_DOWN);
            frames(3);
            ASSERT_EQ(menuNavigationMode, 2);
        }
        // The frame in which Escape goes down opens the question; the next one shows it first.
        pushKeyEvent(SDL_SCANCODE_ESCAPE, true);
        frame();
        auto* question = dynamic_cast<ContextPopup*>(top());
        ASSERT_NE(question, nullptr);
        frame();
        EXPECT_EQ(litButton(*question), 1) << "in the first frame shown";
        pushKeyEvent(SDL_SCANCODE_ESCAPE, false);
        frames(3);
        EXPECT_EQ(litButton(*question), 1);

        for (SDL_Scancode key : row.moves) {
            tap(key);
            frames(2);
        }
        frames(30);
        EXPECT_EQ(litButton(*question), row.lit);

        tap(SDL_SCANCODE_RETURN);
        for (int i = 0; i < 6 && !game->contextManager->bQuit && top() == question; ++i)
            frame();
        frame();
        EXPECT_EQ(game->contextManager->bQuit, row.bQuits);
        if (!row.bQuits) {
            EXPECT_EQ(top(), menu);
            EXPECT_FALSE(menu->bDone);
        }
    }
}

TEST_F(ConfirmQuestion, ThePointerOnYesTakesTheHighlightFromNo)
{
    tap(SDL_SCANCODE_ESCAPE);
    auto* question = dynamic_cast<ContextPopup*>(top());
    ASSERT_NE(question, nullptr);
    mouse(platform::WindowEvent::MOUSE_MOVE, question->okButton->getNavigationPoint(0));
    frames(30);
    EXPECT_EQ(litButton(*question), 0);
    // Off both buttons: No again.
    mouse(platform::WindowEvent::MOUSE_MOVE, V3(20.0f, 20.0f, 0.0f));
    frames(30);
    EXPECT_EQ(litButton(*question), 1);
}

// The buttons that ask "Are you sure?" before they destroy something: their question opens on No,
// whether the button was clicked with the mouse (which then lies beside both answers) or reached and
// pressed with the keys, so that one more Enter (three from the hall of fame) loses nothing.
TEST_F(ConfirmQuestion, EveryButtonsQuestionOpensOnNoAndEnterKeepsWhatItGuards)
{
    struct Row {
        const char* name;
        std::function<void()> prepare;
        std::function<ContextMenu*()> open;
        std::function<MenuButton*(ContextMenu*)> button;
        std::function<int()> guarded;
    } rows[] = {
        {"reset scores", [] { global->configuration.insertHighScore(273122, 5, 0, true, u"ann"); },
         [] { return new ContextHighScoreOptions(); },
         [](ContextMenu* s) { return static_cast<ContextHighScoreOptions*>(s)->resetButton; },
         [] { return global->configuration.highScores[0].score; }},
        {"delete a player", [] { global->profiles.addProfile(u"Second"); }, [] { return new ContextPlayers(); },
         [](ContextMenu* s) { return static_cast<ContextPlayers*>(s)->deleteButton; },
         [] { return global->profiles.countProfiles(); }},
        // A look of its own in all twelve stored parts; the count of parts that differ from the
        // new-profile look falls to 0 should Default run.
        {"the ship's default look",
         [] {
             ProfileData& p = global->profiles.getCurrentProfile();
             p.bodyColour = p.cockpitColour = p.fuselageColour = p.podsColour = p.wingColour = 0xff204060u;
             p.exhaustColour1 = p.exhaustColour2 = 0xff605040u;
             p.fuselagePaintJob = p.podsPaintJob = p.wingPaintJob = 4;
             p.specular = p.paintOpacity = 1;
         },
         [] { return new ContextCustomization(); },
         [](ContextMenu* s) { return static_cast<ContextCustomization*>(s)->defaultButton; },
         [] {
             uint32_t words[SHIP_LOOK_WORDS];
             global->profiles.getCurrentProfile().getShipLook(words);
             int own = 0;
             for (int i = 0; i < SHIP_LOOK_WORDS; ++i)
                 own += words[i] != SHIP_LOOK_DEFAULTS[i] ? 1 : 0;
             return own;
         }},
    };
    bool bFirst = true;
    for (const Row& row : rows) {
        for (bool bKeys : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (bKeys ? ", keys" : ", mouse"));
            if (!bFirst) {
                TearDown();
                SetUp();
            }
            bFirst = false;
            row.prepare();
            const int before = row.guarded();
            EXPECT_NE(before, 0) << "something to keep";
            ContextMenu* screen = row.open();
            game->contextManager->addChildContext(screen);
            frames(3);
            MenuButton* button = row.button(screen);
            ASSERT_FALSE(button->disabled);
            const V3 at = button->getNavigationPoint(0);
            if (bKeys) {
                pointAt(at);
                frame();
                tap(SDL_SCANCODE_RETURN);
            } else {
                mouse(platform::WindowEvent::MOUSE_MOVE, at);
                frames(2);
                click();
            }
            frames(3);
            auto* question = dynamic_cast<ContextPopup*>(top());
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->defaultButton(), question->cancelButton);
            EXPECT_EQ(litButton(*question), 1);
            tap(SDL_SCANCODE_RETURN);
            frames(4);
            EXPECT_EQ(top(), screen);
            EXPECT_EQ(button->confirmResult, 1) << "answered No";
            EXPECT_EQ(row.guarded(), before);
        }
    }
}

} // namespace
