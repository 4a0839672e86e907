// The claims on a half-open link: one for each proof, at most four, and a claim whose token came by
// broadcast never takes the place of one challenged straight.
#include "engine/net/LinkClaims.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(LinkClaimsTest, AClaimByBroadcastNeverTakesThePlaceOfOneChallengedStraight)
{
    using Claim = LinkClaims::Claim;
    struct Row {
        const char* what;
        // The claims held, by proof; `bByBroadcast` of each; then a new claim of proof 9.
        std::vector<bool> held;
        bool bNewByBroadcast;
        // The proof whose place it takes (0: it is added beside them; -1: it takes none).
        int takes;
    };
    const Row rows[] = {
        {"beside fewer than four", {true, false}, true, 0},
        {"four by broadcast: the one asked least lately", {true, true, true, true}, true, 1},
        {"one by broadcast among those challenged straight", {false, true, false, false}, true, 2},
        {"by broadcast among four challenged straight: none", {false, false, false, false}, true, -1},
        {"challenged straight: the one by broadcast first", {false, false, true, false}, false, 3},
        {"challenged straight among four such: the one asked least lately", {false, false, false, false}, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LinkClaims claims;
        // Claim i has proof i + 1, key 100 + i, and was asked at second i.
        for (size_t i = 0; i < row.held.size(); ++i)
            ASSERT_NE(claims.add(Claim{i + 1, static_cast<uint32_t>(100 + i), row.held[i], double(i), u"Old"}),
                      nullptr);
        Claim* added = claims.add(Claim{9, 999, row.bNewByBroadcast, 10.0, u"New"});
        EXPECT_EQ(added != nullptr, row.takes >= 0);
        if (row.takes > 0) {
            EXPECT_EQ(claims.find(static_cast<uint64_t>(row.takes)), nullptr);
        }
        if (added) {
            EXPECT_EQ(claims.find(9), added);
            EXPECT_EQ(claims.findKey(999), added);
        }
        // The others keep their places.
        for (size_t i = 0; i < row.held.size(); ++i) {
            if (static_cast<int>(i + 1) == row.takes) continue;
            EXPECT_NE(claims.findKey(static_cast<uint32_t>(100 + i)), nullptr);
        }
    }
}

} // namespace
