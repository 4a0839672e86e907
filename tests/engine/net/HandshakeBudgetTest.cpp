// The allowances of answers to unproven connect requests: a flooding source gets its own share and
// no more while another source still gets its answer, the shared allowance holds many sources
// together, a valid token gives a source its allowance back, and a clock that goes back refills
// nothing.
#include "engine/net/HandshakeBudget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace
{

constexpr uint32_t FLOODER = 0x0A370009u;
constexpr uint32_t NEWCOMER = 0x0A370004u;

// Answers admitted of `count` asks from one address at one moment.
int admitted(HandshakeBudget& budget, uint32_t address, double now, int count, bool bOwnMachine = false)
{
    int yes = 0;
    for (int i = 0; i < count; ++i)
        yes += budget.admit(address, now, bOwnMachine) ? 1 : 0;
    return yes;
}

TEST(HandshakeBudgetTest, AFloodingSourceGetsItsShareAndAnotherSourceStillGetsItsAnswer)
{
    auto budget = std::make_unique<HandshakeBudget>();
    const int burst = static_cast<int>(HandshakeBudget::SOURCE_BURST);
    struct Step {
        const char* what;
        uint32_t address;
        double now;
        int asks;
        int answers;
    };
    const Step steps[] = {
        {"the flooder's first asks", FLOODER, 0.0, 100000, burst},
        {"a newcomer from another address, in the flood", NEWCOMER, 0.001, 1, 1},
        {"the flooder half a refill later", FLOODER, 1.0, 1000, 0},
        {"the flooder a refill later", FLOODER, 1.0 / HandshakeBudget::SOURCE_RATE, 1000, 1},
        {"the flooder long after", FLOODER, 1000.0, 1000, burst},
        {"the newcomer asking again and again", NEWCOMER, 1000.0, 1000, burst},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(admitted(*budget, s.address, s.now, s.asks), s.answers);
    }
}

TEST(HandshakeBudgetTest, AValidTokenGivesTheSourceItsAllowanceBack)
{
    auto budget = std::make_unique<HandshakeBudget>();
    const int burst = static_cast<int>(HandshakeBudget::SOURCE_BURST);
    // Copies behind one router: each answers its challenge, so the next copy is answered too.
    for (int copy = 0; copy < 10; ++copy) {
        SCOPED_TRACE(copy);
        EXPECT_EQ(admitted(*budget, FLOODER, 0.0, burst), burst);
        EXPECT_FALSE(budget->admit(FLOODER, 0.0));
        budget->proven(FLOODER);
    }
    // Proof of one address gives no other one anything.
    budget->proven(NEWCOMER);
    EXPECT_EQ(admitted(*budget, NEWCOMER, 0.0, 100), burst);
}

TEST(HandshakeBudgetTest, ManySourcesTogetherAreHeldToTheSharedAllowance)
{
    auto budget = std::make_unique<HandshakeBudget>();
    const int shared = static_cast<int>(HandshakeBudget::SHARED_BURST);
    // Forged sources, each of which asks once: more than the table has entries.
    int answered = 0;
    for (uint32_t i = 0; i < 100000; ++i)
        answered += budget->admit(0x0B000000u + i, 0.0) ? 1 : 0;
    EXPECT_EQ(answered, shared);
    // A hundredth of a second refills the shared allowance by its rate, whoever asks.
    answered = 0;
    for (uint32_t i = 0; i < 100000; ++i)
        answered += budget->admit(0x0C000000u + i, 0.01) ? 1 : 0;
    EXPECT_EQ(answered, static_cast<int>(HandshakeBudget::SHARED_RATE * 0.01));
    // A source held back by its own allowance takes nothing from the shared one.
    auto fresh = std::make_unique<HandshakeBudget>();
    admitted(*fresh, FLOODER, 0.0, 100000);
    answered = 0;
    for (uint32_t i = 0; i < 1000; ++i)
        answered += fresh->admit(0x0B000000u + i, 0.0) ? 1 : 0;
    EXPECT_EQ(answered, shared - static_cast<int>(HandshakeBudget::SOURCE_BURST));
}

TEST(HandshakeBudgetTest, ThisMachinesCopiesAreHeldToTheSharedAllowanceAlone)
{
    auto budget = std::make_unique<HandshakeBudget>();
    const int shared = static_cast<int>(HandshakeBudget::SHARED_BURST);
    EXPECT_EQ(admitted(*budget, 0x7F000001u, 0.0, 100000, true), shared);
    EXPECT_FALSE(budget->admit(NEWCOMER, 0.0)) << "the shared allowance is spent";
}

TEST(HandshakeBudgetTest, AClockThatGoesBackRefillsNothing)
{
    auto budget = std::make_unique<HandshakeBudget>();
    const int burst = static_cast<int>(HandshakeBudget::SOURCE_BURST);
    EXPECT_EQ(admitted(*budget, FLOODER, 100.0, 100), burst);
    EXPECT_EQ(admitted(*budget, FLOODER, 5.0, 100), 0);
    EXPECT_EQ(admitted(*budget, FLOODER, 5.0 + 1.0 / HandshakeBudget::SOURCE_RATE, 100), 1);
}

} // namespace
