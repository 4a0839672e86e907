// The sweep of a search's answers: every sender that keeps answering the broadcasts is asked
// straight in its turn, however many there are and however often each answers; a round asks a
// bounded number, none twice, in an order that the key, not the senders, decides; a sender heard
// once is asked for a few rounds, then no more.
#include "engine/net/SearchSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace search_sweep_test
{

uint64_t key(const NetAddress& a)
{
    return static_cast<uint64_t>(a.hostAddress()) << 16 | a.hostPort();
}

std::set<uint64_t> keys(const SearchSweep::Sender* out, int32_t n)
{
    std::set<uint64_t> k;
    for (int32_t i = 0; i < n; ++i)
        k.insert(key(out[i].address));
    return k;
}

std::vector<NetAddress> senders(int count)
{
    std::vector<NetAddress> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(0x0A150000u + static_cast<uint32_t>(i / 3), static_cast<uint16_t>(20000 + i % 3));
    return out;
}

TEST(SearchSweepTest, EverySenderThatKeepsAnsweringIsAskedInItsTurn)
{
    for (const int count : {1, 31, 32, 33, 257, 1000}) {
        SCOPED_TRACE(testing::Message() << count << " senders");
        SearchSweep sweep(SipHashKey{0x0123456789ABCDEFull, 0x0FEDCBA987654321ull});
        const std::vector<NetAddress> all = senders(count);
        std::map<uint64_t, int> asked;
        // As many rounds as senders: each is asked once for each of a round's places.
        for (int round = 0; round < count; ++round) {
            // Each answers twice a round, in another order each round, the second time with its
            // latest token.
            for (int times = 1; times <= 2; ++times)
                for (int i = 0; i < count; ++i)
                    sweep.heard(all[static_cast<size_t>((i * 7 + round + times) % count)],
                                static_cast<uint64_t>(times));
            SearchSweep::Sender out[SearchSweep::PER_ROUND];
            const int32_t n = sweep.takeRound(out);
            ASSERT_EQ(n, std::min(count, SearchSweep::PER_ROUND));
            EXPECT_EQ(keys(out, n).size(), static_cast<size_t>(n)) << "none twice a round";
            for (int32_t i = 0; i < n; ++i) {
                ++asked[key(out[i].address)];
                EXPECT_EQ(out[i].token, 2u) << "the token the sender's last answer gave";
            }
        }
        EXPECT_EQ(asked.size(), all.size());
        for (const auto& [address, times] : asked)
            EXPECT_EQ(times, std::min(count, SearchSweep::PER_ROUND)) << address;
    }
}

TEST(SearchSweepTest, TheKeyDecidesTheOrderAndASenderHeardOnceIsAskedForAFewRounds)
{
    const std::vector<NetAddress> all = senders(1000);
    auto firstRound = [&](const SipHashKey& key, bool bBackwards) {
        SearchSweep sweep(key);
        for (size_t i = 0; i < all.size(); ++i)
            sweep.heard(all[bBackwards ? all.size() - 1 - i : i], 1);
        SearchSweep::Sender out[SearchSweep::PER_ROUND];
        const int32_t n = sweep.takeRound(out);
        return keys(out, n);
    };
    const auto one = firstRound(SipHashKey{1, 2}, false);
    EXPECT_EQ(one.size(), static_cast<size_t>(SearchSweep::PER_ROUND));
    EXPECT_EQ(firstRound(SipHashKey{1, 2}, true), one) << "whatever order they answer in";
    EXPECT_NE(firstRound(SipHashKey{3, 4}, false), one);

    // A game whose answers a busy network mostly drops: heard once, it is asked in the next few
    // rounds, and after those only once it is heard again.
    SearchSweep sweep(SipHashKey{5, 6});
    sweep.heard(all[0], 7);
    SearchSweep::Sender out[SearchSweep::PER_ROUND];
    for (int64_t round = 0; round < SearchSweep::ROUNDS_KEPT; ++round) {
        ASSERT_EQ(sweep.takeRound(out), 1) << round;
        EXPECT_EQ(key(out[0].address), key(all[0]));
        EXPECT_EQ(out[0].token, 7u);
    }
    EXPECT_EQ(sweep.takeRound(out), 0);
    sweep.heard(all[0], 8);
    ASSERT_EQ(sweep.takeRound(out), 1);
    EXPECT_EQ(out[0].token, 8u);
}

} // namespace search_sweep_test
