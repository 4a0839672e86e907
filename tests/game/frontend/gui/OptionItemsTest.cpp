// The option value items on the real engine and game: the spinner's arrows and clamping (also in
// a right-to-left language), the volume bar's row of marks, the country list's order, letter jumps
// and what it stores, the key binding with its capture popup, and the link button.
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/frontend/gui/CountryTable.h"
#include "game/frontend/gui/MenuCountryList.h"
#include "game/frontend/gui/MenuKeyBinding.h"
#include "game/frontend/gui/MenuLinkButton.h"
#include "game/frontend/gui/MenuSpinner.h"
#include "platform/AudioLibrary.h"
#include "platform/KeyCodes.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace option_items_test
{

// Each test puts one option item alone on a menu screen, drives it with pointer presses or typed
// keys, and then reads the variable the item was given a pointer to, or compares captured pictures
// of the screen. show() has to come first, since the items are built at V3() and so stand where
// centre() points. Pictures are taken without running a frame, so a test can write a new value
// between two of them and see just that change. KeyBindingTest adds known key settings and a
// helper that goes through the capture popup.
class OptionItemsTest : public testsupport::GameFixture
{
protected:
    void TearDown() override
    {
        // The right-to-left test leaves the menu layout mirrored. It is put back here, before the
        // base class takes down the rest, so that a later test does not start with swapped sides.
        menuLayout.apply(0);
        testsupport::GameFixture::TearDown();
    }
    // A menu screen of its own holding the item at the screen's centre, shown as the top screen.
    template <class T> T* show(T* item)
    {
        menu = new ContextMenu();
        // The screen is left to the screen manager to delete once it is done, so the tests set
        // bDone and never delete it themselves.
        menu->bDeleteWhenDone = true;
        menu->addItem(item);
        game->contextManager->addChildContext(menu);
        // One frame with the new screen on top, so that the item is in place before the test
        // points at it.
        frame();
        return item;
    }
    // The middle of the logical screen, 800 by 480 units, whatever the size of the window in
    // pixels.
    static V3 centre() { return V3(400, 240, 0); }
    // A press at a point of the logical screen, released again.
    void pressAt(const V3& pointer)
    {
        pointAt(pointer);
        // The pointer's move gets a frame of its own, so the screen knows what lies under it
        // before the click arrives.
        frame();
        click();
    }
    std::unique_ptr<CapturedImage> picture()
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        // Draws the screens as they stand, without a frame() that would tick them. Two pictures
        // taken in a row therefore differ by what the test wrote in between, not by an animation
        // that moved on.
        game->contextManager->renderEntry();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }

    // The screen made by the latest show(), null before the first. It is not owned here, and each
    // further show() replaces it.
    ContextMenu* menu = nullptr;
};

