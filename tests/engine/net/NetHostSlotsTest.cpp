// Who may hold a server's slots: one address of another machine holds two at most, this machine's
// copies one each whatever address of the machine they come from, and a copy started again after
// its game died takes the place of its silent link while a link that talks keeps its slot. On the
// emulated local network, whose endpoints may take any machine's address.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetDatagrams.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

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
        EXPECT_EQ(server->getNumNodes(), c.nodes);
    }
    // The slot is the address's again once one of its peers has gone.
    server->disconnectNode(server->findNodeByAddress(NetAddress(OTHER_MACHINE, 4000)), false);
    auto back = machine(OTHER_MACHINE, 4002);
    auto answers = requestWithToken(*back, *server, u"KZ5", 0.01, u"Mallory");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(hex(answers[0], 8), "FB FC FD FE 01 00 00 00");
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
            client->service();
        }
    }
    EXPECT_NE(clients[0]->firstNode(), nullptr);
    EXPECT_NE(clients[1]->firstNode(), nullptr);
    EXPECT_EQ(clients[2]->firstNode(), nullptr);
    ASSERT_EQ(clients[2]->failures.size(), 1u);
    EXPECT_EQ(clients[2]->failures[0], N(UString(NetHost::ADDRESS_TAKEN_TEXT)));
    EXPECT_EQ(server->getNumNodes(), 2);
}

// Links of one machine of the local network, one of which may go silent as a game that died does;
// then a new copy from that machine asks to join.
TEST_F(NetHostSlotsTest, ACopyStartedAgainTakesItsSilentLinksPlaceWhileATalkingLinkKeepsIts)
{
    enum Outcome { JOINS, REFUSED, UNANSWERED };
    struct Row {
        const char* what;
        int links;      // links of the machine, from ports 4000 on
        int crashed;    // the one that goes silent, or -1
        double silence; // seconds before the new copy asks
        uint16_t port;  // the new copy's
        Outcome outcome;
        int replaced; // the link whose place it takes, or -1
    };
    const Row rows[] = {
        {"started again after a crash, on another port", 1, 0, NetHost::REPLACEABLE_SILENCE, 4005, JOINS, 0},
        {"started again on its old port", 1, 0, NetHost::REPLACEABLE_SILENCE, 4000, JOINS, 0},
        {"a third copy while one of two links is silent", 2, 1, NetHost::REPLACEABLE_SILENCE, 4005, JOINS, 1},
        {"a second copy while the link has been silent for less", 1, 0, NetHost::REPLACEABLE_SILENCE - 0.5, 4005, JOINS,
         -1},
        {"a second copy while the link talks", 1, -1, NetHost::REPLACEABLE_SILENCE, 4005, JOINS, -1},
        {"a request from a talking link's own port", 1, -1, NetHost::REPLACEABLE_SILENCE, 4000, UNANSWERED, -1},
        {"a third copy while both links talk", 2, -1, NetHost::REPLACEABLE_SILENCE, 4005, REFUSED, -1},
        {"a third copy while a link has been silent for less", 2, 0, NetHost::REPLACEABLE_SILENCE - 0.5, 4005, REFUSED,
         -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NetTestGroup group(engine, row.links, 4);
        RecordingHost& server = group.server();
        for (int i = 0; i < row.links; ++i)
            group.client(i).connection->address = NetAddress(OTHER_MACHINE, static_cast<uint16_t>(4000 + i));
        ASSERT_TRUE(group.connectAll());
        std::vector<uint32_t> ids;
        for (int i = 0; i < row.links; ++i)
            ids.push_back(group.client(i).hostUID);
        if (row.crashed >= 0) group.client(row.crashed).bSilent = true;
        group.runUntil([] { return false; }, row.silence);

        auto again = makeHost(false, u"Again", 1);
        again->connection->address = NetAddress(OTHER_MACHINE, row.port);
        // It holds its challenge already: a talking link on its port would take the challenge.
        again->heldToken = NetHost::connectToken(
            again->connection->address, static_cast<int64_t>(std::floor(engine.now() / NetHost::TOKEN_WINDOW)));
        again->heldTokenFrom = server.connection->address;
        again->sendConnectRequest(server.connection->address);
        group.runUntil(
            [&] {
                again->service();
                return again->firstNode() != nullptr || !again->failures.empty();
            },
            1.0);
        EXPECT_EQ(again->firstNode() != nullptr, row.outcome == JOINS);
        EXPECT_EQ(again->failures, row.outcome == REFUSED
                                       ? std::vector<std::string>{N(UString(NetHost::ADDRESS_TAKEN_TEXT))}
                                       : std::vector<std::string>{});
        for (int i = 0; i < row.links; ++i)
            EXPECT_EQ(server.findNode(ids[size_t(i)]) != nullptr, i != row.replaced) << "link " << i;
        if (row.replaced >= 0) {
            // The old player leaves as on a time-out.
            EXPECT_EQ(server.disconnected, std::vector<std::string>{"Client" + std::to_string(row.replaced + 1)});
            EXPECT_EQ(server.linkEnds, std::vector<int32_t>{NetHost::LINK_LOST});
        } else {
            EXPECT_TRUE(server.disconnected.empty());
        }
        EXPECT_EQ(server.getNumNodes(), row.links + (row.outcome == JOINS ? 1 : 0) - (row.replaced >= 0 ? 1 : 0));
    }
}

} // namespace
