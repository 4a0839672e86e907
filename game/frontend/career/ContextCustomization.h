// The ship's customization: twelve part buttons on the left, the swatches of the chosen part on the
// right, and the ship itself in the middle, rocking from side to side with the current profile's
// look applied every frame. A swatch stores its choice in the profile at once; DEFAULT restores the
// new-profile look after a question. Parts whose customization unlockable is off carry the lock and
// their swatches answer with the locked-feature message.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

#include <cstdint>

class MenuButton;
class MenuItem;
class SpaceshipModel;

class ContextCustomization : public ContextMenu
{
public:
    // The unlockable switches that open the locked parts.
    static constexpr int FUSELAGE_SWITCH = 19;
    static constexpr int PODS_SWITCH = 20;
    static constexpr int WING_SWITCH = 21;
    static constexpr int PAINT_DENSITY_SWITCH = 22;
    static constexpr int SHININESS_SWITCH = 23;

    static constexpr float BUTTON_INSET = 80.0f;
    static constexpr int BUTTON_WIDTH = 160;
    static constexpr float EXHAUST_LENGTH = 32.0f;
    // The grid ends this far inside the layout's right edge; six swatches a row.
    static constexpr int GRID_RIGHT_MARGIN = 24;
    static constexpr int GRID_COLUMNS_LEFT = 5;
    // The gradients' dark and light ends.
    static constexpr uint32_t GRADIENT_DARK = 0xff202020u;
    static constexpr uint32_t GRADIENT_LIGHT = 0xffc0c0c0u;
    // The rocking: a full swing each way every 1 / ROCK_RATE seconds.
    static constexpr double ROCK_RATE = 0.25;
    static constexpr char16_t LOCK_GLYPH = 14;

    ContextCustomization();

    void tickContents(double time, double dt) override;

    void clearOptions();
    void addOption(MenuItem* item);
    // 36 colours: dark, pure and light shades of twelve hues, six hues a row.
    void addHueShadeSwatches(uint32_t* target, bool unlocked);
    // 24 hues around the colour wheel, always unlocked.
    void addHueWheelSwatches(uint32_t* target);
    // Six steps from one colour to another, both included.
    void addGradientSwatches(uint32_t* target, uint32_t from, uint32_t to, bool unlocked);

    ZeqBase* optionGrid = nullptr;
    SpaceshipModel* preview = nullptr;
    MenuButton* defaultButton = nullptr;
    MenuButton* baseButton = nullptr;
    MenuButton* cockpitButton = nullptr;
    MenuButton* fuselagePaintJobButton = nullptr;
    MenuButton* fuselageButton = nullptr;
    MenuButton* podsPaintJobButton = nullptr;
    MenuButton* podsButton = nullptr;
    MenuButton* wingPaintJobButton = nullptr;
    MenuButton* wingButton = nullptr;
    MenuButton* exhaustOuterButton = nullptr;
    MenuButton* exhaustInnerButton = nullptr;
    MenuButton* shininessButton = nullptr;
    MenuButton* paintDensityButton = nullptr;
    int nextOptionX = 0;
    int nextOptionY = 0;

private:
    // Five paint swatches bound to a paint job, the first one plain.
    void addPaintJobSwatches(int32_t* target, bool unlocked, const char16_t* const patterns[], int count);
    // Five grey swatches for the steps 0 to 4 of shininess or paint density.
    void addStepSwatches(int32_t* target, bool unlocked);
};
