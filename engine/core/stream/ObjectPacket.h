// ObjectPacket: the packet of whole object graphs (saved games, level files, object clones).
// Objects are numbered in the order the writer meets them; the first reference to an object
// carries its class and contents, later references only its number, so graphs with cycles
// travel and a reader creates every object afresh.
//
//   reference     varuint index: 0 = null; an index not seen before is a first occurrence:
//   first         class (Packet::doClassID), the object's netSerialize, one packed bit that is
//                 set when the object was registered with a network role (objectUID > 0)
//   external      varuint: a new index for an object both sides already hold, or 0 when the
//                 writer had numbered it already
//
// Reading outside data is checked like every Packet read: an unknown class, a class that cannot
// be created or is not an object, nesting deeper than MAX_NESTING, or any damaged value sets the
// read error. A top-level reference whose reading failed yields null, and the objects created
// while reading it are taken out of any list and deleted, so nothing half-read survives.
#pragma once

#include "engine/core/stream/Packet.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class ObjectPacket : public Packet
{
public:
    // First occurrences nested inside one another that a reader follows; deeper is damage.
    static constexpr int MAX_NESTING = 1000;

    // A writing packet; the flags always gain PACKET_OBJECTS.
    explicit ObjectPacket(int32_t flags = 0, int32_t size = -1);
    // A reading packet over a copy of outside bytes.
    ObjectPacket(int32_t flags, const void* data, int32_t count);
    ~ObjectPacket() override;

    bool doPointer2(ZeqBase*& object) override;
    // Numbers an object that writer and reader both hold, without writing it. Both sides must
    // declare the same objects in the same order, before any reference to them.
    void doExternalReference(ZeqBase* object);
    // After reading: netPostReplicate of every object bound (read or declared), then
    // netPostReplicateTree of each, in the order they were bound. Nothing after a read error.
    void postReplicateAll();
    // Every object this packet created by reading, in creation order, except those it deleted
    // again after damaged data. The caller owns them.
    const std::vector<ZeqBase*>& getReadObjects() const { return createdObjects; }

    // A reader that takes only some classes: a class it refuses is damaged data, found before
    // anything of that class is made. Unset: every class that can be created.
    std::function<bool(const ClassRecord* record)> mayCreate;
    // A reader that takes no object registered with a network role: such an object is damaged
    // data, found before it is registered or told it was received.
    bool bRefuseRegistered = false;
    // Where the first read error arose: the innermost object being read (its index in the
    // stream, and its class, or the class id that named no class it could make); -1 and null when
    // the error arose outside any object.
    int32_t readErrorObjectIndex = -1;
    const ClassRecord* readErrorClass = nullptr;
    uint32_t readErrorClassId = 0;

    std::unordered_map<ZeqBase*, int32_t> objectIndices;
    std::unordered_map<int32_t, ZeqBase*> indexedObjects;
    int32_t nextIndex = 1;

private:
    void bind(int32_t index, ZeqBase* object);
    void discardCreatedFrom(size_t first);
    void noteReadErrorPlace(int32_t index, const ClassRecord* record);

    // Bound objects in binding order, so that everything done to them happens in the same order
    // on every machine.
    std::vector<ZeqBase*> boundOrder;
    // Objects created by reading, in creation order, for clean-up after damaged data.
    std::vector<ZeqBase*> createdObjects;
    // Known objects named inside the contents of the top-level reference being read, with the
    // list each was in at that moment.
    std::vector<std::pair<ZeqBase*, BasicLink*>> earlierPlaces;
    int nesting = 0;
};
