// The challenges a datagram host sends by broadcast.
#include "engine/net/BroadcastChallenges.h"

bool BroadcastChallenges::admit(const NetAddress& to, double now, bool bSearch)
{
    if (!bSearch && followed < MAX_PER_TAKE_IN && turns.takeBack(TurnTable::Key::searchFollower(to), now, FOLLOW)) {
        ++followed;
        return true;
    }
    int32_t& count = taken[bSearch ? 1 : 0];
    if (count >= MAX_PER_TAKE_IN) return false;
    if (!turns.take(bSearch ? TurnTable::Key::searches(to) : TurnTable::Key::requests(to), now, SPACING)) return false;
    // The request its machine sends straight from that port may follow.
    if (bSearch) turns.take(TurnTable::Key::searchFollower(to), now, FOLLOW);
    ++count;
    return true;
}
