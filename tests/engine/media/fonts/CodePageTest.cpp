// Code-page tables of the glyph sheets: the published mappings with their undefined bytes, the
// private-use exceptions, and the checked reading of lookup files.
#include "engine/media/fonts/CodePage.h"

#include <gtest/gtest.h>

// Checks the three ways of getting a CodePageTable: by built-in name, as the identity, and from
// the bytes of a lookup file. Each test builds its tables afresh and shares no state. Success
// shows as the expected entry count, refusal as a count of 0, so the count is asserted before
// entries are indexed.
TEST(CodePageTest, BuiltinTablesMapBytesToUnicode)
{
    struct Row {
        const char16_t* name;
        uint32_t symbol;
        uint16_t codePoint;
    };
    // Undefined bytes differ by page: 0x81 in 1252 maps to itself, while 0xAA in 1253 maps to
    // private-use 0xF8F9.
    const Row rows[] = {
        {u"1252", 0x41, 0x0041}, {u"1252", 0x80, 0x20AC}, {u"1252", 0x9F, 0x0178}, {u"1252", 0xE9, 0x00E9},
        {u"1252", 0x81, 0x0081}, // undefined: itself
        {u"1250", 0x8C, 0x015A}, {u"1250", 0xB9, 0x0105}, {u"1250", 0x83, 0x0083}, {u"1251", 0xC0, 0x0410},
        {u"1251", 0x98, 0x0098}, {u"1253", 0xC1, 0x0391}, {u"1253", 0xAA, 0xF8F9}, {u"1253", 0xD2, 0xF8FA},
        {u"1253", 0xFF, 0xF8FB}, {u"1255", 0xE0, 0x05D0}, {u"1255", 0xCA, 0x05BA}, {u"1255", 0xD9, 0xF88D},
        {u"1255", 0xDF, 0xF893}, {u"1255", 0xFB, 0xF894}, {u"1255", 0xFC, 0xF895}, {u"1255", 0xFF, 0xF896},
    };
    for (const Row& r : rows) {
        const CodePageTable table = builtinCodePage(r.name);
        // Stops the test here, since an empty table would make the next line read out of bounds.
        ASSERT_EQ(table.count(), 256u);
        EXPECT_EQ(table.codePoints[r.symbol], r.codePoint) << std::hex << r.symbol;
    }
    // Bytes below 0x80 are ASCII in every built-in table, the space included.
    for (const char16_t* name : {u"1250", u"1251", u"1252", u"1253", u"1255"})
        for (uint32_t b = 0; b < 0x80; ++b)
            EXPECT_EQ(builtinCodePage(name).codePoints[b], b);
}

TEST(CodePageTest, IdentityAndUnknownNames)
{
    const CodePageTable identity = identityCodePage();
    ASSERT_EQ(identity.count(), 256u);
    for (uint32_t i = 0; i < 256; ++i)
        EXPECT_EQ(identity.codePoints[i], i);
    // An unknown name gives an empty table, not the identity.
    for (const char16_t* name : {u"", u"1254", u"Korean", u"utf-8"})
        EXPECT_EQ(builtinCodePage(name).count(), 0u);
}

TEST(CodePageTest, LookupFileReadsLowHalvesOfItsEntries)
{
    // Entries are four bytes, little-endian, from offset 8. The first, 41 00 FF FF, gives 0x0041;
    // its high half is dropped.
    const uint8_t file[] = {0xAA, 0xBB, 0xCC, 0xDD, 0x03, 0x00, 0x00, 0x00, // unread, count 3
                            0x41, 0x00, 0xFF, 0xFF, 0x00, 0xAC, 0x12, 0x34, 0x4E, 0x00, 0x00, 0x00};
    const CodePageTable table = lookupFileCodePage(file, sizeof(file));
    ASSERT_EQ(table.count(), 3u);
    EXPECT_EQ(table.codePoints[0], 0x0041);
    EXPECT_EQ(table.codePoints[1], 0xAC00);
    EXPECT_EQ(table.codePoints[2], 0x004E);
}

TEST(CodePageTest, LookupFileShorterThanItsCountIsRefused)
{
    // Six bytes end inside the count field, which spans offsets 4 to 7.
    const uint8_t shortHeader[] = {0, 0, 0, 0, 1, 0};
    EXPECT_EQ(lookupFileCodePage(shortHeader, sizeof(shortHeader)).count(), 0u);
    // In 32 bits, 8 + 4 × 0xFFFFFFFF wraps to 4, which would seem to fit these 12 bytes.
    const uint8_t overCount[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0, 0, 0};
    EXPECT_EQ(lookupFileCodePage(overCount, sizeof(overCount)).count(), 0u);
    // Two entries need 16 bytes and only 14 are here; the complete first entry is not kept either.
    const uint8_t truncatedEntry[] = {0, 0, 0, 0, 2, 0, 0, 0, 0x41, 0, 0, 0, 0x42, 0};
    EXPECT_EQ(lookupFileCodePage(truncatedEntry, sizeof(truncatedEntry)).count(), 0u);
    EXPECT_EQ(lookupFileCodePage(nullptr, 0).count(), 0u);
}
