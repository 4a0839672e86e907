// The base of every menu screen: a context whose children are the screen's items, with keyboard
// and joystick navigation over its navigation targets (the cursor keys or the first joystick's
// stick move the pointer to the best target in that direction, Enter or button 0 clicks under
// the pointer), and a memory of where the pointer was when another screen covered it.
//
// Coordinates: items stand in the screen's world (origin at the centre, y up, one unit a pixel of
// the logical screen with the default camera); navigation points are pointer coordinates (pixels
// of the logical screen from its bottom-left corner, y up).
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/text/UString.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/Renderable.h"

// Anything the menus can move the pointer to. Its points are in pointer coordinates; the point
// (-1, -1, -1) ends the list.
class NavigationTarget : public Renderable
{
public:
    virtual V3 getNavigationPoint(int index) = 0;
    // Whether the arrow keys stop here now; a target the keys pass over can still be pointed at.
    virtual bool isKeyTarget() { return true; }
    // Shown but out of use: no arrow key lands on it and no screen opens on it; the pointer still
    // shows its hint, which says why.
    virtual bool isDisabled() { return false; }
    // Lit under the pointer wherever on the target the pointer lies.
    virtual bool isLit() { return false; }
    // Whether an arrow key on the selected target is the target's own (a spinner's Left and Right
    // step its value) rather than a move of the selection; onArrowKey then receives it.
    virtual bool keepsArrowKey(int direction) { return false; }
    virtual void onArrowKey(int direction) {}
};

inline const V3 NO_NAVIGATION_POINT{-1.0f, -1.0f, -1.0f};

// Layout constants that right-to-left languages mirror; text alignment flags and caption
// locations (4 left of an item, 6 right of it).
struct MenuLayoutMirror {
    int mirrorSign = 1;
    float mirrorSignF = 1.0f;
    int alignStart = 2;
    int alignEnd = 8;
    int alignTopStart = 3;
    int alignTopEnd = 9;
    int alignMiddleStart = 18;
    int alignMiddleEnd = 24;
    int alignBottomStart = 34;
    int alignBottomEnd = 40;
    int captionStart = 4;
    int captionEnd = 6;

    // 0 left to right, 1 right to left; any other value leaves the constants as they are.
    void apply(int rightToLeft);
};
extern MenuLayoutMirror menuLayout;

// 1 pointer navigation (mouse or touch), 2 key and joystick navigation.
extern int menuNavigationMode;
// Engine frame of the last change of menuNavigationMode; -1 before the first.
extern int menuNavigationModeFrame;

// The text of a text id in the current language (in English before one is chosen).
UString menuText(int textId);

class ZeqInput;

class ContextMenu : public Context
{
    ZEQ_DECLARE_CLASS();

public:
    // The navigation keys (or the first joystick's stick and button 0) that changed this frame.
    struct NavigationKeys {
        bool up = false;
        bool down = false;
        bool left = false;
        bool right = false;
        bool confirmPressed = false;
        bool confirmReleased = false;
        bool anyDirection() const { return up || down || left || right; }
    };
    static NavigationKeys readNavigationKeys(const ZeqInput& input);

    enum Direction { NAV_UP = 0, NAV_DOWN = 1, NAV_LEFT = 2, NAV_RIGHT = 3, NAV_NEAREST = 4 };

    ContextMenu();
    ~ContextMenu() override;

    // Adopts the item and registers it for navigation (with navigationHost when that is set).
    void addItem(NavigationTarget* item);
    // Registers a target that lives elsewhere; it is not adopted.
    void addNavigationTarget(NavigationTarget* target);
    // The best navigation point from `from` in the direction, or `from` when none qualifies.
    V3 findNavigationTarget(const V3& from, int direction);
    // The target the selection at `at` stands on: the one with a navigation point there, else a lit
    // one; null between targets.
    NavigationTarget* selectedTarget(const V3& at);
    // Where an arrow key takes the selection from `from`: where the screen declared that move, else
    // the best point that way; from a pointer between items with nothing that way, the nearest
    // item; else `from` itself (the selected target keeps the key, or nothing lies that way).
    V3 arrowDestination(const V3& from, int direction);
    // A move of the screen's reading order that the geometry would make otherwise: the arrow in
    // `direction` from `from` selects `to` (while `to` is shown).
    void declareArrowMove(NavigationTarget* from, int direction, NavigationTarget* to);
    // The item the screen selects when it first opens: its safe choice where a habitual Enter could
    // lose something (the way back, NO, Resume), or its main action where that loses nothing. Unset
    // (or hidden, disabled or off the screen): the enabled item nearest the top centre.
    void setSafeItem(NavigationTarget* item) { safeItem.set(item); }
    // Where the selection stands when the screen becomes the top screen (pointer coordinates):
    // the safe item the first time, else the enabled item nearest to where the pointer was when
    // the screen was covered; NO_NAVIGATION_POINT on a screen without an item to select.
    V3 firstSelection(bool bFirstTime);
    // Puts the selection on firstSelection as the screen's opening does, whatever the keys or the
    // game did with the pointer before: also for a screen that turns into another in place (the
    // matchmaking screen into the end of its game).
    void placeOpeningSelection(bool bFirstTime);
    // How well a candidate suits a move from `from` (higher is better; 0 or less: not at all): 256
    // over the distance along the move plus the distance across it times the move's
    // ACROSS_WEIGHT, for the candidates ahead only. The nearest point counts by distance alone. Up
    // and Down weigh only the candidates of the next row (see ROW_SLACK).
    static float scoreNavigationCandidate(const V3& from, const V3& candidate, int direction);
    static void setMenuNavigationMode(int mode);

