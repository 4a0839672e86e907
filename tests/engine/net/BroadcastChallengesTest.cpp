// Challenges by broadcast: a turn a second for each address, apart for searches and for requests
// sent straight, a few of each a take-in; the first request sent straight from a search's port has
// the search's turn, whatever requests sent straight from other addresses spent.
#include "engine/net/BroadcastChallenges.h"

#include <gtest/gtest.h>

namespace
{

TEST(BroadcastChallengesTest, ARequestThatFollowsASearchHasItsTurnOnceWhateverAFloodSpent)
{
    const NetAddress newcomer(0x0A140077u, 6000), otherPort(0x0A140077u, 6001);
    struct Step {
        const char* what;
        NetAddress to;
        double now;
        bool bSearch;
        bool bAdmitted;
    };
    // Each take-in starts with requests sent straight from eight flood addresses, which spend its
    // turns for such requests.
    const Step steps[] = {
        {"the newcomer's search", newcomer, 10.0, true, true},
        {"his search again within the second", newcomer, 10.5, true, false},
        {"his request that follows from the search's port", newcomer, 10.5, false, true},
        {"another that follows, the search's turn spent", newcomer, 10.6, false, false},
        {"his next search, a second on", newcomer, 11.0, true, true},
        {"one that would follow it from another port of his address", otherPort, 11.1, false, false},
        {"the one from the search's port", newcomer, 11.2, false, true},
        {"a search a second on", newcomer, 12.0, true, true},
        {"the request that follows it too late", newcomer, 14.0, false, false},
    };
    BroadcastChallenges challenges;
    uint32_t flood = 0x0A148000u;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        challenges.startTakeIn();
        for (int i = 0; i < BroadcastChallenges::MAX_PER_TAKE_IN; ++i)
            EXPECT_TRUE(challenges.admit(NetAddress(flood++, 1024), s.now, false));
        EXPECT_FALSE(challenges.admit(NetAddress(flood++, 1024), s.now, false)) << "the take-in's are spent";
        EXPECT_EQ(challenges.admit(s.to, s.now, s.bSearch), s.bAdmitted);
    }

    // One with no search to follow takes the turn of requests sent straight, once a second for the
    // address.
    BroadcastChallenges calm;
    calm.startTakeIn();
    EXPECT_TRUE(calm.admit(otherPort, 20.0, false));
    EXPECT_FALSE(calm.admit(newcomer, 20.5, false));
    EXPECT_TRUE(calm.admit(newcomer, 21.0, false));

    // Searches, and the requests that follow them, have a few a take-in at most.
    const int most = BroadcastChallenges::MAX_PER_TAKE_IN;
    const auto searcher = [](int i) { return NetAddress(0x0A141000u + static_cast<uint32_t>(i), 5000); };
    const auto admitted = [&](double now, bool bSearch, int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i)
            n += calm.admit(searcher(i), now, bSearch) ? 1 : 0;
        return n;
    };
    calm.startTakeIn();
    EXPECT_EQ(admitted(30.0, true, 0, most + 1), most);
    calm.startTakeIn();
    EXPECT_EQ(admitted(30.1, true, most, 1), 1);
    calm.startTakeIn();
    for (int i = 0; i < most; ++i)
        calm.admit(NetAddress(flood++, 1024), 30.5, false);
    EXPECT_EQ(admitted(30.5, false, 0, most + 1), most);
    calm.startTakeIn();
    EXPECT_EQ(admitted(30.6, false, most, 1), 1) << "the last searcher's turn, a take-in on";
}

} // namespace
