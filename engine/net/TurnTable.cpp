// The turns of a fixed table of senders.
#include "engine/net/TurnTable.h"

#include "engine/net/NetSecret.h"

namespace
{

constexpr size_t PORT_PLACES = size_t(1) << 16;
constexpr size_t ADDRESS_PLACES = size_t(1) << 14;

} // namespace

TurnTable::TurnTable(Keys k) : keys(k), hashKey(k == ADDRESSES ? drawSecretKey() : SipHashKey{}) {}

TurnTable::Turn& TurnTable::place(uint64_t key, double now, double spacing)
{
    if (keys == PORTS) {
        if (turns.empty()) turns.resize(PORT_PLACES);
        return turns[static_cast<size_t>(key % PORT_PLACES)];
    }
    if (turns.empty()) turns.resize(ADDRESS_PLACES);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(key >> (8 * i));
    const uint64_t start = sipHash24(hashKey, bytes, sizeof bytes);
    const auto isOver = [&](const Turn& t) { return t.at < 0.0 || now < t.at || now - t.at >= spacing; };
    Turn* over = nullptr;
    Turn* oldest = nullptr;
    for (int32_t i = 0; i < PROBES; ++i) {
        Turn& t = turns[static_cast<size_t>((start + static_cast<uint64_t>(i)) % ADDRESS_PLACES)];
        if (t.at >= 0.0 && t.key == key) return t;
        if (!over && isOver(t)) over = &t;
        if (!oldest || t.at < oldest->at) oldest = &t;
    }
    return over ? *over : *oldest;
}

void TurnTable::giveBack(uint64_t key)
{
    if (turns.empty()) return;
    Turn& t = place(key, 0.0, 0.0);
    if (t.key == key) t.at = -1.0;
}

bool TurnTable::takeBack(uint64_t key, double now, double within)
{
    if (turns.empty()) return false;
    Turn& t = place(key, now, within);
    if (t.key != key || t.at < 0.0 || now < t.at || now - t.at >= within) return false;
    t.at = -1.0;
    return true;
}

bool TurnTable::take(uint64_t key, double now, double spacing)
{
    Turn& t = place(key, now, spacing);
    if (t.key == key && t.at >= 0.0 && now >= t.at && now - t.at < spacing) return false;
    t = Turn{key, now};
    return true;
}
