// The turns of this machine's ports.
#include "engine/net/PortTurns.h"

bool PortTurns::take(uint16_t port, double now, double spacing)
{
    if (lastTurn.empty()) lastTurn.assign(size_t(1) << 16, -1.0);
    double& at = lastTurn[port];
    if (at >= 0.0 && now >= at && now - at < spacing) return false;
    at = now;
    return true;
}
