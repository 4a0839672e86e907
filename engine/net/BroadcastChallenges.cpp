// The challenges a datagram host sends by broadcast.
#include "engine/net/BroadcastChallenges.h"

bool BroadcastChallenges::admit(const NetAddress& to, double now, bool bSearch)
{
    int32_t& count = taken[bSearch ? 1 : 0];
    if (count >= MAX_PER_TAKE_IN) return false;
    if (!turns.take(to.hostAddress(), now, SPACING)) return false;
    ++count;
    return true;
}
