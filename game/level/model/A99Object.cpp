// Spawned-object bookkeeping by spawn sequence.
#include "game/level/model/A99Object.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/images/Skin.h"

// Keeps a list of reference entries in which an entry's position is its spawn sequence.
// runtime_addSpawnedObject keeps that numbering intact by replacing in place or padding, and the
// two lookups walk to the position, one treating a gap as fatal and the other returning none.
ZEQ_REGISTER_CLASS_ID(A99Object, EditorObject, 0x1169646a);

Skin* editorIcon(const UChar* name)
{
    return zeq && zeq->pResourceManager ? dynamic_cast<Skin*>(zeq->pResourceManager->find(false, name)) : nullptr;
}

A99Object::A99Object()
{
    // A default that a subclass constructor can replace, as the rail node's does.
    editorSkin = editorIcon(u"editor_icons:0");
}

A99Object::~A99Object()
{
    spawnedObjects.deleteChildren();
}

ZeqBase* A99Object::spawnInGameObject(int32_t& /*spawnSequence*/)
{
    // No return follows, so this relies on ZEQ_ERROR not coming back.
    ZEQ_ERROR(u"%s", u"Cannot spawn abstract object.");
}

ZeqBase* A99Object::getSpawnedObjectList()
{
    ZEQ_ERROR(u"%s", u"Undefined spawned object list.");
}

int32_t A99Object::spawnedCount() const
{
    // Padding entries count too, so this is the highest recorded sequence plus one, not the number
    // of objects.
    int32_t n = 0;
    for (const BasicLink* e = spawnedObjects.firstChild; e; e = e->next)
        ++n;
    return n;
}

void A99Object::runtime_addSpawnedObject(int32_t sequence, ZeqBase* object)
{
    if (sequence < 0)
        ZEQ_ERROR(u"Spawnsequence %d of the placement with editor UID %d is negative.", sequence, editorObjectUID);
    const int32_t n = spawnedCount();
    if (sequence < n) {
        BasicLink* old = spawnedObjects.firstChild;
        for (int32_t i = 0; i < sequence; ++i)
            old = old->next;
        auto* entry = new ObjectRefNode(object);
        // The new entry goes in while the old one still marks the place; removing the old one then
        // gives the new one the same index.
        spawnedObjects.insertChildAfter(entry, old);
        spawnedObjects.removeChild(static_cast<ZeqBase*>(old));
        delete static_cast<ZeqBase*>(old);
        return;
    }
    // With two entries and sequence 4, empty entries fill 2 and 3 and the object becomes entry 4.
    for (int32_t i = n; i < sequence; ++i)
        spawnedObjects.addChild(new ObjectRefNode());
    spawnedObjects.addChild(new ObjectRefNode(object));
}

ZeqBase* A99Object::runtime_getSpawnedObject(int32_t sequence)
{
    const int32_t n = spawnedCount();
    if (sequence < 0 || sequence >= n) ZEQ_ERROR(u"Spawnsequence %d requested, only %d present.", sequence, n);
    BasicLink* entry = spawnedObjects.firstChild;
    for (int32_t i = 0; i < sequence; ++i)
        entry = entry->next;
    ZeqBase* result = static_cast<ObjectRefNode*>(entry)->ref.get();
    ZEQ_ASSERT_TEXT(result != nullptr, "result!=NULL");
    return result;
}

ZeqBase* A99Object::findSpawnedObject(int32_t sequence)
{
    if (sequence < 0) return nullptr;
    BasicLink* entry = spawnedObjects.firstChild;
    // Running off the end leaves entry null, so a sequence that is too large gives none, as an
    // empty entry does.
    for (int32_t i = 0; entry && i < sequence; ++i)
        entry = entry->next;
    return entry ? static_cast<ObjectRefNode*>(entry)->ref.get() : nullptr;
}
