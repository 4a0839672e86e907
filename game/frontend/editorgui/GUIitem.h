// The themed element of the tool-style interface: a framed rectangle with three looks (inactive,
// normal, focused) cut from frames 0, 1 and 2 of its theme's skin set, a caption at one of seven
// places inside or outside the frame, a hint at the bottom of the screen while the pointer is over
// it and a tint that brightens under the pointer. Driven by the pointer dispatcher (hover, focus,
// click) through the object tree; children are placed in the item's own coordinates.
// `GUIbutton` turns a click into a pressed event (10) for its parents.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "engine/media/graphics/Renderable.h"

#include <cstdint>

class FontQuad;
class GUItheme;
class NinePatchQuad;
class Quad;

// Style numbers a theme understands.
enum GUIstyle : int32_t {
    GUI_STYLE_KEEP = 0,
    GUI_STYLE_INVISIBLE = 1,
    GUI_STYLE_GENERIC = 2,
    GUI_STYLE_THICKFRAME = 3,
    GUI_STYLE_THINFRAME = 4,
    GUI_STYLE_GROOVE = 5,
    GUI_STYLE_PANEL_BEVELINNER = 6,
    GUI_STYLE_EDITBOX = 7,
    GUI_STYLE_BUTTON = 8,
    GUI_STYLE_BUTTON_NOGROOVE = 9,
    GUI_STYLE_TAB = 10,
    GUI_STYLE_TAB_SELECTED = 11,
};

// A themed button was pressed (the click's event, re-sent by the button).
inline constexpr int32_t EVENT_GUI_PRESSED = 10;

class GUIitem : public Renderable
{
public:
    static constexpr int FRAME_COUNT = 3; // inactive, normal, focused
    // Caption places, as on a numeric keypad; negative ones lie inside the frame and are cut.
    enum CaptionLocation : int32_t {
        CAPTION_LEFT = 4,
        CAPTION_CENTRE = 5,
        CAPTION_RIGHT = 6,
        CAPTION_ABOVE = 8,
        CAPTION_INSIDE_LEFT = -4,
        CAPTION_INSIDE_RIGHT = -6,
        CAPTION_INSIDE_TOP = -8,
    };
    static constexpr UColor NORMAL_COLOR = 0xFF747A80u;
    static constexpr UColor HIGHLIGHT_COLOR = 0xFFCC8B00u;
    static constexpr UColor INACTIVE_COLOR = 0x80747A80u;
    // Highlight level per second while the pointer is over the item (and back without it).
    static constexpr double HIGHLIGHT_SPEED = 4.0;
    // Height of the hint's bottom edge above the screen's bottom edge.
    static constexpr float HINT_LIFT = 4.0f;

    GUIitem(GUItheme* theme, int32_t style);
    ~GUIitem() override;

    void tick(double time, double dt) override;
    void render() override;
    // Children (disabled ones too) take this item's world matrix as their post-matrix.
    void updateXform() override;
    // Appends the child and places it in this item's coordinates.
    ZeqBase* addChild(ZeqBase* child) override;

    // Frames 0, 1 and 2 of a set become the inactive, normal and focused nine-patches (owned).
    void setSkin(Quad* const frames[FRAME_COUNT]);
    void setSize(int32_t w, int32_t h);
    // The item or one of its ancestors ignores the pointer: the dispatcher neither picks nor
    // focuses it.
    bool isInactive() const;
    // The nine-patch the item shows now (inactive > focused > normal); none without skins.
    NinePatchQuad* currentFrame() const;

    int32_t captionLocation = CAPTION_CENTRE;
    bool hovered = false;
    UString caption;
    UString inactiveHint;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameWidth = 0;
    int32_t insets[4] = {}; // left, top, bottom, right
    GUItheme* theme;
    NinePatchQuad* normalSkin = nullptr;
    NinePatchQuad* focusSkin = nullptr;
    NinePatchQuad* inactiveSkin = nullptr;
    double highlightLevel = 0.0;
    UColor normalColor = NORMAL_COLOR;
    UColor highlightColor = HIGHLIGHT_COLOR;
    UColor currentColor = 0xFFFFFFFFu;
    UColor inactiveColor = INACTIVE_COLOR;
    UString hint;
    FontQuad* font = nullptr;

protected:
    void renderHint();
    void renderCaption();
    void destroySkins();

    Renderable captionPlacement;
};

// The cells of the inspector's drop-down rows: a click becomes a pressed event sent upwards.
class GUIbutton : public GUIitem
{
public:
    using GUIitem::GUIitem;
    bool onEvent(ObjectEvent* event) override;
};
