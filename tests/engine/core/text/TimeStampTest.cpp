// UTC time stamps.
#include "engine/core/text/TimeStamp.h"

#include <gtest/gtest.h>

// Checks zero-padded fields, a negative count of seconds before 1970, and that the clock reads
// later than November 2023.
TEST(TimeStampTest, FormatsUtcWithDotsBetweenTimeFields)
{
    EXPECT_EQ(formatTimeStamp(0), u"1970-01-01 00.00.00");
    EXPECT_EQ(formatTimeStamp(1709622489), u"2024-03-05 07.08.09");
    EXPECT_EQ(formatTimeStamp(-1), u"1969-12-31 23.59.59");
    EXPECT_GT(currentUtcTime(), 1700000000);
}
