// The items of the menu screens: `MenuItem` (a framed bar with a caption, a hint shown at the
// bottom of the screen while the pointer is over it, a highlight that fades in under the pointer
// and a squash-and-stretch wobble when pressed), `MenuButton` (claims the pointer when it goes
// down over the button and clicks when that pointer is released, optionally after a YES/NO
// question), `MenuBackButton` (also closes the top screen) and `MenuPanel` (a framed panel with a
// title behind groups of items).
//
// Items never call back into their screen: a click sets `clicked` and plays "mouseClick"; the
// screen reads and clears the flag in its tick.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "game/frontend/gui/ContextMenu.h"

class FontQuad;
class NinePatchQuad;

class MenuItem : public NavigationTarget
{
public:
    // Caption locations, placed as on a numeric keypad.
    enum { CAPTION_LEFT = 4, CAPTION_INSIDE = 5, CAPTION_RIGHT = 6, CAPTION_ABOVE = 8 };
    // Units between the frame and a caption beside or above it.
    static constexpr float CAPTION_GAP = 5.0f;
    // The hint line shows the small font enlarged so that it reads at a glance on a full screen; a
    // hint longer than the screen's width less a margin at each side shrinks to fit.
    static constexpr float HINT_SCALE = 1.3f;
    static constexpr float HINT_SIDE_MARGIN = 8.0f;

    MenuItem(const V3& position, const UString& caption, const UString& hint);
    ~MenuItem() override;

    // Frames 0 and 1 of the set become the frame and the highlight. A set the content does not
    // hold yet is reported once and the progress bar's frames stand in for it.
    void setSkins(const UString& skinSet, int left, int top, int bottom, int right);
    void setWidth(int width);
    V3 getNavigationPoint(int index) override;
    bool isDisabled() override { return disabled; }
    bool isLit() override { return hovered && !alwaysHighlighted; }
    virtual void renderOverlay(const V3& position) {}
    virtual void onClick();
    float getCaptionFitScale(const UString& text) const;
    // Whether a world point of the item's screen lies on its frame (the hover test).
    bool containsPoint(const V3& world) const;
    // Drawn at full highlight from now on, until its tick lets it fade (a screen's default item).
    void showFullHighlight();

    void tick(double time, double dt) override;
    void render() override;

    float frameWidth() const;
    float frameHeight() const;

    float zoom = 1.0f;
    // The caption is never drawn larger than this scale: a screen gives a group of items one size.
    float captionScaleCap = 1.0f;
    // A caption beside or above the frame takes at most this width; 0: any width.
    float captionRoom = 0.0f;
    int captionLocation;
    bool disabled = false;
    bool shadowed = true;
    bool hovered = false;
    bool alwaysHighlighted = false;
    UString caption;
    UString hint;
    UString disabledHint;
    bool clicked = false;
    double highlightLevel = 0.0;
    UColor normalColor = 0xFF00A8F0u;
    UColor highlightColor = 0xFFFFFFFFu;
    UColor captionColor = 0xFF00A8F0u;
    UColor disabledColor = 0x80005980u;
    FontQuad* font = nullptr;
    Renderable highlightSprite;
    float pulse = 0.0f;

protected:
    // Draws the frame skin alone at the item's transform moved by (0, dy).
    void drawFrame(float dy, UColor colour);

private:
    NinePatchQuad* frame = nullptr;     // owned through the item's skin
    NinePatchQuad* highlight = nullptr; // owned through highlightSprite
    Renderable captionPlacement;
    Renderable hintPlacement;
};

class MenuButton : public MenuItem
{
public:
    MenuButton(const V3& position, const UString& caption, const UString& hint);
    void tick(double time, double dt) override;

    UString confirmTitle;
    UString confirmText;
    int confirmResult = -1;
};

class MenuBackButton : public MenuButton
{
public:
    using MenuButton::MenuButton;
    void onClick() override;
};

class MenuPanel : public Renderable
{
public:
    // A light teal that reads on the panel's navy fill (and on the menus' dark backdrop).
    static constexpr UColor TITLE_COLOUR = 0xFF7FD0F0u;
    // The panel's navy fill as it is drawn, for text over it to be measured against.
    static constexpr UColor FILL_COLOUR = 0xFF192F52u;

    MenuPanel(const V3& position, bool alternateFrame, const UString& title, float width, float height);
    void render() override;

    UString title;

private:
    NinePatchQuad* panel = nullptr;
};

// The owned nine-patch of frame `frameIndex` of a skin set (the progress bar's frames when the
// set is missing); null when neither exists.
NinePatchQuad* makeMenuNinePatch(const UString& skinSet, int frameIndex);
