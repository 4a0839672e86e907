// The property panel: the inspector's row factory, the rows' life and their layout.
#include "game/frontend/editorgui/PropertyPanel.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/properties/PropertyBitflag.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyClass.h"
#include "engine/core/properties/PropertyDWORD.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/properties/PropertyRPC.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/properties/PropertySecureInt.h"
#include "engine/core/properties/PropertySubObject.h"
#include "engine/core/properties/PropertyUColor.h"
#include "engine/core/properties/PropertyUString.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/media/graphics/Context.h"
#include "game/frontend/editorgui/EditorHost.h"
#include "game/frontend/editorgui/PropertyEnumWidget.h"
#include "game/frontend/editorgui/PropertyTextWidget.h"

namespace
{

// Turns a property container into a tree of row widgets and keeps it in step with the edited
// object. A container comes in through show, showProperties or build, makeGUI builds the rows
// recursively, and refresh lays them out from the start point. Events bubble up from the rows: a
// drag moves the start point, and a change report is passed to the edited object and the host
// before a new layout. Replaced rows and containers are parked in a list until the next tick,
// because the request to replace them can come from inside a row's own event.
enum class RowKind { CONTAINER, CALL, CLASS, BOOL, SUBOBJECT, POINTER, ENUM, BITFLAG, TEXT, PLAIN };

// By the property's exact class, first match; a class derived from one of these (an array, say)
// gets the plain row unless it is named itself.
RowKind rowKindOf(const Property* property)
{
    const ClassRecord* c = property->getClass();
    struct Entry {
        ClassRecord* record;
        RowKind kind;
    };
    const Entry table[] = {
        {PropertyContainer::staticClass(), RowKind::CONTAINER},
        {PropertyRPCBase::staticClass(), RowKind::CALL},
        {PropertyClass::staticClass(), RowKind::CLASS},
        {PropertyBool::staticClass(), RowKind::BOOL},
        {PropertySubObject::staticClass(), RowKind::SUBOBJECT},
        {PropertyPointer::staticClass(), RowKind::POINTER},
        {PropertyReferenceBase::staticClass(), RowKind::POINTER},
        {PropertyEnumBase::staticClass(), RowKind::ENUM},
        {PropertyBitflag::staticClass(), RowKind::BITFLAG},
        {PropertyInt::staticClass(), RowKind::TEXT},
        {PropertyFloat::staticClass(), RowKind::TEXT},
        {PropertyDouble::staticClass(), RowKind::TEXT},
        {PropertyUString::staticClass(), RowKind::TEXT},
        {PropertyDWORD::staticClass(), RowKind::TEXT},
        {PropertyUColor::staticClass(), RowKind::TEXT},
        {PropertySecureInt::staticClass(), RowKind::TEXT},
    };
    // Class records are compared by address, so a derived class does not match its base's entry.
    for (const Entry& entry : table)
        if (entry.record == c) return entry.kind;
    return RowKind::PLAIN;
}

EditorHost* hostOf(ZeqBase* object)
{
    for (ZeqBase* o = object; o; o = o->getParent())
        if (auto* host = dynamic_cast<EditorHost*>(o)) return host;
    return nullptr;
}

bool isInside(const ZeqBase* object, const ZeqBase* ancestor)
{
    // The walk starts at the object itself, so the root row counts as inside itself and its own
    // change reports are accepted. A null object is inside nothing.
    for (const ZeqBase* o = object; o; o = o->getParent())
        if (o == ancestor) return true;
    return false;
}

} // namespace

PropertyInspector::PropertyInspector() = default;

PropertyInspector::~PropertyInspector()
{
    edited.set(nullptr);
    // No further tick will come, so the rows and container are moved to the retired list and
    // deleted at once.
    retire();
    deleteRetired();
}

