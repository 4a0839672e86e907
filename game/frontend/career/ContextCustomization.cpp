// The ship customization screen.
#include "game/frontend/career/ContextCustomization.h"

#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/effects/SpaceshipModel.h"
#include "game/frontend/career/ContextStartGame.h"
#include "game/frontend/gui/ColorSwatch.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/ShipAppearance.h"
#include "game/session/ProfileData.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Always yields a usable profile, so neither the constructor nor tickContents has to handle null.
// The result is a reference because the swatches keep addresses of its fields and write through
// them.
ProfileData& customizedProfile()
{
    // Static, so that a swatch's pointer into it stays valid after the call; choices made without
    // a profile collect here for as long as the program runs.
    static ProfileData none;
    ProfileData* profile = currentCareerProfile();
    return profile ? *profile : none;
}

struct Rgb {
    float r, g, b;
};

// Packs the channels as 0xAARRGGBB with full alpha. Fractions are cut, not rounded: (1, 0.5, 0)
// gives 255, 127 and 0, hence 0xffff7f00.
uint32_t opaque(float r, float g, float b)
{
    // Clamped before the conversion: a negative float has no defined unsigned value, and one above
    // 1 would spill into the neighbouring channel.
    auto channel = [](float c) { return uint32_t(255.0f * std::clamp(c, 0.0f, 1.0f)); };
    return 0xff000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// The index is the value stored in the profile's paint job field, so reordering entries would
// change the look of saved ships. Entry 0 is null and means no pattern. tickContents passes the
// length as a literal 5.
const char16_t* const FUSELAGE_PATTERNS[] = {nullptr, u"spaceshipClassicPaintjobFuselageA",
                                             u"spaceshipClassicPaintjobFuselageB", u"spaceshipClassicPaintjobFuselageC",
                                             u"spaceshipClassicPaintjobFuselageD"};
// One entry shorter than the other two tables, so its caller passes 4.
const char16_t* const PODS_PATTERNS[] = {nullptr, u"spaceshipClassicPaintjobPodsA", u"spaceshipClassicPaintjobPodsB",
                                         u"spaceshipClassicPaintjobPodsC"};
const char16_t* const WING_PATTERNS[] = {nullptr, u"spaceshipClassicPaintjobWingA", u"spaceshipClassicPaintjobWingB",
                                         u"spaceshipClassicPaintjobWingC", u"spaceshipClassicPaintjobWingD"};
} // namespace