TEST_F(OptionItemsTest, ASpinnerStepsWithinItsRangeAndEveryPressClicks)
{
    int value = 10;
    MenuSpinner* spinner = show(new MenuSpinner(V3(), &value, 0, 20, 5, u"Spin", UString()));
    // How far each arrow stands from the item's centre: half the frame's width, less the arrow's
    // inset from the edge.
    const float reach = spinner->frameWidth() / 2.0f - MenuSpinner::ARROW_INSET;
    const V3 left(400 - reach, 240, 0), right(400 + reach, 240, 0);
    struct Row {
        const char* what;
        V3 at;
        int before;
        int after;
    } rows[] = {
        {"left arrow lowers", left, 10, 5},
        {"right arrow raises", right, 10, 15},
        {"at the minimum the left arrow does nothing", left, 0, 0},
        {"at the maximum the right arrow does nothing", right, 20, 20},
        {"between the arrows nothing changes", centre(), 10, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        value = row.before;
        // Cleared for each row, so that the check below proves this row's own press. The click is
        // expected even where the value stays, at either end and between the arrows.
        spinner->clicked = false;
        pressAt(row.at);
        EXPECT_EQ(value, row.after);
        EXPECT_TRUE(spinner->clicked);
    }
    // A lowered maximum leaves the value alone until the next press, which clamps it.
    value = 20;
    spinner->maximum = 10;
    frames(3);
    EXPECT_EQ(value, 20);
    // Pressed between the arrows, so the clamp alone explains the change from 20 to 10. The left
    // arrow would prove less, since 20 - 5 = 15 would be clamped to 10 as well.
    pressAt(centre());
    EXPECT_EQ(value, 10);
}

TEST_F(OptionItemsTest, AtItsMinimumASpinnerHidesTheLoweringArrowOnly)
{
    int value = 0;
    show(new MenuSpinner(V3(), &value, 0, 20, 1, u"Spin", UString()));
    // The arrows fade in under the pointer.
    pointAt(centre());
    // Time for the fade to get far enough that an arrow's presence shows in the pixels.
    frames(60);
    const auto atMinimum = picture();
    value = 1;
    const auto inside = picture();
    value = 20;
    const auto atMaximum = picture();
    // Only the left third of the item differs between the minimum and a value inside the range
    // (besides the number in the middle).
    auto differs = [&](const CapturedImage& a, const CapturedImage& b, int x0, int x1) {
        // Compares the columns from x0 up to but not including x1 over the full height. One
        // differing pixel is enough.
        for (int y = 0; y < a.height; ++y)
            for (int x = x0; x < x1; ++x)
                if (a.pixels[size_t(y) * a.width + x] != b.pixels[size_t(y) * b.width + x]) return true;
        return false;
    };
    const int w = atMinimum->width;
    // The outer two fifths on each side are compared and the middle fifth, where the number
    // changes, is left out. In a picture 800 pixels wide that is columns 0 to 319 and 480 to 799.
    EXPECT_TRUE(differs(*atMinimum, *inside, 0, w * 2 / 5)) << "the left arrow appears above the minimum";
    EXPECT_FALSE(differs(*atMinimum, *inside, w * 3 / 5, w)) << "the right arrow is there at both";
    EXPECT_TRUE(differs(*inside, *atMaximum, w * 3 / 5, w)) << "the right arrow goes at the maximum";
}

TEST_F(OptionItemsTest, InARightToLeftLanguageTheLeftArrowRaisesTheValue)
{
    // Set before the item is shown, because the mirrored layout has to be in force when the arrows
    // are pressed.
    zeq->pLanguage->rightToLeft = 1;
    int value = 10;
    MenuSpinner* spinner = show(new MenuSpinner(V3(), &value, 0, 20, 1, u"Spin", UString()));
    ASSERT_LT(menuLayout.mirrorSign, 0);
    const float reach = spinner->frameWidth() / 2.0f - MenuSpinner::ARROW_INSET;
    pressAt(V3(400 - reach, 240, 0));
    EXPECT_EQ(value, 11);
    // Two presses take 11 down to 9, below the starting 10, so the right arrow is seen to lower
    // the value and not merely to undo the first press.
    pressAt(V3(400 + reach, 240, 0));
    pressAt(V3(400 + reach, 240, 0));
    EXPECT_EQ(value, 9);
    zeq->pLanguage->rightToLeft = 0;
}

// The x centres (in logical screen units from the item's centre) of the runs of columns that
// differ between two pictures along the item's middle row.
std::vector<float> markCentres(const CapturedImage& with, const CapturedImage& without)
{
    std::vector<float> centres;
    // Pixels per logical unit, so that the results do not depend on the window's size.
    const float unit = float(with.width) / 800.0f;
    // A band of 24 units around the middle row, 12 above and 12 below.
    const int y0 = int(float(with.height) / 2.0f - 12.0f * unit), y1 = int(float(with.height) / 2.0f + 12.0f * unit);
    int runStart = -1;
    // Goes one column past the last. No pixel is read there and bDiffers stays false, which closes
    // a run that touches the right edge.
    for (int x = 0; x <= with.width; ++x) {
        bool bDiffers = false;
        for (int y = y0; x < with.width && y < y1 && !bDiffers; ++y)
            bDiffers = with.pixels[size_t(y) * with.width + x] != without.pixels[size_t(y) * with.width + x];
        if (bDiffers && runStart < 0) runStart = x;
        if (!bDiffers && runStart >= 0) {
            // The run ended at the column before x. In a picture 800 pixels wide, a run over
            // columns 470 to 479 is closed at x = 480 and gives (470 + 479) / 2 - 400 = 74.5.
            centres.push_back((float(runStart + x - 1) / 2.0f) / unit - 400.0f);
            runStart = -1;
        }
    }
    return centres;
}

TEST_F(OptionItemsTest, AVolumeBarDrawsOneMarkPerUnitAndAppliesEveryPress)
{
    // The last check reads the mixer's volume, so the sound must not be muted.
    game->configuration.bMuteAudio = false;
    int& volume = game->configuration.soundVolume;
    volume = 0;
    MenuVolumeBar* bar = show(new MenuVolumeBar(V3(), &volume, 0, 24, UString(), UString()));
    // The pointer rests away from the bar. Over it the arrows would fade in, and the left one,
    // hidden at the minimum, would count as a mark in the comparison.
    pointAt(V3(400, 60, 0));
    frames(2);
    // The picture with no marks, against which the others are compared.
    const auto none = picture();
    volume = 24;
    const auto full = picture();
    const std::vector<float> marks = markCentres(*full, *none);
    ASSERT_EQ(marks.size(), 24u);
    EXPECT_NEAR(marks.front(), MenuVolumeBar::FIRST_MARK_X, 2.0f);
    EXPECT_NEAR(marks.back(), 77.0f, 2.0f);
    volume = 1;
    const auto one = picture();
    EXPECT_EQ(markCentres(*one, *none).size(), 1u);

    // A press is heard at once.
    volume = 12;
    const float reach = bar->frameWidth() / 2.0f - MenuSpinner::ARROW_INSET;
    pressAt(V3(400 + reach, 240, 0));
    EXPECT_EQ(volume, 13);
    // The mixer's scale ends at 10000, and the cast drops the fraction: 13 / 24 of it is 5416.67,
    // so 5416 is expected.
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), uint32_t(13.0 / 24.0 * 10000.0));
}

