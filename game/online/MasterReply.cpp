// Reading the master server's replies.
#include "game/online/MasterReply.h"

#include "engine/core/text/ReceivedText.h"

// Turns one datagram into a MasterReply in a single pass, the type first and then that type's
// fields in wire order. Values are copied into the reply only after the read error flag has been
// checked, and bValid is set last, so a truncated datagram or an unknown type returns with it
// false.
MasterReply readMasterReply(Packet& datagram)
{
    MasterReply reply;
    int32_t type = -1;
    datagram.doVarInt(type);
    if (datagram.hasReadError()) return reply;
    reply.type = type;
    switch (type) {
    case 0: {
        UString text;
        datagram.doUString(text);
        if (datagram.hasReadError()) break;
        reply.errorText = stripControlCharacters(text);
        reply.bValid = true;
        break;
    }
    case 2: {
        double interval = 0.0;
        datagram.doFloat32(interval);
        // An interval the master server cannot mean would stop or flood the heartbeats (NaN fails
        // both comparisons).
        if (datagram.hasReadError() || !(interval >= MasterReply::MIN_HEARTBEAT_INTERVAL) ||
            !(interval <= MasterReply::MAX_HEARTBEAT_INTERVAL))
            break;
        reply.heartbeatInterval = interval;
        reply.bValid = true;
        break;
    }
    case 3: {
        uint8_t flags = 0;
        datagram.doBits(flags, 1);
        SocketAddressIPv4 partner;
        datagram.doAddress(partner);
        if (datagram.hasReadError()) break;
        reply.bHost = (flags & 1) != 0;
        reply.partner = partner;
        reply.bHasPartner = true;
        V3 location;
        datagram.doVector3Float16(location);
        // A match cut off inside the location returns with bHasPartner true and bValid false, and
        // location keeps its default.
        if (datagram.hasReadError()) break;
        reply.location = location;
        reply.bValid = true;
        break;
    }
    default:
        break;
    }
    return reply;
}
