// Object graphs: numbering on writing, creation by class on reading, post-replication.
#include "engine/core/stream/ObjectPacket.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/ObjectRef.h"
#include "engine/core/system/ErrorManager.h"

#include <cstring>
#include <unordered_set>

ObjectPacket::ObjectPacket(int32_t flags_, int32_t size_) : Packet(flags_ | PACKET_OBJECTS, size_) {}

ObjectPacket::ObjectPacket(int32_t flags_, const void* bytes, int32_t count)
    : Packet(flags_ | PACKET_OBJECTS, bytes, count)
{
}

ObjectPacket::~ObjectPacket()
{
    objectIndices.clear();
    indexedObjects.clear();
}

void ObjectPacket::bind(int32_t index, ZeqBase* object)
{
    indexedObjects[index] = object;
    boundOrder.push_back(object);
}

bool ObjectPacket::doPointer2(ZeqBase*& object)
{
    if (bWriting) {
        int32_t index = 0;
        if (!object) {
            doVarUInt(index);
            return false;
        }
        auto found = objectIndices.find(object);
        const bool bFirst = found == objectIndices.end();
        if (bFirst) {
            // Entered before its contents, so that references back to it inside them find it.
            index = nextIndex++;
            objectIndices[object] = index;
        } else {
            index = found->second;
        }
        doVarUInt(index);
        if (bFirst) {
            ClassRecord* record = object->getClass();
            doClassID(record);
            object->netSerialize(*this);
            bool bRegistered = object->objectUID > 0;
            doBool(bRegistered);
        }
        return true;
    }

    int32_t index = 0;
    doVarUInt(index);
    object = nullptr;
    if (index == 0 || bReadError) return false;
    if (auto found = indexedObjects.find(index); found != indexedObjects.end()) {
        object = found->second;
        // Inside an object's contents a known object may be taken in as a child; remember where it
        // was, so that damaged data cannot take it along when the new objects are deleted.
        if (nesting > 0) earlierPlaces.emplace_back(object, object->parent);
        return true;
    }
    if (nesting >= MAX_NESTING) {
        setReadError();
        return false;
    }
    ClassRecord* record = nullptr;
    const int32_t classAt = offset();
    doClassID(record);
    // Only object classes that can be created by id; a remote call or a service is no object.
    ZeqBase* created = record && (!mayCreate || mayCreate(record)) ? record->tryCreate<ZeqBase>() : nullptr;
    if (!created) {
        const bool bPlaceKnown = bReadErrorPlaceKnown;
        setReadError();
        if (!bPlaceKnown) {
            noteReadErrorPlace(index, record);
            // Unless the data ended within it, the class itself is what the reader could not take.
            if (!bReadErrorTruncated) {
                readErrorOffset = classAt;
                if ((flags & PACKET_FILEFORM) && classAt + 4 <= size)
                    std::memcpy(&readErrorClassId, buffer + classAt, 4);
            }
        }
        return false;
    }
    if (nesting == 0) earlierPlaces.clear();
    const size_t firstCreated = createdObjects.size();
    createdObjects.push_back(created);
    bind(index, created);
    ++nesting;
    created->netSerialize(*this);
    --nesting;
    bool bRegistered = false;
    const int32_t registeredAt = offset();
    doBool(bRegistered);
    if (bRegistered && bRefuseRegistered && !bReadError) {
        setReadError();
        readErrorOffset = registeredAt;
        readErrorProperty = u"(registered)";
    }
    if (bReadError && !bReadErrorPlaceKnown) noteReadErrorPlace(index, record);
    if (bReadError) {
        if (nesting == 0) discardCreatedFrom(firstCreated);
        return false;
    }
    if (bRegistered) {
        created->netPostReplicate();
        created->netPostReplicateTree();
        // Without a role there is nothing to register with; the object stays local.
        if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(created, 0);
    }
    object = created;
    return true;
}

void ObjectPacket::noteReadErrorPlace(int32_t index, const ClassRecord* record)
{
    bReadErrorPlaceKnown = true;
    readErrorObjectIndex = index;
    readErrorClass = record;
    if (record) readErrorClassId = record->classId;
}

void ObjectPacket::discardCreatedFrom(size_t first)
{
    std::vector<ZeqBase*> doomed(createdObjects.begin() + static_cast<std::ptrdiff_t>(first), createdObjects.end());
    createdObjects.resize(first);
    std::unordered_set<ZeqBase*> doomedSet(doomed.begin(), doomed.end());
    std::erase_if(indexedObjects, [&](const auto& entry) { return doomedSet.count(entry.second) != 0; });
    std::erase_if(boundOrder, [&](ZeqBase* object) { return doomedSet.count(object) != 0; });
    // Objects read before or declared as external that the new ones took in (directly or inside
    // one of their members) go free again instead of dying with them: any such object whose place
    // changed since it was named is taken out of its new list. The first place noted is the one
    // it had before this reference.
    std::unordered_set<ZeqBase*> seen;
    for (auto& [object, formerParent] : earlierPlaces) {
        if (doomedSet.count(object) || !seen.insert(object).second) continue;
        if (object->parent != formerParent && object->parent) object->parent->removeChild(object);
    }
    earlierPlaces.clear();
    // Out of every list, so that deleting one never deletes another with it.
    for (ZeqBase* object : doomed)
        if (BasicLink* parent = object->parent) parent->removeChild(object);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        ZeqBase* object = *it;
        if (object->objectUID > 0 && NetRoleBase::current()) NetRoleBase::current()->unregisterObject(object);
        delete object;
    }
}

void ObjectPacket::doExternalReference(ZeqBase* object)
{
    int32_t index = 0;
    if (bWriting) {
        ZEQ_ASSERT(object != nullptr);
        if (!objectIndices.count(object)) {
            index = nextIndex++;
            objectIndices[object] = index;
        }
        doVarUInt(index);
        return;
    }
    doVarUInt(index);
    if (index != 0 && !bReadError && object && !indexedObjects.count(index)) bind(index, object);
}

void ObjectPacket::postReplicateAll()
{
    if (bReadError) return;
    // A post-replication call may delete other objects of the graph; the references notice.
    std::vector<ObjectRef> guards(boundOrder.size());
    for (size_t i = 0; i < boundOrder.size(); ++i)
        guards[i].set(boundOrder[i]);
    for (auto& guard : guards)
        if (ZeqBase* object = guard.get()) object->netPostReplicate();
    for (auto& guard : guards)
        if (ZeqBase* object = guard.get()) object->netPostReplicateTree();
}
