// The value items on the real engine and game: a check box flips its bool once per press, the
// configuration's check box applies the configuration at once, a radio button clicks even when its
// int already holds its number, a choice item shows the nearest end's text for a value outside its
// range without changing the value, a locked swatch opens the locked-feature message and leaves
// what it edits alone, and the ship look's defaults.
#include "engine/language/LanguageStringId.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/ColorSwatch.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/frontend/gui/MenuCheckbox.h"
#include "game/frontend/gui/MenuChoice.h"
#include "game/frontend/gui/MenuRadioButton.h"
#include "game/frontend/gui/ShipAppearance.h"
#include "game/session/ProfileData.h"
#include "platform/AudioLibrary.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

#include "engine/input/TouchPoint.h"

#include <cstring>
#include <memory>

namespace value_items_test
{

using platform::WindowEvent;

// Drives the menu's value items with real pointer input and checks the variable each one edits.
// Most tests put one item on a menu with show, send presses to the screen's centre and run frames,
// since input takes effect only when a frame runs. Each item holds the address of a variable owned
// by the test or the configuration, so that variable shows directly what a press did. The choice
// item is also compared as drawn pictures, and the last test checks the ship look's defaults
// without any menu.
class ValueItemsTest : public testsupport::GameFixture
{
protected:
    // A menu screen of its own holding the item at the screen's centre, shown as the top screen.
    template <class T> T* show(T* item)
    {
        menu = new ContextMenu();
        // The menu is allocated here and never deleted by the tests; this flag leaves that to its
        // closing.
        menu->bDeleteWhenDone = true;
        menu->addItem(item);
        game->contextManager->addChildContext(menu);
        frame();
        return item;
    }
    // In pointer coordinates, the counterpart of the position V3() that the items are given.
    V3 centre() const { return V3(400, 240, 0); }
    // The screen as the manager draws it.
    std::unique_ptr<CapturedImage> picture()
    {
        // Draws without running a frame, so between two pictures only what the test itself changed
        // can differ.
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        game->contextManager->renderEntry();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }

    ContextMenu* menu = nullptr;
};

TEST_F(ValueItemsTest, ACheckBoxFlipsOnceAPressHoweverLongItIsHeldAndClaimsNoPointer)
{
    bool value = false;
    MenuCheckbox* box = show(new MenuCheckbox(V3(), &value, u"Box", UString()));
    EXPECT_FLOAT_EQ(box->frameWidth(), float(MenuCheckbox::WIDTH));
    // The pointer is moved and a frame run before the button goes down, so the box already has the
    // pointer over it when the press arrives.
    mouse(WindowEvent::MOUSE_MOVE, centre());
    frame();
    mouse(WindowEvent::MOUSE_DOWN, centre());
    frame();
    EXPECT_TRUE(value) << "on the press";
    EXPECT_TRUE(box->clicked);
    TouchPoint* pointer = input()->getTouchPoint(0);
    ASSERT_NE(pointer, nullptr);
    // Without a claimant the pointer stays free for others, so the box itself must remember that
    // this press has already been counted.
    EXPECT_EQ(pointer->claimant, nullptr);
    frames(10);
    EXPECT_TRUE(value) << "held: no second flip";
    mouse(WindowEvent::MOUSE_UP, centre());
    frames(2);
    EXPECT_TRUE(value) << "the release does nothing";
    mouse(WindowEvent::MOUSE_DOWN, centre());
    frame();
    EXPECT_FALSE(value);
    mouse(WindowEvent::MOUSE_UP, centre());
    frames(2);
    // Away from the box a press flips nothing.
    mouse(WindowEvent::MOUSE_MOVE, V3(400, 60, 0));
    frame();
    mouse(WindowEvent::MOUSE_DOWN, V3(400, 60, 0));
    frame();
    // The value was false before this press, so a stray flip would show as true.
    EXPECT_FALSE(value);
}

TEST_F(ValueItemsTest, TheConfigurationsCheckBoxAppliesTheConfigurationAtOnceWithoutAClick)
{
    game->configuration.bMuteAudio = false;
    game->configuration.soundVolume = 24;
    // Applies an audible volume first. Without the nonzero reading asserted next, the zero
    // expected after the press could have been there from the start.
    game->applyConfiguration(-1, -1);
    ASSERT_GT(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 0u);
    MenuConfigCheckbox* box = show(new MenuConfigCheckbox(V3(), &game->configuration.bMuteAudio, u"Mute", UString()));
    pointAt(centre());
    frame();
    input()->synthesizeClick();
    frames(2);
    EXPECT_TRUE(game->configuration.bMuteAudio);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 0u) << "muted in the frame of the press";
    // With no click reported, the menu has nothing to react to, so the item itself must have
    // applied the configuration.
    EXPECT_FALSE(box->clicked);
}

