// Traffic records.
#include "engine/net/NetStats.h"

#include <algorithm>

namespace
{
// Sums wrap like the 32-bit counters of the wire format rather than overflowing.
void addWrapping(int32_t& to, int32_t value)
{
    // Unsigned addition is defined modulo 2^32, whereas signed overflow is undefined behaviour:
    // 2147483647 plus 1 gives -2147483648 here.
    to = static_cast<int32_t>(static_cast<uint32_t>(to) + static_cast<uint32_t>(value));
}
} // namespace

// A record started at 5.0 covers 5.0 to 6.0.
NetStats::NetStats(double start) : startTime(start), endTime(start + 1.0), period(1.0) {}

void NetStats::clear()
{
    // The fields are named one by one, so a counter added to the class must be added here and in
    // add() as well.
    packetsOut = packetsIn = bytesOut = bytesIn = payloadOut = payloadIn = 0;
    resendRequests = resends = packetsLost = outOfOrder = 0;
    largestOut = largestIn = 0;
    for (int32_t& c : commandCounts)
        c = 0;
}

void NetStats::add(const NetStats& o)
{
    addWrapping(packetsOut, o.packetsOut);
    addWrapping(packetsIn, o.packetsIn);
    addWrapping(bytesOut, o.bytesOut);
    addWrapping(bytesIn, o.bytesIn);
    addWrapping(payloadOut, o.payloadOut);
    addWrapping(payloadIn, o.payloadIn);
    addWrapping(resendRequests, o.resendRequests);
    addWrapping(resends, o.resends);
    addWrapping(packetsLost, o.packetsLost);
    addWrapping(outOfOrder, o.outOfOrder);
    // Sizes are not summed: 500 and 1200 give 1200, not 1700.
    largestOut = std::max(largestOut, o.largestOut);
    largestIn = std::max(largestIn, o.largestIn);
    for (int i = 0; i < COMMAND_SLOTS; ++i)
        addWrapping(commandCounts[i], o.commandCounts[i]);
}
