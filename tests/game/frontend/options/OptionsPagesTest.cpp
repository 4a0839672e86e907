// The options pages on the real engine and game, reached from the main menu: the hub's buttons in
// single- and multi-language mode, the language page, the touch page's descriptions, every page's
// captions inside BACK's margin, the advanced video page's fps steps, letterbox box, resets on close
// and an empty mode list, and the sound page applying on close.
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/ContextLanguageSelect.h"
#include "game/frontend/gui/MenuCheckbox.h"
#include "game/frontend/gui/MenuChoice.h"
#include "game/frontend/gui/MenuKeyBinding.h"
#include "game/frontend/gui/MenuSpinner.h"
#include "game/frontend/options/ContextAdvancedOptions.h"
#include "game/frontend/options/ContextControls.h"
#include "game/frontend/options/ContextGameplayOptions.h"
#include "game/frontend/options/ContextGraphicsOptions.h"
#include "game/frontend/options/ContextKeyBindings.h"
#include "game/frontend/options/ContextKeyboardOptions.h"
#include "game/frontend/options/ContextOptions.h"
#include "game/frontend/options/ContextSoundOptions.h"
#include "game/frontend/options/ContextTouchControls.h"
#include "platform/AudioLibrary.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"
#include "support/TextContrast.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace options_pages_test
{

// Starts the real game at the main menu before each test and gives the tests the means to open
// pages, find and press their items, and read what they produced. A test usually opens a page,
// acts through the pointer or writes straight into the configuration the page edits, then closes
// the page by setting bDone and running frames. The outcome is read from the configuration, the
// graphics device, the log or the drawn picture. Once a page is closed, no test uses its pointer
// again.
class OptionsPagesTest : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        testsupport::GameFixture::SetUp();
        toMainMenu();
    }
    // Opens the page as the options screens do and lets it become the top screen.
    template <class T> T* open(T* page)
    {
        // The context manager gets the page as a child before any frame runs, and the frames that
        // follow let it reach the top, so callers can press its items straight away.
        game->contextManager->addChildContext(page);
        frames(2);
        return page;
    }
    // The items of a page of one kind, in the order they were added.
    template <class T> static std::vector<T*> itemsOf(Context* page)
    {
        std::vector<T*> found;
        // The dynamic_cast also accepts derived kinds: asking for MenuItem yields the buttons,
        // spinners and boxes alike, and asking for MenuSpinner yields each MenuChoice too. Callers
        // wanting only the plain kind must filter the result.
        for (ZeqBase* child = page->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
            if (auto* item = dynamic_cast<T*>(child)) found.push_back(item);
        return found;
    }
    // Presses an item's centre, or the point dx from it, through the pointer.
    void press(ContextMenu* page, MenuItem* item, float dx = 0.0f)
    {
        // Item positions are in the page's world coordinates, while the pointer needs its own,
        // hence the conversion. A frame runs between moving the pointer and clicking, so the page
        // has seen the pointer on the item before the button goes down.
        const V3 at = page->worldToPointer(V3(item->position.x + dx, item->position.y, 0.0f));
        pointAt(at);
        frame();
        click();
    }
    // Counts the restart messages in the whole log so far. The number only means something as a
    // difference, so a test takes it before acting and compares afterwards.
    int restarts() const
    {
        const std::vector<std::string> lines = engine->logLines();
        return int(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Restarting to apply configuration.") != std::string::npos;
        }));
    }
    // The texts of the touch page's descriptions, line by line.
    static std::vector<UString> descriptionTexts(ContextTouchControls& page)
    {
        std::vector<UString> texts;
        // Two levels deep: the children of descriptions are blocks, and the children of a block
        // are its lines. Anything that isn't a TextLabel is skipped, so an index into the result
        // counts lines across the blocks.
        for (ZeqBase* block = page.descriptions->getFirstChild(); block; block = static_cast<ZeqBase*>(block->next))
            for (ZeqBase* line = block->getFirstChild(); line; line = static_cast<ZeqBase*>(line->next))
                if (auto* label = dynamic_cast<TextLabel*>(line)) texts.push_back(label->text);
        return texts;
    }
};

TEST_F(OptionsPagesTest, TheMainMenusOptionsButtonOpensTheHub)
{
    auto* menu = dynamic_cast<ContextMainMenu*>(top());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->optionsButton->disabled);
    press(menu, menu->optionsButton);
    EXPECT_NE(dynamic_cast<ContextOptions*>(top()), nullptr);
}

