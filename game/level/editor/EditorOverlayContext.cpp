// The resource picker: its tiles, their layout, zoom and pan, the filter and the pick.
#include "game/level/editor/EditorOverlayContext.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/ChildIterator.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Lets the user choose a loaded resource by its picture and writes the choice through a slot set
// beforehand. One of the openPicker forms has to run first: it stores the slot and its owner, and
// prepare then lays out new tiles if the class has changed. Tiles work out in their own tick
// whether the pointer is over them; tickContents reads that flag on a press and hands the resource
// to pick, and renderContents reads it to show the name. At most one of skinSlot and pointerSlot
// is set at a time.
const UChar* const NON_SKIN_ICON = u"editor_icons:0";
const UChar* const CHOICE_MARK = u"editor_circle:0";
constexpr float PICKER_NEAREST = -25.0f;
constexpr float PICKER_FARTHEST = -6400.0f;
constexpr uint16_t BACKSPACE = 8;
constexpr int MIDDLE_BUTTON = 2;

float pickerScreenWidth()
{
    // Without a graphics service the layout falls back to the nominal width, and the height below
    // to 0.6 of it.
    return zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenWidth) : Context::SCREEN_WIDTH;
}

float pickerScreenHeight()
{
    return zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenHeight) : Context::SCREEN_WIDTH * 0.6f;
}

bool beginsWith(const UString& text, const UString& prefix)
{
    // The comparison is exact, upper and lower case included: "sea" matches "seaweed:0" but "Sea"
    // does not.
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tiles

EditorSkinTile::EditorSkinTile(const UString& resourceName) : name(resourceName)
{
    // Pickable: the pointer is tested against it.
    icon.bHasInvXform = true;
}

EditorSkinTile::~EditorSkinTile()
{
    if (icon.bOwnsSkin) {
        // The pointer and the flag are cleared after the delete because icon is a member, and its
        // own destructor still runs after this body.
        delete icon.pSkin;
        icon.pSkin = nullptr;
        icon.bOwnsSkin = false;
    }
}

void EditorSkinTile::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    const Context* context = zeq ? zeq->currentContext : nullptr;
    // A tile hidden by the filter is never hovered, so it can be neither picked nor named. The
    // skin is checked before the hit test.
    bHovered = context && !icon.bHidden && icon.pSkin && icon.isPointInside(context->pointerPosition);
}

void EditorSkinTile::render()
{
    ZeqBase::render();
    icon.render();
}

// ---------------------------------------------------------------------------------------------
// The picker

EditorOverlayContext::EditorOverlayContext()
{
    clearColour = CLEAR_COLOUR;
}

EditorOverlayContext::~EditorOverlayContext() = default;

// Sizes here are in skin units. A 60 x 20 icon gives f = 1/3 and scale 0.5, so it is drawn 30 x
// 10. A 160 x 40 icon gives f = 0.125, s = 0.5 and scale 0.25, so it is drawn 40 x 10.
float EditorOverlayContext::iconScale(float width, float height)
{
    const float f = 1.0f / std::max(width / ICON_UNIT, height / ICON_UNIT);
    const float s = f > 0.25f ? 1.0f : 4.0f * f;
    return s * 0.5f;
}

bool EditorOverlayContext::bSlotOwnerGone() const
{
    // Tells an owner that has died from one that was never given. Without an owner the slot counts
    // as valid, so that caller must keep it alive itself.
    return bHadOwner && !owner.get();
}

void EditorOverlayContext::openPicker(ZeqBase* owner_, Skin** slot, const ClassRecord* cls)
{
    skinSlot = slot;
    pointerSlot.set(nullptr);
    prepare(owner_, cls);
}

void EditorOverlayContext::openPicker(ZeqBase* owner_, PropertyPointer* pointer)
{
    skinSlot = nullptr;
    pointerSlot.set(pointer);
    prepare(owner_, pointer ? pointer->pointeeClass : nullptr);
}

