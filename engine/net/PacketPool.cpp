// The spare packets of a datagram host.
#include "engine/net/PacketPool.h"

PacketPool::PacketPool(int32_t capacity, int32_t maxSpare) : packetCapacity(capacity), spareLimit(maxSpare) {}

Packet* PacketPool::take()
{
    auto* p = static_cast<Packet*>(spares.getLastChild());
    if (!p) {
        ++made;
        return new Packet(PACKET_NETWORK, packetCapacity);
    }
    spares.removeChild(p);
    --spareCount;
    // What the last user left in the header would otherwise travel with the new datagram.
    p->flags = PACKET_NETWORK;
    p->sender = nullptr;
    p->address = SocketAddressIPv4();
    p->time = 0.0;
    p->sequence = -1;
    p->bMoreFragments = false;
    p->bFromFile = false;
    p->bInProcessClone = false;
    p->pResources = nullptr;
    p->resetToWrite();
    return p;
}

void PacketPool::give(Packet* p)
{
    if (!p) return;
    if (p->capacity != packetCapacity || spareCount >= spareLimit) {
        delete p;
        return;
    }
    if (p->parent) p->parent->removeChild(p);
    spares.addChild(p);
    ++spareCount;
}
