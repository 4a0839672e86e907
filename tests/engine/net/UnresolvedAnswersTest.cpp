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
    const uint32_t first = 0x0A140000u;
    struct Step {
        const char* what;
        uint32_t address;
        double now;
        bool bMay;
    };
    // One waits: its address gets no second while there is room for others.
    answers.sent(first, 1.0);
    const Step oneWaiting[] = {
        {"the address one waits for, with room for dozens more", first, 1.5, false},
        {"another address", first + 1, 1.5, true},
        {"the first address once its answer has waited its time", first, 1.0 + wait, true},
    };
    for (const Step& s : oneWaiting) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(answers.mayWait(s.address, s.now), s.bMay);
    }
    EXPECT_EQ(answers.waiting(1.5), 1);
    for (uint32_t a = 1; a < UnresolvedAnswers::MAX_WAITING; ++a) {
        ASSERT_TRUE(answers.mayWait(first + a, 1.0));
        answers.sent(first + a, 1.0);
    }
    const Step full[] = {
        {"an address one waits for", first, 1.5, false},
        {"another address while as many as may wait do", 0x0A150000u, 1.5, false},
        {"that address once the others have waited their time", 0x0A150000u, 1.0 + wait, true},
        {"the first address again then", first, 1.0 + wait, true},
        {"any address with the clock gone back", first + 1, 0.5, true},
    };
    for (const Step& s : full) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(answers.mayWait(s.address, s.now), s.bMay);
    }
    EXPECT_EQ(answers.waiting(1.5), UnresolvedAnswers::MAX_WAITING);
    EXPECT_EQ(answers.waiting(1.0 + wait), 0);
}

} // namespace
