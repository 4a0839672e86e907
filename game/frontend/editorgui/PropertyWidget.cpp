// The plain, group, call, constructor, boolean and sub-object rows of the property inspector.
#include "game/frontend/editorgui/PropertyWidget.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyClass.h"
#include "engine/core/properties/PropertyRPC.h"
#include "engine/core/properties/PropertySubObject.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/fonts/FontQuad.h"
#include "game/frontend/editorgui/EditorHost.h"
#include "game/frontend/editorgui/GUItheme.h"
#include "game/shell/Global.h"

namespace
{

// Places each property's row as a block under a moving cursor, draws its name and value, and turns
// clicks and keys into changes. A row takes its blockHeight off the cursor; an open group lays its
// child rows out with a cursor of its own and then takes their total height off the outer one.
// Changes to a value or to a row's height end in reportChange, whose event tells the rows' holder
// to lay them out again. The global theme must exist before the first row is made.
GUItheme* minimalTheme()
{
    ZEQ_ASSERT(global != nullptr && global->themeMinimal != nullptr);
    return global->themeMinimal;
}

PointerDispatcher* dispatcher()
{
    return zeq ? zeq->pPointerDispatcher : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The plain row

PropertyWidget::PropertyWidget(Property* property_) : GUIitem(minimalTheme(), GUI_STYLE_BUTTON), property(property_)
{
    // The other methods use the property without testing it, so a row cannot exist without one.
    ZEQ_ASSERT(property != nullptr);
}

PropertyWidget::~PropertyWidget() = default;

bool PropertyWidget::isReadOnly() const
{
    return (property->flags & PROP_READONLY) != 0;
}

bool PropertyWidget::ctrlKey(int32_t key)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    return input && input->wasKeyPressedWithModifiers(key, MODIFIERS_CTRL);
}

EditorHost* PropertyWidget::findHost() const
{
    // Starts at the parent, as the row itself is not a candidate; the result is null for a row
    // outside a host.
    for (ZeqBase* o = getParent(); o; o = o->getParent())
        if (auto* host = dynamic_cast<EditorHost*>(o)) return host;
    return nullptr;
}

void PropertyWidget::reportChange()
{
    if (PointerDispatcher* d = dispatcher()) {
        // The row is both sender and receiver, so parents that see the event bubble up can tell
        // from the sender which row changed.
        d->sendEvent(EVENT_OBJECT_CHANGED, this, this);
        return;
    }
    // Without a dispatcher the same event is built by hand and delivered directly, so listeners do
    // not depend on one.
    ObjectEvent event;
    event.type = EVENT_OBJECT_CHANGED;
    event.sender = this;
    event.receiver = this;
    ZeqBase::deliverEvent(&event);
}

void PropertyWidget::placeLine(V3* cursor, float width_)
{
    setSize(int32_t(width_), blockHeight);
    // The position is the block's centre and y grows upwards: a block 40 high at cursor 0 is
    // centred at -20 and leaves the cursor at -40.
    position = V3(cursor->x, cursor->y - float(blockHeight / 2), cursor->z);
    updateXform();
    cursor->y -= float(blockHeight);
}

void PropertyWidget::layout(V3* cursor, float width_)
{
    placeLine(cursor, width_);
}

void PropertyWidget::render()
{
    GUIitem::render();
    if (bHidden || !font) return;
    const int32_t t = theme->rowHeight;
    // Keeps the text on the block's top line when the row is open. For a block of 40 and a row
    // height of 10 that is 15 above the centre; for a closed row of 10 it is 0.
    const V3 h = toV3(vec3TransformCoord(toVec3(V3(0.0f, float(blockHeight / 2 - t / 2), 0.0f)), xform));
    const float half = float(width / 2);
    font->drawText(V3(h.x + TEXT_MARGIN - half, h.y, h.z), 0xFFFFFFFFu, 0x2 | TEXT_CENTER_Y,
                   prefix + property->getName());
    font->drawText(V3(h.x + half - TEXT_MARGIN, h.y, h.z), 0xFFFFFFFFu, TEXT_RIGHT | TEXT_CENTER_Y,
                   property->getValueString());
}

// ---------------------------------------------------------------------------------------------
// Groups: a click opens or closes them; open, their rows follow indented below

PropertyContainerWidget::PropertyContainerWidget(Property* property_) : PropertyWidget(property_)
{
    color = GROUP_COLOR;
    prefix = UString(1, PREFIX_GROUP);
}

bool PropertyContainerWidget::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_CLICK) {
        expanded = !expanded;
        reportChange();
        return true;
    }
    return ZeqBase::onEvent(event);
}

