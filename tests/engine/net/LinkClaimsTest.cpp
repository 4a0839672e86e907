// The claims on a half-open link: one for each proof, and none takes the place of another.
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
        // Claims held before the new one.
        size_t held;
    };
    const Row rows[] = {
        {"the first", 0},
        {"beside a few", 3},
        {"the last there is room for", LinkClaims::MOST - 1},
        {"beside as many as there is room for", LinkClaims::MOST},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LinkClaims claims;
        // Claim i has proof i + 1 and key 100 + i.
        for (size_t i = 0; i < row.held; ++i)
            ASSERT_NE(claims.add(Claim{i + 1, static_cast<uint32_t>(100 + i), u"Old"}), nullptr);
        const Claim* added = claims.add(Claim{9999, 99999, u"New"});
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
