// The allowance of answers to requesters that proved they receive where they ask: a few at once and a
// few a second for each, whatever it sends and from however many of its ports, and nothing one
// requester does spends another's or gives another back what it spent.
#include "engine/net/AnswerLimiter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

const Requester SENDER{Requester::MACHINE, 0x0A000001u};

Requester machine(uint64_t address)
{
    return {Requester::MACHINE, address};
}

// How many of `count` answers at `now` the limiter lets go to the requester.
int admitted(AnswerLimiter& limiter, const Requester& requester, double now, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += limiter.admit(requester, now) ? 1 : 0;
    return n;
}

// One requester asking again and again gets its burst, then its rate; every other requester still
// gets its own, a port of this machine and a token that carry the bits of the address among them; a
// clock that goes back refills nothing.
TEST(AnswerLimiterTest, EachRequesterGetsAFewAnswersASecondWhateverItSends)
{
    auto limiter = std::make_unique<AnswerLimiter>();
    const int burst = static_cast<int>(AnswerLimiter::BURST);
    struct Step {
        const char* what;
        Requester requester;
        double now;
        int asks;
        int answered;
    };
    const Step steps[] = {
        {"the address at once", SENDER, 10.0, 1000, burst},
        {"another address", machine(SENDER.value + 1), 10.0, 1000, burst},
        {"a token whose bits are the address's", Requester::token(SENDER.value), 10.0, 1000, burst},
        {"a port of this machine with the address's low bits",
         {Requester::PROGRAM_HERE, SENDER.value & 0xFFFF},
         10.0,
         1000,
         burst},
        {"the address a second later", SENDER, 11.0, 1000, static_cast<int>(AnswerLimiter::RATE)},
        {"the address ten seconds later: no more than its burst", SENDER, 21.0, 1000, burst},
        {"the address with the clock gone back", SENDER, 5.0, 1000, 0},
        {"the address a second after that", SENDER, 6.0, 1000, static_cast<int>(AnswerLimiter::RATE)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(admitted(*limiter, s.requester, s.now, s.asks), s.answered);
    }
}

// More requesters than the table holds: each newcomer still gets its answer at once, and a requester
// that spent its allowance keeps its entry, and with it what it spent, while they pass, whether or
// not it asks between them.
TEST(AnswerLimiterTest, MoreAddressesThanTheTableHoldsNeitherGrowItNorRefillAnother)
{
    const int burst = static_cast<int>(AnswerLimiter::BURST);
    const int newcomers = 20 * AnswerLimiter::SENDERS;
    for (const bool bAsksBetween : {true, false}) {
        SCOPED_TRACE(bAsksBetween ? "asking between the newcomers" : "asking after them");
        auto limiter = std::make_unique<AnswerLimiter>();
        EXPECT_EQ(admitted(*limiter, SENDER, 10.0, 100), burst);
        int newcomersAnswered = 0;
        for (int i = 0; i < newcomers; ++i) {
            newcomersAnswered += admitted(*limiter, machine(0x0B000000u + static_cast<uint32_t>(i)), 10.0, 1);
            if (bAsksBetween) {
                EXPECT_EQ(admitted(*limiter, SENDER, 10.0, 1), 0) << "after newcomer " << i;
            }
        }
        EXPECT_EQ(newcomersAnswered, newcomers);
        EXPECT_EQ(admitted(*limiter, SENDER, 10.0, 1), 0);
    }
}

} // namespace
