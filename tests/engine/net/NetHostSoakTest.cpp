// A server and two clients exchange 10,000 messages over the emulated network while every
// connection loses a quarter of what it receives, duplicates a quarter, and holds each datagram
// back 200 to 300 ms (which reorders them): every message must arrive exactly once and in order,
// no peer may be dropped, and what the hosts hold stays within a small bound throughout.
#include "engine/core/text/GameRandom.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using testsupport::LinkConditions;
using testsupport::NetTestEngine;
using testsupport::NetTestGroup;
using testsupport::RecordingHost;

// The i-th message of a link: its name and number, then filler; every 40th spans several fragments.
std::string messageText(const std::string& link, int i)
{
    std::string text = link + "#" + std::to_string(i) + ":";
    size_t size = i % 40 == 0 ? 1500 : static_cast<size_t>(i % 97);
    for (size_t k = 0; k < size; ++k)
        text += static_cast<char>('a' + (i + k) % 26);
    return text;
}

struct Link {
    RecordingHost* from;
    RecordingHost* to;
    std::string name;
    uint32_t fromId; // the sender's id as the receiver knows it
    std::vector<std::string> sent;
};

// The non-empty messages a host received from one peer, in order.
std::vector<std::string> receivedFrom(const RecordingHost& host, uint32_t id)
{
    std::vector<std::string> out;
    for (const auto& m : host.messages)
        if (m.fromUID == id && !m.bytes.empty()) out.push_back(m.bytes);
    return out;
}

// One run; the seed of the local generator decides which datagrams the simulation loses, duplicates
// and delays.
void soak(uint32_t seed)
{
    NetTestEngine engine("soak");
    gameRandom.seed(seed);
    LinkConditions poor;
    poor.loss = 0.25;
    poor.duplication = 0.25;
    poor.lag = 0.2;
    poor.lagSpread = 0.1;
    NetTestGroup group(engine, 2, 4, poor);
    ASSERT_TRUE(group.connectAll(90.0));
    RecordingHost& server = group.server();
    // Forget the handshake and its empty traffic.
    for (const auto& host : group.all()) {
        host->messages.clear();
        host->connected.clear();
        host->disconnected.clear();
    }

    std::vector<Link> links;
    for (int i = 0; i < 2; ++i) {
        RecordingHost& c = group.client(i);
        links.push_back({&server, &c, "s>c" + std::to_string(i), c.firstNode()->nodeUID, {}});
        links.push_back({&c, &server, "c" + std::to_string(i) + ">s", c.hostUID, {}});
    }
    const int perLink = 10000 / static_cast<int>(links.size());
    for (Link& link : links) {
        Node* to = link.from->isServer() ? link.from->findNode(link.to->hostUID) : link.from->firstNode();
        ASSERT_NE(to, nullptr);
        for (int i = 0; i < perLink; ++i) {
            link.sent.push_back(messageText(link.name, i));
            NetTestGroup::queue(*link.from, to, link.sent.back());
        }
    }

    int32_t maxUnacked = 0, maxArrived = 0, maxContiguous = 0, maxSimulated = 0;
    size_t maxQueue = 0;
    auto allArrived = [&] {
        for (const Link& link : links)
            if (receivedFrom(*link.to, link.fromId).size() < link.sent.size()) return false;
        return true;
    };
    auto measure = [&] {
        for (const auto& host : group.all()) {
            maxSimulated = std::max(maxSimulated, host->connection->countSimulated());
            for (BasicLink* it = host->nodes.firstChild; it; it = it->next) {
                auto* n = static_cast<Node*>(it);
                maxUnacked = std::max(maxUnacked, n->countUnacked());
                maxArrived = std::max(maxArrived, n->countArrived());
                maxContiguous = std::max(maxContiguous, n->countContiguous());
            }
        }
        maxQueue = std::max(maxQueue, engine.network().emulatedQueueLength());
        return allArrived();
    };
    EXPECT_TRUE(group.runUntil(measure, perLink * 0.05 + 60.0));

    for (const Link& link : links) {
        SCOPED_TRACE(link.name);
        std::vector<std::string> got = receivedFrom(*link.to, link.fromId);
        ASSERT_EQ(got.size(), link.sent.size());
        EXPECT_TRUE(got == link.sent) << "every message once, in order";
    }
    for (const auto& host : group.all()) {
        EXPECT_TRUE(host->disconnected.empty());
        EXPECT_EQ(host->malformedDatagrams, 0);
        // The simulation really was at work.
        EXPECT_GT(host->connection->statsTotal.packetsLost, 100);
        EXPECT_GT(host->connection->statsTotal.resends, 100);
        EXPECT_GT(host->connection->statsTotal.outOfOrder, 100);
    }
    EXPECT_LT(maxUnacked, 200);
    EXPECT_LT(maxArrived, 200);
    EXPECT_LT(maxContiguous, 10);
    EXPECT_LT(maxSimulated, 200);
    EXPECT_LT(maxQueue, 200u);
}

TEST(NetHostSoakTest, TenThousandMessagesThroughLossDuplicatesReorderingAndLag)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        soak(seed);
    }
}

} // namespace

// Loss alone ends no link that still talks: a host under a flood, whose socket drops most of what
// its peers send, or a network that loses most datagrams each way, still hears each peer now and
// then, and what was lost is asked for again until it arrives. Both ends keep the link, and every
// message arrives once, in order.
TEST(NetHostSoakTest, ALinkUnderHeavySteadyLossThatStillTalksIsNotEnded)
{
    struct Row {
        const char* what;
        double serverLoss;
        double clientLoss;
    };
    const Row rows[] = {
        {"the host drops nine in ten of what arrives", 0.9, 0.0},
        {"each way loses three in four", 0.75, 0.75},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NetTestEngine engine("heavy-loss");
        gameRandom.seed(7);
        NetTestGroup group(engine, 1);
        ASSERT_TRUE(group.connectAll());
        RecordingHost& server = group.server();
        RecordingHost& client = group.client(0);
        server.connection->simulatedLoss = row.serverLoss;
        client.connection->simulatedLoss = row.clientLoss;
        // A minute of a game's traffic, a message each way every tick.
        std::vector<Link> links = {{&server, &client, "s>c", client.firstNode()->nodeUID, {}},
                                   {&client, &server, "c>s", client.hostUID, {}}};
        for (Link& link : links) {
            Node* to = link.from->isServer() ? link.from->findNode(link.to->hostUID) : link.from->firstNode();
            for (int i = 0; i < 1200; ++i) {
                link.sent.push_back(messageText(link.name, i));
                NetTestGroup::queue(*link.from, to, link.sent.back());
            }
        }
        auto allArrived = [&] {
            for (const Link& link : links)
                if (receivedFrom(*link.to, link.fromId).size() < link.sent.size()) return false;
            return true;
        };
        EXPECT_TRUE(group.runUntil(allArrived, 180.0));
        EXPECT_TRUE(server.disconnected.empty()) << "the host kept the link";
        EXPECT_TRUE(client.disconnected.empty()) << "the player kept the link";
        for (const Link& link : links) {
            SCOPED_TRACE(link.name);
            EXPECT_TRUE(receivedFrom(*link.to, link.fromId) == link.sent) << "every message once, in order";
        }
        EXPECT_GT(server.connection->statsTotal.packetsLost + client.connection->statsTotal.packetsLost, 1000);
    }
}
