// Helpers of the datagram host's tests: datagrams written field by field and taken apart, and a
// fixture with a bare network engine whose endpoints stand for remote peers (they send crafted
// datagrams and collect what a host answers).
#pragma once

#include "engine/core/stream/Packet.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace testsupport
{

inline std::string hex(const std::string& bytes, size_t count = std::string::npos)
{
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < count; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", static_cast<unsigned char>(bytes[i]));
        out += b;
    }
    return out;
}

inline std::string bytesOf(const Packet& p)
{
    return std::string(reinterpret_cast<const char*>(p.data()), static_cast<size_t>(p.getLength()));
}

// A normal datagram taken apart.
struct Normal {
    uint32_t hostId = 0;
    int32_t sequence = 0;
    bool bMore = false;
    int32_t ack = 0;
    std::vector<int32_t> requests;
    std::vector<std::string> blocks;
    bool bCrcOk = true;
};

inline Normal parseNormal(const std::string& bytes)
{
    Packet p(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
    Normal n;
    p.doInt32(n.hostId);
    p.doVarUInt(n.sequence);
    p.doBool(n.bMore);
    p.doVarUInt(n.ack);
    while (p.remaining() > 0 && !p.hasReadError()) {
        uint8_t bit = 0;
        p.doBit(bit, 0);
        if (bit) {
            int32_t length = 0;
            uint32_t crc = 0;
            p.doVarUInt(length);
            p.doInt32(crc);
            std::string block(static_cast<size_t>(std::max(length, 0)), '\0');
            p.doBytes(block.data(), length);
            Packet check(0, block.data(), length);
            n.bCrcOk = n.bCrcOk && check.calcCRC32() == crc;
            n.blocks.push_back(block);
        } else {
            int32_t m = 0;
            p.doVarUInt(m);
            n.requests.push_back(m);
        }
    }
    EXPECT_FALSE(p.hasReadError());
    return n;
}

// Writes datagrams field by field.
struct Datagram {
    Packet p{PACKET_NETWORK, 4096};
    Datagram& u32(uint32_t v)
    {
        p.doInt32(v);
        return *this;
    }
    Datagram& var(uint32_t v)
    {
        p.doVarUInt(v);
        return *this;
    }
    Datagram& bit(bool v)
    {
        p.doBool(v);
        return *this;
    }
    Datagram& str(const UString& s)
    {
        UString t = s;
        p.doUString(t);
        return *this;
    }
    Datagram& f32(double v)
    {
        p.doFloat32(v);
        return *this;
    }
    Datagram& raw(const std::string& s)
    {
        p.doBytes(const_cast<char*>(s.data()), static_cast<int32_t>(s.size()));
        return *this;
    }
    // A block entry with its length and CRC.
    Datagram& block(const std::string& s)
    {
        bit(true).var(static_cast<uint32_t>(s.size()));
        Packet b(0, s.data(), static_cast<int32_t>(s.size()));
        return u32(b.calcCRC32()).raw(s);
    }
    // A connect request as peers before the challenge wrote it: no token.
    Datagram& connect(const UString& product, double version, const UString& name)
    {
        return u32(NetHost::MARKER).u32(NetHost::CONNECT_REQUEST).str(product).f32(version).str(name);
    }
    Datagram& token(uint64_t t) { return u32(static_cast<uint32_t>(t)).u32(static_cast<uint32_t>(t >> 32)); }
    // A server's answers, each with the proof of the request it answers.
    Datagram& accept(uint32_t serverKey, uint32_t clientKey, uint32_t clientId, uint64_t proof, double version = 0.01,
                     const UString& product = u"KZ5")
    {
        return u32(NetHost::MARKER)
            .u32(NetHost::ACCEPT)
            .str(product)
            .f32(version)
            .u32(serverKey)
            .u32(clientKey)
            .u32(clientId)
            .token(proof);
    }
    Datagram& challenge(uint64_t t, uint64_t proof)
    {
        return u32(NetHost::MARKER).u32(NetHost::CHALLENGE).token(t).token(proof);
    }
    Datagram& refusal(const UString& text, uint64_t proof)
    {
        return u32(NetHost::MARKER).u32(NetHost::REFUSAL).str(text).token(proof);
    }
};

class NetHostFixture : public ::testing::Test
{
public:
    NetHostFixture() : engine("nethost") {}

    // An endpoint that stands for a remote peer: sends crafted datagrams, collects answers.
    std::unique_ptr<NetConnection> peer()
    {
        return std::make_unique<NetConnection>(NetAddress(NetAddress::LOCALHOST, 0));
    }

    static void send(NetConnection& from, Datagram& d, const NetAddress& to) { from.sendRaw(d.p, to); }

    static std::vector<std::string> drain(NetConnection& c)
    {
        std::vector<std::string> out;
        while (Packet* p = c.receive()) {
            out.push_back(bytesOf(*p));
            if (p != &c.receivePacket) delete p;
        }
        return out;
    }

    // A server node that sends to `to`, as if `to` had connected.
    static Node* nodeFor(RecordingHost& host, const NetAddress& to, const UString& name = u"Peer")
    {
        Packet request(PACKET_NETWORK, 0);
        request.address = to;
        return host.createNode(request, name);
    }

    // The token of a challenge, or 0 when the datagram is none.
    static uint64_t challengeToken(const std::string& bytes) { return challengeField(bytes, 0); }
    // The proof a challenge carries back, or 0 when the datagram is none.
    static uint64_t challengeProof(const std::string& bytes) { return challengeField(bytes, 1); }
    static uint64_t challengeField(const std::string& bytes, int field)
    {
        Packet p(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
        uint32_t marker = 0, type = 0, words[4] = {};
        p.doInt32(marker);
        p.doInt32(type);
        for (uint32_t& w : words)
            p.doInt32(w);
        if (p.hasReadError() || marker != NetHost::MARKER || type != NetHost::CHALLENGE || p.remaining() != 0) return 0;
        return static_cast<uint64_t>(words[2 * field + 1]) << 32 | words[2 * field];
    }
    // The proof a connect request carries (its last eight bytes), or 0 when it carries none.
    static uint64_t requestProof(const std::string& bytes)
    {
        if (bytes.size() < 30 || hex(bytes, 8) != "FB FC FD FE 00 00 00 00") return 0;
        uint64_t proof = 0;
        for (size_t i = 0; i < 8; ++i)
            proof |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[bytes.size() - 8 + i])) << (8 * i);
        return proof;
    }

    // Sends the request (no token, no proof) from `from`, takes the challenge and sends the request
    // again with its token; the answers to that second request are returned.
    std::vector<std::string> requestWithToken(NetConnection& from, RecordingHost& host, const UString& product,
                                              double version, const UString& name)
    {
        Datagram first;
        first.connect(product, version, name).token(0).token(0);
        send(from, first, host.connection->address);
        host.service();
        auto challenge = drain(from);
        EXPECT_EQ(challenge.size(), 1u);
        const uint64_t token = challenge.empty() ? 0 : challengeToken(challenge[0]);
        EXPECT_NE(token, 0u) << "a challenge";
        Datagram second;
        second.connect(product, version, name).token(token);
        send(from, second, host.connection->address);
        host.service();
        return drain(from);
    }

    // The key an accept gives its requester on the link, or 0 when the datagram is none.
    static uint32_t acceptKey(const std::string& bytes)
    {
        if (bytes.size() < 24 || hex(bytes, 8) != "FB FC FD FE 01 00 00 00") return 0;
        Packet p(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
        uint32_t marker = 0, type = 0, serverKey = 0, key = 0;
        UString product;
        double version = 0.0;
        p.doInt32(marker);
        p.doInt32(type);
        p.doUString(product);
        p.doFloat32(version);
        p.doInt32(serverKey);
        p.doInt32(key);
        return p.hasReadError() ? 0 : key;
    }

    // The requester's first datagram on the link of the accept: the host is serviced, and the node
    // the link opened to is returned (null when it did not open).
    Node* openLink(NetConnection& from, RecordingHost& host, const std::string& accept)
    {
        Datagram heard;
        heard.u32(acceptKey(accept)).var(1).bit(false).var(0).block("");
        send(from, heard, host.connection->address);
        host.service();
        return host.findNodeByAddress(from.address);
    }

    // A request with its token, and the link of its accept opened: the node, or null.
    Node* joinWithToken(NetConnection& from, RecordingHost& host, const UString& product, double version,
                        const UString& name)
    {
        const auto answers = requestWithToken(from, host, product, version, name);
        return answers.size() == 1 && acceptKey(answers[0]) != 0 ? openLink(from, host, answers[0]) : nullptr;
    }

    // The refusal text of a special datagram, or "" when it is none.
    static std::string refusalText(const std::string& bytes)
    {
        Packet p(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
        uint32_t marker = 0, type = 0;
        p.doInt32(marker);
        p.doInt32(type);
        if (marker != NetHost::MARKER || type != NetHost::REFUSAL) return "";
        UString t;
        p.doUString(t);
        return N(t);
    }

    NetTestEngine engine;
};

} // namespace testsupport
