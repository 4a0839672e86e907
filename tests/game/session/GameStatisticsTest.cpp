// Adding one game's statistics to another: plain sums, the billion carry of the score, the
// halving of the destruction meter and the largest multi-kill.
#include "game/session/GameStatistics.h"

#include <gtest/gtest.h>

#include <memory>

TEST(GameStatisticsTest, AddsCarriesBillionsAndHalvesTheDestructionMeter)
{
    auto a = std::make_unique<GameStatistics>();
    auto b = std::make_unique<GameStatistics>();
    a->score = 700000000;
    b->score = 500000000;
    a->scoreBillions = 2;
    a->destructionRemaining = 900000000;
    b->destructionRemaining = 300000001;
    a->destructionCounter = 41;
    b->destructionCounter = 60;
    a->largestMultikill = 7;
    b->largestMultikill = 5;
    a->shotsFired = 10;
    b->shotsFired = 32;
    a->flightTime = 1.5;
    b->flightTime = 2.25;
    b->weaponSeconds[12] = 8;
    b->playSeconds = 9;
    b->frameRateSum = 60.0;
    a->add(*b);
    EXPECT_EQ(a->score.get(), 200000000);
    EXPECT_EQ(a->scoreBillions.get(), 3);
    EXPECT_EQ(a->destructionRemaining.get(), 600000000);
    EXPECT_EQ(a->destructionCounter.get(), 50);
    EXPECT_EQ(a->largestMultikill.get(), 7);
    EXPECT_EQ(a->shotsFired.get(), 42);
    EXPECT_DOUBLE_EQ(a->flightTime, 3.75);
    EXPECT_EQ(a->weaponSeconds[12], 8);
    EXPECT_EQ(a->playSeconds, 9);
    EXPECT_DOUBLE_EQ(a->frameRateSum, 60.0);

    // Exactly one billion stays below the carry.
    a->clear();
    b->clear();
    a->score = 400000000;
    b->score = 600000000;
    a->add(*b);
    EXPECT_EQ(a->score.get(), 1000000000);
    EXPECT_EQ(a->scoreBillions.get(), 0);
}
