// The turns of a fixed table of senders: each has one a spacing at most, and none ever loses its
// turn to what the others take, ports by their own places or addresses by a keyed hash.
#include "engine/net/TurnTable.h"

#include <gtest/gtest.h>

#include <span>

namespace
{

TEST(TurnTableTest, EachSenderHasATurnASpacingWhateverTheOthersTake)
{
    struct Step {
        const char* what;
        uint64_t key;
        double now;
        bool bTakes;
    };
    // A port beside the 65,535 others; an address beside a thousand addresses of another network, one
    // of them with its last 16 bits (as many as a host's challenges by broadcast take turns in a
    // second).
    const uint64_t port = 23016, address = 0x0A140105u, otherNetwork = 0x0A150105u;
    const Step portSteps[] = {
        {"a port that never had one, beside 65,535 that just did", port, 10.0, true},
        {"the same port before its spacing passed", port, 10.9, false},
        {"the same port once it passed", port, 11.0, true},
        {"another port then", port + 1, 11.0, true},
        {"a port with the clock gone back", port, 5.0, true},
        {"and at the time it went back to, once more", port, 5.5, false},
    };
    const Step addressSteps[] = {
        {"an address that never had one, beside a thousand that just did", address, 10.0, true},
        {"the same address before its spacing passed", address, 10.9, false},
        {"the address of another network with the same last 16 bits", otherNetwork, 10.9, true},
        {"the same address still, whatever that one took", address, 10.95, false},
        {"the same address once it passed", address, 11.0, true},
        {"the same address asking for something else", address | uint64_t(1) << 32, 11.0, true},
        {"an address with the clock gone back", address, 5.0, true},
    };
    for (const bool bPorts : {true, false}) {
        SCOPED_TRACE(bPorts ? "ports" : "addresses");
        TurnTable turns(bPorts ? TurnTable::PORTS : TurnTable::ADDRESSES);
        // Every other sender takes its turn, and again and again: one turn each.
        const uint64_t others = bPorts ? uint64_t(1) << 16 : 1000;
        int64_t firstTurns = 0, early = 0;
        for (int again = 0; again < 3; ++again) {
            for (uint64_t k = 0; k < others; ++k) {
                const uint64_t other = bPorts ? k : 0x0A150000u + k;
                if (other == (bPorts ? port : otherNetwork)) continue;
                const bool bTook = turns.take(other, 10.0, 1.0);
                (again == 0 ? firstTurns : early) += bTook ? 1 : 0;
            }
        }
        EXPECT_EQ(firstTurns, static_cast<int64_t>(others) - 1);
        EXPECT_EQ(early, 0) << "turns taken before their spacing passed";
        for (const Step& s : bPorts ? std::span<const Step>(portSteps) : std::span<const Step>(addressSteps)) {
            SCOPED_TRACE(s.what);
            EXPECT_EQ(turns.take(s.key, s.now, 1.0), s.bTakes);
        }
        // A turn given back may be taken at once.
        turns.giveBack(bPorts ? port : address);
        EXPECT_TRUE(turns.take(bPorts ? port : address, 5.1, 1.0));
    }
}

} // namespace
