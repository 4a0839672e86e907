// The ship customization on the real engine and game: the look the profile's words give the ship
// model, the part buttons and their locks, their captions drawn at one size, the swatch grids, a
// locked swatch that leaves the look alone, the preview that follows the profile a frame after a
// click, and DEFAULT behind its question.
#include "game/frontend/career/ContextCustomization.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/effects/SpaceshipModel.h"
#include "game/frontend/gui/ColorSwatch.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/ShipAppearance.h"
#include "game/player/PlayerInfo.h"
#include "game/session/ProfileData.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace customization_test
{

// The tests set the profile's switches and look first, then open the screen, press its buttons and
// swatches through the helpers, and compare the profile with the preview ship. A click on a swatch
// reaches the profile at once and the preview one frame later, so many checks have a frame between
// them.
class CustomizationTest : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // These tests read the screen's objects, never its pixels: one frame in a hundred reaches
        // the rasterizer (every frame still ticks, renders and issues its draws).
        Zeq::get()->drawOneFrameIn = 100;
        // Comes after the drawing has been thinned out, so the way to the menu is already run at
        // the lower rate.
        toMainMenu();
        // With all switches off, every part that depends on one starts locked, and a test turns on
        // just what it needs.
        std::fill(std::begin(profile().unlockableOn), std::end(profile().unlockableOn), 0);
        ShipAppearance::setDefaults(profile());
    }
    ProfileData& profile() { return game->profiles.getCurrentProfile(); }
    // Call this after the profile is prepared. It also sets the pointer that the swatch helper
    // reads.
    ContextCustomization* open()
    {
        screen = new ContextCustomization();
        game->contextManager->addChildContext(screen);
        frame();
        return screen;
    }
    // Reads the grid as it is now, so call it again after another part is chosen. It is empty
    // before the first choice. A child that is no swatch would be kept as null and still count
    // towards the size.
    std::vector<ColorSwatch*> swatches()
    {
        std::vector<ColorSwatch*> out;
        for (ChildIterator it(screen->optionGrid); !it.bDone; it.next())
            out.push_back(dynamic_cast<ColorSwatch*>(it.get<ZeqBase>()));
        return out;
    }
    void press(MenuItem* item)
    {
        // The frame between pointing and clicking lets the screen see the pointer over the item
        // before the button goes down.
        pointAt(item->getNavigationPoint(0));
        frame();
        click();
    }
    // A button's click is acted on in the frame after it.
    void choosePart(MenuButton* button)
    {
        press(button);
        frame();
    }

    // Null until open() has run.
    ContextCustomization* screen = nullptr;
};

TEST_F(CustomizationTest, TheLookTakesThePaintDensityAndShininessSteps)
{
    // The paint alphas go from 32 to 255 in four equal parts of 55.75 with the fraction dropped:
    // 32 + 2 * 55.75 = 143.5 becomes 143.
    const uint32_t paintAlphas[5] = {32, 87, 143, 199, 255};
    const uint32_t specularAlphas[5] = {0, 48, 96, 144, 191};
    uint32_t words[12];
    // A copy, because the loop changes two words and the defaults are needed unchanged further
    // down.
    std::copy(std::begin(SHIP_LOOK_DEFAULTS), std::end(SHIP_LOOK_DEFAULTS), words);
    for (uint32_t step = 0; step < 5; ++step) {
        // Words 10 and 11 take the same step, so one pass checks one paint alpha and one specular
        // alpha together.
        words[11] = step;
        words[10] = step;
        const ShipAppearance::Look look = ShipAppearance::buildLook(words);
        // The alpha is the top byte of a colour, and these three painted parts must share it.
        for (int part = 2; part <= 4; ++part)
            EXPECT_EQ(look.colours[part] >> 24, paintAlphas[step]) << step << " " << part;
        EXPECT_EQ(look.colours[5], look.colours[6]);
        // White with the step's alpha: step 2 has 96, which is 0x60, and gives 0x60ffffff.
        EXPECT_EQ(look.colours[5], specularAlphas[step] << 24 | 0x00ffffffu) << step;
    }
    // The defaults: pattern A on the fuselage, plain pods, pattern B on the wing.
    const ShipAppearance::Look look = ShipAppearance::buildLook(SHIP_LOOK_DEFAULTS);
    EXPECT_EQ(look.colours[0], 0xff8a8883u);
    EXPECT_EQ(look.colours[1], 0xffd4b176u);
    // The alpha 0xc7 is 199, the paint alpha of step 3, put in front of the colour 3474b2.
    EXPECT_EQ(look.colours[2], 0xc73474b2u);
    EXPECT_EQ(look.colours[7], 0xff0000ffu);
    EXPECT_EQ(look.colours[8], 0xff007fffu);
    EXPECT_EQ(look.paintJob[0], 1);
    EXPECT_EQ(look.paintJob[1], 0);
    EXPECT_EQ(look.paintJob[2], 2);
    // The ship in play shares the computation.
    const PlayerInfo::ShipLook played = PlayerInfo::chooseShipLook(false, false, false, SHIP_LOOK_DEFAULTS);
    // Only the colours are compared here, not the paint jobs.
    EXPECT_TRUE(std::equal(std::begin(look.colours), std::end(look.colours), std::begin(played.colours)));
}

