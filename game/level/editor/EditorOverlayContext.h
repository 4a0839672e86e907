// The level editor's resource picker: a screen of its own that lays out every loaded resource of
// one class as an icon tile, sorted by name, lets the user zoom and pan over them and narrow them
// by typing the beginning of a name, and stores the resource picked with the pointer into a slot,
// telling the slot's owner. A press outside every tile closes it without a change. The editor
// context owns the one picker; it is shown by adding it to the game's root screen manager.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/Renderable.h"

#include <functional>

class ClassRecord;
class PropertyPointer;
class Skin;

// One tile: the resource's icon and name.
class EditorSkinTile : public ZeqBase
{
public:
    explicit EditorSkinTile(const UString& resourceName);
    // Releases the icon's skin when the icon owns it.
    ~EditorSkinTile() override;

    // Children first, then whether the icon holds the current context's pointer.
    void tick(double time, double dt) override;
    // Children first, then the icon.
    void render() override;

    Renderable icon;
    UString name;
    bool bHovered = false;
};

class EditorOverlayContext : public Context
{
public:
    static constexpr uint32_t CLEAR_COLOUR = 0xff400040u;
    static constexpr uint32_t NAME_COLOUR = 0xffffffffu;
    // Margin of the tiles from the screen's edges, and the side an icon is fitted to (units).
    static constexpr float MARGIN = 20.0f;
    static constexpr float ICON_UNIT = 20.0f;
    // The current choice blinks this many frames on, as many off.
    static constexpr int BLINK_FRAMES = 8;

    EditorOverlayContext();
    ~EditorOverlayContext() override;

    // Prepares the picker for the slot: the filter is cleared, the camera's depth reset, and the
    // tiles rebuilt (with the camera back at x = y = 0) only for another class than last time.
    // Picking stores into the slot and sends `owner` the object-changed event.
    void openPicker(ZeqBase* owner, Skin** slot, const ClassRecord* resourceClass);
    // The same for a pointer property of the inspector: picking sets the property (when the
    // resource fits it; the property may be gone by then, and nothing is stored).
    void openPicker(ZeqBase* owner, PropertyPointer* pointer);

    void tickContents(double time, double dt) override;
    void renderContents() override;

    // The scale of an icon of that size: half size up to 80 units, larger ones to 40 on their
    // longer side.
    static float iconScale(float width, float height);

    UString filterText;
    const ClassRecord* resourceClass = nullptr;

private:
    void prepare(ZeqBase* owner, const ClassRecord* cls);
    void rebuildTiles();
    // The resource the slot holds now, or none.
    ZeqBase* currentChoice() const;
    void pick(ZeqBase* resource);
    bool bSlotOwnerGone() const;

    ObjectRef owner{this};
    // The slot as the caller gave it (a skin variable, or a pointer property kept by reference
    // so that its death is noticed).
    Skin** skinSlot = nullptr;
    ObjectRef pointerSlot{this};
    bool bHadOwner = false;
};
