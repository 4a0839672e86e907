// The shared generator: the reference sequence, draws only inside bodies every peer runs.
#include "engine/net/NetRandom.h"

#include "engine/core/object/NetRoleBase.h"

#include "support/TestRoles.h"
#include "support/TestSupport.h"

namespace
{

// A role inside a body that every peer runs, or outside any body.
struct FlagRole : testsupport::NullRole {
    explicit FlagRole(bool bInsideSharedBody)
    {
        bExecutesOnServer = bExecutesOnClient = bInsideSharedBody;
        setCurrent(this);
    }
};

TEST(NetRandomTest, UnseededGeneratorGivesTheReferenceSequenceOfSeed5489)
{
    // The first outputs of the reference MT19937 for seed 5489, and its 10,000th output.
    NetRandom unseeded, seeded;
    seeded.seed(5489u);
    const uint32_t expected[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    for (uint32_t value : expected) {
        EXPECT_EQ(unseeded.next(), value);
        EXPECT_EQ(seeded.next(), value);
    }
    NetRandom long_run;
    uint32_t last = 0;
    for (int i = 0; i < 10000; ++i)
        last = long_run.next();
    EXPECT_EQ(last, 4123659995u);
}

TEST(NetRandomTest, DrawsOfZeroTakeNothingAndAllDrawsNeedASharedBody)
{
    FlagRole inside(true);
    NetRandom r;
    EXPECT_EQ(r.getI(0), 0u);
    EXPECT_EQ(r.getF(0.0f), 0.0f);
    EXPECT_EQ(r.index, NetRandom::UNSEEDED);
    EXPECT_EQ(r.getI(1000), 3499211612u % 1000u);
    const float f = r.getF(10.0f);
    EXPECT_FLOAT_EQ(f, static_cast<float>(581869302.0 * 10.0 / 4294967295.0));
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 10.0f);

    inside.bExecutesOnClient = false;
    EXPECT_FATAL(r.getI(0), "THEROLE->bExecutesOnServer && THEROLE->bExecutesOnClient");
    EXPECT_FATAL(r.getF(1.0f), "NetRandom::getF");
}

TEST(NetRandomTest, DrawWithoutARoleIsFatal)
{
    ASSERT_EQ(NetRoleBase::current(), nullptr);
    NetRandom r;
    EXPECT_FATAL(r.getI(5), "THEROLE->bExecutesOnServer && THEROLE->bExecutesOnClient");
}

TEST(NetRandomTest, TwoGeneratorsSeededAlikeAgree)
{
    FlagRole inside(true);
    NetRandom a, b;
    a.seed(0xC0FFEEu);
    b.seed(0xC0FFEEu);
    for (int i = 0; i < 700; ++i) { // past one regeneration of the state
        EXPECT_EQ(a.getI(97), b.getI(97));
        EXPECT_EQ(a.getF(3.5f), b.getF(3.5f));
    }
}

} // namespace
