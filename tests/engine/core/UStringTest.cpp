// Wide formatting and UTF-8 conversion.
#include "engine/core/UString.h"

#include <gtest/gtest.h>

// Compares formatString, the UTF-8 converters and lerpColor with fixed results.
TEST(UStringTest, FormatsWideStringsAndNumbers)
{
    EXPECT_EQ(formatString(u"%s=%s", u"a", u"b"), u"a=b");
    EXPECT_EQ(formatString(u"%d %u %x %08x", -5, 7u, 255u, 0xabcu), u"-5 7 ff 00000abc");
    EXPECT_EQ(formatString(u"%I64d|%lld|%.3lf|%c|%%", 1234567890123LL, -1LL, 1.5, u'Z'), u"1234567890123|-1|1.500|Z|%");
    EXPECT_EQ(formatString(u"%-4s|%4s", u"ab", u"cd"), u"ab  |  cd");
    EXPECT_EQ(formatString(u"%q"), u"<XXX>");
}

TEST(UStringTest, ConvertsUtf8BothWays)
{
    EXPECT_EQ(utf8ToWide("\xC3\xA9"), u"\u00E9");
    EXPECT_EQ(utf8ToWide("\xE2\x82\xAC"), u"\u20AC");
    EXPECT_EQ(utf8ToWide("\x41\x80"), u"AA");
    EXPECT_EQ(wideToUtf8(u"\u20AC"), "\xE2\x82\xAC");
    // A three-byte sequence cut after two bytes gives one zero character; the expected string
    // needs an explicit length, since a plain literal would compare as empty.
    EXPECT_EQ(utf8ToWide("\xE2\x82"), UString(1, u'\0'));
}

TEST(UStringTest, LerpsColourChannels)
{
    // Halfway between 0 and 255 is 127.5, cut to 127 (0x7F) per channel.
    EXPECT_EQ(lerpColor(0.5f, 0x00000000u, 0xFFFFFFFFu), 0x7F7F7F7Fu);
}