TEST_F(OptionsPagesTest, TheHubShowsTheLanguageButtonOnlyWithSeveralLanguages)
{
    struct Row {
        int singleLanguage;
        size_t buttons;
        // With singleLanguage 0 there are four pages, the wizard, help and BACK, which makes 7
        // buttons. With -1 the language button joins them and makes 8.
        bool bLanguage;
    } rows[] = {{0, 7, false}, {-1, 8, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.singleLanguage);
        // Set before the hub is constructed, so the hub sees the row's mode from its start.
        zeq->singleLanguage = row.singleLanguage;
        auto* hub = open(new ContextOptions());
        // Four pages, the network wizard, help and BACK (and the language).
        EXPECT_EQ(itemsOf<MenuButton>(hub).size(), row.buttons);
        // In single-language mode the pointer itself stays null, so code that uses languageButton
        // has to check it first.
        EXPECT_EQ(hub->languageButton != nullptr, row.bLanguage);
        EXPECT_EQ(hub->networkWizardButton->caption, menuText(STR_NETWORKWIZARDDOTS));
        EXPECT_FLOAT_EQ(hub->networkWizardButton->position.y, -2.0f * float(hub->itemSpacing));
        ASSERT_NE(hub->helpButton, nullptr);
        EXPECT_EQ(hub->helpButton->caption, menuText(STR_HELP));
        // The hub is closed before the next row opens its own, so the two don't stack.
        hub->bDone = true;
        frame();
    }
}

TEST_F(OptionsPagesTest, EachHubButtonOpensItsPageTheLanguageButtonTooWithoutARestart)
{
    // Without several languages the hub has no language button, and the press further down would
    // go through a null pointer.
    zeq->singleLanguage = -1;
    auto* hub = open(new ContextOptions());
    struct Row {
        MenuButton* button;
        // A type can't be stored in a table, so each row carries a captureless lambda that does
        // the cast for its page.
        bool (*isPage)(Context*);
    } rows[] = {
        {hub->gameplayButton, [](Context* c) { return dynamic_cast<ContextGameplayOptions*>(c) != nullptr; }},
        {hub->controlsButton, [](Context* c) { return dynamic_cast<ContextControls*>(c) != nullptr; }},
        {hub->graphicsButton, [](Context* c) { return dynamic_cast<ContextGraphicsOptions*>(c) != nullptr; }},
        {hub->soundButton, [](Context* c) { return dynamic_cast<ContextSoundOptions*>(c) != nullptr; }},
    };
    for (const Row& row : rows) {
        press(hub, row.button);
        EXPECT_TRUE(row.isPage(top()));
        top()->bDone = true;
        frames(2);
        // Stops the test at once if the hub isn't back on top, since the next press would land on
        // another page.
        ASSERT_EQ(top(), hub);
    }
    const int setting = zeq->defaultLanguage;
    press(hub, hub->languageButton);
    auto* languages = dynamic_cast<ContextLanguageSelect*>(top());
    ASSERT_NE(languages, nullptr);
    // The language page stands directly after the hub in the list of contexts, so the hub is still
    // there beneath it.
    EXPECT_EQ(static_cast<ZeqBase*>(languages->prev), hub);
    EXPECT_FALSE(bRestartRequested);
    EXPECT_EQ(zeq->defaultLanguage, setting);
    // A failed EXPECT doesn't end the test, so the flag could still be set at this point; it is
    // cleared either way.
    bRestartRequested = false;
}

TEST_F(OptionsPagesTest, TheControlPagesOpenTheBindingsOfEitherPlayer)
{
    auto* controls = open(new ContextControls());
    ASSERT_NE(controls->player2ControlsButton, nullptr);
    struct Row {
        MenuButton* button;
        size_t bindings;
        size_t choices;
        // fireSlot is the second index into configuration.keys: 0 holds player 1's keys and 1
        // player 2's. Only player 1's page carries choices, three of them.
        int fireSlot;
    } rows[] = {{controls->playerControlsButton, 7, 3, 0}, {controls->player2ControlsButton, 7, 0, 1}};
    for (const Row& row : rows) {
        press(controls, row.button);
        auto* page = dynamic_cast<ContextKeyBindings*>(top());
        ASSERT_NE(page, nullptr);
        const auto bindings = itemsOf<MenuKeyBinding>(page);
        EXPECT_EQ(bindings.size(), row.bindings);
        EXPECT_EQ(itemsOf<MenuChoice>(page).size(), row.choices);
        // Top to bottom: up, down, left, right, fire, satellite fire, missile.
        EXPECT_EQ(bindings[0]->binding, &game->configuration.keys[KEYACTION_UP][row.fireSlot]);
        // Addresses are compared, not key values: each binding must edit the live configuration
        // entry of its own player, which equal values wouldn't prove.
        EXPECT_EQ(bindings[4]->binding, &game->configuration.keys[KEYACTION_FIRE][row.fireSlot]);
        EXPECT_EQ(bindings[6]->binding, &game->configuration.keys[KEYACTION_MISSILE][row.fireSlot]);
        page->bDone = true;
        frames(2);
    }
    press(controls, controls->keyboardButton);
    auto* keyboard = dynamic_cast<ContextKeyboardOptions*>(top());
    ASSERT_NE(keyboard, nullptr);
    int fixed = 0;
    // Asking for MenuItem covers every kind of item on the page, so a disabled one of any kind is
    // counted and must explain itself with a hint.
    for (MenuItem* item : itemsOf<MenuItem>(keyboard))
        if (item->disabled) {
            ++fixed;
            EXPECT_FALSE(item->disabledHint.empty());
        }
    EXPECT_EQ(fixed, 2) << "the in-game menu and the emergency stop cannot be pressed";
}