TEST_F(CustomizationTest, LockedPartsCarryTheLockUntilTheirSwitchIsOn)
{
    // One switch opens both weapon pod buttons, the part and its paint job. The other parts that
    // have a switch keep the \x0e in front of their captions, while base, cockpit and engine carry
    // none although no switch is on for them.
    profile().unlockableOn[ContextCustomization::PODS_SWITCH] = 1;
    open();
    struct Row {
        MenuButton* button;
        V3 at;
        const char16_t* caption;
    } rows[] = {
        {screen->baseButton, V3(-305.0f, 125.0f, 0.0f), u"Base"},
        {screen->cockpitButton, V3(-145.0f, 125.0f, 0.0f), u"Cockpit"},
        {screen->exhaustOuterButton, V3(-305.0f, 75.0f, 0.0f), u"Engine (outer)"},
        {screen->fuselageButton, V3(-305.0f, 25.0f, 0.0f), u"\x0e Fuselage"},
        {screen->fuselagePaintJobButton, V3(-145.0f, 25.0f, 0.0f), u"\x0e Fuselage paintjob"},
        {screen->podsButton, V3(-305.0f, -25.0f, 0.0f), u"Weapon pods"},
        {screen->podsPaintJobButton, V3(-145.0f, -25.0f, 0.0f), u"Weapon pods paintjob"},
        {screen->wingButton, V3(-305.0f, -75.0f, 0.0f), u"\x0e Tail wing"},
        {screen->paintDensityButton, V3(-305.0f, -125.0f, 0.0f), u"\x0e Paint density"},
        {screen->shininessButton, V3(-145.0f, -125.0f, 0.0f), u"\x0e Shininess"},
    };
    // The expected places form two columns, at x = -305 and -145, with rows 50 units apart from y
    // = 125 down to -125.
    for (const Row& row : rows) {
        EXPECT_EQ(row.button->caption, UString(row.caption));
        EXPECT_EQ(row.button->position, row.at) << N(row.caption);
    }
    EXPECT_TRUE(swatches().empty()) << "no grid before a part is chosen";
}

