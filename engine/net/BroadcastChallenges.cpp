// The challenges a datagram host sends by broadcast.
#include "engine/net/BroadcastChallenges.h"

namespace
{

// The turn of an address's searches or of its requests sent straight (above the address's 32 bits),
// and the one a search's challenge leaves its port to follow (above the address and port's 48).
uint64_t turnKey(const NetAddress& to, bool bSearch)
{
    return static_cast<uint64_t>(bSearch ? 1 : 0) << 32 | to.hostAddress();
}

uint64_t followKey(const NetAddress& to)
{
    return uint64_t(1) << 48 | static_cast<uint64_t>(to.hostAddress()) << 16 | to.hostPort();
}

} // namespace

bool BroadcastChallenges::admit(const NetAddress& to, double now, bool bSearch)
{
    if (!bSearch && followed < MAX_PER_TAKE_IN && turns.takeBack(followKey(to), now, FOLLOW)) {
        ++followed;
        return true;
    }
    int32_t& count = taken[bSearch ? 1 : 0];
    if (count >= MAX_PER_TAKE_IN) return false;
    if (!turns.take(turnKey(to, bSearch), now, SPACING)) return false;
    // The request its machine sends straight from that port may follow.
    if (bSearch) turns.take(followKey(to), now, FOLLOW);
    ++count;
    return true;
}