// Builds the title, the buttons and the ship; the grid starts empty and is filled only when
// tickContents sees a part button clicked. The profile is only read here, to decide which captions
// carry the lock.
ContextCustomization::ContextCustomization()
{
    bDeleteWhenDone = true;
    if (global) {
        background = global->background;
        postHook = global->foreground;
    }
    const ProfileData& profile = customizedProfile();
    // The layout's origin is its centre, so the left and bottom edges are the negated half sizes.
    const float left = -float(layoutHalfWidth);
    const float bottom = -float(layoutHalfHeight);

    addChild(makeScreenTitle(V3(0.0f, float(layoutHalfHeight), 0.0f), menuText(STR_CUSTOMIZATIONTITLE)));
    defaultButton = new MenuButton(V3(0.0f, bottom, 0.0f), menuText(STR_CUSTOMIZATIONDEFAULT), UString());
    defaultButton->setWidth(BUTTON_WIDTH);
    // The question belongs to the button; tickContents resets the look without asking again.
    defaultButton->confirmText = menuText(STR_CONFIRM);
    addItem(defaultButton);
    auto* back = new MenuBackButton(V3(BUTTON_INSET + left, bottom, 0.0f), menuText(STR_BACK), UString());
    back->setWidth(BUTTON_WIDTH);
    addItem(back);

    preview = new SpaceshipModel();
    preview->setModel(1);
    preview->exhaust.setFlameSize(EXHAUST_LENGTH, 1.0f);
    // A quarter turn about the z axis, in radians.
    preview->rotation = V3(0.0f, 0.0f, std::numbers::pi_v<float> / 2.0f);
    preview->setPosition(V3());
    addChild(preview);

    // Two columns of part buttons from 2.5 rows above the centre downwards.
    const float x0 = BUTTON_INSET + left, x1 = x0 + float(BUTTON_WIDTH);
    // Cut to a whole unit, so a spacing of 75 gives 187 and not 187.5. clearOptions uses the same
    // expression, which keeps the first swatch row level with the first button row.
    const float top = float(int(2.5 * itemSpacing));
    const float step = float(itemSpacing);
    // Adds one button in the given column, `row` steps below the top. A lockSwitch of -1 marks a
    // part without a lock, and the sign is tested before the value is used as an index.
    auto part = [&](float x, int row, int textId, int lockSwitch) {
        UString caption = menuText(textId);
        // Only the caption changes: a locked part's button still opens its swatches. The switch is
        // read once here, while tickContents reads it again at each click.
        if (lockSwitch >= 0 && profile.unlockableOn[lockSwitch] == 0) caption = UString(1, LOCK_GLYPH) + u" " + caption;
        auto* button = new MenuButton(V3(x, top - step * float(row), 0.0f), caption, UString());
        button->setWidth(BUTTON_WIDTH);
        addItem(button);
        return button;
    };
    baseButton = part(x0, 0, STR_CUSTOMIZATIONBODYCOLOR, -1);
    cockpitButton = part(x1, 0, STR_CUSTOMIZATIONCOCKPITCOLOR, -1);
    exhaustOuterButton = part(x0, 1, STR_CUSTOMIZATIONEXHAUSTCOLOR1, -1);
    exhaustInnerButton = part(x1, 1, STR_CUSTOMIZATIONEXHAUSTCOLOR2, -1);
    fuselageButton = part(x0, 2, STR_CUSTOMIZATIONFUSELAGECOLOR, FUSELAGE_SWITCH);
    fuselagePaintJobButton = part(x1, 2, STR_CUSTOMIZATIONFUSELAGEPAINTJOB, FUSELAGE_SWITCH);
    podsButton = part(x0, 3, STR_CUSTOMIZATIONPODSCOLOR, PODS_SWITCH);
    podsPaintJobButton = part(x1, 3, STR_CUSTOMIZATIONPODSPAINTJOB, PODS_SWITCH);
    wingButton = part(x0, 4, STR_CUSTOMIZATIONWINGCOLOR, WING_SWITCH);
    wingPaintJobButton = part(x1, 4, STR_CUSTOMIZATIONWINGPAINTJOB, WING_SWITCH);
    paintDensityButton = part(x0, 5, STR_CUSTOMIZATIONPAINTOPACITY, PAINT_DENSITY_SWITCH);
    shininessButton = part(x1, 5, STR_CUSTOMIZATIONSPECULAR, SHININESS_SWITCH);
    // Each caption alone would shrink to its own button, a long one far more than a short one:
    // the twelve share the size of the one that needs the most room.
    MenuButton* const parts[] = {baseButton,     cockpitButton,          exhaustOuterButton, exhaustInnerButton,
                                 fuselageButton, fuselagePaintJobButton, podsButton,         podsPaintJobButton,
                                 wingButton,     wingPaintJobButton,     paintDensityButton, shininessButton};
    // Starting at 1 means the captions can shrink but never grow: fits of 1.0, 0.8 and 0.6 give
    // 0.6 for all.
    float shared = 1.0f;
    for (const MenuButton* button : parts)
        shared = std::min(shared, button->getCaptionFitScale(button->caption));
    // A second pass, because the smallest scale is known only after every caption has been
    // measured.
    for (MenuButton* button : parts)
        button->captionScaleCap = shared;

    // The swatches get a parent of their own, so clearOptions can delete them all without touching
    // the buttons or the ship. It must exist before the first clearOptions call.
    optionGrid = new ZeqBase();
    addChild(optionGrid);
    clearOptions();
}

