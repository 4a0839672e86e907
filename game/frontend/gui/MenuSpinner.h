// An integer setting with a left and a right arrow: each press on an arrow steps the value by a
// fixed amount within an inclusive range, and every press on the item clicks it. It draws the
// number; the choice items draw a text instead. Keyboard navigation stops on each arrow.
#pragma once

#include "game/frontend/gui/MenuItem.h"

class MenuSpinner : public MenuItem
{
public:
    // A press counts for an arrow within this distance of its place (squared, in world units).
    static constexpr float ARROW_REACH_SQUARED = 2500.0f;
    // The arrows' places from the frame's ends: hit test and navigation, then the glyphs.
    static constexpr float ARROW_INSET = 24.0f;
    static constexpr float GLYPH_INSET = 15.0f;
    static constexpr char16_t LEFT_ARROW_GLYPH = 7;
    static constexpr char16_t RIGHT_ARROW_GLYPH = 8;

    MenuSpinner(const V3& position, int* value, int minimum, int maximum, int step, const UString& caption,
                const UString& hint);

    void tick(double time, double dt) override;
    void render() override;
    V3 getNavigationPoint(int index) override;
    void renderOverlay(const V3& position) override;

    int* value;
    int minimum;
    // The owner may lower it at any time; the value is clamped on the next press.
    int maximum;
    int step;

protected:
    // The text drawn centred at the position in the caption colour, with the caption's shadow, at
    // the item's scale times `fit`.
    void drawCentredText(const V3& position, const UString& text, float fit);
};
