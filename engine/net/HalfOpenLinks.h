// A server's links whose accept went out and whose peer has not spoken on them yet. Nobody has
// proved anything on such a link (its requester may be any machine that saw a token go by, asking
// from an address nobody holds), so it holds no place of the game: a place is taken when the first
// datagram with a claim's key opens the link. Each lasts its time to open and no longer, however
// often its address asks again, and none gives way to another before then: when MOST are waiting,
// a new request finds no room and goes unanswered until one of them ends. They are found by their
// address and port through a keyed hash, so that no sender can crowd the lookups of others.
#pragma once

#include "engine/core/text/SipHash.h"
#include "engine/net/LinkClaims.h"
#include "engine/net/NetAddress.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

class NetConnection;

class HalfOpenLinks
{
public:
    // Links waiting at most: far more than requests with a valid token can open within a link's time
    // to open at the rate any one sender is answered, so that the table is full only under a stranger
    // who sends a thousand and more new ones a second.
    static constexpr size_t MOST = 4096;

    struct Link {
        NetAddress address;
        // The endpoint its requester asked through.
        NetConnection* via = nullptr;
        // Engine time of its first accept: it has its time to open from then.
        double accepted = 0.0;
        // This host's key on the link and the peer's id in the game, given in every accept.
        uint32_t serverKey = 0;
        uint32_t clientId = 0;
        // The requests that claim it, each with the key of its own accept.
        LinkClaims claims;
        // Its datagrams waiting for the host's service.
        int32_t heldDatagrams = 0;
    };

    // The hash key is drawn from the system's secure generator; a test may give its own.
    HalfOpenLinks();
    explicit HalfOpenLinks(const SipHashKey& key) : key(key) {}

    Link* find(const NetAddress& address, const NetConnection* via);
    // A new link of the address through `via`, accepted at `now`; null when MOST are waiting.
    Link* add(const NetAddress& address, NetConnection* via, double now);
    void remove(Link* link);
    // The link's time to open starts again at `now`, behind every other.
    void renew(Link* link, double now);
    // The link that has waited longest; null when none waits.
    Link* oldest() { return links.empty() ? nullptr : &links.front(); }
    size_t size() const { return links.size(); }
    // A new service: no datagram of any link waits.
    void startService();

private:
    struct Place {
        uint64_t endpoint = 0;
        const NetConnection* via = nullptr;
        bool operator==(const Place& o) const { return endpoint == o.endpoint && via == o.via; }
    };
    struct PlaceHash {
        SipHashKey key;
        size_t operator()(const Place& p) const;
    };
    static Place placeOf(const NetAddress& address, const NetConnection* via);
    SipHashKey key;
    // In the order they were accepted, which is the order they end in.
    std::list<Link> links;
    std::unordered_map<Place, std::list<Link>::iterator, PlaceHash> byPlace{0, PlaceHash{key}};
};
