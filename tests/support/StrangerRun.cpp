// The stranger's rows: the network, the flood or the thief, and what each row must show.
#include "support/StrangerRun.h"

#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/NetSecret.h"
#include "engine/net/Node.h"
#include "engine/net/Requester.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetDatagrams.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace testsupport::stranger
{

namespace
{

// The host's network, 10.20.0.0/16; the players and the newcomer are neighbours the host's machine
// has resolved, as are the flooder and the forged neighbours.
constexpr uint32_t HOST_ADDRESS = testsupport::LAN_HOST;
constexpr uint32_t NETWORK_MASK = testsupport::LAN_MASK;
constexpr uint32_t PLAYER_ADDRESS = testsupport::LAN_PLAYER;
constexpr uint32_t NEWCOMER_ADDRESS = testsupport::LAN_NEWCOMER;
constexpr uint32_t LEAVER_ADDRESS = 0x0A140004u;
constexpr uint32_t FLOODER_ADDRESS = testsupport::LAN_FLOODER;
constexpr uint32_t NEIGHBOUR_RANGE = 0x0A141000u;
constexpr uint32_t NEIGHBOURS = 38;
// Proven senders: each port of each address earned its token.
constexpr uint32_t PROVEN_RANGE = 0x0A142000u;
constexpr uint32_t PROVEN_ADDRESSES = 40;
constexpr uint32_t PROVEN_PORTS = 8;
// Addresses of the host's network that no machine holds: answers to them wait in the host's send
// buffer (the emulated network keeps what nobody takes for a second).
constexpr uint32_t UNRESOLVED_RANGE = 0x0A148000u;
constexpr uint32_t UNRESOLVED_SIZE = 1u << 15;
constexpr uint32_t UNRESOLVED_24 = 0x0A14C800u;
// A wide range behind a router, 10.64.0.0/11.
constexpr uint32_t ROUTED_RANGE = 0x0A400000u;
constexpr uint32_t ROUTED_SIZE = 1u << 21;
// A newcomer the host's machine has never heard: its search is a broadcast.
constexpr uint32_t FRESH_NEWCOMER_ADDRESS = 0x0A140077u;
constexpr uint16_t NEWCOMER_PORT = 6000;
// The host's other network, 10.21.0.0/16, and a /24 of it that nobody holds, whose addresses have
// the last 16 bits of the host's network's addresses (10.21.0.119 those of the fresh newcomer).
constexpr uint32_t OTHER_NETWORK = 0x0A150000u;
constexpr uint32_t OTHER_24 = 0x0A150000u;
// Ports of its own from which a stranger asks in the newcomer's name, and its proof there.
constexpr uint16_t THIEF_PORT = 7101;
constexpr uint64_t THIEF_PROOF = 0x7E1F7E1F7E1F7E1Full;
// Seconds for which the stranger earns public tokens before the newcomer asks, and seconds
// between two of its requests with them (from the newcomer's port, as seldom as a newcomer asks, so
// that what it asks is answered: the name is what it takes).
constexpr double THIEF_FIRST = 3.0;
constexpr double THIEF_EVERY = 0.05;
constexpr double THIEF_OWN_PORT_EVERY = 0.5;
constexpr uint16_t FLOODER_PORT = 7000;
// Unused addresses of the host's network from which a stranger asks, each from a port of its own
// and with a proof of its own, and how many requests without a token a second it sends in all; it
// earns its tokens for this long before the newcomer asks.
constexpr uint32_t SQUATTED_RANGE = 0x0A14A000u;
constexpr uint16_t SQUATTER_PORTS = 20000;
constexpr uint64_t SQUATTER_PROOFS = 0x5A5A000000000000ull;
constexpr double SQUATTER_ASKS_LEAST = 100.0;
constexpr double SQUATTERS_FIRST = 3.0;
// What the host promises any one sender at most: challenges a take-in to an address, or a port of
// its own machine; answers to an address that proved itself, at once and a second; answers waiting
// for neighbours' addresses in all; challenges by broadcast a take-in.
constexpr int64_t ANSWERS_A_TAKE_IN = 4;
constexpr int64_t PROVEN_ANSWERS_AT_ONCE = 8;
constexpr double PROVEN_ANSWERS_A_SECOND = 4.0;
constexpr int64_t WAITING_FOR_ADDRESSES = 64;
constexpr int64_t BROADCASTS_A_TAKE_IN = 8;
// The test hosts' version, and an older one that they refuse.
constexpr double CURRENT_VERSION = 0.01;
constexpr double OLDER_VERSION = 0.009;
// The newcomer asks in the frame after a service, four times a second; the flood lasts this long.
constexpr double FIRST_ASK = 31 * FRAME;
constexpr double ASK_EVERY = 0.25;
constexpr double RUN_SECONDS = 2.5;
// Seconds for which senders that are let in and never open their links have asked when the newcomer
// first asks: their links have ended unopened and been accepted again.
constexpr double REPLAYERS_FIRST = 6.0;

bool searchesNeverHeard(const Row& row)
{
    return !row.bDirect && (row.kind == Stranger::UNRESOLVED_24 || row.bSearchesNeverHeard);
}

// The stranger's sources, one endpoint each: what the host answers each of them is counted.
std::vector<NetAddress> sources(const Row& row)
{
    std::vector<NetAddress> out;
    switch (row.kind) {
    case Stranger::SLOW_TOKENS:
        for (int i = 0; i < row.rate; ++i)
            out.emplace_back(FLOODER_ADDRESS + static_cast<uint32_t>(i % row.addresses),
                             static_cast<uint16_t>(FLOODER_PORT + i));
        break;
    case Stranger::ONE_SOCKET:
        out.emplace_back(FLOODER_ADDRESS, FLOODER_PORT);
        break;
    case Stranger::NEIGHBOURS:
        for (uint32_t i = 0; i < NEIGHBOURS; ++i)
            out.emplace_back(NEIGHBOUR_RANGE + i, FLOODER_PORT);
        break;
    case Stranger::THIS_MACHINE:
        out.emplace_back(HOST_ADDRESS, FLOODER_PORT);
        for (uint32_t i = 1; i < 256; ++i)
            out.emplace_back(NetAddress::LOCALHOST - 1 + i, FLOODER_PORT);
        break;
    case Stranger::PROVEN_SENDERS:
    case Stranger::REPLAYERS:
        for (uint32_t i = 0; i < PROVEN_ADDRESSES * PROVEN_PORTS; ++i)
            out.emplace_back(PROVEN_RANGE + i / PROVEN_PORTS, static_cast<uint16_t>(FLOODER_PORT + i % PROVEN_PORTS));
        break;
    case Stranger::LEAVER:
    case Stranger::UNRESOLVED:
    case Stranger::UNRESOLVED_24:
    case Stranger::REFUSED_FIRST:
    case Stranger::ROUTED:
        break;
    case Stranger::UNUSED_ONE:
        out.emplace_back(UNRESOLVED_RANGE + 7, FLOODER_PORT);
        break;
    case Stranger::MACHINE_PORTS:
        for (uint16_t i = 0; i < 64; ++i)
            out.emplace_back(NetAddress::LOCALHOST, static_cast<uint16_t>(FLOODER_PORT + i));
        break;
    case Stranger::PUBLIC_TOKENS:
        for (uint16_t i = 0; i < 2; ++i)
            out.emplace_back(FRESH_NEWCOMER_ADDRESS, static_cast<uint16_t>(THIEF_PORT + i));
        break;
    case Stranger::UNOPENED_LINKS:
        for (int i = 0; i < row.addresses; ++i)
            out.emplace_back(SQUATTED_RANGE + static_cast<uint32_t>(i), static_cast<uint16_t>(SQUATTER_PORTS + i));
        break;
    case Stranger::TOKENS_OWN_PORT:
    case Stranger::OTHER_NETWORK_24:
        break;
    }
    return out;
}

uint64_t squatterProof(size_t i)
{
    return SQUATTER_PROOFS + i;
}

struct Result {
    double firstAsk = -1.0;
    double accepted = -1.0;
    // When the host had the newcomer's link open.
    double joined = -1.0;
    size_t playerHeard = 0;
    int ticks = 0;
    int64_t takeIns = 0;
    int64_t sent = 0;
    // What the host sent each address of the stranger's (this machine's as one).
    std::map<uint64_t, int64_t> answersTo;
    // Services of the host from the leaver's going until it had seen him go (-1: never).
    int servicesToSeeLeaver = -1;
    int64_t challenges = 0;
    int64_t broadcastChallenges = 0;
    // Requests the stranger sent straight with the tokens of its searches' challenges.
    int64_t followed = 0;
};

class StrangerRun
{
public:
    StrangerRun(testsupport::NetTestEngine& e, const Row& r)
        : engine(e), row(r), group(e, r.kind == Stranger::LEAVER ? 2 : 1, 3), from(sources(r))
    {
        engine.network().setInterfaceLister([] {
            return std::vector<platform::InterfaceAddress>{
                {NetAddress::LOCALHOST, 0xFF000000u}, {HOST_ADDRESS, NETWORK_MASK}, {OTHER_NETWORK | 1, NETWORK_MASK}};
        });
        engine.network().setNeighbourLister([] {
            std::vector<uint32_t> resolved{PLAYER_ADDRESS, NEWCOMER_ADDRESS, LEAVER_ADDRESS};
            for (uint32_t i = 0; i < 8; ++i)
                resolved.push_back(FLOODER_ADDRESS + i);
            for (uint32_t i = 0; i < NEIGHBOURS; ++i)
                resolved.push_back(NEIGHBOUR_RANGE + i);
            for (uint32_t i = 0; i < PROVEN_ADDRESSES; ++i)
                resolved.push_back(PROVEN_RANGE + i);
            return resolved;
        });
        group.client(0).connection->address = NetAddress(PLAYER_ADDRESS, 5000);
        if (row.kind == Stranger::LEAVER) group.client(1).connection->address = NetAddress(LEAVER_ADDRESS, 5000);
        connected = group.connectAll();
        newcomer = makeHost(false, u"Newcomer", 1);
        const bool bNeverHeard = row.bDirect || searchesNeverHeard(row);
        newcomer->connection->address = NetAddress(row.bNewcomerHere ? HOST_ADDRESS
                                                   : bNeverHeard     ? FRESH_NEWCOMER_ADDRESS
                                                                     : NEWCOMER_ADDRESS,
                                                   NEWCOMER_PORT);
        stranger = std::make_unique<NetConnection>(NetAddress(NetAddress::LOCALHOST, 0));
        if (row.hostSendBuffer > 0) group.server().connection->sendBuffer = row.hostSendBuffer;
    }

    bool connected = false;

    // Another machine by its address, a program of the host's machine by its port.
    static uint64_t senderKey(const NetAddress& a) { return Requester::sender(a).value; }

    // Sends one request from the source, with its token where it has one (and a proof with it).
    void request(const NetAddress& source, uint64_t token, double version, uint64_t proof = 0)
    {
        stranger->address = source;
        Datagram d;
        d.connect(u"KZ5", version, u"Mallory");
        if (token || proof) d.token(token);
        if (proof) d.token(proof);
        stranger->sendRaw(d.p, group.server().connection->address);
    }

    // The stranger who sees every broadcast: whatever reaches the newcomer's port it reads on the way
    // (and passes on), keeping the tokens of challenges by broadcast: those its own proof's tag says
    // are its own, and the newcomer's. Then it asks in the newcomer's name, from the newcomer's port
    // or from ports of its own: without a token until it has earned one there, and with every token
    // it holds, each time.
    // Seconds in which the thief earns its tokens before the newcomer asks: one a second for each of
    // its proofs (the address's turn of a challenge by broadcast), and a second to spare.
    double thiefEarns() const
    {
        return row.kind == Stranger::TOKENS_OWN_PORT ? std::max(THIEF_FIRST, row.thiefProofs + 1.0) : THIEF_FIRST;
    }

    static uint64_t thiefProof(size_t k) { return THIEF_PROOF + k; }

    void thieve(double t)
    {
        bool bReadNewcomers = false;
        if (row.kind == Stranger::TOKENS_OWN_PORT) {
            owned.resize(static_cast<size_t>(row.thiefProofs));
            const NetAddress port(FRESH_NEWCOMER_ADDRESS, NEWCOMER_PORT);
            SocketAddressIPv4 sender;
            char buffer[2048];
            int32_t length = 0;
            uint32_t destination = 0;
            std::vector<std::tuple<NetAddress, NetAddress, std::string>> seen;
            while (engine.network().receiveEmulatedPacket(sender, buffer, sizeof buffer, length, port, &destination))
                seen.emplace_back(NetAddress(sender), NetAddress(destination, NEWCOMER_PORT),
                                  std::string(buffer, static_cast<size_t>(length)));
            for (const auto& [source, to, bytes] : seen) {
                engine.network().sendEmulatedPacket(bytes.data(), static_cast<int32_t>(bytes.size()), source, to);
                const uint64_t token = NetHostFixture::challengeToken(bytes);
                if (token == 0 || to.hostAddress() == FRESH_NEWCOMER_ADDRESS) continue;
                bool bOwn = false;
                for (size_t k = 0; k < owned.size(); ++k)
                    if (NetHostFixture::challengeProof(bytes) == tokenTag(thiefProof(k), token)) {
                        owned[k] = token;
                        bOwn = true;
                    }
                if (!bOwn && std::find(read.begin(), read.end(), token) == read.end()) {
                    read.push_back(token);
                    bReadNewcomers = true;
                }
            }
            // It sends in the frame after it read the challenge, as the newcomer's request reaches the host.
            const bool bNow = bBurstNext;
            bBurstNext = bReadNewcomers && row.thiefProofs > 1;
            return thieveAtOwnPort(t, bNow);
        }
        if (t < nextTheft) return;
        nextTheft += THIEF_EVERY;
        tokens.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i) {
            // Its requests without a token take the address's turn of a challenge by broadcast, which
            // the newcomer needs: it earns its tokens before he asks, and asks with them after.
            if (tokens[i] == 0 && t < THIEF_FIRST) request(from[i], 0, CURRENT_VERSION, THIEF_PROOF);
            if (tokens[i] != 0) request(from[i], tokens[i], CURRENT_VERSION, THIEF_PROOF);
            for (uint64_t token : read)
                request(from[i], token, CURRENT_VERSION, THIEF_PROOF);
        }
    }

    // From the newcomer's own port: it earns a token under each of its proofs, one after another,
    // then asks with each, and with every token of the newcomer's it read (under its first proof).
    void thieveAtOwnPort(double t, bool bNow)
    {
        if (t < nextTheft && !bNow) return;
        if (t >= nextTheft) nextTheft += t >= thiefEarns() ? THIEF_OWN_PORT_EVERY : THIEF_EVERY;
        const NetAddress port(FRESH_NEWCOMER_ADDRESS, NEWCOMER_PORT);
        for (size_t k = 0; k < owned.size(); ++k) {
            if (owned[k] != 0) {
                request(port, owned[k], CURRENT_VERSION, thiefProof(k));
            } else if (t < thiefEarns() && (k == 0 || owned[k - 1] != 0)) {
                request(port, 0, CURRENT_VERSION, thiefProof(k));
            }
        }
        for (uint64_t token : read)
            request(port, token, CURRENT_VERSION, THIEF_PROOF);
    }

    // Each search the stranger forged is answered by broadcast, if at all, in the frame it reached
    // the host: its port asks straight with the token, as a searching copy does.
    void followSearches(Result& out)
    {
        for (const NetAddress& searcher : searchers) {
            stranger->address = searcher;
            for (const std::string& answer : NetHostFixture::drain(*stranger)) {
                const uint64_t token = NetHostFixture::challengeToken(answer);
                if (token == 0) continue;
                request(searcher, token, CURRENT_VERSION, THIEF_PROOF);
                ++out.followed;
            }
        }
        searchers.clear();
    }

    static bool isNotify(const std::string& bytes)
    {
        Packet p(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
        uint32_t marker = 0, type = 0;
        p.doInt32(marker);
        p.doInt32(type);
        return !p.hasReadError() && marker == NetHost::MARKER && type == NetHost::DISCONNECT_NOTIFY;
    }

    // What waits for each source is taken off the network and counted; challenges give tokens.
    void collect(Result& out)
    {
        if (row.kind == Stranger::UNOPENED_LINKS) return collectBroadcasts();
        for (size_t i = 0; i < from.size(); ++i) {
            stranger->address = from[i];
            for (const std::string& answer : NetHostFixture::drain(*stranger)) {
                ++out.answersTo[senderKey(from[i])];
                const uint64_t token = NetHostFixture::challengeToken(answer);
                // A stranger who forges the newcomer's address sees only what goes by broadcast (whose
                // tag it tells from its own proof), never what goes to that address.
                const bool bSeen = row.kind != Stranger::PUBLIC_TOKENS ||
                                   NetHostFixture::challengeProof(answer) == tokenTag(THIEF_PROOF, token);
                if (token && bSeen) tokens[i] = token;
            }
        }
    }

    // Nothing that goes to an unused address reaches anybody: the stranger reads only what the host
    // broadcasts to each of its ports, and keeps each token whose tag its address's proof made.
    void collectBroadcasts()
    {
        for (size_t i = 0; i < from.size(); ++i) {
            stranger->address = NetAddress(FLOODER_ADDRESS, from[i].hostPort());
            for (const std::string& answer : NetHostFixture::drain(*stranger)) {
                const uint64_t token = NetHostFixture::challengeToken(answer);
                if (token && NetHostFixture::challengeProof(answer) == tokenTag(squatterProof(i), token))
                    tokens[i] = token;
            }
        }
    }

    // The squatters' requests of one frame: without a token from each address in turn, and the
    // tokens it read replayed from their addresses in turn.
    void squat(Result& out)
    {
        // A hundred a second, and each address at least once a second, so that each has its turn.
        const double asks = std::max(SQUATTER_ASKS_LEAST, static_cast<double>(from.size()));
        for (squatterOwed += asks * FRAME; squatterOwed >= 1.0; squatterOwed -= 1.0, ++out.sent) {
            const size_t i = nextSquatter++ % from.size();
            request(from[i], 0, CURRENT_VERSION, squatterProof(i));
        }
        for (owedReplays += row.rate * FRAME; owedReplays >= 1.0; owedReplays -= 1.0) {
            for (size_t tries = 0; tries < from.size(); ++tries) {
                const size_t i = nextReplay++ % from.size();
                if (tokens[i] == 0) continue;
                request(from[i], tokens[i], CURRENT_VERSION, squatterProof(i));
                ++out.sent;
                break;
            }
        }
    }

    Result run()
    {
        Result out;
        RecordingHost& server = group.server();
        RecordingHost& player = group.client(0);
        const size_t heardBefore = player.messages.size();
        tokens.assign(from.size(), 0);
        if (row.bVictim) leaveALinkUnopened();
        // Proven senders earn their tokens first, as anyone who receives at its address can.
        if (row.kind == Stranger::SLOW_TOKENS || row.kind == Stranger::PROVEN_SENDERS ||
            row.kind == Stranger::REPLAYERS) {
            for (const NetAddress& source : from) {
                request(source, 0, CURRENT_VERSION);
                server.receiveDatagrams();
                collect(out);
            }
            for (uint64_t t : tokens)
                EXPECT_NE(t, 0u) << "each sender earned a token";
            out.answersTo.clear();
        }
        const double version = row.kind == Stranger::PROVEN_SENDERS ? OLDER_VERSION : CURRENT_VERSION;
        double ownedBroadcasts = 0.0;
        const bool bThief = row.kind == Stranger::PUBLIC_TOKENS || row.kind == Stranger::TOKENS_OWN_PORT;
        const double before = row.kind == Stranger::REPLAYERS        ? REPLAYERS_FIRST
                              : row.kind == Stranger::UNOPENED_LINKS ? SQUATTERS_FIRST
                              : bThief                               ? thiefEarns()
                                                                     : 0.0;
        double owed = 0.0, nextAsk = FIRST_ASK + before, slowOwed = 1.0;
        size_t nextSlow = 0;
        size_t next = 0;
        uint32_t draw = 0x9E3779B9u;
        const int64_t challengesBefore = server.challengesSent;
        const int64_t broadcastsBefore = server.broadcastChallenges;
        int leaveFrame = -1, servicesSinceLeave = 0;
        int refusedFrame = -1;
        const int frames = static_cast<int>((RUN_SECONDS + before) / FRAME);
        for (int frame = 1; frame <= frames; ++frame) {
            const double t = frame * FRAME;
            if (row.kind == Stranger::SLOW_TOKENS) {
                // Each socket asks with its token once a second, one after another over the second.
                for (slowOwed += static_cast<double>(from.size()) * FRAME; slowOwed >= 1.0;
                     slowOwed -= 1.0, ++out.sent) {
                    const size_t i = nextSlow++ % from.size();
                    request(from[i], tokens[i], version);
                }
            } else if (row.kind == Stranger::UNOPENED_LINKS) {
                squat(out);
            } else if (row.kind != Stranger::LEAVER) {
                owed += row.rate * FRAME;
                for (; owed >= 1.0; owed -= 1.0, ++out.sent) {
                    if (row.kind == Stranger::UNRESOLVED || row.kind == Stranger::UNRESOLVED_24 ||
                        row.kind == Stranger::ROUTED || row.kind == Stranger::OTHER_NETWORK_24 || bThief) {
                        draw = draw * 1664525u + 1013904223u;
                        const uint32_t address =
                            row.kind == Stranger::UNRESOLVED         ? UNRESOLVED_RANGE + (draw >> 11) % UNRESOLVED_SIZE
                            : row.kind == Stranger::ROUTED           ? ROUTED_RANGE + (draw >> 11) % ROUTED_SIZE
                            : row.kind == Stranger::OTHER_NETWORK_24 ? OTHER_24 + 2 + (draw >> 11) % 253
                                                                     : UNRESOLVED_24 + 1 + (draw >> 11) % 254;
                        request(NetAddress(address, static_cast<uint16_t>(1024 + (draw & 0x3FF))), 0, version);
                        continue;
                    }
                    const size_t i = next++ % from.size();
                    const bool bProven = row.kind == Stranger::PROVEN_SENDERS || row.kind == Stranger::REPLAYERS;
                    request(from[i], bProven ? tokens[i] : 0, version);
                }
            }
            for (ownedBroadcasts += row.broadcasts * FRAME; ownedBroadcasts >= 1.0; ownedBroadcasts -= 1.0) {
                draw = draw * 1664525u + 1013904223u;
                stranger->address = NetAddress(UNRESOLVED_24 + 1 + (draw >> 11) % 254, 1024 + (draw & 0x3FF));
                Datagram d;
                d.connect(u"KZ5", version, u"Mallory");
                stranger->sendRaw(d.p, NetAddress(NetAddress::BROADCAST, server.connection->address.hostPort()));
                if (row.bFollowsSearches) searchers.push_back(stranger->address);
            }
            if (t >= nextAsk && !newcomer->firstNode()) {
                if (out.firstAsk < 0.0) out.firstAsk = t;
                const NetAddress game = server.connection->address;
                const bool bSearch = searchesNeverHeard(row);
                newcomer->sendConnectRequest(bSearch ? NetAddress(NetAddress::BROADCAST, game.hostPort()) : game);
                nextAsk += ASK_EVERY;
                // The host answers the first request in this frame, and the system refuses that
                // answer: the host's send buffer has no room for it then.
                if (row.kind == Stranger::REFUSED_FIRST && refusedFrame < 0) {
                    refusedFrame = frame;
                    server.connection->sendBuffer = 1;
                }
            } else if (frame == refusedFrame + 1) {
                server.connection->sendBuffer = NetConnection::SOCKET_SEND_BUFFER;
            }
            // The second player leaves in the frame after a service; the first two datagrams he
            // sends the host are lost.
            if (row.kind == Stranger::LEAVER && frame == 2 * FRAMES_PER_TICK + 1) {
                leaveFrame = frame;
                const NetAddress leaver = group.client(1).connection->address;
                group.destroy(group.client(1));
                // What else waits for the host goes on, behind.
                std::vector<std::pair<NetAddress, std::string>> others;
                int lost = 0;
                SocketAddressIPv4 sender;
                char buffer[2048];
                int32_t length = 0;
                while (lost < 2 && engine.network().receiveEmulatedPacket(sender, buffer, sizeof buffer, length,
                                                                          server.connection->address)) {
                    const std::string bytes(buffer, static_cast<size_t>(length));
                    if (NetAddress(sender) == leaver && isNotify(bytes)) {
                        ++lost;
                    } else {
                        others.emplace_back(NetAddress(sender), bytes);
                    }
                }
                for (const auto& [source, bytes] : others)
                    engine.network().sendEmulatedPacket(bytes.data(), static_cast<int32_t>(bytes.size()), source,
                                                        server.connection->address);
            }
            const int64_t broadcastsSeen = server.broadcastChallenges;
            group.frame(frame);
            if (bThief) thieve(t);
            if (row.bFollowsSearches) followSearches(out);
            if (row.bForgesChallenges && server.broadcastChallenges > broadcastsSeen) {
                draw = draw * 1664525u + 1013904223u;
                stranger->address = server.connection->address;
                Datagram forged;
                forged.challenge(0x5EED000000000000ull | draw, 0);
                stranger->sendRaw(forged.p, newcomer->connection->address);
            }
            if (frame % FRAMES_PER_TICK == 0) {
                ++out.ticks;
                if (leaveFrame >= 0 && out.servicesToSeeLeaver < 0) {
                    ++servicesSinceLeave;
                    if (server.getNumNodes() == 1 + (newcomer->firstNode() ? 1 : 0))
                        out.servicesToSeeLeaver = servicesSinceLeave;
                }
            }
            testsupport::newcomerFrame(*newcomer, frame % FRAMES_PER_TICK == 1);
            ++out.takeIns;
            if (out.accepted < 0.0 && newcomer->firstNode()) out.accepted = t;
            if (out.joined < 0.0 && newcomer->hostUID != 0 && server.findNode(newcomer->hostUID)) out.joined = t;
            collect(out);
        }
        out.playerHeard = player.messages.size() - heardBefore;
        out.challenges = server.challengesSent - challengesBefore;
        out.broadcastChallenges = server.broadcastChallenges - broadcastsBefore;
        return out;
    }

    // The newcomer's address and port earn a token and are let in, the accept is lost, and the
    // half-open link ends unopened.
    void leaveALinkUnopened()
    {
        RecordingHost& server = group.server();
        stranger->address = newcomer->connection->address;
        request(stranger->address, 0, CURRENT_VERSION);
        server.receiveDatagrams();
        const auto challenge = NetHostFixture::drain(*stranger);
        ASSERT_EQ(challenge.size(), 1u);
        request(stranger->address, NetHostFixture::challengeToken(challenge[0]), CURRENT_VERSION);
        server.service();
        ASSERT_EQ(server.halfOpenLinks().size(), 1u) << "accepted";
        NetHostFixture::drain(*stranger);
        group.runUntil([&] { return server.halfOpenLinks().size() == 0; }, NetHost::HALF_OPEN_SECONDS + 1.0);
        ASSERT_EQ(server.halfOpenLinks().size(), 0u) << "the link ended unopened";
    }

    testsupport::NetTestEngine& engine;
    const Row& row;
    NetTestGroup group;
    std::vector<NetAddress> from;
    std::vector<uint64_t> tokens;
    // The thief's next request, the tokens it earned at the newcomer's port under each of its proofs,
    // and the newcomer's tokens it read.
    double nextTheft = 0.0;
    std::vector<uint64_t> owned;
    std::vector<uint64_t> read;
    bool bBurstNext = false;
    // The squatters' requests owed, and whose turn is next.
    double squatterOwed = 0.0, owedReplays = 0.0;
    size_t nextSquatter = 0, nextReplay = 0;
    std::unique_ptr<RecordingHost> newcomer;
    std::unique_ptr<NetConnection> stranger;
    // The searches the stranger forged in this frame.
    std::vector<NetAddress> searchers;
};

// What a host refused of its input: datagrams of no link of its, or not from its peer.
int64_t refusedInput(const NetHostCounts& c)
{
    return c.malformedDatagrams + c.foreignDatagrams + c.refusedNotifies + c.strayDatagrams + c.wrongKeyDatagrams;
}

} // namespace

void runRow(const Row& row)
{
    // The players and the newcomer of every row take the same addresses, where the last row's
    // host sent its notifies as it went: on a network of the row's own, nothing of an earlier
    // row (those notifies, datagrams still queued) reaches this one.
    testsupport::NetTestEngine engine("nethost-stranger");
    StrangerRun run(engine, row);
    ASSERT_TRUE(run.connected);
    const Result r = run.run();
    RecordingHost& server = run.group.server();
    RecordingHost& player = run.group.client(0);
    EXPECT_GE(r.accepted, r.firstAsk);
    if (row.bFollowsSearches) {
        EXPECT_GT(r.followed, 0) << "the stranger followed its searches";
    }
    // A newcomer never heard who asks straight amid requests from unused addresses of the host's
    // network is challenged by broadcast (a /24's addresses and he each once a second).
    const double within = row.bDirect ? 1.0 : 10 * FRAMES_PER_TICK * FRAME;
    EXPECT_LE(r.accepted, r.firstAsk + within) << "the newcomer accepted within ten ticks, or a second";
    EXPECT_GE(r.joined, r.accepted) << "his link opened";
    EXPECT_LE(r.joined, r.firstAsk + within) << "the newcomer's link open within ten ticks, or a second";
    // Once in, he stays: nothing that came after his accept ended his link.
    EXPECT_NE(run.newcomer->firstNode(), nullptr);
    EXPECT_EQ(run.newcomer->disconnected, std::vector<std::string>{});
    EXPECT_NE(run.newcomer->hostUID != 0 ? server.findNode(run.newcomer->hostUID) : nullptr, nullptr);
    EXPECT_EQ(run.newcomer->failures, std::vector<std::string>{}) << "the newcomer refused nothing";
    // Every answer the newcomer's own requests drew counted: none came back after its proof had gone.
    // (A stranger who asks from his port, or answers in the host's name, draws answers he ignores.)
    if (row.kind != Stranger::TOKENS_OWN_PORT && !row.bForgesChallenges) {
        EXPECT_EQ(run.newcomer->unprovenAnswers, 0);
    }
    EXPECT_NE(server.findNode(player.hostUID), nullptr) << "the player keeps his link";
    EXPECT_GE(r.playerHeard, static_cast<size_t>(r.ticks * 9 / 10)) << "the host's messages reach its player";
    EXPECT_EQ(server.connection->failedSends, row.kind == Stranger::REFUSED_FIRST ? 1 : 0);
    EXPECT_EQ(refusedInput(player), 0) << "only its host reaches the player";
    // Bar the notify of the link it left unopened, which it holds no more (and those of the links
    // the stranger left unopened from his port).
    EXPECT_EQ(refusedInput(*run.newcomer) - (row.kind == Stranger::TOKENS_OWN_PORT ? run.newcomer->refusedNotifies : 0),
              row.bVictim ? 1 : 0)
        << "only the host it asks reaches the newcomer";
    if (row.kind == Stranger::PUBLIC_TOKENS || row.kind == Stranger::TOKENS_OWN_PORT) {
        // He plays under the name he asked with, and nobody let in by the stranger's tokens does.
        EXPECT_NE(std::find(server.connected.begin(), server.connected.end(), "Newcomer"), server.connected.end());
        EXPECT_EQ(std::find(server.connected.begin(), server.connected.end(), "Mallory"), server.connected.end());
    }
    // What the host sends any one address of the stranger's is bounded: a few answers a take-in
    // to an address it has not heard prove itself, a few a second to one that proved itself.
    int64_t most = 0;
    for (const auto& [address, answers] : r.answersTo)
        most = std::max(most, answers);
    switch (row.kind) {
    case Stranger::ONE_SOCKET:
    case Stranger::NEIGHBOURS:
    case Stranger::THIS_MACHINE:
        EXPECT_LE(most, ANSWERS_A_TAKE_IN * r.takeIns);
        break;
    case Stranger::SLOW_TOKENS:
    case Stranger::PROVEN_SENDERS:
    case Stranger::REPLAYERS: {
        // Besides, the notify of each of its links that ends unopened: one for each accept at most.
        const double seconds = RUN_SECONDS + (row.kind == Stranger::REPLAYERS ? REPLAYERS_FIRST : 0.0);
        EXPECT_LE(most, 2 * (PROVEN_ANSWERS_AT_ONCE + static_cast<int64_t>(PROVEN_ANSWERS_A_SECOND * seconds)));
        break;
    }
    case Stranger::LEAVER:
        EXPECT_EQ(r.servicesToSeeLeaver, 1) << "the leaver seen at the host's next service";
        break;
    case Stranger::REFUSED_FIRST:
        break;
    case Stranger::UNRESOLVED:
    case Stranger::UNRESOLVED_24:
    case Stranger::UNUSED_ONE:
        // One answer waits for each address at most, a few dozen in all (the newcomer's two
        // aside), and a few a take-in go by broadcast, for searches, for requests sent straight
        // and for those that follow searches each, once a second for each address.
        EXPECT_LE(r.challenges - r.broadcastChallenges, WAITING_FOR_ADDRESSES + 2);
        EXPECT_LE(r.broadcastChallenges, 3 * BROADCASTS_A_TAKE_IN * r.takeIns);
        EXPECT_LE(most, static_cast<int64_t>(RUN_SECONDS) + 2);
        break;
    case Stranger::MACHINE_PORTS:
        // A challenge a second to each port.
        EXPECT_LE(most, static_cast<int64_t>(RUN_SECONDS) + 1);
        break;
    case Stranger::ROUTED:
    case Stranger::PUBLIC_TOKENS:
    case Stranger::TOKENS_OWN_PORT:
    case Stranger::OTHER_NETWORK_24:
    case Stranger::UNOPENED_LINKS:
        break;
    }
}

} // namespace testsupport::stranger
