// Colour swatches of the ship's customization: a small framed patch in its own colour (the
// renderable's colour). A press on an unlocked swatch clicks it; a locked one shows the lock and
// opens the locked-feature message instead, leaving whatever it edits alone. The paint swatch stores
// its pattern number into an int the screen owns and draws the pattern over the patch.
#pragma once

#include "game/frontend/gui/MenuItem.h"

class Texture;

class ColorSwatch : public MenuItem
{
public:
    static constexpr int WIDTH = 48;
    static constexpr int INSET = 8;
    static constexpr char16_t LOCK_GLYPH = 14;

    explicit ColorSwatch(bool unlocked);

    void tick(double time, double dt) override;
    void render() override;
    // What the swatch shows over its patch, and whether it is the chosen one.
    virtual void renderSwatch() {}
    virtual bool isSelected() { return false; }

    bool unlocked;
};

class PaintSwatch : public ColorSwatch
{
public:
    static constexpr uint32_t PATCH_COLOUR = 0xFF005980u;

    PaintSwatch(bool unlocked, int* target, int value, Texture* shadowSkins, Texture* patternSkins);

    // Stores the number: no sound and no click flag.
    void onClick() override;
    void renderSwatch() override;
    bool isSelected() override;

    int* target;
    int value;
    Texture* shadowSkins;
    Texture* patternSkins;

private:
    // The middle frame of the set over the patch, turned a quarter and at half size.
    void drawMiddleFrame(Texture* set, UColor colour);
};

// A swatch that stores a 32-bit value (a colour, or a small number such as a shininess step) into a
// field the screen owns; its colour, the one shown, is set by its creator. Like the paint swatch
// without a pattern.
class ColorValueSwatch : public ColorSwatch
{
public:
    ColorValueSwatch(bool unlocked, uint32_t* target, uint32_t value);

    // Stores the value: no sound and no click flag.
    void onClick() override;
    bool isSelected() override;

    uint32_t* target;
    uint32_t value;
};
