// The answers waiting for neighbours' addresses: one for each address, a few dozen in all, each for
// as long as the system takes to give an address up.
#include "engine/net/UnresolvedAnswers.h"

#include <gtest/gtest.h>

namespace
{

TEST(UnresolvedAnswersTest, OneWaitsForEachAddressAndAFewDozenInAll)
{
    UnresolvedAnswers answers;
    const double wait = UnresolvedAnswers::WAIT;
    struct Step {
        const char* what;
        uint32_t address;
        double now;
        bool bMay;
    };
    for (uint32_t a = 0; a < UnresolvedAnswers::MAX_WAITING; ++a) {
        ASSERT_TRUE(answers.mayWait(0x0A140000u + a, 1.0));
        answers.sent(0x0A140000u + a, 1.0);
    }
    const Step steps[] = {
        {"an address one waits for", 0x0A140000u, 1.5, false},
        {"another address while as many as may wait do", 0x0A150000u, 1.5, false},
        {"that address once the others have waited their time", 0x0A150000u, 1.0 + wait, true},
        {"the first address again then", 0x0A140000u, 1.0 + wait, true},
        {"any address with the clock gone back", 0x0A140001u, 0.5, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(answers.mayWait(s.address, s.now), s.bMay);
    }
    EXPECT_EQ(answers.waiting(1.5), UnresolvedAnswers::MAX_WAITING);
    EXPECT_EQ(answers.waiting(1.0 + wait), 0);
}

} // namespace