void PropertyContainerWidget::layout(V3* cursor, float width_)
{
    placeLine(cursor, width_);
    // Has to come before the loop, since the iterator passes over disabled children and would find
    // no rows in a group that has just been opened.
    setChildrenDisabled(!expanded);
    if (!expanded) return;
    // Child positions are relative to the group's centre. Rows narrower by INDENT and shifted by
    // half of it keep the right edge in line: with an indent of 10 in a width of 200, a row of 190
    // centred at 5 runs from -90 to 100.
    V3 inner(float(INDENT / 2), -float(blockHeight / 2), 0.0f);
    const float top = inner.y;
    for (ChildIterator it(this, 0); !it.bDone; it.next())
        if (auto* row = dynamic_cast<PropertyWidget*>(it.get<ZeqBase>())) row->layout(&inner, width_ - float(INDENT));
    // Adds the children's total height. In a group 10 high with two rows of 10, inner.y goes from
    // -5 to -25, so the outer cursor drops by another 20.
    cursor->y -= top - inner.y;
}

PropertyRPCWidget::PropertyRPCWidget(Property* property_) : PropertyContainerWidget(property_)
{
    color = CALL_COLOR;
    prefix = UString(1, PREFIX_CALL);
}

bool PropertyRPCWidget::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && ctrlKey(DIK_X)) {
        // With no RPC to run, nothing happens, but the key is still used up unless the property is
        // a constructor's.
        if (auto* call = dynamic_cast<PropertyRPCBase*>(property); call && call->getRPC()) {
            RPC* rpc = call->getRPC();
            if (NetRoleBase::current())
                rpc->executeLocally();
            else
                rpc->execute();
        }
        // A constructor's call row lets the key go on to its owner.
        if (!(property->flags & PROP_CONSTRUCTOR)) return true;
    }
    return PropertyContainerWidget::onEvent(event);
}

PropertyClassWidget::PropertyClassWidget(Property* property_) : PropertyContainerWidget(property_)
{
    expanded = false;
}

bool PropertyClassWidget::onBubbledEvent(ObjectEvent* event)
{
    auto* classProperty = dynamic_cast<PropertyClass*>(property);
    ZeqBase* held = classProperty ? classProperty->heldObject : nullptr;
    // A second Ctrl+X finds the object already placed: nothing is held any more.
    if (event && event->type == EVENT_KEY && held && ctrlKey(DIK_X)) {
        if (EditorHost* host = findHost()) {
            held->netPostReplicate();
            held->netPostReplicateTree();
            // The object is let go only when the host accepts it. After a refusal it stays held,
            // and the next Ctrl+X tries again.
            if (host->placeObject(held)) {
                if (PointerDispatcher* d = dispatcher()) d->sendEvent(EVENT_REFRESH, this, held);
                classProperty->heldObject = nullptr;
            }
        }
    }
    return ZeqBase::onBubbledEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Booleans and sub-objects

bool PropertyBoolWidget::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_CLICK) {
        // A click on a read-only flag changes nothing, yet it still counts as handled.
        if (!isReadOnly()) {
            if (auto* flag = dynamic_cast<PropertyBool*>(property)) {
                *flag->value = !*flag->value;
                reportChange();
            }
        }
        return true;
    }
    return ZeqBase::onEvent(event);
}

PropertySubObjectWidget::PropertySubObjectWidget(Property* property_) : PropertyWidget(property_)
{
    prefix = UString(1, PREFIX_SUBOBJECT);
}

bool PropertySubObjectWidget::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && ctrlKey(DIK_F)) {
        auto* sub = dynamic_cast<PropertySubObject*>(property);
        // Null when the property is of another class or has no object; the key is then used up
        // without effect.
        ZeqBase* object = sub ? sub->subObject : nullptr;
        EditorHost* host = findHost();
        PointerDispatcher* d = dispatcher();
        // The host may replace this row's tree: nothing of the row is used after it.
        if (host && object) {
            host->editObject(object);
            // The focus moves only after the host has been asked to edit the object, so the row's
            // own tree is no longer needed for it.
            if (d) d->setFocus(object);
        }
        return true;
    }
    return ZeqBase::onEvent(event);
}