TEST_F(OptionsPagesTest, TheTouchPagesDescriptionsFollowEitherChoiceAtOnce)
{
    GameConfiguration& c = game->configuration;
    // Both choices are fixed before the page opens, because the expected texts belong to exactly
    // this pair.
    c.controlMethod = 1;
    c.firingMethod = 0;
    auto* page = open(new ContextTouchControls());
    // Reads the labels afresh on each call and puts "|" after every line, the last one included,
    // so the expected text ends in "|" as well.
    const auto joined = [&] {
        UString all;
        for (const UString& line : descriptionTexts(*page))
            all += line + u"|";
        return all;
    };
    // "|" breaks the texts into lines.
    EXPECT_EQ(joined(), UString(u"Your spaceship mimics your dragging motions,|but doesn't follow your finger.|"
                                u"Touching the screen automatically fires.|Fire faster by tapping manually.|"));
    // The distance from the spinner's centre to an arrow: half the frame less the arrow's inset. A
    // frame 200 wide with an inset of 20 would give 80, so -80 hits the left arrow and 80 the
    // right one.
    const float reach = page->controlMethodChoice->frameWidth() / 2.0f - MenuSpinner::ARROW_INSET;
    press(page, page->controlMethodChoice, -reach);
    EXPECT_EQ(c.controlMethod, 0);
    EXPECT_EQ(descriptionTexts(*page).front(), menuText(STR_ENUMCONTROLMETHOD0DESC));
    press(page, page->firingMethodChoice, reach);
    EXPECT_EQ(c.firingMethod, 1);
    // Control method 0 has a one-line description, as the check of the first line shows, so index
    // 1 is now the first line about firing. With method 1 that line stood at index 2.
    EXPECT_EQ(descriptionTexts(*page)[1], u"Hold the fire button on the left side");
}

// On every options page the captions beside the items stand inside the margin that BACK keeps from
// the screen's side, however long a caption is: on the drawn frame no caption pixel lies nearer
// the left edge than BACK's, nor nearer the right edge by as much.
TEST_F(OptionsPagesTest, EveryPagesCaptionsKeepTheMarginOfItsBackButton)
{
    // Each page comes from a function, so it is constructed only when its turn comes and after the
    // one before it has closed.
    const struct {
        const char* name;
        Context* (*make)();
    } pages[] = {
        {"touch", []() -> Context* { return new ContextTouchControls(); }},
        {"keyboard", []() -> Context* { return new ContextKeyboardOptions(); }},
        {"player 1's keys", []() -> Context* { return new ContextKeyBindings(1); }},
        {"player 2's keys", []() -> Context* { return new ContextKeyBindings(2); }},
        {"gameplay", []() -> Context* { return new ContextGameplayOptions(); }},
        {"sound", []() -> Context* { return new ContextSoundOptions(); }},
        {"advanced video", []() -> Context* { return new ContextAdvancedOptions(); }},
    };
    for (const auto& row : pages) {
        SCOPED_TRACE(row.name);
        Context* page = open(row.make());
        const auto shown = drawnWithoutBackdrop(page);
        if (std::string(row.name) == "touch") keepPicture(*shown, "options-touch-page.tga");
        // The captions: what changes when every item but BACK loses its caption.
        std::vector<std::pair<MenuItem*, UString>> kept;
        // BACK keeps its caption while the others are emptied, so the first comparison holds
        // caption pixels of the other items alone.
        MenuItem* back = nullptr;
        for (MenuItem* item : itemsOf<MenuItem>(page)) {
            if (dynamic_cast<MenuBackButton*>(item)) {
                back = item;
                continue;
            }
            kept.emplace_back(item, item->caption);
            item->caption.clear();
        }
        const auto uncaptioned = drawnWithoutBackdrop(page);
        // The captions go back before the next picture is taken. Otherwise that picture would
        // differ from the first by the captions as well as by BACK, and BACK's measured edges
        // would be wrong.
        for (auto& [item, caption] : kept)
            item->caption = caption;
        ASSERT_NE(back, nullptr);
        back->bHidden = true;
        const auto backless = drawnWithoutBackdrop(page);
        back->bHidden = false;
        const testsupport::TextMeasure captions = testsupport::measureText(*shown, *uncaptioned);
        const testsupport::TextMeasure backButton = testsupport::measureText(*shown, *backless);
        // With no differing pixels the measured edges would mean nothing, and the margin checks
        // could pass without testing anything.
        ASSERT_GT(captions.pixels, 0u);
        ASSERT_GT(backButton.pixels, 0u);
        EXPECT_GE(backButton.left, 10) << "BACK itself stands inside the screen";
        EXPECT_GE(captions.left, backButton.left) << "a caption nearer the left edge than BACK";
        // The left margin mirrored onto the right side. In a picture 640 wide with BACK starting
        // at column 20, the last column allowed is 640 - 1 - 20 = 619, which leaves 20 free
        // columns on either side.
        EXPECT_LE(captions.right, shown->width - 1 - backButton.left) << "a caption nearer the right edge";
        page->bDone = true;
        frames(2);
    }
}

