// Menu screens: navigation by keys and joystick, pointer memory, and the in-game overlay base.
#include "game/frontend/gui/ContextMenu.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/session/MyRootObject.h"
#include "platform/KeyCodes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// Drives menu screens by keyboard and joystick by moving the pointer itself: an arrow key finds a
// navigation point and puts the pointer there, and releasing the confirm key synthesizes a click.
// Items are registered as weak references in navigationTargets, and their points are in pointer
// coordinates, which worldToPointer() and pointerToWorld() relate to the world. On opening, a menu
// selects an item without moving the mouse, or moves the pointer when the keys were last in use.
// The navigation mode and the left/right mirroring are globals shared by all menus. The in-game
// overlay at the end adds closing through the root object.
ZEQ_REGISTER_CLASS_ID(ContextMenu, Context, 0x4229753a);
ZEQ_REGISTER_CLASS_ID(ContextGameMenu, ContextMenu, 0x7ecaa5e7);

MenuLayoutMirror menuLayout;
// 1 while the mouse or touch leads, 2 while the keys do. It outlives any single menu, so the next
// screen opens in the mode the player last used.
int menuNavigationMode = 1;
int menuNavigationModeFrame = -1;

void MenuLayoutMirror::apply(int rightToLeft)
{
    // Any value other than 0 or 1 leaves the current layout as it is.
    if (rightToLeft != 0 && rightToLeft != 1) return;
    const bool bRtl = rightToLeft == 1;
    mirrorSign = bRtl ? -1 : 1;
    mirrorSignF = bRtl ? -1.0f : 1.0f;
    alignStart = bRtl ? 8 : 2;
    alignEnd = bRtl ? 2 : 8;
    // The combined values are sums of a side (2 or 8) and a row part: 1 for top, 16 for middle, 32
    // for bottom. So 18 is 16 + 2, and mirroring swaps only the side.
    alignTopStart = bRtl ? 9 : 3;
    alignTopEnd = bRtl ? 3 : 9;
    alignMiddleStart = bRtl ? 24 : 18;
    alignMiddleEnd = bRtl ? 18 : 24;
    alignBottomStart = bRtl ? 40 : 34;
    alignBottomEnd = bRtl ? 34 : 40;
    captionStart = bRtl ? 6 : 4;
    captionEnd = bRtl ? 4 : 6;
}

UString menuText(int textId)
{
    Language* language = zeq ? zeq->pLanguage : nullptr;
    if (!language) return UString();
    const UChar* text = language->getString(textId);
    // A text that is missing or empty in the current language falls back to language 0; if that
    // has none either, the result is an empty string.
    if (!text || !*text) text = language->getStringOfLanguage(0, textId);
    return text ? UString(text) : UString();
}

float ContextMenu::screenWidth()
{
    return zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenWidth) : Context::SCREEN_WIDTH;
}

float ContextMenu::screenHeight()
{
    return zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenHeight) : Context::SCREEN_WIDTH * 0.6f;
}

float ContextMenu::hintBottom() const
{
    return HINT_GAP - screenHeight() / 2.0f;
}

namespace
{
int currentFrame()
{
    return zeq ? zeq->frameCount : 0;
}

bool wentDown(const ZeqInput& input, int code)
{
    // Bit 0x80 means held. Comparing with the previous frame makes a held key count once, in the
    // frame it goes down.
    return (input.keyState[code] & 0x80) && !(input.previousKeyState[code] & 0x80);
}

bool wentUp(const ZeqInput& input, int code)
{
    return !(input.keyState[code] & 0x80) && (input.previousKeyState[code] & 0x80);
}

int joystickCode(int offset)
{
    return INPUT_JOYSTICK_FIRST + offset;
}

// One declared move; its links clear themselves when either item goes.
class DeclaredArrowMove : public ZeqBase
{
public:
    DeclaredArrowMove(NavigationTarget* fromTarget, int moveDirection, NavigationTarget* toTarget)
        : from(this), to(this), direction(moveDirection)
    {
        from.set(fromTarget);
        to.set(toTarget);
    }
    ObjectRef from;
    ObjectRef to;
    int direction;
};
} // namespace

