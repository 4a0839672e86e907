// The datagram host's side of a client that looks for its game: where the answers to its requests
// wait for the service, so that what strangers send cannot push out the game's own.
#include "engine/net/NetHost.h"

#include <algorithm>

bool NetHost::hasAnswerPlace(const NetAddress& from)
{
    // The service empties the queue, and the count goes with it: a client holds nothing else while
    // it has no server, so an empty queue is the first hold after a service.
    if (heldDatagrams.empty()) heldAnswersOfAddress.clear();
    const uint32_t address = from.hostAddress();
    const auto waiting = heldAnswersOfAddress.find(address);
    const uint8_t ofAddress = waiting == heldAnswersOfAddress.end() ? 0 : waiting->second;
    if (ofAddress >= MAX_HELD_ANSWERS_PER_ADDRESS) return false;
    if (heldDatagrams.size() >= MAX_HELD_DATAGRAMS && (ofAddress > 0 || !makeWayForAnswer())) return false;
    ++heldAnswersOfAddress[address];
    return true;
}

bool NetHost::makeWayForAnswer()
{
    const auto busiest = std::max_element(heldAnswersOfAddress.begin(), heldAnswersOfAddress.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    if (busiest == heldAnswersOfAddress.end() || busiest->second < 2) return false;
    for (size_t i = heldDatagrams.size(); i-- > 0;) {
        const HeldDatagram& held = heldDatagrams[i];
        const NetAddress at(held.packet->address);
        if (held.kind != HELD_ANSWER || at.hostAddress() != busiest->first) continue;
        --busiest->second;
        heldDatagrams.erase(heldDatagrams.begin() + static_cast<std::ptrdiff_t>(i));
        noteHeldDropped(at);
        return true;
    }
    return false;
}
