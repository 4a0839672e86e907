// Editor objects in play: saved values, their own drawing, edits passed along references.
#include "game/level/model/EditorObject.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyRPC.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "game/level/model/LevelEditing.h"

namespace editorobjectcalls
{

// Built only by the level editor's inspector; a peer never sends it, so one that arrives is
// damaged data.
class RPCEditorObjectConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEditorObjectConstruct() : RPC(true, true, false, nullptr) {}
    void serialize(Packet& packet) override
    {
        // The base fields are read first, then the packet is marked as failed. Writing adds no
        // error.
        RPC::serialize(packet);
        if (packet.isReading()) packet.setReadError();
    }
    void execute() override
    {
        // A target that is gone or is not an editor object drops the call silently.
        if (auto* object = dynamic_cast<EditorObject*>(target)) object->local_construct();
    }
};

ZEQ_REGISTER_CLASS_ID(RPCEditorObjectConstruct, RPC, 0x04a77e06);

} // namespace editorobjectcalls

using namespace editorobjectcalls;

ZEQ_REGISTER_CLASS_ID(EditorObject, Renderable, 0x31f2d51e);

EditorObject::EditorObject()
{
    // While the level editor is active a new object takes its UID here, otherwise it keeps -1.
    // Objects made while duplicate() reads a copy are left out, because duplicate() numbers them
    // itself and a UID taken here would be wasted.
    if (LevelEditing* editing = LevelEditing::active(); editing && copiesBeingRead == 0)
        editorObjectUID = editing->takeEditorUID();
}

void EditorObject::render()
{
    if (LevelEditing::active()) {
        // renderEditing() calls Renderable::render() itself, so going on past this branch would
        // draw the object once more.
        renderEditing();
        return;
    }
    Renderable::render();
}

bool EditorObject::isMouseInside()
{
    if (!LevelEditing::active()) return false;
    // The first pick test switches on the inverse transform and updates it at once; bMadePickable
    // keeps later tests from repeating the work.
    if (!bMadePickable) {
        bMadePickable = true;
        bHasInvXform = true;
        updateXform();
    }
    if (pSkin) return Renderable::isMouseInside();
    // Picked by the icon; an object without one cannot be picked.
    if (!editorSkin) return false;
    // The icon is lent to pSkin for this one test. It has to be taken back before returning, or
    // drawing and the next test would treat it as the object's own skin.
    pSkin = editorSkin;
    const bool inside = Renderable::isMouseInside();
    pSkin = nullptr;
    return inside;
}

bool EditorObject::onEvent(ObjectEvent* event)
{
    if (event && LevelEditing::active()) {
        bool accepted = false;
        // True means the editing view took the event, and `accepted` is then the answer to the
        // sender. On false the event goes on to the handling below.
        if (onEditingEvent(event, accepted)) return accepted;
    }
    if (event) {
        if (event->type == EVENT_REFERENCE_NOTIFY || event->type == EVENT_OBJECT_CHANGED)
            announceEdit();
        else if (event->type == EVENT_REFRESH)
            refresh();
    }
    return ZeqBase::onEvent(event);
}

void EditorObject::addPropertiesTo(PropertyContainer* container)
{
    Renderable::addPropertiesTo(container);
    container->addChild(new PropertyInt(u"editorObjectUID", PROP_READONLY, editorObjectUID));
    PropertyContainer::addBool(bUndeletable, container, u"bUndeletable");
    PropertyContainer::addBool(bUnduplicatable, container, u"bUnduplicatable");
    container->addChild(new PropertyRPC<RPCEditorObjectConstruct>(u"construct", PROP_CONSTRUCTOR, this));
}

void EditorObject::announceEdit()
{
    // If A and B refer to each other, A's announcement reaches B and B's reaches A again, which
    // returns here instead of recursing without end.
    if (bAnnouncing) return;
    bAnnouncing = true;
    ObjectEvent event;
    event.type = EVENT_REFRESH;
    event.dispatcher = zeq ? zeq->pPointerDispatcher : nullptr;
    event.sender = this;
    event.receiver = this;
    // The object refreshes itself before the holders hear of the edit, so what they read from it
    // is already current.
    ZeqBase::deliverEvent(&event);
    notifyReferenceOwners();
    bAnnouncing = false;
}

void EditorObject::refresh()
{
    updateXform();
}

// Moves by an offset and sends no change event; a caller that wants the holders told calls
// sendChanged() afterwards, as the drag handling does.
void EditorObject::moveBy(float dx, float dy, float dz)
{
    position = V3(position.x + dx, position.y + dy, position.z + dz);
    // Updated here as well as in refresh(), so the transform is current even when a subclass
    // overrides refresh() without calling the base.
    updateXform();
    refresh();
}

void EditorObject::setRotation(float rx, float ry, float rz)
{
    // The angles are radians and replace the old rotation instead of adding to it.
    rotation = V3(rx, ry, rz);
    updateXform();
    refresh();
}

void EditorObject::setScale(float sx, float sy, float sz)
{
    scale = V3(sx, sy, sz);
    updateXform();
    refresh();
}

void EditorObject::sendChanged()
{
    // The event lives on the stack, so a receiver must not keep the pointer. When it arrives in
    // onEvent() it starts announceEdit().
    ObjectEvent event;
    event.type = EVENT_OBJECT_CHANGED;
    event.dispatcher = zeq ? zeq->pPointerDispatcher : nullptr;
    event.sender = this;
    event.receiver = this;
    ZeqBase::deliverEvent(&event);
}

void EditorObject::local_construct()
{
    // The call exists for the level editor's inspector; without an edited level it is ignored.
    if (!LevelEditing::active() || !LevelEditing::active()->editedLevel())
        ZEQ_LOG(u"%s", u"Editor construct call without an edited level; ignored.");
}