ContextMenu::ContextMenu()
{
    // The memory starts at the top centre, so a menu without a usable safe item first selects the
    // item nearest the top.
    pointerMemory = worldToPointer(V3(0.0f, screenHeight() / 2.0f, 0.0f));
    const int w = int(screenWidth()), h = int(screenHeight());
    layoutHalfWidth = itemSpacing / 2 + w / 2 - sideMargin;
    layoutHalfHeight = h / 2 - topMargin;
    if (zeq && zeq->pLanguage) menuLayout.apply(zeq->pLanguage->rightToLeft);
}

ContextMenu::~ContextMenu()
{
    // The reference nodes go before the context, while the targets they watch may still live.
    for (ZeqBase* list : {&navigationTargets, &declaredMoves})
        while (ZeqBase* node = static_cast<ZeqBase*>(list->firstChild)) {
            list->removeChild(node);
            delete node;
        }
}

// Projects a world point to pointer coordinates, which start at the bottom-left corner with y
// upwards. With w = 1000, aspect 0.6, the eye 500 in front of a target at the origin and p.z = 0,
// k is 1 and the world's centre becomes (500, 300). p.z must differ from the eye's z, or k is
// zero.
V3 ContextMenu::worldToPointer(const V3& p) const
{
    const float w = screenWidth();
    const V3& e = camera->eye;
    const V3& t = camera->target;
    const float d = t.z - e.z;
    const float k = (p.z - e.z) / (w / 2.0f);
    return V3((p.x - (t.x - d)) / k, (p.y - (t.y - camera->aspect * d)) / k, p.z);
}

// The exact inverse of worldToPointer() for the same z. The pointer's z is read as the world depth
// of the wanted point.
V3 ContextMenu::pointerToWorld(const V3& pointer) const
{
    const float w = screenWidth();
    const V3& e = camera->eye;
    const V3& t = camera->target;
    const float d = t.z - e.z;
    const float k = (pointer.z - e.z) / (w / 2.0f);
    return V3(pointer.x * k + (t.x - d), pointer.y * k + (t.y - camera->aspect * d), pointer.z);
}

void ContextMenu::addItem(NavigationTarget* item)
{
    // The item is a child of this menu, but the arrow keys search the host's list when there is
    // one, so a hosted menu's items are reached from the host.
    addChild(item);
    (navigationHost ? navigationHost : this)->addNavigationTarget(item);
}

void ContextMenu::addNavigationTarget(NavigationTarget* target)
{
    navigationTargets.addChild(new ObjectRefNode(target));
}

// Rates a candidate for a move, higher being better. Straight ahead, 64 units away scores 4 and
// 128 units scores 2; sideways offset is multiplied by a weight before it is added to the
// distance. Zero or less means the point is no candidate.
float ContextMenu::scoreNavigationCandidate(const V3& from, const V3& candidate, int direction)
{
    const double vx = double(candidate.x) - from.x, vy = double(candidate.y) - from.y,
                 vz = double(candidate.z) - from.z;
    const double dist = std::sqrt(vx * vx + vy * vy + vz * vz);
    // Distances below 1 count as 1, which caps the score at 256 and avoids dividing by zero. The
    // point already under the pointer stays a valid answer here, unlike for the arrows.
    if (direction == NAV_NEAREST) return float(256.0 / std::max(dist, 1.0));
    if (dist < double(SAME_POINT_DISTANCE)) return -1.0f;
    double along = 0.0, across = 0.0, weight = ACROSS_WEIGHT_VERTICAL;
    switch (direction) {
    case NAV_UP:
        along = vy;
        across = vx;
        break;
    case NAV_DOWN:
        along = -vy;
        across = vx;
        break;
    case NAV_LEFT:
        along = -vx;
        across = vy;
        weight = ACROSS_WEIGHT_HORIZONTAL;
        break;
    case NAV_RIGHT:
        along = vx;
        across = vy;
        weight = ACROSS_WEIGHT_HORIZONTAL;
        break;
    default:
        return 0.0f;
    }
    across = std::abs(across);
    // Less than the current point's reach along the move: in the same row or column, not ahead.
    if (!(along >= double(SAME_POINT_DISTANCE))) return 0.0f;
    return float(256.0 / (along + weight * across));
}

