// The claims on a half-open link: one for each proof, and none takes the place of another, however
// the claims that came before it were earned.
#include "engine/net/LinkClaims.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(LinkClaimsTest, AClaimThatFindsNoRoomTakesNoOthersPlace)
{
    using Claim = LinkClaims::Claim;
    struct Row {
        const char* what;
        // Claims held before the new one, every other one by broadcast; whether the new one is.
        size_t held;
        bool bNewByBroadcast;
    };
    const Row rows[] = {
        {"the first", 0, true},
        {"beside a few", 3, true},
        {"the last there is room for", LinkClaims::MOST - 1, true},
        {"by broadcast, beside as many as there is room for", LinkClaims::MOST, true},
        {"challenged straight, beside as many as there is room for", LinkClaims::MOST, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LinkClaims claims;
        // Claim i has proof i + 1 and key 100 + i.
        for (size_t i = 0; i < row.held; ++i)
            ASSERT_NE(claims.add(Claim{i + 1, static_cast<uint32_t>(100 + i), i % 2 == 1, u"Old"}), nullptr);
        const Claim* added = claims.add(Claim{9999, 99999, row.bNewByBroadcast, u"New"});
        EXPECT_EQ(added != nullptr, row.held < LinkClaims::MOST);
        EXPECT_EQ(claims.findKey(99999), added);
        for (size_t i = 0; i < row.held; ++i) {
            const Claim* kept = claims.findKey(static_cast<uint32_t>(100 + i));
            ASSERT_NE(kept, nullptr) << "claim " << i;
            EXPECT_EQ(kept->proof, i + 1);
        }
    }
}

} // namespace
