// A reply of the master server, read whole before the matchmaking screen acts on it. The caller has
// checked that it came from the configured master server's address and port; the bytes are still
// outside input, so every field is checked here and a reply that does not read is ignored.
//
//   field      bytes
//   type       var-int: 0 error, 2 registered, 3 match (anything else is read as no reply)
//   error      string: the text for the player (control characters are removed)
//   registered float32: seconds between heartbeats, 1 to 86400
//   match      flag bHost (1 bit), address of the partner (4-byte IPv4 address, u16 port),
//              3 x float16: the partner's place on the world map
#pragma once

#include "engine/core/stream/Packet.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"

#include <cstdint>

struct MasterReply {
    static constexpr double MIN_HEARTBEAT_INTERVAL = 1.0;
    static constexpr double MAX_HEARTBEAT_INTERVAL = 86400.0;

    // The message type; -1 when not even that could be read.
    int32_t type = -1;
    // Every field of the type was read and is in range.
    bool bValid = false;
    // For a match: the flag and the partner's address were read (the place may still be missing).
    bool bHasPartner = false;
    UString errorText;
    double heartbeatInterval = 0.0;
    bool bHost = false;
    SocketAddressIPv4 partner;
    V3 location;
};

// Reads the reply from the datagram's read position.
MasterReply readMasterReply(Packet& datagram);
