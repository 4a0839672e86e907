// The datagrams waiting for a datagram host's service.
#include "engine/net/HeldDatagrams.h"

#include <algorithm>

bool HeldDatagrams::takePlace(const NetAddress& from, Kind kind, uint64_t token, std::optional<NetAddress>& madeWay)
{
    madeWay.reset();
    switch (kind) {
    case REQUEST: {
        // A valid token earns its address and port one place: a sender that replays it takes no more.
        const uint64_t place = static_cast<uint64_t>(from.hostAddress()) << 16 | from.port;
        if (requestPlaces.count(place) != 0 || !takeAddressPlace(from, kind, MAX_REQUESTS_PER_ADDRESS, madeWay))
            return false;
        requestPlaces.insert(place);
        return true;
    }
    case PUBLIC_TOKEN:
        if (publicTokens.size() >= MAX_PUBLIC_TOKENS || isFull()) return false;
        return publicTokens.insert(token).second;
    case ANSWER:
        // A game that sends many answers leaves another game's accept its place.
        return takeAddressPlace(from, kind, MAX_ANSWERS_PER_ADDRESS, madeWay);
    case FOR_LINK:
    case NOTIFY:
        return true;
    }
    return false;
}

bool HeldDatagrams::takeAddressPlace(const NetAddress& from, Kind kind, uint8_t most,
                                     std::optional<NetAddress>& madeWay)
{
    const uint32_t address = from.hostAddress();
    const auto waiting = ofAddress.find(address);
    const uint8_t count = waiting == ofAddress.end() ? 0 : waiting->second;
    if (count >= most) return false;
    if (isFull()) {
        // An address with none waiting takes the place of the newest of its kind of the address with
        // the most, two at least.
        const auto busiest = std::max_element(ofAddress.begin(), ofAddress.end(),
                                              [](const auto& a, const auto& b) { return a.second < b.second; });
        if (count > 0 || busiest == ofAddress.end() || busiest->second < 2) return false;
        for (size_t i = held.size(); i-- > 0 && !madeWay;) {
            const NetAddress at(held[i].packet->address);
            if (held[i].kind != kind || at.hostAddress() != busiest->first) continue;
            requestPlaces.erase(static_cast<uint64_t>(at.hostAddress()) << 16 | at.port);
            --busiest->second;
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
            madeWay = at;
        }
        if (!madeWay) return false;
    }
    ++ofAddress[address];
    return true;
}

void HeldDatagrams::add(const Packet& p, NetConnection* via, Kind kind)
{
    auto copy = std::make_unique<Packet>(p.flags, p.data(), p.getLength());
    p.copyHeaderTo(*copy);
    held.push_back({std::move(copy), via, kind});
}

void HeldDatagrams::clear()
{
    held.clear();
    requestPlaces.clear();
    ofAddress.clear();
    publicTokens.clear();
}