TEST_F(CustomizationTest, ThePartButtonsCaptionsAreDrawnAtOneSize)
{
    open();
    MenuButton* const parts[] = {screen->baseButton,         screen->cockpitButton,      screen->exhaustOuterButton,
                                 screen->exhaustInnerButton, screen->fuselageButton,     screen->fuselagePaintJobButton,
                                 screen->podsButton,         screen->podsPaintJobButton, screen->wingButton,
                                 screen->wingPaintJobButton, screen->paintDensityButton, screen->shininessButton};
    // Every frame drawn again, from the next on.
    Zeq::get()->drawOneFrameIn = 1;
    frame();
    std::unique_ptr<CapturedImage> image = drawnWithoutBackdrop(screen);
    ZeqGraphics* g = zeq->pZeqGraphics;
    // Columns and rows get their own factors, since the picture need not have the same proportions
    // as the screen units.
    const float unitsToPixels = float(image->width) / float(g->screenWidth);
    const float rowsPerUnit = float(image->height) / float(g->screenHeight);
    // Each caption's ink from its first to its last column, against the width its text has at
    // full size: the same fraction for all twelve.
    float smallest = 10.0f, largest = 0.0f;
    for (MenuButton* button : parts) {
        // Positions count from the middle of the screen with y upwards, while pixels count from
        // the top left corner downwards. Hence the added half width here and the subtraction from
        // the half height below.
        const int cx = int((button->position.x + float(g->screenWidth) / 2.0f) * unitsToPixels);
        const int cy = int((float(g->screenHeight) / 2.0f - button->position.y) * rowsPerUnit);
        // The searched area ends 10 units inside the frame at each side and 6 units inside it
        // above and below, which keeps the button's edge from counting as ink.
        const int half = int((button->frameWidth() / 2.0f - 10.0f) * unitsToPixels);
        // Both start outside the picture, so a caption without any ink leaves first greater than
        // last and fails the assertion after the loops.
        int first = image->width, last = -1;
        const int band = int((button->frameHeight() / 2.0f - 6.0f) * rowsPerUnit);
        for (int y = cy - band; y <= cy + band; ++y)
            for (int x = cx - half; x <= cx + half; ++x) {
                const uint32_t p = image->at(x, y);
                const unsigned r = (p >> 16) & 0xffu, gr = (p >> 8) & 0xffu, b = p & 0xffu;
                const bool blue = b > 180u && r < 100u && gr > 100u;
                // White means that even the darkest of the three channels is above 200.
                const bool white = std::min({r, gr, b}) > 200u;
                if (!blue && !white) continue;
                first = std::min(first, x);
                last = std::max(last, x);
            }
        ASSERT_LT(first, last) << N(button->caption);
        // Measured from the caption as it stands, including the lock character where there is one,
        // because that is drawn and counted as ink too.
        const float natural = button->font->measureText(false, nullptr, 0, button->caption).width * unitsToPixels;
        const float drawn = float(last - first + 1) / natural;
        smallest = std::min(smallest, drawn);
        largest = std::max(largest, drawn);
    }
    // Fractions of 0.80 and 0.85 differ by a factor of 1.06 and pass; 0.80 and 0.90 give 1.125 and
    // fail.
    EXPECT_LT(largest / smallest, 1.08f) << smallest << " to " << largest;
}

TEST_F(CustomizationTest, APartButtonFillsTheGridSixSwatchesARow)
{
    // The weapon pods' switch stays off, yet their paint job button below must still fill its
    // grid.
    profile().unlockableOn[ContextCustomization::FUSELAGE_SWITCH] = 1;
    open();
    // The base comes first and again last. The second visit shows that a new choice replaces the
    // old swatches, and it leaves the base's palette in place for the colour checks after the
    // loop.
    struct Row {
        MenuButton* button;
        size_t count;
    } rows[] = {{screen->baseButton, 42},
                {screen->cockpitButton, 30},
                {screen->exhaustOuterButton, 24},
                {screen->exhaustInnerButton, 26},
                {screen->fuselagePaintJobButton, 5},
                {screen->podsPaintJobButton, 4},
                {screen->shininessButton, 5},
                {screen->baseButton, 42}};
    for (const Row& row : rows) {
        choosePart(row.button);
        const auto all = swatches();
        ASSERT_EQ(all.size(), row.count) << N(row.button->caption);
        // The sixth column's centre lies 24 units inside the layout's right edge, and the first is
        // five steps of 50 to its left.
        const int left = screen->layoutHalfWidth - 5 * 50 - 24;
        // Swatches fill row by row: number 7 is in column 1 of row 1, at left + 50 and y = 75.
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i]->position, V3(float(left + 50 * int(i % 6)), float(125 - 50 * int(i / 6)), 0.0f)) << i;
    }
    // The base's palette: dark, pure and light red first, then the grey gradient.
    const auto all = swatches();
    // With six in a row, indices 0, 6 and 12 are the first column of the first three rows, so
    // shades of one hue stand below each other.
    EXPECT_EQ(all[0]->color, 0xff7f0000u);
    EXPECT_EQ(all[6]->color, 0xffff0000u);
    EXPECT_EQ(all[12]->color, 0xffff7f7fu);
    EXPECT_EQ(all[18]->color, 0xff007f7fu) << "the second half starts at cyan";
    EXPECT_EQ(all[36]->color, 0xff202020u);
    EXPECT_EQ(all[41]->color, 0xffc0c0c0u);
    // The shininess steps are shown in greys.
    choosePart(screen->shininessButton);
    // Each grey is a quarter of 255 further, with the fraction dropped: 63.75 becomes 0x3f and
    // 127.5 becomes 0x7f.
    const uint32_t greys[5] = {0xff000000u, 0xff3f3f3fu, 0xff7f7f7fu, 0xffbfbfbfu, 0xffffffffu};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(swatches()[size_t(i)]->color, greys[i]) << i;
}

