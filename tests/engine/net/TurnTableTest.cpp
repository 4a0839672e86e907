// The turns of fixed tables of senders: each has one a spacing at most, and none ever loses its
// turn to what the others take, addresses (and what they ask for) by a keyed hash, this machine's
// ports by their own places.
#include "engine/net/TurnTable.h"
#include "engine/net/PortTurns.h"

#include <gtest/gtest.h>

namespace
{

using Key = TurnTable::Key;

TEST(TurnTableTest, EachSenderHasATurnASpacingWhateverTheOthersTake)
{
    struct Step {
        const char* what;
        Key key;
        double now;
        double spacing;
        bool bTakes;
    };
    // An address beside a thousand addresses of another network, one of them with its last 16 bits
    // (as many as a host's challenges by broadcast take turns in a second).
    const NetAddress address(0x0A140105u, 5000), otherNetwork(0x0A150105u, 5000);
    const Step steps[] = {
        {"an address that never had one, beside a thousand that just did", Key::requests(address), 10.0, 1.0, true},
        {"the same address before its spacing passed", Key::requests(address), 10.9, 1.0, false},
        {"from another of its ports", Key::requests(NetAddress(address.hostAddress(), 6000)), 10.9, 1.0, false},
        {"the address of another network with the same last 16 bits", Key::requests(otherNetwork), 10.9, 1.0, true},
        {"the same address still, whatever that one took", Key::requests(address), 10.95, 1.0, false},
        {"the same address once it passed", Key::requests(address), 11.0, 1.0, true},
        {"the same address's searches", Key::searches(address), 11.0, 1.0, true},
        {"the request that follows a search from its port", Key::searchFollower(address), 11.0, 1.0, true},
        {"and from another port", Key::searchFollower(NetAddress(address.hostAddress(), 6000)), 11.0, 1.0, true},
        {"an address with the clock gone back", Key::requests(address), 5.0, 1.0, true},
        // A day and a half into a game, turns a hundredth of a second apart still count: seconds are
        // kept whole.
        {"a day and a half on", Key::requests(address), 131072.0, 0.01, true},
        {"a two-hundredth of a second later", Key::requests(address), 131072.005, 0.01, false},
        {"a hundredth of a second later", Key::requests(address), 131072.01, 0.01, true},
    };
    TurnTable turns(SipHashKey{0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull});
    // Every other sender takes its turn, and again and again: one turn each.
    int64_t firstTurns = 0, early = 0;
    for (int again = 0; again < 3; ++again) {
        for (uint32_t k = 0; k < 1000; ++k) {
            const NetAddress other(0x0A150000u + k, 5000);
            if (other == otherNetwork) continue;
            (again == 0 ? firstTurns : early) += turns.take(Key::requests(other), 10.0, 1.0) ? 1 : 0;
        }
    }
    EXPECT_EQ(firstTurns, 999);
    EXPECT_EQ(early, 0) << "turns taken before their spacing passed";
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(turns.take(s.key, s.now, s.spacing), s.bTakes);
    }
    // A turn taken back once may be taken at once; then it is over.
    EXPECT_TRUE(turns.takeBack(Key::requests(address), 131072.015, 1.0));
    EXPECT_FALSE(turns.takeBack(Key::requests(address), 131072.015, 1.0));
    EXPECT_TRUE(turns.take(Key::requests(address), 131072.015, 1.0));
}

TEST(TurnTableTest, EachPortOfThisMachineHasATurnASpacingWhateverTheOthersTake)
{
    PortTurns turns;
    for (int again = 0; again < 2; ++again)
        for (uint32_t port = 0; port < (1u << 16); ++port)
            EXPECT_EQ(turns.take(static_cast<uint16_t>(port), 10.0, 1.0), again == 0);
    struct Step {
        const char* what;
        uint16_t port;
        double now;
        bool bTakes;
    };
    const Step steps[] = {
        {"the same port before its spacing passed", 23016, 10.9, false},
        {"the same port once it passed", 23016, 11.0, true},
        {"another port then", 23017, 11.0, true},
        {"a port with the clock gone back", 23016, 5.0, true},
        {"and at the time it went back to, once more", 23016, 5.5, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(turns.take(s.port, s.now, 1.0), s.bTakes);
    }
}

} // namespace