namespace
{
// Whether a reader meets point a before point b: higher lines first, then from the line's start.
bool readsBefore(const V3& a, const V3& b)
{
    // Points within half a unit in height count as one line, so rounding does not decide the
    // order.
    if (std::abs(a.y - b.y) > 0.5f) return a.y > b.y;
    // The sign flips x for right-to-left languages, where the line's start is on the right.
    return a.x * menuLayout.mirrorSignF < b.x * menuLayout.mirrorSignF;
}

bool onScreen(const V3& pt, float w, float h)
{
    return pt.x >= 0.0f && pt.x < w && pt.y > 0.0f && pt.y <= h;
}
} // namespace

V3 ContextMenu::bestNavigationPoint(const V3& from, int direction)
{
    const float w = screenWidth(), h = screenHeight();
    // Each on-screen point of the shown, enabled targets that the keys stop at, with its score for
    // the move when that is above 0.
    auto eachCandidate = [&](auto&& visit) {
        // A node whose target is gone is marked dead and left to the iterator, as deleting it here
        // would break the walk.
        for (ChildIterator it(&navigationTargets, ITERATE_DELETE_DEAD); !it.bDone; it.next()) {
            auto* node = it.get<ObjectRefNode>();
            auto* target = dynamic_cast<NavigationTarget*>(node->ref.get());
            if (!target) {
                node->bDead = true;
                continue;
            }
            if (target->bHidden || !target->isKeyTarget() || target->isDisabled()) continue;
            // A target may offer several points. The loop ends only at NO_NAVIGATION_POINT, so
            // each implementation must return that after its last one.
            for (int index = 0;; ++index) {
                const V3 pt = target->getNavigationPoint(index);
                if (pt == NO_NAVIGATION_POINT) break;
                if (!onScreen(pt, w, h)) continue;
                const float s = scoreNavigationCandidate(from, pt, direction);
                if (s > 0.0f) visit(pt, s);
            }
        }
    };
    // Up and Down weigh only the points of the next row, so that an item two rows on but nearer
    // across the screen does not skip the row between.
    const bool bByRows = direction == NAV_UP || direction == NAV_DOWN;
    auto ahead = [&](const V3& pt) { return direction == NAV_UP ? double(pt.y) - from.y : double(from.y) - pt.y; };
    double nextRow = std::numeric_limits<double>::infinity();
    // A first pass finds the distance to the closest row. Going up from y 300 with rows at 340 and
    // 380, nextRow is 40, and the second pass drops points more than ROW_SLACK beyond it. Without
    // candidates it stays infinite, and the second pass finds nothing either.
    if (bByRows) eachCandidate([&](const V3& pt, float) { nextRow = std::min(nextRow, ahead(pt)); });
    V3 best = NO_NAVIGATION_POINT;
    float bestScore = 0.0f;
    eachCandidate([&](const V3& pt, float s) {
        if (bByRows && ahead(pt) > nextRow + ROW_SLACK) return;
        // Symmetric layouts tie exactly; the reader's order decides, not the order of making.
        const bool bTie = std::abs(s - bestScore) <= 1e-5f * bestScore;
        // A tie must not count as a better score, or a rounding difference would override the
        // reading order. The tolerance is relative because scores shrink with distance.
        if (best == NO_NAVIGATION_POINT || (s > bestScore && !bTie) || (bTie && readsBefore(pt, best))) {
            best = pt;
            bestScore = s;
        }
    });
    return best;
}

// Returns from unchanged when nothing is found, so callers can compare the two instead of testing
// for NO_NAVIGATION_POINT.
V3 ContextMenu::findNavigationTarget(const V3& from, int direction)
{
    const V3 best = bestNavigationPoint(from, direction);
    return best == NO_NAVIGATION_POINT ? from : best;
}