TEST_F(OptionsPagesTest, TheFrameRateCapStepsByFiveFrom25To125)
{
    auto* page = open(new ContextAdvancedOptions());
    MenuSpinner* fps = nullptr;
    // Each MenuChoice is found as a MenuSpinner too, so the choices are sorted out and the plain
    // spinner that remains is the frame rate cap.
    for (MenuSpinner* spinner : itemsOf<MenuSpinner>(page))
        if (!dynamic_cast<MenuChoice*>(spinner)) fps = spinner;
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(fps->value, &game->configuration.maximumFps);
    EXPECT_EQ(game->configuration.maximumFps, 100) << "the default is on the steps";
    const float reach = fps->frameWidth() / 2.0f - MenuSpinner::ARROW_INSET;
    press(page, fps, reach);
    EXPECT_EQ(game->configuration.maximumFps, 105);
    // The spinner works on the configuration field itself, so writing the field moves the spinner.
    // From 30 the first press gives 25 and the second stays there, at the lower end.
    game->configuration.maximumFps = 30;
    press(page, fps, -reach);
    press(page, fps, -reach);
    EXPECT_EQ(game->configuration.maximumFps, 25);
    // The same at the upper end: 120 becomes 125, and the second press leaves it at 125.
    game->configuration.maximumFps = 120;
    press(page, fps, reach);
    press(page, fps, reach);
    EXPECT_EQ(game->configuration.maximumFps, 125);
}

TEST_F(OptionsPagesTest, FullScreenOffDisablesTheLetterboxBoxAndKeepsItsValue)
{
    game->configuration.bFullScreen = true;
    game->configuration.bLetterbox = true;
    auto* page = open(new ContextAdvancedOptions());
    EXPECT_FALSE(page->letterboxBox->disabled);
    press(page, page->fullScreenBox);
    EXPECT_FALSE(game->configuration.bFullScreen);
    EXPECT_TRUE(page->letterboxBox->disabled);
    // Turning full screen off only disables the box; the stored letterbox setting survives, so it
    // is still there when full screen returns.
    EXPECT_TRUE(game->configuration.bLetterbox);
    press(page, page->fullScreenBox);
    EXPECT_FALSE(page->letterboxBox->disabled);
}

