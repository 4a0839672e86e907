// When each port of this machine last had a challenge, and whether it may have another: a place for
// each of the 65,536 ports, so that no program's ports take another's turn. Made at its first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PortTurns
{
public:
    // Whether the port may have a turn at `now` (seconds): it never had one, or its last was at least
    // `spacing` ago (or after `now`: a clock gone back); taken when so.
    bool take(uint16_t port, double now, double spacing);

private:
    // Below 0: no turn yet.
    std::vector<double> lastTurn;
};
