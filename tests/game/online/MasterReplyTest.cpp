// The master server's replies as the matchmaking screen reads them: each kind with its fields,
// and replies that are cut short or carry values no master server means, which are not taken.
#include "game/online/MasterReply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace master_reply_test
{

// Builds a datagram with the packet's own write calls and copies out just the bytes used, so that
// a case can shorten them.
std::vector<uint8_t> written(const std::function<void(Packet&)>& write)
{
    Packet p(PACKET_NETWORK, 256);
    write(p);
    return std::vector<uint8_t>(p.data(), p.data() + p.getLength());
}

// Wraps the bytes in a new packet, so reading starts at the first byte, as for a datagram that has
// just arrived.
MasterReply read(const std::vector<uint8_t>& bytes)
{
    Packet datagram(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
    return readMasterReply(datagram);
}

std::vector<uint8_t> registration(double interval)
{
    return written([&](Packet& p) {
        int32_t type = 2;
        p.doVarInt(type);
        // Goes out as a 32-bit float; 30, 0.5 and 86401 are exact in that format, so the tests can
        // compare and place them without rounding.
        p.doFloat32(interval);
    });
}

std::vector<uint8_t> match(uint8_t flags, V3 location)
{
    return written([&](Packet& p) {
        int32_t type = 3;
        p.doVarInt(type);
        // A single bit, so 1 makes the reader the host and 0 does not.
        p.doBits(flags, 1);
        SocketAddressIPv4 partner;
        partner.setHostAddress(0x0A000002);
        partner.setHostPort(23016);
        p.doAddress(partner);
        p.doVector3Float16(location);
    });
}

TEST(MasterReplyTest, ReadsEachKindWithItsFields)
{
    const MasterReply error = read(written([](Packet& p) {
        int32_t type = 0;
        p.doVarInt(type);
        UString text = u"Full\x07 tonight";
        p.doUString(text);
    }));
    EXPECT_EQ(error.type, 0);
    EXPECT_TRUE(error.bValid);
    EXPECT_EQ(error.errorText, u"Full tonight") << "control characters go";

    const MasterReply registered = read(registration(30.0));
    EXPECT_TRUE(registered.bValid);
    EXPECT_EQ(registered.heartbeatInterval, 30.0);

    const MasterReply matched = read(match(1, V3(0.5f, -0.25f, 1.0f)));
    EXPECT_TRUE(matched.bValid);
    EXPECT_TRUE(matched.bHost);
    EXPECT_EQ(matched.partner.hostAddress(), 0x0A000002u);
    EXPECT_EQ(matched.partner.hostPort(), 23016);
    // Exact equality holds because -0.25 fits a 16-bit float without rounding.
    EXPECT_EQ(matched.location.y, -0.25f);
}

TEST(MasterReplyTest, RefusesWhatIsCutShortOrOutOfRange)
{
    std::vector<uint8_t> cutMatch = match(0, V3(1.0f, 1.0f, 1.0f));
    // Cuts into the location, which is written last. The partner's address before it is whole, so
    // that row expects bHasPartner although the reply is invalid.
    cutMatch.resize(cutMatch.size() - 2);
    std::vector<uint8_t> cutRegistration = registration(30.0);
    // Leaves three of the interval's four bytes.
    cutRegistration.pop_back();
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        bool bHasPartner;
    } rows[] = {
        {"empty", {}, false},
        {"interval below a second", registration(0.5), false},
        {"interval above a day", registration(86401.0), false},
        {"interval not a number", registration(std::nan("")), false},
        {"interval cut short", cutRegistration, false},
        {"match without its place", cutMatch, true},
        {"unknown type", {0x0A}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const MasterReply reply = read(r.bytes);
        EXPECT_FALSE(reply.bValid);
        EXPECT_EQ(reply.bHasPartner, r.bHasPartner);
    }
}

} // namespace master_reply_test
