// The level editor's property inspector: the rows of one object's properties, built by the exact
// class of each property (`makeGUI`), laid out from a start point at a fixed width, and kept up to
// date: a row's change report (event 8) makes the inspector tell the edited object (event 9, it
// refreshes) and lay the rows out again; dragging moves the rows. The inspector holds the
// property container the rows are bound to. The editor's context owns one as a child and
// implements `EditorHost`, whose `editObject` calls `show`.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"

#include <vector>

class Property;
class PropertyContainer;
class PropertyWidget;

class PropertyInspector : public ZeqBase
{
public:
    static constexpr float WIDTH = 200.0f;
    // Properties with any of these flags are left out (hidden ones, constructor descriptions).
    static constexpr int32_t LEFT_OUT_FLAGS = 0x90;

    PropertyInspector();
    ~PropertyInspector() override;

    // The row (with its children) for a property by its exact class; disabled and dead child
    // properties get no row.
    static PropertyWidget* makeGUI(Property* property);

    // Shows the object's properties (none: empties the inspector). Showing the object already
    // shown rebuilds nothing. The old rows live on until the next tick, so a row may ask for this
    // from inside its own event.
    void show(ZeqBase* object);
    // Shows a container the caller made (the editor's class list); the inspector takes it.
    void showProperties(PropertyContainer* properties);
    // `show` in steps, for a caller that gathers and times them itself: forget the rows and take
    // the object (none: closed), then build the rows of its gathered properties, which the
    // inspector takes; `refresh` then lays them out.
    void open(ZeqBase* object);
    void build(PropertyContainer* properties);
    // Lays the rows out again at the start point, WIDTH wide.
    void refresh();

    ZeqBase* editedObject() const { return edited.get(); }
    PropertyWidget* rootRow() const { return root; }
    PropertyContainer* properties() const { return container; }

    void tick(double time, double dt) override;
    // The edited object dying closes the inspector.
    bool onEvent(ObjectEvent* event) override;
    // Change reports from the rows, and drags that move them.
    bool onBubbledEvent(ObjectEvent* event) override;

    // Top-left point of the rows in the holding context.
    V3 start;

private:
    void retire();
    void deleteRetired();

    ObjectRef edited{this};
    PropertyContainer* container = nullptr; // owned
    PropertyWidget* root = nullptr;         // a child
    std::vector<ZeqBase*> retired;          // old rows and containers, deleted on the next tick
};