TEST_F(OptionItemsTest, TheCountriesAreSortedByCodeAndPlacedOnTheGlobe)
{
    const auto& order = countrySortOrder();
    // The order maps a position in the list to an index in the table. The entry for no country
    // keeps position 0, so the checks of the sorted codes start after it.
    EXPECT_EQ(order[0], 0);
    const char16_t* first[] = {u"AD", u"AE", u"AF", u"AG", u"AI", u"AL", u"AM", u"AN", u"AO", u"AQ", u"AR", u"AS"};
    for (int p = 1; p <= 12; ++p)
        EXPECT_EQ(UString(countryTable[order[size_t(p)]].code), UString(first[p - 1])) << "position " << p;
    // Strictly less, so a code that appeared twice would fail here too.
    for (int p = 2; p < COUNTRY_COUNT; ++p)
        EXPECT_LT(UString(countryTable[order[size_t(p - 1)]].code), UString(countryTable[order[size_t(p)]].code));
    // These are table indices, not list positions: AF has index 1 here but position 3 in the
    // sorted order. South and west are negative.
    struct Given {
        int index;
        const char16_t* code;
        float latitude, longitude;
    } given[] = {{0, u"--", 0, 0},
                 {1, u"AF", 34.46f, 69.18f},
                 {8, u"AQ", -80, 0},
                 {13, u"AU", -34.75f, 149.13f},
                 {38, u"CA", 45.45f, -74.3f},
                 {240, u"ZW", -16.28f, 31.03f}};
    for (const Given& g : given) {
        EXPECT_EQ(UString(countryTable[g.index].code), UString(g.code));
        EXPECT_FLOAT_EQ(countryTable[g.index].latitude, g.latitude) << g.index;
        EXPECT_FLOAT_EQ(countryTable[g.index].longitude, g.longitude) << g.index;
    }
    for (int i = 0; i < COUNTRY_COUNT; ++i) {
        EXPECT_LE(std::fabs(countryTable[i].latitude), 90.0f) << i;
        EXPECT_LE(std::fabs(countryTable[i].longitude), 180.0f) << i;
    }
    // The language table's country texts come in the table's order.
    EXPECT_EQ(menuText(STR_COUNTRYNONE + 1), u"Afghanistan");
    // The same index serves the table and the texts: 240 is ZW above and Zimbabwe here. An entry
    // inserted in just one of them would shift the names after it.
    EXPECT_EQ(menuText(STR_COUNTRYNONE + 27), u"Bosnia and Herzegovina");
    EXPECT_EQ(menuText(STR_COUNTRYNONE + 240), u"Zimbabwe");
}

