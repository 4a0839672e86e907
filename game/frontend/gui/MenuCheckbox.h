// A check box for a bool that the screen or the configuration owns: a press on it flips the value
// at once (on the press, not the release) and claims no pointer, so it toggles once per press
// however long the pointer is held. The configuration's variant applies the configuration after
// the flip, so that the engine hears the new value at once.
#pragma once

#include "game/frontend/gui/MenuItem.h"

// The selection mark of check boxes, radio buttons and chosen swatches, a glyph of the fonts.
inline constexpr char16_t MENU_MARK_GLYPH = 1;

// Draws the mark glyph at the item's centre with its rotation and scale.
void drawMenuMark(MenuItem& item, FontQuad* font, char16_t glyph);

class MenuCheckbox : public MenuItem
{
public:
    static constexpr int WIDTH = 50;

    MenuCheckbox(const V3& position, bool* value, const UString& caption, const UString& hint);

    void tick(double time, double dt) override;
    void render() override;

    bool* value;
};

class MenuConfigCheckbox : public MenuCheckbox
{
public:
    using MenuCheckbox::MenuCheckbox;
    // No sound and no click flag: the configuration is applied instead.
    void onClick() override;
};