// Empties the grid and returns the insert position to its top left. Call it before adding another
// part's swatches, or they continue after the old ones; pointers to the old swatches are invalid
// afterwards.
void ContextCustomization::clearOptions()
{
    optionGrid->deleteChildren();
    // The first of six columns, so that the sixth lands GRID_RIGHT_MARGIN inside the edge. With a
    // half width of 512 and a spacing of 50 the row runs 238, 288, 338, 388, 438, 488.
    nextOptionX = layoutHalfWidth - GRID_COLUMNS_LEFT * itemSpacing - GRID_RIGHT_MARGIN;
    nextOptionY = int(2.5 * itemSpacing);
}

// Places the item at the insert position, hands it to the grid and moves the position on, row by
// row from the top left.
void ContextCustomization::addOption(MenuItem* item)
{
    const V3 at(float(nextOptionX), float(nextOptionY), 0.0f);
    item->setPosition(at);
    // The highlight is a sprite with its own position and has to be moved along with the item.
    item->highlightSprite.setPosition(at);
    optionGrid->addChild(item);
    // The item goes under optionGrid instead of through addItem, so it is registered for
    // navigation separately.
    addNavigationTarget(item);
    nextOptionX += itemSpacing;
    // Wraps after the sixth swatch: in the example of 238 to 488 the next x would be 538, beyond
    // 512. This holds only while itemSpacing is larger than GRID_RIGHT_MARGIN; otherwise a seventh
    // would still fit.
    if (nextOptionX > layoutHalfWidth) {
        nextOptionX = layoutHalfWidth - GRID_COLUMNS_LEFT * itemSpacing - GRID_RIGHT_MARGIN;
        nextOptionY -= itemSpacing;
    }
}

// The loops run half, shade, hue, so each row shows one shade of six neighbouring hues and the
// three shades of a hue stand under one another.
void ContextCustomization::addHueShadeSwatches(uint32_t* target, bool unlocked)
{
    static const Rgb hues[12] = {{1, 0, 0}, {1, 0, 0.5f}, {1, 0, 1}, {0.5f, 0, 1}, {0, 0, 1}, {0, 0.5f, 1},
                                 {0, 1, 1}, {0, 1, 0.5f}, {0, 1, 0}, {0.5f, 1, 0}, {1, 1, 0}, {1, 0.5f, 0}};
    for (int half = 0; half < 2; ++half) {
        for (int shade = 0; shade < 3; ++shade) {
            for (int i = 0; i < 6; ++i) {
                Rgb c = hues[half * 6 + i];
                // Halving darkens: pure red becomes 0xff7f0000.
                if (shade == 0) c = {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f};
                // Halfway to white: pure red becomes 0xffff7f7f. Shade 1 passes both tests and
                // keeps the pure hue.
                if (shade == 2) c = {c.r * 0.5f + 0.5f, c.g * 0.5f + 0.5f, c.b * 0.5f + 0.5f};
                const uint32_t colour = opaque(c.r, c.g, c.b);
                // The value passed in is what a choice stores; `color` is what the swatch shows.
                // They are equal here but differ in addStepSwatches.
                auto* swatch = new ColorValueSwatch(unlocked, target, colour);
                swatch->color = colour;
                addOption(swatch);
            }
        }
    }
}