    // World point of this screen to pointer coordinates (keeping its z), and back at depth z.
    V3 worldToPointer(const V3& p) const;
    V3 pointerToWorld(const V3& pointer) const;
    // The y of the bottom of the hint line (the hint of the item under the pointer, centred at the
    // bottom of the screen): just above the screen's bottom edge, unless the screen keeps that
    // place for something of its own.
    virtual float hintBottom() const;

    void onInputModeChange() override;
    void onActivate(bool bFirstTime) override;
    void onDeactivate(bool bClosing) override;
    void tickContents(double time, double dt) override;
    void renderContents() override;

    // Units between the screen's bottom edge and the hint line's bottom.
    static constexpr float HINT_GAP = 2.0f;
    // How much a unit across a move counts against a unit along it: Up and Down (so that they
    // reach the next row, even where its items stand between those of the row before), Left and
    // Right (so that they keep to the row).
    static constexpr double ACROSS_WEIGHT_VERTICAL = 1.0;
    static constexpr double ACROSS_WEIGHT_HORIZONTAL = 30.0;
    // Points nearer than this (pointer pixels) are where the selection already stands.
    static constexpr float SAME_POINT_DISTANCE = 4.0f;
    // Up and Down go to the next row: the nearest line of points ahead, and the points less than
    // this (pointer pixels) beyond it, as items of different heights in one line point a few
    // pixels apart. Less than the closest rows of any screen (the players' list, 30 apart).
    static constexpr double ROW_SLACK = 10.0;

    int itemSpacing = 50;
    int topMargin = 40;
    int sideMargin = 40;
    int layoutHalfWidth = 0;
    int layoutHalfHeight = 0;
    bool keyboardNavigation = true;
    ContextMenu* navigationHost = nullptr;
    ZeqBase navigationTargets;
    // The declared moves, a node each.
    ZeqBase declaredMoves;
    V3 pointerMemory;
    bool confirmArmed = false;
    ObjectRef safeItem{this};
    // From the screen's activation under a mouse until the pointer moves or goes down, a pointer
    // that merely lies over an item selects nothing: `idleSelection` (pointer coordinates) is the
    // selection, the items see the pointer there, and Enter and the arrows start from it.
    bool bPointerIdle = false;
    V3 idleSelection;
    // The mouse's position when the idle time began.
    V3 idleAnchor;
    // Moving the mouse this far (pixels) from where it lay ends the idle time.
    static constexpr float IDLE_POINTER_SLACK = 2.0f;

protected:
    static float screenWidth();
    static float screenHeight();
    // Whether this frame's tick reads the navigation keys: navigation is on, and the frame is
    // neither that of a mode change nor the one after it.
    bool readsKeys() const;

private:
    // The best point as findNavigationTarget chooses it, or NO_NAVIGATION_POINT; on a tie the
    // point a reader meets first. Hidden and disabled targets are passed over.
    V3 bestNavigationPoint(const V3& from, int direction);
    // Where an arrow that found nothing from `from` lands: the nearest item when `from` lies
    // between items, else `from`.
    V3 landFromBetween(const V3& from);
    // The move of one arrow from `from`; with `bApply`, a target that keeps the key receives it.
    // `bKept` tells whether one did.
    V3 moveSelection(const V3& from, int direction, bool bApply, bool& bKept);
    // Ends the idle time when the pointer has moved or gone down since it began; while it lasts,
    // this screen's pointer stands on the selection.
    void followIdleSelection(ZeqInput& input);
};

// An in-game overlay: held and closed by the game's root object rather than the screen manager.
// Its close request (or Escape, unless the chat strip is open) becomes the root object's close on
// every peer, decided on a network step; requests made in its first closeDelay seconds are dropped.
class ContextGameMenu : public ContextMenu
{
    ZEQ_DECLARE_CLASS();

public:
    void tickContents(double time, double dt) override;
    // Asks the root object to close this overlay on every peer; without a game it stays asked.
    virtual void requestOverlayClose();

    double closeDelay = 0.1;
    bool escapePressed = false;
};
