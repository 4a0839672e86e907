// An integer setting with a left and a right arrow: each press on an arrow steps the value by a
// fixed amount within an inclusive range, and every press on the item clicks it. It draws the
// number; the choice items draw a text instead, the volume bar a row of marks. Keyboard
// navigation stops on the item once; while it is selected, Left and Right press its arrows.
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
    void renderOverlay(const V3& position) override;
    bool keepsArrowKey(int direction) override;
    // Counted here and stepped in the next tick, as a press on the arrow is, so that the item's
    // owners see the click where they look for it.
    void onArrowKey(int direction) override;

    int* value;
    int minimum;
    // The owner may lower it at any time; the value is clamped on the next press.
    int maximum;
    int step;
    // Arrow keys taken since the last tick: the right arrow's count less the left arrow's.
    int pendingArrowKeys = 0;

protected:
    // The text drawn centred at the position in the caption colour, with the caption's shadow, at
    // the item's scale times `fit`.
    void drawCentredText(const V3& position, const UString& text, float fit);
};

// A volume (0..24 on the sound page) drawn as a row of marks, one per unit; every press applies
// the configuration, so that the new volume is heard at once.
class MenuVolumeBar : public MenuSpinner
{
public:
    // The first mark's place from the item's centre and the distance between marks, left to right.
    static constexpr float FIRST_MARK_X = -84.0f;
    static constexpr float MARK_SPACING = 7.0f;

    MenuVolumeBar(const V3& position, int* value, int minimum, int maximum, const UString& caption,
                  const UString& hint);

    void renderOverlay(const V3& position) override;
    void onClick() override;
};