// Each of six sectors holds one channel at 1, one at 0 and moves the third. The 24 swatches fill
// four whole rows, so whatever follows starts a new row.
void ContextCustomization::addHueWheelSwatches(uint32_t* target)
{
    // Around the wheel in quarter steps: red to magenta to blue to cyan to green to yellow.
    for (int i = 0; i < 24; ++i) {
        // For i = 5 the sector is 1 and f is 0.25, giving (0.75, 0, 1) or 0xffbf00ff.
        const int sector = i / 4;
        // Stops at 0.75, since the full step is the next sector's first colour and would appear
        // twice.
        const float f = float(i % 4) * 0.25f;
        Rgb c{};
        switch (sector) {
        case 0:
            c = {1, 0, f};
            break;
        case 1:
            c = {1 - f, 0, 1};
            break;
        case 2:
            c = {0, f, 1};
            break;
        case 3:
            c = {0, 1, 1 - f};
            break;
        case 4:
            c = {f, 1, 0};
            break;
        default:
            c = {1, 1 - f, 0};
            break;
        }
        const uint32_t colour = opaque(c.r, c.g, c.b);
        auto* swatch = new ColorValueSwatch(true, target, colour);
        swatch->color = colour;
        addOption(swatch);
    }
}

void ContextCustomization::addGradientSwatches(uint32_t* target, uint32_t from, uint32_t to, bool unlocked)
{
    // Six swatches over a divisor of 5, so t reaches both 0 and 1.
    for (int i = 0; i <= 5; ++i) {
        const float t = float(i) / 5.0f;
        uint32_t colour = 0;
        // Blends each byte by itself, alpha included. From GRADIENT_DARK to GRADIENT_LIGHT a
        // colour byte runs 32, 64, 96, 128, 160, 192, while alpha stays 255.
        for (int shift = 0; shift < 32; shift += 8) {
            // Floats before the subtraction, so a channel that falls gives a negative difference
            // instead of wrapping round.
            const float a = float((from >> shift) & 0xffu), b = float((to >> shift) & 0xffu);
            colour |= uint32_t(int(a + (b - a) * t)) << shift;
        }
        auto* swatch = new ColorValueSwatch(unlocked, target, colour);
        swatch->color = colour;
        addOption(swatch);
    }
}

// `count` must not exceed the length of `patterns`, and each swatch stores its index in the table.
void ContextCustomization::addPaintJobSwatches(int32_t* target, bool unlocked, const char16_t* const patterns[],
                                               int count)
{
    Texture* shadow = findOptionalTexture(u"spaceshipClassicPlain");
    for (int value = 0; value < count; ++value)
        addOption(new PaintSwatch(unlocked, target, value, shadow,
                                  patterns[value] ? findOptionalTexture(patterns[value]) : nullptr));
}

// The swatch shows a grey but stores the step number, so `target` receives 0 to 4 and not a
// colour.
void ContextCustomization::addStepSwatches(int32_t* target, bool unlocked)
{
    for (int i = 0; i < ShipAppearance::STEPS; ++i) {
        // Gives 0, 63, 127, 191 and 255; the divisor is the last step's number.
        const uint32_t g = uint32_t(double(i) / 4.0 * 255.0);
        // The language allows an int32_t to be accessed as its unsigned counterpart, and these
        // small values read the same in both.
        auto* swatch = new ColorValueSwatch(unlocked, reinterpret_cast<uint32_t*>(target), uint32_t(i));
        // The multiplication copies the byte into red, green and blue: 127 gives 0xff7f7f7f. With
        // g at most 255 nothing carries over.
        swatch->color = 0xff000000u + g * 0x010101u;
        addOption(swatch);
    }
}