PropertyWidget* PropertyInspector::makeGUI(Property* property)
{
    PropertyWidget* row = nullptr;
    bool bWithChildren = false;
    // Each kind has a case, so row is set after the switch. Only groups, calls and classes go on
    // to make rows for their child properties; any children of other properties stay without a
    // row.
    switch (rowKindOf(property)) {
    case RowKind::CONTAINER:
        row = new PropertyContainerWidget(property);
        bWithChildren = true;
        break;
    case RowKind::CALL:
        row = new PropertyRPCWidget(property);
        bWithChildren = true;
        break;
    case RowKind::CLASS:
        row = new PropertyClassWidget(property);
        bWithChildren = true;
        break;
    case RowKind::BOOL:
        row = new PropertyBoolWidget(property);
        break;
    case RowKind::SUBOBJECT:
        row = new PropertySubObjectWidget(property);
        break;
    case RowKind::POINTER:
        row = new PropertyPointerWidget(property);
        break;
    case RowKind::ENUM:
        row = new PropertyEnumWidget(property);
        break;
    case RowKind::BITFLAG:
        row = new PropertyBitflagWidget(property);
        break;
    case RowKind::TEXT:
        row = new PropertyTextWidget(property);
        break;
    case RowKind::PLAIN:
        row = new PropertyWidget(property);
        break;
    }
    if (bWithChildren) {
        // Plain appends: the layout places them.
        for (ChildIterator it(property, 0); !it.bDone; it.next())
            if (auto* child = dynamic_cast<Property*>(it.get<ZeqBase>())) row->BasicLink::addChild(makeGUI(child));
    }
    return row;
}

void PropertyInspector::retire()
{
    if (root) {
        // Takes the rows out of the inspector's tree but leaves them alive, since one of them may
        // still be handling the event that led here.
        removeChild(root);
        // Pushed ahead of the container, because deleteRetired goes through the list in order and
        // the rows hold pointers to its properties.
        retired.push_back(root);
        root = nullptr;
    }
    if (container) {
        retired.push_back(container);
        container = nullptr;
    }
}

void PropertyInspector::deleteRetired()
{
    // Rows first: they are bound to the properties.
    std::vector<ZeqBase*> old;
    // The member list is emptied before the deletions begin, so anything retired while they run
    // waits for the next round and does not disturb the loop.
    old.swap(retired);
    for (ZeqBase* object : old)
        object->netDelete();
}

void PropertyInspector::show(ZeqBase* object)
{
    // Null never takes this shortcut: show(nullptr) must empty the panel even when the reference
    // has already been cleared.
    if (object && object == edited.get()) return;
    retire();
    edited.set(object);
    if (!object) return;
    PropertyContainer* gathered = object->getProperties();
    // Filtering has to come before the build, as makeGUI gives a row to each child property it
    // finds.
    gathered->removeFlaggedProperties(LEFT_OUT_FLAGS);
    showProperties(gathered);
}

void PropertyInspector::showProperties(PropertyContainer* properties_)
{
    build(properties_);
    refresh();
}

void PropertyInspector::open(ZeqBase* object)
{
    retire();
    edited.set(object);
}

void PropertyInspector::build(PropertyContainer* properties_)
{
    if (properties_ != container) retire();
    container = properties_;
    // A null container ends here with the old rows already retired, which leaves the panel empty.
    if (!container) return;
    root = makeGUI(container);
    addChild(root);
}

void PropertyInspector::refresh()
{
    if (!root) return;
    // Layout moves the cursor down as it places rows, so it works on a copy and the start point
    // stays put.
    V3 cursor = start;
    root->layout(&cursor, WIDTH);
}

void PropertyInspector::tick(double time, double dt)
{
    deleteRetired();
    ZeqBase::tick(time, dt);
}

bool PropertyInspector::onEvent(ObjectEvent* event)
{
    // The address test picks out the inspector's own reference.
    if (event && event->type == EVENT_REFERENCE_CLEARED && event->reference == &edited) show(nullptr);
    return ZeqBase::onEvent(event);
}

bool PropertyInspector::onBubbledEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_DRAG) {
        // Stops at the nearest context, so that the motion is added once even when contexts are
        // nested.
        for (ZeqBase* o = this; o; o = o->getParent()) {
            if (auto* context = dynamic_cast<Context*>(o)) {
                start.x += context->pointerMotion.x;
                start.y += context->pointerMotion.y;
                break;
            }
        }
        refresh();
    } else if (event && event->type == EVENT_OBJECT_CHANGED && root && isInside(event->sender, root)) {
        // The object can be absent, for instance when showProperties displays a container made by
        // the caller. The host is still told and the rows are still laid out.
        if (ZeqBase* object = edited.get()) {
            if (PointerDispatcher* d = zeq ? zeq->pPointerDispatcher : nullptr)
                d->sendEvent(EVENT_REFRESH, this, object);
        }
        if (EditorHost* host = hostOf(this)) host->onPropertiesChanged();
        // Refresh tests root again, so it does nothing if a handler called above has emptied the
        // panel. A change report ends here, while a drag goes on to the base class.
        refresh();
        return true;
    }
    return ZeqBase::onBubbledEvent(event);
}
