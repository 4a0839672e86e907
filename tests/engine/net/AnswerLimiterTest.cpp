// The allowance of answers to senders that proved their address and port: a few at once and a few
// a second for each, whatever it sends, and nothing one sender does spends another's.
#include "engine/net/AnswerLimiter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

constexpr uint32_t SENDER = 0x0A000001u;

// How many of `count` answers at `now` the limiter lets go to the address and port.
int admitted(AnswerLimiter& limiter, uint32_t address, uint16_t port, double now, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += limiter.admit(address, port, now) ? 1 : 0;
    return n;
}

// One sender asking again and again gets its burst, then its rate; the same address's other port,
// and every other sender, still get theirs; a clock that goes back refills nothing.
TEST(AnswerLimiterTest, EachSenderGetsAFewAnswersASecondWhateverItSends)
{
    auto limiter = std::make_unique<AnswerLimiter>();
    const int burst = static_cast<int>(AnswerLimiter::BURST);
    struct Step {
        const char* what;
        uint32_t address;
        uint16_t port;
        double now;
        int asks;
        int answered;
    };
    const Step steps[] = {
        {"the sender at once", SENDER, 5000, 10.0, 1000, burst},
        {"the same address's other port", SENDER, 5001, 10.0, 1000, burst},
        {"another sender", SENDER + 1, 5000, 10.0, 1000, burst},
        {"the sender a second later", SENDER, 5000, 11.0, 1000, static_cast<int>(AnswerLimiter::RATE)},
        {"the sender ten seconds later: no more than its burst", SENDER, 5000, 21.0, 1000, burst},
        {"the sender with the clock gone back", SENDER, 5000, 5.0, 1000, 0},
        {"the sender a second after that", SENDER, 5000, 6.0, 1000, static_cast<int>(AnswerLimiter::RATE)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(admitted(*limiter, s.address, s.port, s.now, s.asks), s.answered);
    }
}

// More senders than the table holds: each newcomer still gets its answer at once, and a sender
// that keeps asking keeps its entry, and with it its spent allowance.
TEST(AnswerLimiterTest, MoreSendersThanTheTableHoldsNeitherGrowItNorRefillAnotherSender)
{
    auto limiter = std::make_unique<AnswerLimiter>();
    const int burst = static_cast<int>(AnswerLimiter::BURST);
    EXPECT_EQ(admitted(*limiter, SENDER, 5000, 10.0, 100), burst);
    int newcomersAnswered = 0;
    const int newcomers = 20 * AnswerLimiter::SENDERS;
    for (int i = 0; i < newcomers; ++i) {
        newcomersAnswered += admitted(*limiter, 0x0B000000u + static_cast<uint32_t>(i), 6000, 10.0, 1);
        EXPECT_EQ(admitted(*limiter, SENDER, 5000, 10.0, 1), 0) << "after newcomer " << i;
    }
    EXPECT_EQ(newcomersAnswered, newcomers);
}

} // namespace