void EditorOverlayContext::prepare(ZeqBase* owner_, const ClassRecord* cls)
{
    filterText.clear();
    owner.set(owner_);
    bHadOwner = owner_ != nullptr;
    if (cls != resourceClass) {
        resourceClass = cls;
        rebuildTiles();
        camera->eye.x = camera->eye.y = 0.0f;
        camera->target.x = camera->target.y = 0.0f;
    }
    // On an 800 wide screen this gives -400, the depth at which the drag factor in tickContents is
    // 1.
    camera->eye.z = -std::trunc(pickerScreenWidth() / 2.0f);
}

void EditorOverlayContext::rebuildTiles()
{
    // This loop ends only because netDelete takes the child out of the list at once.
    while (ZeqBase* child = getLastChild())
        child->netDelete();
    std::vector<EditorSkinTile*> held;
    ResourceManager* resources = zeq ? zeq->pResourceManager : nullptr;
    if (resources && resourceClass) {
        for (const auto& [name, resource] : resources->map) {
            if (!resource || !resource->getClass()->isKindOf(resourceClass)) continue;
            auto* tile = new EditorSkinTile(name);
            Skin* skin = dynamic_cast<Skin*>(resource);
            tile->icon.setSkin(skin ? skin : findOptionalSkin(NON_SKIN_ICON));
            tile->icon.updateXform();
            held.push_back(tile);
        }
    }
    std::sort(held.begin(), held.end(),
              [](const EditorSkinTile* a, const EditorSkinTile* b) { return a->name < b->name; });

    // The origin is the screen's centre and y grows upwards. On an 800 x 480 screen the first row
    // starts at x = -380, y = 220.
    const float w2 = std::trunc(pickerScreenWidth() / 2.0f), h2 = std::trunc(pickerScreenHeight() / 2.0f);
    float x = -w2 + MARGIN, y = h2 - MARGIN, r = 0.0f;
    for (EditorSkinTile* tile : held) {
        addChild(tile);
        Renderable& icon = tile->icon;
        icon.setPosition(V3(x, y, 0.0f));
        Skin* skin = icon.pSkin;
        const float w = skin ? skin->width : 0.0f, h = skin ? skin->height : 0.0f;
        const V3 o = skin ? skin->origin : V3();
        // An icon without a size keeps its place and takes none.
        const float s = (w > 0.0f || h > 0.0f) ? iconScale(w, h) : 0.5f;
        // r holds the tallest icon of the current row so far, which is how far the next row moves
        // down.
        if (r <= h * s) r = h * s;
        icon.setScale(V3(s, s, 1.0f));
        // x and y are the tile's top-left corner, while the icon is placed by its middle, shifted
        // by the skin's origin. A 60 x 20 skin with a zero origin at (-380, 220) lands at (-365,
        // 215), and the next tile starts at x = -350.
        icon.setPosition(V3(x + o.x * s + 0.5f * w * s, y + o.y * s - 0.5f * h * s, o.z * s));
        icon.updateXform();
        x += w * s;
        // The row breaks after the tile that crosses the limit, so that tile may reach into the
        // right margin.
        if (x > w2 - MARGIN) {
            y -= r;
            r = 0.0f;
            x = -w2 + MARGIN;
        }
    }
}

ZeqBase* EditorOverlayContext::currentChoice() const
{
    // With the owner gone, skinSlot points into freed memory and must not be read.
    if (skinSlot) return bSlotOwnerGone() ? nullptr : *skinSlot;
    if (auto* pointer = pointerSlot.as<PropertyPointer>()) return pointer->getPointer();
    return nullptr;
}

void EditorOverlayContext::pick(ZeqBase* resource)
{
    if (skinSlot) {
        // The slot lies in its owner: once the owner is gone there is nowhere to store.
        if (bSlotOwnerGone()) return;
        *skinSlot = dynamic_cast<Skin*>(resource);
    } else if (auto* pointer = pointerSlot.as<PropertyPointer>()) {
        // A refused resource returns before the event below, so the owner hears only of a choice
        // that was stored.
        if (!pointer->accepts(resource)) return;
        pointer->setPointer(resource);
    } else {
        return;
    }
    if (ZeqBase* o = owner.get()) {
        if (PointerDispatcher* d = zeq ? zeq->pPointerDispatcher : nullptr) d->sendEvent(EVENT_OBJECT_CHANGED, this, o);
    }
}

