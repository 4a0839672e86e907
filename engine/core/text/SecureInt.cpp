// Masks come from a generator of their own: they need no agreement between peers and must not
// advance any generator that peers or the game's local draws depend on.
#include "engine/core/text/SecureInt.h"

#include "engine/core/stream/Packet.h"

namespace
{
uint32_t nextMask()
{
    static uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&state));
    // xorshift32: never reaches 0 from a non-zero start.
    if (state == 0) state = 0x6D2B79F5u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
} // namespace

void SecureInt::set(int32_t value)
{
    mask = nextMask();
    masked = static_cast<uint32_t>(value) ^ mask;
}

void SecureInt::netSerialize(Packet& packet)
{
    int32_t value = get();
    packet.doVarInt(value);
    if (packet.isReading()) set(value);
}
