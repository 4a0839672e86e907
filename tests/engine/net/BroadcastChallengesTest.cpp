// Challenges by broadcast: a turn a second for each address, apart for searches and for requests
// sent straight, a few of each a take-in; the request that follows a search from its port has the
// search's turn, once, whatever requests sent straight from other addresses spent.
#include "engine/net/BroadcastChallenges.h"

#include <gtest/gtest.h>

namespace
{

TEST(BroadcastChallengesTest, ARequestThatFollowsASearchHasItsTurnOnceWhateverAFloodSpent)
{
    using Asked = BroadcastChallenges::Asked;
    const NetAddress newcomer(0x0A140077u, 6000), otherPort(0x0A140077u, 6001);
    struct Step {
        const char* what;
        NetAddress to;
        double now;
        Asked asked;
        bool bAdmitted;
    };
    // Each take-in starts with requests sent straight from eight flood addresses, which spend its
    // turns for such requests.
    const Step steps[] = {
        {"the newcomer's search", newcomer, 10.0, Asked::SEARCH, true},
        {"his search again within the second", newcomer, 10.5, Asked::SEARCH, false},
        {"his request that follows from the search's port", newcomer, 10.5, Asked::AFTER_SEARCH, true},
        {"another that follows, the search's turn spent", newcomer, 10.6, Asked::AFTER_SEARCH, false},
        {"his next search, a second on", newcomer, 11.0, Asked::SEARCH, true},
        {"one that would follow it from another port of his address", otherPort, 11.1, Asked::AFTER_SEARCH, false},
        {"the one from the search's port", newcomer, 11.2, Asked::AFTER_SEARCH, true},
        {"a search a second on", newcomer, 12.0, Asked::SEARCH, true},
        {"the request that follows it too late", newcomer, 14.0, Asked::AFTER_SEARCH, false},
    };
    BroadcastChallenges challenges;
    uint32_t flood = 0x0A148000u;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        challenges.startTakeIn();
        for (int i = 0; i < BroadcastChallenges::MAX_PER_TAKE_IN; ++i)
            EXPECT_TRUE(challenges.admit(NetAddress(flood++, 1024), s.now, Asked::STRAIGHT));
        EXPECT_FALSE(challenges.admit(NetAddress(flood++, 1024), s.now, Asked::STRAIGHT)) << "the take-in's are spent";
        EXPECT_EQ(challenges.admit(s.to, s.now, s.asked), s.bAdmitted);
    }

    // One with no search to follow takes the turn of requests sent straight, once a second for the
    // address.
    BroadcastChallenges calm;
    calm.startTakeIn();
    EXPECT_TRUE(calm.admit(otherPort, 20.0, Asked::AFTER_SEARCH));
    EXPECT_FALSE(calm.admit(newcomer, 20.5, Asked::STRAIGHT));
    EXPECT_TRUE(calm.admit(newcomer, 21.0, Asked::STRAIGHT));

    // Searches, and the requests that follow them, have a few a take-in at most.
    const int most = BroadcastChallenges::MAX_PER_TAKE_IN;
    const auto searcher = [](int i) { return NetAddress(0x0A141000u + static_cast<uint32_t>(i), 5000); };
    const auto admitted = [&](double now, Asked asked, int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i)
            n += calm.admit(searcher(i), now, asked) ? 1 : 0;
        return n;
    };
    calm.startTakeIn();
    EXPECT_EQ(admitted(30.0, Asked::SEARCH, 0, most + 1), most);
    calm.startTakeIn();
    EXPECT_EQ(admitted(30.1, Asked::SEARCH, most, 1), 1);
    calm.startTakeIn();
    for (int i = 0; i < most; ++i)
        calm.admit(NetAddress(flood++, 1024), 30.5, Asked::STRAIGHT);
    EXPECT_EQ(admitted(30.5, Asked::AFTER_SEARCH, 0, most + 1), most);
    calm.startTakeIn();
    EXPECT_EQ(admitted(30.6, Asked::AFTER_SEARCH, most, 1), 1) << "the last searcher's turn, a take-in on";
}

} // namespace