void EditorOverlayContext::tickContents(double time, double dt)
{
    Context::tickContents(time, dt);
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!input) return;
    const float px = pointerPosition.x, py = pointerPosition.y;
    const V3 c = camera->eye;
    const float dw = input->pointerMotion.z;
    if (dw != 0.0f) {
        const float f = dw > 0.0f ? 0.5f : 2.0f;
        // Depths are negative, so the farthest one is the lower bound of the clamp.
        const float z = std::clamp(f * c.z, PICKER_FARTHEST, PICKER_NEAREST);
        // Scaling the eye's distance from the pointer by f as well keeps the point under the
        // pointer in place. With the eye at x = 0, the pointer at 100 and f = 0.5, the eye moves
        // to x = 50.
        const float x = px - f * (px - c.x), y = py - f * (py - c.y);
        camera->eye = V3(x, y, z);
        camera->target.x = x;
        camera->target.y = y;
    }
    if (input->mouseButtons[MIDDLE_BUTTON]) {
        // Scales the drag with the depth: at depth -800 on an 800 wide screen k is 2, so a motion
        // of 10 moves the eye by 20 the other way and the tiles follow the pointer.
        const float k = -camera->renderEye.z / (pickerScreenWidth() * 0.5f);
        const V3& m = input->pointerMotion;
        camera->eye = V3(camera->eye.x - k * m.x, camera->eye.y - k * m.y, camera->eye.z - k * m.z);
        camera->target.x = camera->eye.x;
        camera->target.y = camera->eye.y;
    }
    if (input->isPointerDown(0)) {
        ResourceManager* resources = zeq->pResourceManager;
        // The tile's name is looked up again: the picker never keeps a resource itself.
        for (ChildIterator it(this, 0); !it.bDone; it.next()) {
            auto* tile = dynamic_cast<EditorSkinTile*>(it.get<ZeqBase>());
            if (tile && tile->bHovered && resources) pick(resources->find(false, tile->name));
        }
        bDone = true;
    }
    if (const uint16_t typed = input->lastChar) {
        if (typed == BACKSPACE)
            filterText.clear();
        else
            filterText.push_back(static_cast<UChar>(typed));
    }
    // Runs on every tick with input, not just after typing, because prepare empties the filter
    // without touching tiles it keeps; this is what shows them again. Hidden tiles leave gaps, as
    // the layout is not redone.
    for (ChildIterator it(this, 0); !it.bDone; it.next())
        if (auto* tile = dynamic_cast<EditorSkinTile*>(it.get<ZeqBase>()))
            tile->icon.bHidden = !filterText.empty() && !beginsWith(tile->name, filterText);
}

void EditorOverlayContext::renderContents()
{
    Context::renderContents();
    const ZeqBase* choice = currentChoice();
    // With 8 blink frames the mark shows in frames 0 to 7, is off in 8 to 15, and so on.
    const bool bBlinkOn = ((zeq ? zeq->frameCount : 0) / BLINK_FRAMES) % 2 == 0;
    Skin* mark = bBlinkOn && choice ? findOptionalSkin(CHOICE_MARK) : nullptr;
    FontQuad* font = global ? global->fontMedium : nullptr;
    for (ChildIterator it(this, 0); !it.bDone; it.next()) {
        auto* tile = dynamic_cast<EditorSkinTile*>(it.get<ZeqBase>());
        if (!tile) continue;
        if (mark && tile->icon.pSkin && static_cast<const ZeqBase*>(tile->icon.pSkin) == choice) {
            Renderable circle;
            circle.setSkin(mark);
            circle.setPosition(tile->icon.position);
            circle.updateXform();
            circle.render();
        }
        if (tile->bHovered && font)
            font->drawText(V3(pointerPosition.x + 10.0f, pointerPosition.y - 10.0f, 0.0f), NAME_COLOUR, 3, tile->name);
    }
}
