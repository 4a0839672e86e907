// Spare packets of one capacity for a datagram host: every fragment it sends is kept until the peer
// acknowledges it and every block it receives waits for the rest of its message, so without spares
// each datagram would cost a new packet and its buffer. A packet given back is kept for the next
// one, up to a fixed number of spares; past that, and for packets of another capacity, it is freed.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/stream/Packet.h"

#include <cstdint>

class PacketPool
{
public:
    // `capacity`: bytes of every packet made here; `maxSpare`: spares kept at most.
    PacketPool(int32_t capacity, int32_t maxSpare);

    // A writing packet of the pool's capacity, empty, with a fresh header. The caller owns it until
    // it is given back or deleted.
    Packet* take();
    // Takes back a packet that is in no list (it is taken out of its own first): kept as a spare
    // when it has the pool's capacity and fewer than `maxSpare` are kept, else deleted. Null is
    // ignored.
    void give(Packet* packet);

    int32_t capacity() const { return packetCapacity; }
    int32_t maxSpare() const { return spareLimit; }
    int32_t countSpare() const { return spareCount; }
    // Packets made since the pool was, for the tests and the benchmarks: a host that reuses its
    // spares stops making them once its traffic is steady.
    int64_t countMade() const { return made; }

private:
    int32_t packetCapacity;
    int32_t spareLimit;
    int32_t spareCount = 0;
    int64_t made = 0;
    // The spares, linked as children: deleted with the pool.
    ZeqBase spares;
};
