// The turns of 65,536 places.
#include "engine/net/TurnTable.h"

void TurnTable::giveBack(uint16_t place)
{
    if (!last.empty()) last[place] = -1.0f;
}

bool TurnTable::take(uint16_t place, double now, double spacing)
{
    if (last.empty()) last.assign(1u << 16, -1.0f);
    float& at = last[place];
    const auto t = static_cast<float>(now);
    if (at >= 0.0f && t >= at && t - at < static_cast<float>(spacing)) return false;
    at = t;
    return true;
}
