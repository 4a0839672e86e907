// The answers of one take-in by address: a few for each, all given back by the next take-in, and no
// number of addresses grows the table.
#include "engine/net/TakeInAnswers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

int admitted(TakeInAnswers& answers, uint32_t address, int asks)
{
    int n = 0;
    for (int i = 0; i < asks; ++i)
        n += answers.admit(address, 4) ? 1 : 0;
    return n;
}

TEST(TakeInAnswersTest, EachAddressGetsItsFewAnswersATakeInHoweverManyAsk)
{
    auto answers = std::make_unique<TakeInAnswers>();
    EXPECT_EQ(admitted(*answers, 0x0A000001u, 100), 4);
    EXPECT_EQ(admitted(*answers, 0x0A000002u, 100), 4) << "another address has its own";
    // More addresses than the table holds: those that find an entry get theirs, the rest none, and
    // the first keeps what it spent.
    int answered = 0;
    for (uint32_t a = 0; a < 2 * TakeInAnswers::ENTRIES; ++a)
        answered += admitted(*answers, 0x0B000000u + a, 1);
    EXPECT_LE(answered, TakeInAnswers::ENTRIES);
    EXPECT_GT(answered, TakeInAnswers::ENTRIES / 2);
    EXPECT_EQ(admitted(*answers, 0x0A000001u, 1), 0);
    answers->startTakeIn();
    EXPECT_EQ(admitted(*answers, 0x0A000001u, 100), 4) << "the next take-in";
    EXPECT_EQ(admitted(*answers, 0x0B000000u, 100), 4);
}

} // namespace
