// The looks of the tool-style interface (the level editor's inspector): a theme gives its items
// their row height, spacing, frame width, nine-patch insets and font, and for each style number
// the skin set whose frames 0, 1 and 2 are the inactive, normal and focused frame. Two themes
// exist, made once after the resources are loaded and kept by the global object.
#pragma once

#include <cstdint>

class FontQuad;
class GUIitem;

class GUItheme
{
public:
    GUItheme(int32_t rowHeight, int32_t spacing, int32_t frameWidth, int32_t inset, FontQuad* font);
    virtual ~GUItheme() = default;
    GUItheme(const GUItheme&) = delete;
    GUItheme& operator=(const GUItheme&) = delete;

    // Gives the item the skin set of the style (style 0 leaves its skins alone); an unknown style
    // is a programming error.
    virtual void setStyle(GUIitem* item, int32_t style) = 0;

    int32_t rowHeight;
    int32_t spacing;
    int32_t frameWidth;
    int32_t insets[4]; // left, top, bottom, right (texels of the skins)
    FontQuad* font;

protected:
    // Looks the skin set up (fatal when the content lacks it) and gives it to the item.
    static void applySkinSet(GUIitem* item, const char16_t* name);
};

// Framed, bevelled skins of "gui-standard-" in the small font, two rows of the minimal theme high.
class GUIthemeStandard : public GUItheme
{
public:
    static constexpr int32_t ROW_HEIGHT = 20;
    static constexpr int32_t SPACING = 3;
    static constexpr int32_t FRAME_WIDTH = 1;
    static constexpr int32_t THICK_FRAME_WIDTH = 2;
    static constexpr int32_t INSET = 5;

    GUIthemeStandard();
    void setStyle(GUIitem* item, int32_t style) override;
};

// One thin generic frame for every style, in the tiny font: the property inspector's look.
class GUIthemeMinimal : public GUItheme
{
public:
    static constexpr int32_t ROW_HEIGHT = 10;
    static constexpr int32_t SPACING = 1;
    static constexpr int32_t FRAME_WIDTH = 0;
    static constexpr int32_t INSET = 3;

    GUIthemeMinimal();
    void setStyle(GUIitem* item, int32_t style) override;
};