TEST_F(CustomizationTest, ALockedSwatchOpensTheLockedMessageAndLeavesTheLook)
{
    // No switch is on, so the fuselage is locked. Choosing it still fills the grid; the lock sits
    // on the swatches.
    open();
    choosePart(screen->fuselageButton);
    const auto all = swatches();
    ASSERT_EQ(all.size(), 42u);
    for (ColorSwatch* swatch : all)
        EXPECT_FALSE(swatch->unlocked);
    // Swatch 6 is pure red, unlike the default fuselage colour, so an accepted click would show in
    // the profile.
    press(all[6]);
    auto* popup = dynamic_cast<ContextPopup*>(top());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->text, menuText(STR_FEATURELOCKED));
    EXPECT_EQ(profile().fuselageColour, 0xff3474b2u);
    // Closes the message and gives the game two frames to act on it before the test ends.
    popup->bDone = true;
    frames(2);
}

TEST_F(CustomizationTest, ASwatchChangesTheProfileAndTheShipTheFrameAfter)
{
    profile().unlockableOn[ContextCustomization::FUSELAGE_SWITCH] = 1;
    open();
    choosePart(screen->fuselageButton);
    // This pointer is used again after the click, which relies on a colour choice leaving the
    // grid's swatches in place.
    ColorSwatch* red = swatches()[6];
    press(red);
    EXPECT_EQ(profile().fuselageColour, 0xffff0000u);
    frame();
    // The new colour keeps the alpha 0xc7 of the default paint density.
    EXPECT_EQ(screen->preview->parts[SpaceshipModel::FUSELAGE_PAINT].color, 0xc7ff0000u);
    EXPECT_TRUE(red->isSelected());

    choosePart(screen->fuselagePaintJobButton);
    press(swatches()[4]);
    // The paint job is stored as the swatch's index in the grid, here the last of five.
    EXPECT_EQ(profile().fuselagePaintJob, 4);
    frame();
    EXPECT_EQ(screen->preview->fuselagePaint, 4);
}

TEST_F(CustomizationTest, DefaultAsksFirstAndRestoresTheLookOnlyAfterYes)
{
    // Both values differ from the defaults, so restoring either of them is visible.
    profile().bodyColour = 0xff102030u;
    profile().paintOpacity = 0;
    open();
    frame();
    EXPECT_EQ(screen->preview->parts[SpaceshipModel::HULL].color, 0xff102030u);
    // NO (1) has to come before YES (0): once the defaults are back, an unwanted change after NO
    // could no longer be seen.
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        press(screen->defaultButton);
        auto* popup = dynamic_cast<ContextPopup*>(top());
        ASSERT_NE(popup, nullptr);
        MenuButton* choice = answer == 0 ? popup->okButton : popup->cancelButton;
        press(choice);
        frames(2);
        // The question must be closed before the next pass presses DEFAULT again.
        ASSERT_EQ(top(), screen);
        if (answer == 1) {
            EXPECT_EQ(profile().bodyColour, 0xff102030u) << "NO changes nothing";
        }
    }
    EXPECT_EQ(profile().bodyColour, 0xff8a8883u);
    EXPECT_EQ(profile().paintOpacity, 3);
    frame();
    EXPECT_EQ(screen->preview->parts[SpaceshipModel::HULL].color, 0xff8a8883u);
    EXPECT_EQ(screen->preview->parts[SpaceshipModel::FUSELAGE_PAINT].color, 0xc73474b2u);
}

TEST_F(CustomizationTest, TheShipRocksFromOneSideToTheOtherEveryFourSeconds)
{
    open();
    float lowest = 1.0f, highest = -1.0f;
    // 4.5 seconds cover a whole swing of four. The frame limit ends the loop even if the screen's
    // clock stood still.
    for (int i = 0; i < 2000 && screen->time < 4.5; ++i) {
        frame();
        // The place within the swing, from 0 to 1, is folded at the half so that it rises and
        // falls evenly. At 1 second x = 0.25 and the bank is 0, at 2 seconds 0.5 and 1, at 3
        // seconds 0.25 and 0 again.
        double x = std::fmod(screen->time * 0.25, 1.0);
        if (x > 0.5) x = 1.0 - x;
        ASSERT_NEAR(screen->preview->bank, 4.0 * x - 1.0, 1e-4) << screen->time;
        lowest = std::min(lowest, screen->preview->bank);
        highest = std::max(highest, screen->preview->bank);
    }
    // The turning points are -1 and 1, but a frame need not fall exactly on them, so coming within
    // 0.1 is enough.
    EXPECT_LT(lowest, -0.9f);
    EXPECT_GT(highest, 0.9f);
}

} // namespace customization_test
