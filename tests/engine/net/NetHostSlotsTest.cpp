// Who may hold a server's slots: one address of another machine holds two at most, this machine's
// copies one each whatever address of the machine they come from, and a copy started again after
// its game died takes the place of its silent link where it would otherwise be refused, while a
// link that talks, or is silent where there is room, keeps its slot; the host's own player, on its
// in-process endpoint, holds one slot and the others fill the rest. On the emulated local network,
// whose endpoints may take any machine's address.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetDatagrams.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testsupport::Datagram;
using testsupport::hex;
using testsupport::makeHost;
using testsupport::NetTestGroup;
using testsupport::RecordingHost;

using NetHostSlotsTest = testsupport::NetHostFixture;

// This machine: loopback, and 192.0.2.2 on a network of its own.
constexpr uint32_t OWN_ADDRESS = 0xC0000202u;
constexpr uint32_t OTHER_MACHINE = 0x0A000005u;

std::vector<platform::InterfaceAddress> thisMachine()
{
    return {{NetAddress::LOCALHOST, 0xFF000000u}, {OWN_ADDRESS, 0xFFFFFF00u}};
}

// Runs the group, the newcomer's host serviced at every step too (speaking on its link once accepted, as
// a role does), until done() or the time is up.
bool runWithNewcomer(NetTestGroup& group, RecordingHost& newcomer, const std::function<bool()>& done, double seconds)
{
    return group.runUntil(
        [&] {
            newcomer.service();
            // Accepted, it speaks on its link as a role does, which opens the link at the host.
            if (Node* link = newcomer.firstNode()) newcomer.sendPacket(Packet(PACKET_NETWORK, 0), link);
            return done();
        },
        seconds);
}

TEST_F(NetHostSlotsTest, OneAddressHoldsTwoSlotsWhileThisMachinesCopiesMayHoldMore)
{
    engine.network().setInterfaceLister(thisMachine);
    auto server = makeHost(true, u"S", 9);
    server->reserveLocalSlot();
    auto own = peer();
    server->setLocalPlayerAddress(own->address);
    auto loopbackA = peer();
    auto loopbackB = peer();
    // Endpoints of the emulated network that stand for machines of the local network.
    auto machine = [this](uint32_t address, uint16_t port) {
        auto c = peer();
        c->address = NetAddress(address, port);
        return c;
    };
    const std::string taken = N(UString(NetHost::ADDRESS_TAKEN_TEXT));
    const std::string accepted = "accepted";
    struct Case {
        const char* what;
        std::unique_ptr<NetConnection> from;
        std::string answer;
        int32_t nodes;
    };
    Case cases[] = {
        {"a machine's first port", machine(OTHER_MACHINE, 4000), accepted, 1},
        {"its second port", machine(OTHER_MACHINE, 4001), accepted, 2},
        {"its third port", machine(OTHER_MACHINE, 4002), taken, 2},
        {"its fourth port", machine(OTHER_MACHINE, 4003), taken, 2},
        {"another machine", machine(0x0A000009, 4000), accepted, 3},
        {"a copy on this machine", std::move(loopbackA), accepted, 4},
        {"a second copy on this machine", std::move(loopbackB), accepted, 5},
        {"a copy on this machine by its network address", machine(OWN_ADDRESS, 4000), accepted, 6},
        {"a second one", machine(OWN_ADDRESS, 4001), accepted, 7},
        {"a third one", machine(OWN_ADDRESS, 4002), accepted, 8},
        {"a third machine, past the slots for others", machine(0x0A000007, 4000), "Server is full.", 8},
        {"the host's own player", std::move(own), accepted, 9},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto answers = requestWithToken(*c.from, *server, u"KZ5", 0.01, u"Mallory");
        ASSERT_EQ(answers.size(), 1u);
        const std::string refusal = refusalText(answers[0]);
        EXPECT_EQ(refusal.empty() ? (hex(answers[0], 8) == "FB FC FD FE 01 00 00 00" ? accepted : hex(answers[0]))
                                  : refusal,
                  c.answer);
        // An accepted link takes its place as its peer opens it.
        if (c.answer == accepted) {
            EXPECT_NE(openLink(*c.from, *server, answers[0]), nullptr);
        }
        EXPECT_EQ(server->getNumNodes(), c.nodes);
    }
    // The slot is the address's again once one of its peers has gone.
    server->disconnectNode(server->findNodeByAddress(NetAddress(OTHER_MACHINE, 4000)), false);
    auto back = machine(OTHER_MACHINE, 4002);
    auto answers = requestWithToken(*back, *server, u"KZ5", 0.01, u"Mallory");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(hex(answers[0], 8), "FB FC FD FE 01 00 00 00");
}

