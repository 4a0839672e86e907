// The turns of a fixed table of senders.
#include "engine/net/TurnTable.h"

#include "engine/net/NetSecret.h"

// Each key hashes to a run of PROBES neighbouring places, and both take and takeBack go through
// place to find its turn there. place may hand back a place that holds another key's turn, so both
// compare the key before trusting the time.
TurnTable::TurnTable() : hashKey(drawSecretKey()) {}

TurnTable::Turn& TurnTable::place(const Key& key, double now, double spacing)
{
    if (turns.empty()) turns.resize(PLACES);
    // Written byte by byte, so neither padding nor the machine's byte order enters the hash.
    const uint8_t bytes[7] = {key.what,
                              static_cast<uint8_t>(key.address),
                              static_cast<uint8_t>(key.address >> 8),
                              static_cast<uint8_t>(key.address >> 16),
                              static_cast<uint8_t>(key.address >> 24),
                              static_cast<uint8_t>(key.port),
                              static_cast<uint8_t>(key.port >> 8)};
    const uint64_t start = sipHash24(hashKey, bytes, sizeof bytes);
    const auto isOver = [&](const Turn& t) { return t.at < 0.0 || now < t.at || now - t.at >= spacing; };
    Turn* over = nullptr;
    Turn* oldest = nullptr;
    for (int32_t i = 0; i < PROBES; ++i) {
        Turn& t = turns[static_cast<size_t>((start + static_cast<uint64_t>(i)) % PLACES)];
        // The key's own turn wins over a finished one met earlier, so the search goes on after
        // finding a free place.
        if (t.at >= 0.0 && t.key == key) return t;
        if (!over && isOver(t)) over = &t;
        if (!oldest || t.at < oldest->at) oldest = &t;
    }
    return over ? *over : *oldest;
}

bool TurnTable::takeBack(const Key& key, double now, double within)
{
    if (turns.empty()) return false;
    Turn& t = place(key, now, within);
    // Without this check, another key's turn could be given back.
    if (!(t.key == key) || t.at < 0.0 || now < t.at || now - t.at >= within) return false;
    t.at = -1.0;
    return true;
}

bool TurnTable::take(const Key& key, double now, double spacing)
{
    Turn& t = place(key, now, spacing);
    // With a spacing of 1, a turn at 10.0 refuses 10.4 and allows 11.0. A refusal leaves the old
    // time, so asking often does not lengthen the wait.
    if (t.key == key && t.at >= 0.0 && now >= t.at && now - t.at < spacing) return false;
    t = Turn{key, now};
    return true;
}
