// The datagram host under a flood: answers to forged senders never fill the send buffer, and a
// blind search of a link's key is counted and written once a second. On real datagrams over the
// emulated local network; a newcomer under every kind of flood is in NetHostNewcomerTest.cpp.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetDatagrams.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testsupport::Datagram;
using testsupport::NetTestGroup;
using testsupport::RecordingHost;

using NetHostFloodTest = testsupport::NetHostFixture;

// Requests forged from neighbours' addresses that nobody holds, 1,000 a second: their challenges
// wait in the host's send buffer (on the emulated network until they expire, as while an address is
// resolved). Answers keep to a share of the buffer, so the host's datagrams to its player go out
// all the while; a send that a full buffer refuses is counted and written once a second.
TEST_F(NetHostFloodTest, AnswersToForgedSendersNeverFillTheSendBuffer)
{
    // The forged addresses are neighbours on the host's network that nobody resolves.
    engine.network().setInterfaceLister([] {
        return std::vector<platform::InterfaceAddress>{{NetAddress::LOCALHOST, 0xFF000000u},
                                                       {0x0A01FFFEu, 0xFFFF0000u}};
    });
    engine.network().setNeighbourLister([] { return std::vector<uint32_t>(); });
    NetTestGroup group(engine, 1);
    ASSERT_TRUE(group.connectAll());
    RecordingHost& server = group.server();
    RecordingHost& player = group.client(0);
    NetConnection& out = *server.connection;
    out.sendBuffer = 4096;
    auto forger = peer();
    const NetAddress forgerOwn = forger->address;
    const size_t heard = player.messages.size();
    const int ticks = 60;
    uint32_t next = 0;
    int32_t mostHeld = 0;
    for (int tick = 0; tick < ticks; ++tick) {
        for (int i = 0; i < 50; ++i, ++next) {
            forger->address = NetAddress(0x0A010000u + next % 200, 5000);
            Datagram d;
            d.connect(u"KZ5", 0.01, u"Mallory").token(0);
            forger->sendRaw(d.p, out.address);
        }
        group.tick(0.05);
        mostHeld = std::max(mostHeld, out.queuedSendBytes());
    }
    forger->address = forgerOwn;
    EXPECT_GE(player.messages.size() - heard, size_t(ticks * 9 / 10)) << "the host's messages reached its player";
    EXPECT_NE(server.findNode(player.hostUID), nullptr);
    EXPECT_EQ(out.failedSends, 0);
    EXPECT_GT(server.challengesSent, 0);
    EXPECT_GT(server.repliesWithheld, 0);
    EXPECT_LE(mostHeld, out.sendBuffer / NetConnection::REPLY_SHARE + NetHost::MAX_DATAGRAM);

    // A buffer with room for nothing: every send fails, is counted, and is written once a second.
    out.sendBuffer = 0;
    const auto sent = [&out] { return out.statsTotal.packetsOut + out.getStats()->packetsOut; };
    const int64_t sentBefore = sent();
    const size_t linesBefore = engine.logLines().size();
    group.runUntil([] { return false; }, 2.0);
    EXPECT_GT(out.failedSends, 20);
    EXPECT_EQ(out.failedSends, sent() - sentBefore);
    const auto lines = engine.logLines();
    const auto failureLines =
        std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(), [](const std::string& l) {
            return l.find("sendto() failed") != std::string::npos || l.find("failed sends") != std::string::npos;
        });
    EXPECT_GE(failureLines, 2);
    EXPECT_LE(failureLines, 5);
}

// A search for a link's key from the peer's own address and port, 10,000 tries a second: nothing
// counts for the link, every try is counted, and the log has one line a second naming the address.
TEST_F(NetHostFloodTest, ABlindSearchOfALinksKeyIsCountedAndWrittenOnceASecond)
{
    NetTestGroup group(engine, 1);
    ASSERT_TRUE(group.connectAll());
    RecordingHost& server = group.server();
    RecordingHost& player = group.client(0);
    const uint32_t key = server.findNode(player.hostUID)->peerKey;
    const int64_t strayBefore = server.strayDatagrams;
    const size_t linesBefore = engine.logLines().size();
    int64_t tries = 0;
    for (int tick = 0; tick < 40; ++tick) {
        for (uint32_t i = 0; i < 500; ++i) {
            const uint32_t guess = 0x10000000u + static_cast<uint32_t>(tries);
            if (guess == key || guess == NetHost::MARKER) continue;
            Datagram d;
            d.u32(guess).var(1).bit(false).var(0).block("forged");
            player.connection->sendRaw(d.p, server.connection->address);
            ++tries;
        }
        group.tick(0.05);
    }
    engine.advance(1.0);
    server.service();
    EXPECT_EQ(server.wrongKeyDatagrams, tries);
    EXPECT_EQ(server.strayDatagrams, strayBefore);
    ASSERT_NE(server.findNode(player.hostUID), nullptr) << "the link goes on";
    for (const auto& m : server.messages)
        EXPECT_NE(m.bytes, "forged");
    const auto lines = engine.logLines();
    const std::string from = N(player.connection->address.toString());
    const auto tried =
        std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(), [&](const std::string& l) {
            return l.find("Ignored a datagram from " + from + ": not that link's key") != std::string::npos;
        });
    EXPECT_GE(tried, 2);
    EXPECT_LE(tried, 3);
    EXPECT_TRUE(
        std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(), [](const std::string& l) {
            return l.find("more datagrams from a peer's address without its link's key held back") != std::string::npos;
        }));
}

} // namespace