// Finds the item the keys act on. A navigation point at the given position wins over any lit item,
// and the first lit one is only the fallback. Disabled items are not skipped here, although
// bestNavigationPoint() never moves to them.
NavigationTarget* ContextMenu::selectedTarget(const V3& at)
{
    NavigationTarget* lit = nullptr;
    for (ChildIterator it(&navigationTargets); !it.bDone; it.next()) {
        auto* target = dynamic_cast<NavigationTarget*>(it.get<ObjectRefNode>()->ref.get());
        if (!target || target->bHidden || !target->isKeyTarget()) continue;
        for (int index = 0;; ++index) {
            const V3 pt = target->getNavigationPoint(index);
            if (pt == NO_NAVIGATION_POINT) break;
            const float dx = pt.x - at.x, dy = pt.y - at.y;
            if (dx * dx + dy * dy < SAME_POINT_DISTANCE * SAME_POINT_DISTANCE) return target;
        }
        if (!lit && target->isLit()) lit = target;
    }
    return lit;
}

void ContextMenu::declareArrowMove(NavigationTarget* from, int direction, NavigationTarget* to)
{
    declaredMoves.addChild(new DeclaredArrowMove(from, direction, to));
}

// Tries three things in order: the selected item may keep the key for itself, then a declared move
// applies, then the best-scored point. bKept separates a kept key from a search that found
// nothing, as both return from. With bApply false the item is asked but not changed.
V3 ContextMenu::moveSelection(const V3& from, int direction, bool bApply, bool& bKept)
{
    bKept = false;
    NavigationTarget* selected = selectedTarget(from);
    if (selected && selected->keepsArrowKey(direction)) {
        if (bApply) selected->onArrowKey(direction);
        bKept = true;
        return from;
    }
    if (selected)
        for (ChildIterator it(&declaredMoves); !it.bDone; it.next()) {
            auto* move = it.get<DeclaredArrowMove>();
            auto* to = dynamic_cast<NavigationTarget*>(move->to.get());
            // A declared destination that is hidden, disabled or gone is passed over, so a later
            // declaration for the same item and direction can act as a substitute before the
            // general search.
            if (move->from.get() != selected || move->direction != direction || !to || to->bHidden || to->isDisabled())
                continue;
            const V3 pt = to->getNavigationPoint(0);
            if (onScreen(pt, screenWidth(), screenHeight())) return pt;
        }
    return findNavigationTarget(from, direction);
}

V3 ContextMenu::landFromBetween(const V3& from)
{
    const V3 nearest = findNavigationTarget(from, NAV_NEAREST);
    const float ox = nearest.x - from.x, oy = nearest.y - from.y;
    // If the nearest point is where the pointer already is, the pointer was not between items and
    // stays. The same holds when there are no targets, since the search then returns from.
    return ox * ox + oy * oy >= SAME_POINT_DISTANCE * SAME_POINT_DISTANCE ? nearest : from;
}

V3 ContextMenu::arrowDestination(const V3& from, int direction)
{
    // Predicts where one arrow press would lead by the same steps as tickContents(), but with
    // bApply false, so asking changes no item.
    bool bKept = false;
    const V3 p = moveSelection(from, direction, false, bKept);
    return !bKept && p == from ? landFromBetween(from) : p;
}

V3 ContextMenu::firstSelection(bool bFirstTime)
{
    auto* safe = dynamic_cast<NavigationTarget*>(safeItem.get());
    // The safe item counts only on the first opening. Later visits return to the item nearest the
    // remembered pointer.
    if (bFirstTime && safe && !safe->bHidden && !safe->isDisabled()) {
        const V3 pt = safe->getNavigationPoint(0);
        if (onScreen(pt, screenWidth(), screenHeight())) return pt;
    }
    // Unlike findNavigationTarget(), this can return NO_NAVIGATION_POINT, which the caller must
    // test for.
    return bestNavigationPoint(pointerMemory, NAV_NEAREST);
}

void ContextMenu::setMenuNavigationMode(int mode)
{
    // Only a real change stamps the frame. Stamping on every call would keep readsKeys() false for
    // as long as the mode is set again each frame.
    if (mode == menuNavigationMode) return;
    ZEQ_LOG(u"Setting menu navigation mode to %d", mode);
    menuNavigationMode = mode;
    menuNavigationModeFrame = currentFrame();
}

void ContextMenu::onInputModeChange()
{
    if (zeq && zeq->pZeqInput && zeq->pZeqInput->inputMode == INPUT_MODE_TOUCH) {
        setMenuNavigationMode(1);
        bPointerIdle = false;
    }
}

void ContextMenu::onActivate(bool bFirstTime)
{
    placeOpeningSelection(bFirstTime);
}

