// One period (a second of engine time) of a connection's traffic: datagrams and bytes each way,
// the repair work of the datagram host, the datagrams the loss simulation dropped, the largest
// datagram each way, and the commands the role wrote. Bytes on the wire count 28 bytes of IP and UDP header per
// datagram beside the payload. A ZeqBase so that a connection keeps its history as a child list.
#pragma once

#include "engine/core/object/ZeqBase.h"

#include <cstdint>

class NetStats : public ZeqBase
{
public:
    static constexpr int32_t COMMAND_SLOTS = 16;
    // IPv4 and UDP headers that every datagram costs on the wire.
    static constexpr int32_t HEADER_BYTES = 28;

    explicit NetStats(double start = 0.0);

    // Zeroes the counters and the command counts; the times stay.
    void clear();
    // Adds every counter and command count of `other`; the largest datagrams are the larger of both.
    void add(const NetStats& other);

    int32_t packetsOut = 0;
    int32_t packetsIn = 0;
    int32_t bytesOut = 0;
    int32_t bytesIn = 0;
    int32_t payloadOut = 0;
    int32_t payloadIn = 0;
    int32_t resendRequests = 0;
    int32_t resends = 0;
    int32_t packetsLost = 0;
    int32_t outOfOrder = 0;
    // Payload bytes of the largest datagram sent and received.
    int32_t largestOut = 0;
    int32_t largestIn = 0;
    double startTime = 0.0;
    double endTime = 1.0;
    double period = 1.0;
    int32_t commandCounts[COMMAND_SLOTS] = {};
};

// Selects one counter of a record, as the traffic graph takes it (&NetStats::bytesIn).
using NetStatsCounter = int32_t NetStats::*;
