// When each of 65,536 places last had its turn, and whether one may have another: a fixed table
// with a place for each port of this machine, or for each address of a network by the address's
// last 16 bits, so that no number of senders takes another's place or grows it. Made at its first
// use.
#pragma once

#include <cstdint>
#include <vector>

class TurnTable
{
public:
    // Whether the place may have a turn at `now` (seconds): it never had one, or its last was at
    // least `spacing` ago (or after `now`: a clock gone back); taken when so.
    bool take(uint16_t place, double now, double spacing);
    // The place's last turn is given back: it may have one at once.
    void giveBack(uint16_t place);

private:
    std::vector<float> last;
};