void ContextMenu::placeOpeningSelection(bool bFirstTime)
{
    // A confirm key still held from the previous screen must not click here: its release counts
    // only after a press seen by this menu.
    confirmArmed = false;
    bPointerIdle = false;
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!input) return;
    if (menuNavigationMode == 1) {
        if (input->inputMode == INPUT_MODE_TOUCH) {
            // Touch has no resting pointer, so it is parked at the top centre of the screen.
            input->setPointerPosition(worldToPointer(V3(0.0f, screenHeight() / 2.0f, 0.0f)));
            return;
        }
        // The mouse stays where the player left it, but it selects nothing by lying there: a
        // pointer left over "Quit game" or "Reset scores" by the screen before must not turn a
        // habitual Enter into that.
        const V3 selection = firstSelection(bFirstTime);
        if (selection == NO_NAVIGATION_POINT) return;
        bPointerIdle = true;
        idleSelection = selection;
        // The mouse position at opening is kept as the reference for deciding when the player has
        // really moved it.
        idleAnchor = input->pointerPosition;
        return;
    }
    input->setPointerPosition(pointerMemory);
    updatePointerPosition();
    const V3 selection = firstSelection(bFirstTime);
    // With nothing to select, the pointer stays at its remembered place.
    const V3 p = selection == NO_NAVIGATION_POINT ? input->pointerPosition : selection;
    input->setInputMode(INPUT_MODE_MOUSE);
    input->setPointerPosition(p);
}

void ContextMenu::onDeactivate(bool bClosing)
{
    // pointerPosition is in world coordinates, while the memory is kept in pointer coordinates
    // like the navigation points it is compared with.
    pointerMemory = worldToPointer(pointerPosition);
}

ContextMenu::NavigationKeys ContextMenu::readNavigationKeys(const ZeqInput& input)
{
    NavigationKeys keys;
    keys.up = wentDown(input, DIK_UP) || wentDown(input, joystickCode(INPUT_JOYSTICK_UP));
    keys.down = wentDown(input, DIK_DOWN) || wentDown(input, joystickCode(INPUT_JOYSTICK_DOWN));
    keys.left = wentDown(input, DIK_LEFT) || wentDown(input, joystickCode(INPUT_JOYSTICK_LEFT));
    keys.right = wentDown(input, DIK_RIGHT) || wentDown(input, joystickCode(INPUT_JOYSTICK_RIGHT));
    keys.confirmPressed = wentDown(input, DIK_RETURN) || wentDown(input, joystickCode(INPUT_JOYSTICK_BUTTON0));
    keys.confirmReleased = wentUp(input, DIK_RETURN) || wentUp(input, joystickCode(INPUT_JOYSTICK_BUTTON0));
    return keys;
}

bool ContextMenu::readsKeys() const
{
    // Keys are ignored in the frame after a mode change: after a change in frame 100 they are read
    // again from frame 102.
    return keyboardNavigation && menuNavigationModeFrame < currentFrame() - 1;
}

void ContextMenu::followIdleSelection(ZeqInput& input)
{
    // The distance is measured from the opening position, not from the last frame, so slow
    // movement adds up and ends the idle state too.
    const float dx = input.pointerPosition.x - idleAnchor.x, dy = input.pointerPosition.y - idleAnchor.y;
    if (dx * dx + dy * dy > IDLE_POINTER_SLACK * IDLE_POINTER_SLACK || input.inputMode == INPUT_MODE_TOUCH ||
        input.isAnyPointerDown()) {
        bPointerIdle = false;
        return;
    }
    // Only the menu's own idea of the pointer moves to the selected item; the real mouse stays
    // where it is.
    pointerPosition = pointerToWorld(idleSelection);
}