TEST_F(ValueItemsTest, ARadioButtonStoresItsNumberAndClicksEvenWhenItIsAlreadyChosen)
{
    // The int starts at the button's own number, so the first press cannot change it and the
    // clicked flag is the only trace of that press.
    int target = 2;
    MenuRadioButton* radio = show(new MenuRadioButton(V3(), &target, 2, u"Two", UString()));
    EXPECT_EQ(radio->captionLocation, menuLayout.captionEnd);
    pointAt(centre());
    frame();
    click();
    EXPECT_TRUE(radio->clicked) << "already holding its number";
    EXPECT_EQ(target, 2);
    // Cleared by hand so that the second press has to set it again, this time together with the
    // stored number.
    radio->clicked = false;
    target = 0;
    click();
    EXPECT_TRUE(radio->clicked);
    EXPECT_EQ(target, 2);
}

TEST_F(ValueItemsTest, AChoiceOutsideItsRangeShowsTheNearestTextAndKeepsItsValue)
{
    // Exactly as many texts as the range 0 to 2 has values, so an unclamped -5 or 3 would read
    // outside the array.
    static const UString texts[] = {u"zero", u"one", u"two"};
    struct Row {
        int value;
        const char16_t* fromArray;
        int textId;
    } rows[] = {
        {-5, u"zero", STR_ENUMDIFFICULTY0}, {1, u"one", STR_ENUMDIFFICULTY1},       {2, u"two", STR_ENUMDIFFICULTY2},
        {3, u"two", STR_ENUMDIFFICULTY2},   {1000000, u"two", STR_ENUMDIFFICULTY2},
    };
    // Both sources of text must clamp alike: -5 shows entry 0, while 3 and 1000000 show entry 2.
    // The items live on the stack because shownText needs neither a menu nor a frame.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        int value = row.value;
        MenuChoice fromArray(V3(), &value, 0, 2, texts, u"Choice", UString());
        EXPECT_EQ(fromArray.shownText(), UString(row.fromArray));
        MenuChoice fromLanguage(V3(), &value, 0, 2, STR_ENUMDIFFICULTY0, u"Choice", UString());
        EXPECT_EQ(fromLanguage.shownText(), menuText(row.textId));
        EXPECT_EQ(value, row.value) << "the value is never written back";
    }
    // Drawn, far out of range: the same picture as the last entry.
    int value = 1000000;
    // The item keeps the address of value, so the assignments below change the next picture
    // without building a new item.
    show(new MenuChoice(V3(), &value, 0, 2, texts, u"Choice", UString()));
    const std::unique_ptr<CapturedImage> outside = picture();
    value = 2;
    const std::unique_ptr<CapturedImage> last = picture();
    EXPECT_TRUE(outside->pixels == last->pixels);
    // The counter-check: if the text were not drawn at all, the pictures for 1000000 and 2 would
    // match as well.
    value = 1;
    EXPECT_FALSE(picture()->pixels == last->pixels) << "another text draws differently";
}

TEST_F(ValueItemsTest, ALockedSwatchOpensTheLockedMessageOnEveryPressAndLeavesItsTarget)
{
    int target = 1;
    PaintSwatch* swatch = show(new PaintSwatch(false, &target, 2, nullptr, nullptr));
    // Placed after show, so that the swatch lies under the press at the centre.
    swatch->setPosition(V3());
    EXPECT_EQ(uint32_t(swatch->color), PaintSwatch::PATCH_COLOUR);
    pointAt(centre());
    frame();
    click();
    auto* popup = dynamic_cast<ContextPopup*>(top());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->text, menuText(STR_FEATURELOCKED));
    EXPECT_EQ(target, 1);
    EXPECT_FALSE(swatch->isSelected());
    // The message has to be gone before the next press, or it would still be the top screen in
    // place of the menu.
    popup->bDone = true;
    frame();
    ASSERT_EQ(top(), menu);

    // The same swatch is unlocked in place, so the flag must be read at the press and not only
    // when the swatch is built.
    swatch->unlocked = true;
    pointAt(centre());
    frame();
    click();
    EXPECT_EQ(top(), menu) << "an unlocked swatch opens nothing";
    EXPECT_EQ(target, 2);
    EXPECT_TRUE(swatch->isSelected());
    EXPECT_FALSE(swatch->clicked) << "a paint swatch only stores its number";
}

TEST_F(ValueItemsTest, TheShipLooksDefaultsFillTheProfilesTwelveLookFields)
{
    ProfileData profile;
    // Fills the twelve words from bodyColour on with 0x5a5a5a5a, which matches no expected value.
    // A field that setDefaults skipped then shows up, even one whose default is 0. This relies on
    // the twelve fields lying next to each other.
    std::memset(&profile.bodyColour, 0x5a, 12 * sizeof(uint32_t));
    ShipAppearance::setDefaults(profile);
    // In the order getShipLook writes them, with colours and small numbers mixed.
    const uint32_t expected[12] = {0xFF8A8883u, 0xFFD4B176u, 1,           0xFF3474B2u, 0, 0xFF3474B2u,
                                   2,           0xFF3474B2u, 0xFF0000FFu, 0xFF007FFFu, 2, 3};
    uint32_t words[12];
    profile.getShipLook(words);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(words[i], expected[i]) << "field " << i;
}

} // namespace value_items_test
