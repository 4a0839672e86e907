// The challenges a datagram host sends by broadcast.
#include "engine/net/BroadcastChallenges.h"

bool BroadcastChallenges::admit(const NetAddress& to, double now, bool bSearch)
{
    int32_t& count = taken[bSearch ? 1 : 0];
    if (count >= MAX_PER_TAKE_IN) return false;
    const uint64_t key = static_cast<uint64_t>(bSearch ? 1 : 0) << 32 | to.hostAddress();
    if (!turns.take(key, now, SPACING)) return false;
    ++count;
    return true;
}