void ContextMenu::tickContents(double time, double dt)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    // Before the items look where the pointer is.
    if (input && bPointerIdle) followIdleSelection(*input);
    Context::tickContents(time, dt);
    if (!input) return;
    if (readsKeys()) {
        const NavigationKeys keys = readNavigationKeys(*input);
        // Arming on the press and clicking on the release ties both halves to this menu.
        if (keys.confirmPressed) confirmArmed = true;
        if (keys.anyDirection() || keys.confirmReleased) {
            setMenuNavigationMode(2);
            // The first key press starts from the item shown as selected, not from where the idle
            // mouse happens to lie.
            V3 p = bPointerIdle ? idleSelection : input->pointerPosition;
            bPointerIdle = false;
            const V3 from = p;
            bool bKept = false;
            // Arrows pressed in the same frame are applied one after another, each from the point
            // the last one reached: Up with Right goes up, then right.
            const std::pair<bool, int> arrows[] = {
                {keys.up, NAV_UP}, {keys.down, NAV_DOWN}, {keys.left, NAV_LEFT}, {keys.right, NAV_RIGHT}};
            for (const auto& [bPressed, direction] : arrows) {
                if (!bPressed) continue;
                bool bThisKept = false;
                p = moveSelection(p, direction, true, bThisKept);
                bKept = bKept || bThisKept;
            }
            // An arrow that finds nothing in its direction from a pointer left between items (touch
            // mode puts it at the top of the screen) lands on the nearest item instead of doing
            // nothing, so the keyboard alone can always reach the menu.
            if (keys.anyDirection() && !bKept && p == from) p = landFromBetween(p);
            input->setInputMode(INPUT_MODE_MOUSE);
            input->setPointerPosition(p);
            // The click comes after the pointer has been placed, so it falls on the selected item.
            if (keys.confirmReleased && confirmArmed) input->synthesizeClick();
        }
    }
    const V3& m = input->pointerMotion;
    // The mouse takes over again once it moves more than 2 units in a frame: a motion of (1, 1, 0)
    // gives 2 and is ignored, (2, 1, 0) gives 5 and switches.
    if (menuNavigationMode == 2 && m.x * m.x + m.y * m.y + m.z * m.z > 4.0f) setMenuNavigationMode(1);
}

void ContextMenu::renderContents()
{
    Context::renderContents();
    if (!zeq || zeq->bRelease) return;
    uint32_t colour = 0xFF000000u;
    // While the keys lead, the outlines change between black and magenta every 0.2 seconds.
    if (menuNavigationMode == 2 && (long long)(time * 5.0) % 2 == 1) colour = 0xFFFF00FFu;
    for (ChildIterator it(&navigationTargets); !it.bDone; it.next()) {
        auto* target = dynamic_cast<NavigationTarget*>(it.get<ObjectRefNode>()->ref.get());
        if (!target || target->bHidden) continue;
        for (int index = 0;; ++index) {
            const V3 pt = target->getNavigationPoint(index);
            if (pt == NO_NAVIGATION_POINT) break;
            // Navigation points are in pointer coordinates and must be converted before the
            // outline is drawn in the world.
            const V3 p = pointerToWorld(pt);
            drawRectOutline(FloatRect{p.x - 5.0f, p.y + 5.0f, p.x + 5.0f, p.y - 5.0f}, colour);
        }
    }
}

void ContextGameMenu::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    // While the chat strip is open, Escape is the strip's.
    MyRootObject* root = MyRootObject::current();
    const bool bChatOpen = root && root->chatEntry;
    // The press is remembered because it may fall in a frame without a network step; it is then
    // handled on the next one.
    if (!bChatOpen && input && input->wasKeyPressed(DIK_ESCAPE)) escapePressed = true;
    // Decided on the network's fixed steps only, as the root object's close travels on them.
    NetRole* role = THEROLE;
    // Without a network role there are no steps to wait for, and the request is handled in every
    // frame.
    if (role && !role->bNetTick) return;
    if (!bDone && !escapePressed) return;
    if (this->time > closeDelay) {
        requestOverlayClose();
    } else {
        // A request that comes before closeDelay has passed is dropped, not postponed, so the
        // player has to ask again.
        escapePressed = false;
        bDone = false;
    }
}

void ContextGameMenu::requestOverlayClose()
{
    // The key press has done its work. From here bDone alone carries the request past the early
    // return in tickContents() on each later step.
    escapePressed = false;
    // The request stays set and is sent again on each step until the overlay has gone.
    bDone = true;
    // The overlay does not remove itself; it asks the root object to close the one with this UID.
    // Without a root object only bDone remains set.
    if (MyRootObject* root = MyRootObject::current()) root->closeOverlay(objectUID);
}