// The host's own player joins through the in-process endpoint beside the game's port, the others
// through the game's port: the own player holds one slot, and the game takes maxNodes players
// whichever of them joins first. A peer of the game's port that has the own player's address and
// port (each endpoint numbers its own) is somebody else, and takes no slot kept for the own player.
TEST_F(NetHostSlotsTest, TheOwnPlayerOnItsEndpointHoldsOneSlotAndTheGameTakesAllItsPlayers)
{
    struct Row {
        const char* what;
        int ownPlayerAfter; // remote peers that ask before the own player joins
        int lookAlike;      // the remote peer that has the own player's address and port, or -1
        std::vector<std::string> answers;
    };
    const std::string accepted = "accepted", full = "Server is full.";
    const Row rows[] = {
        {"the own player first", 0, -1, {accepted, accepted, accepted, full}},
        {"the own player after one", 1, -1, {accepted, accepted, accepted, full}},
        {"the own player after two", 2, -1, {accepted, accepted, accepted, full}},
        {"the own player last", 4, -1, {accepted, accepted, accepted, full}},
        {"the own player last, its address and port on the game's port before it",
         4,
         3,
         {accepted, accepted, accepted, full}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto server = makeHost(true, u"S", 4);
        server->reserveLocalSlot();
        server->localConnection = new NetConnection(NetAddress(0, u"localhost"));
        auto own = makeHost(false, u"Own", 1);
        server->setLocalPlayerAddress(own->connection->address);
        auto joinOwn = [&] {
            own->sendConnectRequest(server->localConnection->address);
            const int32_t before = server->getNumNodes();
            for (int i = 0; i < 20 && server->getNumNodes() == before; ++i) {
                engine.advance(0.05);
                server->service();
                own->service();
                if (Node* n = own->firstNode()) own->sendPacket(Packet(PACKET_NETWORK, 0), n);
            }
            ASSERT_NE(own->firstNode(), nullptr) << "the own player joined";
        };
        std::vector<std::string> answers;
        for (size_t i = 0; i < 4; ++i) {
            if (static_cast<int>(i) == row.ownPlayerAfter) joinOwn();
            auto remote = peer();
            if (static_cast<int>(i) == row.lookAlike) remote->address = own->connection->address;
            const auto got = requestWithToken(*remote, *server, u"KZ5", 0.01, u"Remote");
            ASSERT_EQ(got.size(), 1u);
            const std::string refusal = refusalText(got[0]);
            answers.push_back(refusal.empty() ? (hex(got[0], 8) == "FB FC FD FE 01 00 00 00" ? accepted : hex(got[0]))
                                              : refusal);
            // Its first datagram opens the link.
            if (refusal.empty()) {
                ASSERT_NE(openLink(*remote, *server, got[0]), nullptr);
            }
        }
        if (row.ownPlayerAfter >= 4) joinOwn();
        EXPECT_EQ(answers, row.answers);
        EXPECT_EQ(server->getNumNodes(), 4);
        EXPECT_NE(own->firstNode(), nullptr) << "the own player kept its slot";
    }
}

TEST_F(NetHostSlotsTest, AClientRefusedForItsAddressIsToldWhy)
{
    auto server = makeHost(true, u"S", 4);
    std::vector<std::unique_ptr<RecordingHost>> clients;
    // Three ports of one machine of the local network.
    for (uint16_t port = 4000; port < 4003; ++port) {
        clients.push_back(makeHost(false, formatString(u"Player%d", int(port)), 1));
        clients.back()->connection->address = NetAddress(OTHER_MACHINE, port);
    }
    for (auto& client : clients) {
        client->sendConnectRequest(server->connection->address);
        for (int i = 0; i < 4; ++i) {
            engine.advance(0.05);
            server->service();
            // Each speaks on its link once accepted, which opens the link at the server, and goes on
            // speaking, as a player does.
            for (auto& c : clients) {
                c->service();
                if (Node* n = c->firstNode()) c->sendPacket(Packet(PACKET_NETWORK, 0), n);
            }
        }
    }
    EXPECT_NE(clients[0]->firstNode(), nullptr);
    EXPECT_NE(clients[1]->firstNode(), nullptr);
    EXPECT_EQ(clients[2]->firstNode(), nullptr);
    ASSERT_EQ(clients[2]->failures.size(), 1u);
    EXPECT_EQ(clients[2]->failures[0], N(UString(NetHost::ADDRESS_TAKEN_TEXT)));
    EXPECT_EQ(server->getNumNodes(), 2);
}

// Links of the game, some of which go silent (a game that died, or one that stalls); then a new
// copy from one machine asks to join. A silent link gives way only where the copy would otherwise
// be refused, or to its own port; where there is room the copy joins beside it, and the silent
// player keeps playing once he is heard again.
TEST_F(NetHostSlotsTest, ASilentLinkGivesWayOnlyToACopyThatWouldBeRefusedOrToItsOwnPort)
{
    constexpr uint32_t NEIGHBOUR = 0x0A000009u;
    constexpr double LIMIT = NetHost::REPLACEABLE_SILENCE;
    constexpr double TALKS = -1.0;
    // AWAITS: challenged again, not refused, while the silent link may yet give way.
    enum Outcome { JOINS, REFUSED_ADDRESS, REFUSED_FULL, UNANSWERED, AWAITS };
    struct Link {
        uint32_t machine;
        uint16_t port;
        double silence; // seconds silent when the copy asks, or TALKS
    };
    struct Row {
        const char* what;
        std::vector<Link> links;
        int32_t maxNodes;
        uint16_t port; // the new copy's, on OTHER_MACHINE
        Outcome outcome;
        int replaced; // the link whose place it takes, or -1
    };
    const Row rows[] = {
        {"room, another port, a link silent past the limit", {{OTHER_MACHINE, 4000, LIMIT + 0.5}}, 4, 4005, JOINS, -1},
        {"room, another port, a stall below the limit", {{OTHER_MACHINE, 4000, LIMIT - 0.5}}, 4, 4005, JOINS, -1},
        {"room, another port, the link talks", {{OTHER_MACHINE, 4000, TALKS}}, 4, 4005, JOINS, -1},
        {"room, the silent link's own port, past the limit", {{OTHER_MACHINE, 4000, LIMIT + 0.5}}, 4, 4000, JOINS, 0},
        {"room, the silent link's own port, below the limit",
         {{OTHER_MACHINE, 4000, LIMIT - 0.5}},
         4,
         4000,
         UNANSWERED,
         -1},
        {"room, a talking link's own port", {{OTHER_MACHINE, 4000, TALKS}}, 4, 4000, UNANSWERED, -1},
        {"address at its cap, a link silent past the limit",
         {{OTHER_MACHINE, 4000, TALKS}, {OTHER_MACHINE, 4001, LIMIT + 0.5}},
         4,
         4005,
         JOINS,
         1},
        {"address at its cap, a link silent below the limit",
         {{OTHER_MACHINE, 4000, TALKS}, {OTHER_MACHINE, 4001, LIMIT - 0.5}},
         4,
         4005,
         AWAITS,
         -1},
        {"address at its cap, a dropout of 0.5 s",
         {{OTHER_MACHINE, 4000, TALKS}, {OTHER_MACHINE, 4001, 0.5}},
         4,
         4005,
         AWAITS,
         -1},
        {"address at its cap, both links talk",
         {{OTHER_MACHINE, 4000, TALKS}, {OTHER_MACHINE, 4001, TALKS}},
         4,
         4005,
         REFUSED_ADDRESS,
         -1},
        {"address at its cap, two silent links: the longer silent gives way",
         {{OTHER_MACHINE, 4000, LIMIT + 1.0}, {OTHER_MACHINE, 4001, LIMIT + 0.5}},
         4,
         4005,
         JOINS,
         0},
        {"address at its cap, two silent links: a request from one's own port takes that one",
         {{OTHER_MACHINE, 4000, LIMIT + 1.0}, {OTHER_MACHINE, 4001, LIMIT + 0.5}},
         4,
         4001,
         JOINS,
         1},
        {"game full, a link of the address silent past the limit",
         {{NEIGHBOUR, 4000, TALKS}, {OTHER_MACHINE, 4000, LIMIT + 0.5}},
         2,
         4005,
         JOINS,
         1},
        {"game full, a link of the address silent below the limit",
         {{NEIGHBOUR, 4000, TALKS}, {OTHER_MACHINE, 4000, LIMIT - 0.5}},
         2,
         4005,
         AWAITS,
         -1},
        {"game full, only another address's link silent",
         {{NEIGHBOUR, 4000, LIMIT + 0.5}, {OTHER_MACHINE, 4000, TALKS}},
         2,
         4005,
         REFUSED_FULL,
         -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int count = static_cast<int>(row.links.size());
        NetTestGroup group(engine, count, row.maxNodes);
        RecordingHost& server = group.server();
        for (int i = 0; i < count; ++i)
            group.client(i).connection->address = NetAddress(row.links[size_t(i)].machine, row.links[size_t(i)].port);
        ASSERT_TRUE(group.connectAll());
        std::vector<uint32_t> ids;
        double longest = 0.0;
        for (int i = 0; i < count; ++i) {
            ids.push_back(group.client(i).hostUID);
            longest = std::max(longest, row.links[size_t(i)].silence);
        }
        // Each silent link falls silent so as to have been silent for its time when the copy asks.
        const double start = engine.now();
        group.runUntil(
            [&] {
                for (int i = 0; i < count; ++i) {
                    const double silence = row.links[size_t(i)].silence;
                    if (silence >= 0.0 && engine.now() - start >= longest - silence) group.client(i).bSilent = true;
                }
                return engine.now() - start >= longest;
            },
            longest + 1.0);

        auto again = makeHost(false, u"Again", 1);
        again->connection->address = NetAddress(OTHER_MACHINE, row.port);
        // It holds its challenge already: a talking link on its port would take the challenge.
        again->keepProvenToken(
            server.connection->address,
            NetHost::connectToken(again->connection->address,
                                  static_cast<int64_t>(std::floor(engine.now() / NetHost::TOKEN_WINDOW))));
        again->sendConnectRequest(server.connection->address);
        runWithNewcomer(
            group, *again, [&] { return again->getNumNodes() == 1 || !again->failures.empty(); }, 0.2);
        EXPECT_EQ(again->getNumNodes() == 1, row.outcome == JOINS);
        const std::vector<std::string> refusal =
            row.outcome == REFUSED_ADDRESS ? std::vector<std::string>{N(UString(NetHost::ADDRESS_TAKEN_TEXT))}
            : row.outcome == REFUSED_FULL  ? std::vector<std::string>{"Server is full."}
                                           : std::vector<std::string>{};
        EXPECT_EQ(again->failures, refusal);
        EXPECT_EQ(server.repliesAwaitingPlace > 0, row.outcome == AWAITS) << "challenged again";
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(server.findNode(ids[size_t(i)]) != nullptr, i != row.replaced) << "link " << i;
        if (row.replaced >= 0) {
            // The old player leaves as on a time-out.
            EXPECT_EQ(server.disconnected, std::vector<std::string>{"Client" + std::to_string(row.replaced + 1)});
            EXPECT_EQ(server.linkEnds, std::vector<int32_t>{NetHost::LINK_LOST});
        } else {
            EXPECT_TRUE(server.disconnected.empty());
        }
        EXPECT_EQ(server.getNumNodes(), count + (row.outcome == JOINS ? 1 : 0) - (row.replaced >= 0 ? 1 : 0));

        // The stalled players wake: each whose link stayed plays on.
        for (int i = 0; i < count; ++i)
            group.client(i).bSilent = false;
        runWithNewcomer(
            group, *again, [] { return false; }, 1.0);
        for (int i = 0; i < count; ++i) {
            if (i == row.replaced) continue;
            EXPECT_NE(group.client(i).firstNode(), nullptr) << "link " << i;
            EXPECT_TRUE(group.client(i).disconnected.empty()) << "link " << i;
            EXPECT_NE(server.findNode(ids[size_t(i)]), nullptr) << "link " << i;
        }
        EXPECT_EQ(again->getNumNodes() == 1, row.outcome == JOINS) << "the newcomer's link survives";
    }
}

// A copy started again on its old link's port takes the link's place. Nobody there holds the old
// link any more, so the host sends it no notify; and a notify of the old link that arrives late
// (a reordered pair, or one a forger kept) cannot end the new link, which has its own ids.
TEST_F(NetHostSlotsTest, TheOldLinksNotifyCannotEndTheLinkThatTookItsPort)
{
    NetTestGroup group(engine, 1, 4);
    RecordingHost& server = group.server();
    RecordingHost& old = group.client(0);
    old.connection->address = NetAddress(OTHER_MACHINE, 4000);
    ASSERT_TRUE(group.connectAll());
    const uint32_t oldHostId = old.firstNode()->peerKey;
    // The copy dies; a new one comes up on the same port.
    old.bSilent = true;
    old.connection->address = NetAddress(OTHER_MACHINE, 4999);
    group.runUntil([] { return false; }, NetHost::REPLACEABLE_SILENCE + 0.5);
    auto again = makeHost(false, u"Again", 1);
    again->connection->address = NetAddress(OTHER_MACHINE, 4000);
    again->sendConnectRequest(server.connection->address);
    ASSERT_TRUE(runWithNewcomer(
        group, *again, [&] { return again->getNumNodes() == 1; }, 2.0));
    EXPECT_EQ(server.getNumNodes(), 1);
    EXPECT_EQ(server.linkEnds, std::vector<int32_t>{NetHost::LINK_LOST});
    EXPECT_EQ(again->refusedNotifies, 0) << "no notify reached the new copy";
    EXPECT_NE(again->firstNode()->peerKey, oldHostId);

    auto asHost = peer();
    asHost->address = server.connection->address;
    for (const char* reason : {"\x01", "\x00"}) {
        Datagram late;
        late.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(oldHostId).raw(std::string(reason, 1));
        send(*asHost, late, again->connection->address);
    }
    runWithNewcomer(
        group, *again, [] { return false; }, 1.0);
    EXPECT_NE(again->firstNode(), nullptr);
    EXPECT_TRUE(again->disconnected.empty());
    EXPECT_EQ(again->refusedNotifies, 2);
    EXPECT_EQ(server.getNumNodes(), 1);
}

// A copy of a player's game dies and is started again on his machine, which joins again beside the
// silent link of the copy that died. That link gives its place to whoever the game would otherwise
// refuse, at once where it has been silent for REPLACEABLE_SILENCE: a fourth player who comes next,
// or the copy started again where the machine's address holds all the slots it may. Until then
// they are challenged again, not refused: a place may still come. A silent link whose address did
// not come back may only be stalled, and keeps its place.
TEST_F(NetHostSlotsTest, ACopyThatDiedGivesItsPlaceToWhoeverComesAfterIt)
{
    constexpr uint32_t HOST_PLAYER = 0x0A000008u, PLAYER = 0x0A000009u, FOURTH = 0x0A000007u;
    constexpr double NONE = -1.0;
    const double silence = NetHost::REPLACEABLE_SILENCE;
    struct Row {
        const char* what;
        int32_t maxNodes;
        // The players' ports on OTHER_MACHINE beside the two of other machines; the last one dies.
        std::vector<uint16_t> machinePorts;
        // Seconds after the death when a copy started again on OTHER_MACHINE first asks, and when a
        // fourth player from another machine does (NONE: never).
        double restartAsks, fourthAsks;
        // Seconds after the death by which each that asks is in the game; whether the fourth is told
        // that the game is full instead.
        double restartIn, fourthIn;
        bool bFourthRefused;
    };
    const Row rows[] = {
        {"a fourth player 3 s after a crash and restart", 4, {4000}, 0.8, 3.0 + 0.8, 1.0, 3.8 + 0.5, false},
        {"a fourth player 1.5 s after a crash and restart", 4, {4000}, 0.8, 1.5, 1.0, silence + 0.5, false},
        {"a copy started again beside the machine's other copy",
         4,
         {4000, 4001},
         0.8,
         NONE,
         silence + 0.5,
         NONE,
         false},
        {"a fourth player 3 s after a crash, no copy started again", 3, {4000}, NONE, 3.0 + 0.8, NONE, NONE, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int count = 2 + static_cast<int>(row.machinePorts.size());
        NetTestGroup group(engine, count, row.maxNodes);
        RecordingHost& server = group.server();
        group.client(0).connection->address = NetAddress(HOST_PLAYER, 4000);
        group.client(1).connection->address = NetAddress(PLAYER, 4000);
        for (size_t i = 0; i < row.machinePorts.size(); ++i)
            group.client(2 + static_cast<int>(i)).connection->address = NetAddress(OTHER_MACHINE, row.machinePorts[i]);
        ASSERT_TRUE(group.connectAll());
        RecordingHost& dead = group.client(count - 1);
        dead.bSilent = true;
        const double death = engine.now();
        struct Asker {
            std::unique_ptr<RecordingHost> host;
            double asks, nextAsk, in = NONE;
        };
        std::vector<Asker> askers;
        const auto asker = [&](double asks, uint32_t address, uint16_t port, const char16_t* name) {
            Asker a{makeHost(false, name, 1), asks, asks};
            if (asks >= 0.0) a.host->connection->address = NetAddress(address, port);
            askers.push_back(std::move(a));
        };
        asker(row.restartAsks, OTHER_MACHINE, 4999, u"Again");
        asker(row.fourthAsks, FOURTH, 4000, u"Fourth");
        // Each asks four times a second from its time on, as a searching copy does, and speaks on its
        // link once accepted.
        group.runUntil(
            [&] {
                const double t = engine.now() - death;
                for (Asker& a : askers) {
                    if (a.asks < 0.0) continue;
                    RecordingHost& h = *a.host;
                    if (t >= a.nextAsk && !h.firstNode() && h.failures.empty()) {
                        h.sendConnectRequest(server.connection->address);
                        a.nextAsk += 0.25;
                    }
                    h.service();
                    if (Node* link = h.firstNode()) h.sendPacket(Packet(PACKET_NETWORK, 0), link);
                    if (a.in < 0.0 && h.getNumNodes() == 1) a.in = t;
                }
                return false;
            },
            6.0);
        const double ins[] = {row.restartIn, row.fourthIn};
        for (size_t i = 0; i < askers.size(); ++i) {
            const Asker& a = askers[i];
            if (a.asks < 0.0) continue;
            SCOPED_TRACE(i == 0 ? "the copy started again" : "the fourth player");
            const bool bRefused = i == 1 && row.bFourthRefused;
            EXPECT_EQ(a.host->failures,
                      bRefused ? std::vector<std::string>{"Server is full."} : std::vector<std::string>{})
                << "no refusal while a place may still come";
            if (bRefused) {
                EXPECT_LT(a.in, 0.0);
                continue;
            }
            EXPECT_GE(a.in, a.asks) << "in the game";
            EXPECT_LE(a.in, ins[i]);
        }
        // The players that talk keep their links; the one that died gave its place, if anybody needed it.
        for (int i = 0; i + 1 < count; ++i)
            EXPECT_NE(server.findNode(group.client(i).hostUID), nullptr) << "player " << i;
        EXPECT_EQ(server.findNode(dead.hostUID) != nullptr, row.bFourthRefused);
    }
}

// A silent link that keeps its place where there is room still ends after the time-out.
TEST_F(NetHostSlotsTest, ASilentLinkThatKeepsItsPlaceStillTimesOut)
{
    NetTestGroup group(engine, 1, 4);
    RecordingHost& server = group.server();
    group.client(0).connection->address = NetAddress(OTHER_MACHINE, 4000);
    ASSERT_TRUE(group.connectAll());
    const double start = engine.now();
    group.client(0).bSilent = true;
    group.runUntil([&] { return engine.now() - start >= NetHost::REPLACEABLE_SILENCE + 0.5; }, 10.0);
    auto again = makeHost(false, u"Again", 1);
    again->connection->address = NetAddress(OTHER_MACHINE, 4005);
    again->sendConnectRequest(server.connection->address);
    ASSERT_TRUE(runWithNewcomer(
        group, *again, [&] { return again->getNumNodes() == 1; }, 2.0));
    EXPECT_EQ(server.getNumNodes(), 2);
    ASSERT_TRUE(runWithNewcomer(
        group, *again, [&] { return server.getNumNodes() == 1; }, server.timeout));
    EXPECT_NEAR(engine.now() - start, server.timeout, 0.2);
    EXPECT_EQ(server.disconnected, std::vector<std::string>{"Client1"});
    EXPECT_EQ(server.linkEnds, std::vector<int32_t>{NetHost::LINK_LOST});
}

} // namespace

namespace
{

// Senders that earned tokens hold links they never open: those hold no place, and copies of one
// machine join one after another beside them. A squatter's link that opens once the game is full
// is told that it is.
TEST_F(NetHostSlotsTest, LinksNeverOpenedHoldNoPlaceThatCopiesNeed)
{
    engine.network().setInterfaceLister(thisMachine);
    NetTestGroup group(engine, 1, 3);
    ASSERT_TRUE(group.connectAll());
    RecordingHost& server = group.server();
    auto machine = [this](uint32_t address, uint16_t port) {
        auto c = peer();
        c->address = NetAddress(address, port);
        return c;
    };
    // Two senders of two addresses each have a link accepted, and never open it.
    std::vector<std::unique_ptr<NetConnection>> squatters;
    std::vector<std::string> accepts;
    for (uint32_t i = 0; i < 2; ++i) {
        squatters.push_back(machine(0x0A000010u + i, 5000));
        const auto answers = requestWithToken(*squatters.back(), server, u"KZ5", 0.01, u"Squat");
        ASSERT_EQ(answers.size(), 1u);
        accepts.push_back(answers[0]);
    }
    EXPECT_EQ(server.getNumNodes(), 1);
    EXPECT_EQ(server.halfOpenLinks().size(), 2u);
    std::vector<std::unique_ptr<RecordingHost>> copies;
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy == 0 ? "the first copy" : "the second copy of the same machine");
        copies.push_back(makeHost(false, u"Copy", 1));
        RecordingHost* newcomer = copies.back().get();
        newcomer->connection->address = NetAddress(OTHER_MACHINE, static_cast<uint16_t>(6000 + copy));
        newcomer->sendConnectRequest(server.connection->address);
        EXPECT_TRUE(runWithNewcomer(
            group, *newcomer, [&] { return newcomer->getNumNodes() == 1; }, 1.0))
            << "let in, its link open";
        EXPECT_NE(server.findNodeByAddress(newcomer->connection->address), nullptr);
        EXPECT_TRUE(newcomer->failures.empty());
    }
    // A squatter opens its link now: the game is full.
    uint32_t key = 0;
    for (int i = 3; i >= 0; --i)
        key = key << 8 | static_cast<unsigned char>(accepts[0][20 + static_cast<size_t>(i)]);
    Datagram heard;
    heard.u32(key).var(1).bit(false).var(0).block("");
    send(*squatters[0], heard, server.connection->address);
    server.service();
    const auto told = drain(*squatters[0]);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(refusalText(told[0]), "Server is full.");
    EXPECT_EQ(server.getNumNodes(), 3);
    EXPECT_EQ(server.findNodeByAddress(squatters[0]->address), nullptr);
}

} // namespace
