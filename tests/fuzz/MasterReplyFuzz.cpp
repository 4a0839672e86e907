// Fuzz target "masterreply": the input is a datagram as the master server would send it to the
// matchmaking screen (error text, registration with a heartbeat interval, or a match with the
// partner's address and place). Whatever the bytes, the reader must not crash or read outside the
// datagram; a reply it takes must hold only values in range, and written again the way the master
// server writes it, must read back the same (the partner's place aside).
#include "FuzzTarget.h"

#include "engine/core/stream/Packet.h"
#include "game/online/MasterReply.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

void fail(const char* what)
{
    std::fprintf(stderr, "masterreply fuzz: %s\n", what);
    std::abort();
}

// A reply as the master server writes it.
void writeReply(Packet& p, const MasterReply& reply)
{
    int32_t type = reply.type;
    p.doVarInt(type);
    if (type == 0) {
        UString text = reply.errorText;
        p.doUString(text);
    } else if (type == 2) {
        double interval = reply.heartbeatInterval;
        p.doFloat32(interval);
    } else if (type == 3) {
        uint8_t flags = reply.bHost ? 1 : 0;
        p.doBits(flags, 1);
        SocketAddressIPv4 partner = reply.partner;
        p.doAddress(partner);
        V3 location = reply.location;
        p.doVector3Float16(location);
    }
}

void runMasterReply(const uint8_t* data, size_t size)
{
    if (size > 4096) return;
    Packet datagram(PACKET_NETWORK, data, static_cast<int32_t>(size));
    const MasterReply reply = readMasterReply(datagram);
    if (!reply.bValid) return;
    if (reply.type == 2 && !(reply.heartbeatInterval >= MasterReply::MIN_HEARTBEAT_INTERVAL &&
                             reply.heartbeatInterval <= MasterReply::MAX_HEARTBEAT_INTERVAL))
        fail("a heartbeat interval out of range was taken");
    for (UChar c : reply.errorText)
        if (c < 0x20 || c == 0x7F) fail("a control character in the error text");
    if (reply.type == 3 && !reply.bHasPartner) fail("a match without its partner");

    Packet again(PACKET_NETWORK, 2048);
    writeReply(again, reply);
    again.rewindToRead();
    const MasterReply back = readMasterReply(again);
    if (!back.bValid || back.type != reply.type || back.errorText != reply.errorText ||
        back.heartbeatInterval != reply.heartbeatInterval || back.bHost != reply.bHost ||
        back.partner.address != reply.partner.address || back.partner.port != reply.partner.port)
        fail("a reply written again reads differently");
    // The place's half floats do not all survive a second writing (the codec clamps tiny values),
    // so only its values are checked.
    if (reply.type == 3) {
        const V3& a = reply.location;
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) fail("a place off the map was taken");
    }
}

void seedMasterReply(std::vector<fuzz::Input>& seeds)
{
    MasterReply error;
    error.type = 0;
    error.errorText = u"The master server is full.";
    MasterReply registered;
    registered.type = 2;
    registered.heartbeatInterval = 30.0;
    MasterReply match;
    match.type = 3;
    match.bHost = true;
    match.partner.address = 0x0A000002;
    match.partner.port = 23016;
    match.location = V3(0.25f, -0.5f, 1.0f);
    for (const MasterReply* reply : {&error, &registered, &match}) {
        Packet p(PACKET_NETWORK, 256);
        writeReply(p, *reply);
        seeds.emplace_back(p.data(), p.data() + p.getLength());
    }
}

} // namespace

KZ5_FUZZ_TARGET(masterreply, seedMasterReply, runMasterReply);