TEST_F(OptionItemsTest, TypingALetterJumpsToTheNextCountryWithThatLetterAndStoresIt)
{
    const auto& order = countrySortOrder();
    // A position in the sorted order, not a table index. The list works on this variable through
    // the pointer it is given.
    int position = 3; // AF
    ASSERT_EQ(UString(countryTable[order[3]].code), u"AF");
    MenuCountryList* list = show(new MenuCountryList(V3(), &position, u"Country", UString()));
    pointAt(centre());
    frame();
    GameConfiguration& c = game->configuration;
    struct Row {
        char16_t typed;
        const char* code;
        const char16_t* shown;
    } rows[] = {
        {u'b', "BA", u"BA"},
        {u'B', "BA", u"BA"}, // capitals match nothing; the current country is stored again
        {u'1', "BA", u"BA"},
        {u'b', "BB", u"BB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(1, char(row.typed)));
        // Wiped before each key, so the code found afterwards was stored by this key, even where
        // the country shown stays the same.
        std::memset(c.countryCode, 0, sizeof(c.countryCode));
        list->clicked = false;
        WMhooks::keyChar(row.typed);
        frame();
        EXPECT_TRUE(list->clicked);
        EXPECT_EQ(UString(countryTable[list->shownCountry()].code), UString(row.shown));
        // Two characters are taken explicitly, so the comparison does not rely on a terminator
        // after the code.
        EXPECT_EQ(std::string(c.countryCode, 2), row.code);
    }
    // BB is stored with its direction on the globe.
    const CountryEntry& bb = countryTable[list->shownCountry()];
    // The globe's directions have length 1. Latitude 0, longitude 0 gives (0, 0, -1), longitude 90
    // east gives (1, 0, 0), and the north pole gives (0, 1, 0).
    const float lat = bb.latitude * float(M_PI) / 180.0f, lon = bb.longitude * float(M_PI) / 180.0f;
    EXPECT_NEAR(c.location.x, std::cos(lat) * std::sin(lon), 1e-5f);
    EXPECT_NEAR(c.location.y, std::sin(lat), 1e-5f);
    EXPECT_NEAR(c.location.z, -std::cos(lat) * std::cos(lon), 1e-5f);
    // Away from the list a letter does nothing.
    pointAt(V3(400, 60, 0));
    frame();
    list->clicked = false;
    // The table has a country under Z, so over the list this letter would have moved the selection
    // away from BB.
    WMhooks::keyChar(u'z');
    frame();
    EXPECT_FALSE(list->clicked);
    EXPECT_EQ(UString(countryTable[list->shownCountry()].code), u"BB");
}

class KeyBindingTest : public OptionItemsTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because the settings written below belong to the game it sets up.
        OptionItemsTest::SetUp();
        // The second index is the player, 0 for the first. Space, W and T are each given to a
        // different control so that the captures below have someone to take them from.
        c().keys[KEYACTION_UP][0] = DIK_UP;
        c().keys[KEYACTION_FIRE][0] = DIK_SPACE;
        c().keys[KEYACTION_UP][1] = DIK_W;
        c().chatKey = DIK_T;
    }
    GameConfiguration& c() { return game->configuration; }
    // Presses the item, and with the capture popup on top puts the keys down in one frame and up
    // again, until the item's screen is on top again.
    void capture(MenuKeyBinding* item, std::initializer_list<SDL_Scancode> keys)
    {
        pressAt(centre());
        auto* popup = dynamic_cast<ContextKeyCapture*>(top());
        // A failed assertion leaves only this helper, and the calling test goes on.
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->title, menuText(STR_CONTROLSHINT));
        EXPECT_EQ(popup->text, item->caption);
        // All the keys go into the queue before a single frame runs, so the popup finds them down
        // together.
        for (SDL_Scancode key : keys)
            testsupport::pushKeyEvent(key, true);
        frame();
        for (SDL_Scancode key : keys)
            testsupport::pushKeyEvent(key, false);
        frames(3);
        EXPECT_EQ(top(), menu);
        frame();
    }
};

TEST_F(KeyBindingTest, ACapturedKeyIsTakenFromEveryOtherControlAndTheChatKey)
{
    MenuKeyBinding* up = show(new MenuKeyBinding(V3(), &c().keys[KEYACTION_UP][0], u"Move up", UString()));
    capture(up, {SDL_SCANCODE_SPACE});
    EXPECT_EQ(c().keys[KEYACTION_UP][0], DIK_SPACE);
    EXPECT_EQ(c().keys[KEYACTION_FIRE][0], 0) << "fire lost its key";
    // Code 0 means that no key is bound, and its name is empty.
    EXPECT_EQ(inputCodeName(0), UString());
    capture(up, {SDL_SCANCODE_W});
    EXPECT_EQ(c().keys[KEYACTION_UP][0], DIK_W);
    EXPECT_EQ(c().keys[KEYACTION_UP][1], 0) << "taken from player 2";
    capture(up, {SDL_SCANCODE_T});
    EXPECT_EQ(c().keys[KEYACTION_UP][0], DIK_T);
    EXPECT_EQ(c().chatKey, 0) << "taken from the chat";
    capture(up, {SDL_SCANCODE_ESCAPE});
    EXPECT_EQ(c().keys[KEYACTION_UP][0], DIK_T) << "Escape keeps the old key";
    // W is pushed first, but Q has the lower code, 16 against 17, and is the one bound. The order
    // of the presses does not decide.
    capture(up, {SDL_SCANCODE_W, SDL_SCANCODE_Q});
    EXPECT_EQ(c().keys[KEYACTION_UP][0], DIK_Q) << "the lower of two codes";
}

