// Senders that left links unopened.
#include "engine/net/UnopenedSenders.h"

#include <algorithm>

// Keeps one last-seen time per sender key in a bounded map: entries age only when looked up, and a
// full map gives up its smallest time before taking a new key.
void UnopenedSenders::remember(uint32_t key, double now)
{
    if (senders.size() >= MAX_SENDERS && !senders.count(key)) {
        const auto oldest = std::min_element(senders.begin(), senders.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
        senders.erase(oldest);
    }
    senders[key] = now;
}

bool UnopenedSenders::isRemembered(uint32_t key, double now) const
{
    const auto it = senders.find(key);
    return it != senders.end() && now - it->second < MEMORY_SECONDS;
}