TEST_F(OptionsPagesTest, ClosingTheAdvancedPageResetsTheDeviceOnlyForAPresentationChange)
{
    ZeqGraphics* g = zeq->pZeqGraphics;
    GameConfiguration& c = game->configuration;
    // The configuration as the device runs it, so that an unchanged close changes nothing.
    c.bFullScreen = g->bFullScreen;
    c.bLetterbox = g->bAllowLetterbox;
    c.bVSync = g->bUseVSync;
    struct Row {
        const char* what;
        bool* flag;
        // The number of restarts expected from closing the page once. A null flag in the row means
        // that nothing is changed while the page is open.
        int restarts;
    } rows[] = {
        {"unchanged", nullptr, 0}, {"full screen", &c.bFullScreen, 1}, {"bilinear filter", &c.bBilinearFilter, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Lets work left over from the row before reach the log first, so it isn't counted against
        // this row.
        frames(3);
        const int before = restarts();
        auto* page = open(new ContextAdvancedOptions());
        // Flipped after the page has opened, as a press on its box would do, so the page opened
        // with the old value and closes with the new one.
        if (row.flag) *row.flag = !*row.flag;
        page->bDone = true;
        frames(3);
        EXPECT_EQ(restarts() - before, row.restarts);
        EXPECT_EQ(g->bFullScreen, c.bFullScreen);
        // The filter must reach the device even though its row expects no restart: a close applies
        // such a setting without resetting the device.
        EXPECT_EQ(g->bBilinearFilter, c.bBilinearFilter);
    }
}

TEST_F(OptionsPagesTest, AnEmptyModeListShowsTheConfiguredModeAndKeepsIt)
{
    ZeqGraphics* g = zeq->pZeqGraphics;
    g->modeList.deleteChildren();
    const int width = g->videoModeWidth, height = g->videoModeHeight;
    // The presentation flags are matched to the device, so a restart seen later could only come
    // from the mode choice.
    game->configuration.bFullScreen = g->bFullScreen;
    game->configuration.bLetterbox = g->bAllowLetterbox;
    game->configuration.bVSync = g->bUseVSync;
    auto* page = open(new ContextAdvancedOptions());
    // With no modes to list, the page still offers one entry, at index 0, so the choice always has
    // a text to show and a valid selection.
    ASSERT_EQ(page->modeNames.size(), 1u);
    EXPECT_EQ(page->selectedMode, 0);
    EXPECT_FALSE(page->modeNames[0].empty());
    // Drawn and pressed like any choice.
    auto choices = itemsOf<MenuChoice>(page);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0]->shownText(), page->modeNames[0]);
    const int before = restarts();
    // Presses the right arrow although there is no second entry to step to. Closing afterwards
    // must neither restart the device nor change its mode.
    press(page, choices[0], choices[0]->frameWidth() / 2.0f - MenuSpinner::ARROW_INSET);
    page->bDone = true;
    frames(3);
    EXPECT_EQ(restarts(), before);
    EXPECT_EQ(g->videoModeWidth, width);
    EXPECT_EQ(g->videoModeHeight, height);
}

TEST_F(OptionsPagesTest, AConfiguredModeMissingFromTheListStartsAtTheFirstAndClosingSwitchesToIt)
{
    ZeqGraphics* g = zeq->pZeqGraphics;
    g->modeList.deleteChildren();
    g->addDisplayMode(640, 480);
    g->addDisplayMode(1024, 768);
    auto* page = open(new ContextAdvancedOptions());
    ASSERT_EQ(page->modeNames.size(), 2u);
    EXPECT_EQ(page->modeNames[0], u"640x480 (4:3)");
    // The selection falls back to the first entry when the current mode isn't in the list. Merely
    // closing the page then switches to 640x480, though nothing was pressed.
    EXPECT_EQ(page->selectedMode, 0);
    page->bDone = true;
    frames(3);
    EXPECT_EQ(g->videoModeWidth, 640);
    EXPECT_EQ(g->videoModeHeight, 480);
    auto* again = open(new ContextAdvancedOptions());
    EXPECT_EQ(again->selectedMode, 0);
    // Index 0 is also what the fallback gives, so reopening at 640x480 doesn't prove that the mode
    // was found. Moving the current mode to the second entry does: only a real match yields index
    // 1.
    g->videoModeWidth = 1024;
    g->videoModeHeight = 768;
    auto* third = open(new ContextAdvancedOptions());
    EXPECT_EQ(third->selectedMode, 1);
}

TEST_F(OptionsPagesTest, TheSoundPageAppliesTheConfigurationWhenItCloses)
{
    GameConfiguration& c = game->configuration;
    c.bMuteAudio = false;
    c.musicVolume = 24;
    // Puts volume 24 into force before the page opens, which gives the level of 10000 that the
    // later checks start from.
    game->applyConfiguration(-1, -1);
    auto* page = open(new ContextSoundOptions());
    EXPECT_EQ(itemsOf<MenuVolumeBar>(page).size(), 2u);
    // Written straight into the configuration, past the volume bars, so the check that follows
    // shows whether the open page passes changes on by itself.
    c.musicVolume = 6;
    frames(2);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), 10000u) << "nothing applied while open";
    page->bDone = true;
    frames(2);
    // BASS counts this level from 0 to 10000. Volume 24 gave the full 10000, so 6 gives 10000 * 6
    // / 24 = 2500, and only once the page has closed.
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), 2500u);
}

} // namespace options_pages_test