TEST_F(KeyBindingTest, APointerPressClosesTheCaptureWithoutBinding)
{
    show(new MenuKeyBinding(V3(), &c().keys[KEYACTION_UP][0], u"Move up", UString()));
    pressAt(centre());
    ASSERT_NE(dynamic_cast<ContextKeyCapture*>(top()), nullptr);
    // Well away from the item, so this press cannot be taken for a new one on the binding beneath
    // the popup.
    pressAt(V3(100, 100, 0));
    frame();
    EXPECT_EQ(top(), menu);
    EXPECT_EQ(c().keys[KEYACTION_UP][0], DIK_UP);
}

TEST_F(OptionItemsTest, TheBindingShowsTheKeysName)
{
    int binding = DIK_SPACE;
    show(new MenuKeyBinding(V3(), &binding, u"Fire", UString()));
    pointAt(V3(400, 60, 0));
    frames(2);
    const auto space = picture();
    EXPECT_EQ(inputCodeName(DIK_SPACE), u"Space");
    binding = 0;
    const auto unbound = picture();
    // This change shows only in the picture taken on the last line, as the two earlier ones are
    // already captured.
    binding = DIK_M;
    EXPECT_FALSE(space->pixels == unbound->pixels);
    EXPECT_FALSE(picture()->pixels == space->pixels);
}

// The program ends for the page only when the system can show it; otherwise it stays, logs why
// and tells the player where the page is.
TEST_F(OptionItemsTest, ALinkButtonEndsTheProgramForItsAddressOnlyWhenSomethingCanShowIt)
{
    // The order of the rows matters. The log is kept from one row to the next, so the row that
    // expects no failure line has to run before the one that writes it.
    struct Row {
        const char* name;
        bool bCanOpen;
    } rows[] = {{"a browser is there", true}, {"no opener or browser", false}};
    const UString target = u"/opt/kz5/readme.htm";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UString asked;
        // Stands in for the system's answer and notes the address asked about. It refers to this
        // pass's asked and row, so it is set anew for each row.
        game->canOpenExitAddress = [&](const UString& address) {
            asked = address;
            return row.bCanOpen;
        };
        // Both rows share one game, so the address and the quit flag left by the row before are
        // cleared first.
        game->exitUrl.clear();
        game->contextManager->bQuit = false;
        auto* link = show(new MenuLinkButton(V3(), u"Help", UString()));
        link->target = target;
        pressAt(centre());
        EXPECT_TRUE(link->clicked);
        EXPECT_EQ(asked, target);
        EXPECT_EQ(game->contextManager->bQuit, row.bCanOpen);
        EXPECT_EQ(game->exitUrl, row.bCanOpen ? target : UString());
        auto* message = dynamic_cast<ContextPopup*>(top());
        const int logged =
            testsupport::findLine(engine->logLines(), "MenuLinkButton::onClick(): Cannot open /opt/kz5/readme.htm: "
                                                      "no web browser was found; the game goes on.");
        if (row.bCanOpen) {
            EXPECT_EQ(message, nullptr);
            EXPECT_LT(logged, 0);
            // No message is open in this case. The next row's show() puts its own screen on top of
            // this one.
            continue;
        }
        ASSERT_NE(message, nullptr) << "the player is told";
        EXPECT_EQ(message->text, UString(MenuLinkButton::NO_BROWSER_TEXT) + u"|" + target);
        EXPECT_GE(logged, 0);
        // The message goes with a press, and the screen that held the button is back.
        pressAt(centre());
        frame();
        EXPECT_EQ(top(), menu);
        EXPECT_FALSE(game->contextManager->bQuit);
        menu->bDone = true;
        frame();
    }
    // The quit flag is down again before the fixture is taken down.
    game->contextManager->bQuit = false;
}

} // namespace option_items_test
