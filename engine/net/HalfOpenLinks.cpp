// The links a server accepted whose peers have not opened them.
#include "engine/net/HalfOpenLinks.h"

#include "engine/net/NetSecret.h"

// Keeps the links in a list ordered by accept time and finds them through a hash map from address,
// port and endpoint to list iterators. List nodes never move, so Link pointers and stored
// iterators stay valid while other links come and go. The methods that add, remove or renew a link
// must keep both containers in step.
HalfOpenLinks::HalfOpenLinks() : key(drawSecretKey()) {}

size_t HalfOpenLinks::PlaceHash::operator()(const Place& p) const
{
    uint8_t bytes[16];
    const auto via = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p.via));
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<uint8_t>(p.endpoint >> (8 * i));
        bytes[8 + i] = static_cast<uint8_t>(via >> (8 * i));
    }
    return static_cast<size_t>(sipHash24(key, bytes, sizeof bytes));
}

HalfOpenLinks::Place HalfOpenLinks::placeOf(const NetAddress& address, const NetConnection* via)
{
    return {static_cast<uint64_t>(address.hostAddress()) << 16 | address.hostPort(), via};
}

HalfOpenLinks::Link* HalfOpenLinks::find(const NetAddress& address, const NetConnection* via)
{
    const auto at = byPlace.find(placeOf(address, via));
    return at == byPlace.end() ? nullptr : &*at->second;
}

HalfOpenLinks::Link* HalfOpenLinks::add(const NetAddress& address, NetConnection* via, double now)
{
    if (links.size() >= MOST) return nullptr;
    Link& link = links.emplace_back();
    link.address = address;
    link.via = via;
    link.accepted = now;
    byPlace.emplace(placeOf(address, via), std::prev(links.end()));
    return &link;
}

void HalfOpenLinks::remove(Link* link)
{
    const auto at = byPlace.find(placeOf(link->address, link->via));
    if (at == byPlace.end()) return;
    links.erase(at->second);
    byPlace.erase(at);
}

void HalfOpenLinks::renew(Link* link, double now)
{
    const auto at = byPlace.find(placeOf(link->address, link->via));
    if (at == byPlace.end()) return;
    link->accepted = now;
    // Splicing moves the node without copying it, so the map's iterator stays valid and the front
    // remains the oldest.
    links.splice(links.end(), links, at->second);
}

void HalfOpenLinks::startService()
{
    for (Link& link : links)
        link.heldDatagrams = 0;
}
