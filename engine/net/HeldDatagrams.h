// The datagrams that reach a datagram host between two of its services and wait for the next (they
// may open or end a link, or reach a hook), and the places they take, so that no sender's take
// another's: MOST in all. A connect request challenged straight takes one for its address and port
// and MAX_REQUESTS_PER_ADDRESS for its address, and the first of an address in a full queue takes the
// place of the newest of the address with the most (two at least), so that the ports of a few
// machines cannot keep every other machine's newcomer out; one with a public token, which any
// machine of the network may have earned in an address's name, one for its token, within a share
// of MAX_PUBLIC_TOKENS apart from those; an answer to a client MAX_ANSWERS_PER_ADDRESS for its
// address, as a request does. A link's own datagrams and notify wait beside them (`FOR_LINK`,
// `NOTIFY`), within bounds the host keeps for each link.
#pragma once

#include "engine/core/stream/Packet.h"
#include "engine/net/NetAddress.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class NetConnection;

class HeldDatagrams
{
public:
    static constexpr size_t MOST = 256;
    static constexpr uint8_t MAX_REQUESTS_PER_ADDRESS = 8;
    static constexpr size_t MAX_PUBLIC_TOKENS = 64;
    static constexpr uint8_t MAX_ANSWERS_PER_ADDRESS = 2;

    enum Kind : uint8_t {
        REQUEST,      // a connect request with a valid token challenged straight
        PUBLIC_TOKEN, // a connect request with a valid public token
        ANSWER,       // an accept or refusal with a client's proof from the server it asked
        FOR_LINK,     // a datagram of a half-open link or of a peer that goes at the service
        NOTIFY,       // a disconnect notify with the link's key, from its address and port
    };
    struct Held {
        std::unique_ptr<Packet> packet;
        NetConnection* via;
        Kind kind;
    };

    // Whether a datagram of the kind from `from` (`token`: a request's by broadcast) may wait; its
    // place taken when so (a link's own take none here). The sender of one that made way for it, if
    // any, goes into `madeWay`.
    bool takePlace(const NetAddress& from, Kind kind, uint64_t token, std::optional<NetAddress>& madeWay);
    bool isFull() const { return held.size() >= MOST; }
    // A copy of the datagram waits, in the place taken for it.
    void add(const Packet& p, NetConnection* via, Kind kind);
    // What waits, in the order it came; cleared, with every place, at the service.
    const std::vector<Held>& all() const { return held; }
    void clear();

private:
    bool takeAddressPlace(const NetAddress& from, Kind kind, uint8_t most, std::optional<NetAddress>& madeWay);
    std::vector<Held> held;
    // The address and port (address << 16 | port) of each request waiting; how many requests or
    // answers wait from each address; the public tokens of the requests waiting.
    std::unordered_set<uint64_t> requestPlaces;
    std::unordered_map<uint32_t, uint8_t> ofAddress;
    std::unordered_set<uint64_t> publicTokens;
};
