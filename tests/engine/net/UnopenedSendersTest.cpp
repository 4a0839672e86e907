// The senders that left links unopened: each remembered for a minute, and no number of senders grows
// the memory past its bound, the one seen longest ago going first.
#include "engine/net/UnopenedSenders.h"

#include <gtest/gtest.h>

namespace
{

TEST(UnopenedSendersTest, ASenderIsRememberedForAMinuteAndTheOldestGoesFirst)
{
    UnopenedSenders memory;
    memory.remember(7, 10.0);
    EXPECT_TRUE(memory.isRemembered(7, 10.0 + UnopenedSenders::MEMORY_SECONDS - 0.5));
    EXPECT_FALSE(memory.isRemembered(7, 10.0 + UnopenedSenders::MEMORY_SECONDS));
    EXPECT_FALSE(memory.isRemembered(8, 10.0));
    // A full memory: the next sender takes the place of the one seen longest ago, and only its.
    for (uint32_t key = 100; key < 100 + UnopenedSenders::MAX_SENDERS - 1; ++key)
        memory.remember(key, 20.0 + key);
    memory.remember(5000, 1000.0);
    EXPECT_FALSE(memory.isRemembered(7, 30.0)) << "the oldest, forgotten";
    EXPECT_TRUE(memory.isRemembered(100, 130.0));
    EXPECT_TRUE(memory.isRemembered(5000, 1000.0));
}

} // namespace