// Answers the clicks first, then refreshes the ship from the profile, then ticks the menu. A click
// set during that last call is therefore answered on the next tick.
void ContextCustomization::tickContents(double time, double dt)
{
    // Must stay a reference: with a copy, the field addresses given to the swatches would dangle
    // and no choice would reach the profile.
    ProfileData& a = customizedProfile();
    auto on = [&a](int lockSwitch) { return a.unlockableOn[lockSwitch] != 0; };

    // Done before buildLook below, so the ship shows the restored look in the same tick.
    if (takeButtonClick(defaultButton)) ShipAppearance::setDefaults(a);
    if (takeButtonClick(baseButton)) {
        clearOptions();
        addHueShadeSwatches(&a.bodyColour, true);
        addGradientSwatches(&a.bodyColour, GRADIENT_DARK, GRADIENT_LIGHT, true);
    }
    if (takeButtonClick(cockpitButton)) {
        clearOptions();
        addHueWheelSwatches(&a.cockpitColour);
        addGradientSwatches(&a.cockpitColour, GRADIENT_DARK, GRADIENT_LIGHT, true);
    }
    // A locked part still lists its swatches, each told that it is locked.
    if (takeButtonClick(fuselagePaintJobButton)) {
        clearOptions();
        addPaintJobSwatches(&a.fuselagePaintJob, on(FUSELAGE_SWITCH), FUSELAGE_PATTERNS, 5);
    }
    if (takeButtonClick(fuselageButton)) {
        clearOptions();
        addHueShadeSwatches(&a.fuselageColour, on(FUSELAGE_SWITCH));
        addGradientSwatches(&a.fuselageColour, GRADIENT_DARK, GRADIENT_LIGHT, on(FUSELAGE_SWITCH));
    }
    if (takeButtonClick(podsPaintJobButton)) {
        clearOptions();
        addPaintJobSwatches(&a.podsPaintJob, on(PODS_SWITCH), PODS_PATTERNS, 4);
    }
    if (takeButtonClick(podsButton)) {
        clearOptions();
        addHueShadeSwatches(&a.podsColour, on(PODS_SWITCH));
        addGradientSwatches(&a.podsColour, GRADIENT_DARK, GRADIENT_LIGHT, on(PODS_SWITCH));
    }
    if (takeButtonClick(wingPaintJobButton)) {
        clearOptions();
        addPaintJobSwatches(&a.wingPaintJob, on(WING_SWITCH), WING_PATTERNS, 5);
    }
    if (takeButtonClick(wingButton)) {
        clearOptions();
        addHueShadeSwatches(&a.wingColour, on(WING_SWITCH));
        addGradientSwatches(&a.wingColour, GRADIENT_DARK, GRADIENT_LIGHT, on(WING_SWITCH));
    }
    if (takeButtonClick(shininessButton)) {
        clearOptions();
        addStepSwatches(&a.specular, on(SHININESS_SWITCH));
    }
    if (takeButtonClick(paintDensityButton)) {
        clearOptions();
        addStepSwatches(&a.paintOpacity, on(PAINT_DENSITY_SWITCH));
    }
    if (takeButtonClick(exhaustOuterButton)) {
        clearOptions();
        addHueWheelSwatches(&a.exhaustColour1);
    }
    if (takeButtonClick(exhaustInnerButton)) {
        clearOptions();
        addHueWheelSwatches(&a.exhaustColour2);
        // Black and white are not on the wheel. They open the fifth row, after the four that the
        // hues fill.
        for (uint32_t colour : {0xff000000u, 0xffffffffu}) {
            auto* swatch = new ColorValueSwatch(true, &a.exhaustColour2, colour);
            swatch->color = colour;
            addOption(swatch);
        }
    }

    // The ship banks from one side to the other and back every four seconds.
    double x = std::fmod(time * ROCK_RATE, 1.0);
    // Folds the rising 0 to 1 into 0 to 0.5 and back, so the ship turns round smoothly instead of
    // jumping at the end of the period.
    if (x > 0.5) x = 1.0 - x;
    // Maps 0 to 0.5 onto -1 to 1: at 0, 1, 2 and 3 seconds the bank is -1, 0, 1 and 0.
    preview->setBanking(float(4.0 * x - 1.0), 1);
    // Rebuilt every tick, so a swatch only has to write its field and need not notify the ship.
    const ShipAppearance::Look look = ShipAppearance::buildLook(a);
    preview->setColours(look.colours);
    preview->setPaintJob(look.paintJob[0], look.paintJob[1], look.paintJob[2]);

    ContextMenu::tickContents(time, dt);
}
