// Screenshot encoders: header bytes, row order and padding.
#include "platform/ImageWriter.h"

#include <gtest/gtest.h>

// Encodes images of a few known pixels, given as 0xAARRGGBB words with the top row first, and
// compares the BMP and TGA output byte by byte, headers included. The JPEG is checked only for its
// size, its start and end markers, and the empty result for a width of zero.
TEST(ImageWriterTest, BmpRowsArePaddedBottomUpBgr)
{
    // 3 × 2: rows of 9 bytes padded to 12.
    const uint32_t px[6] = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
    auto b = platform::encodeBMP(3, 2, px);
    ASSERT_EQ(b.size(), 54u + 24u);
    // The 78 at offset 2 is the file size, 54 + 24, and the 54 at offset 10 is where the pixels
    // start. A positive height means bottom-up rows.
    const uint8_t header[30] = {0x42, 0x4D, 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                0,    0,    0,  3, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24, 0};
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(b[i], header[i]) << i;
    for (int i = 30; i < 54; ++i)
        EXPECT_EQ(b[i], 0) << i;
    const uint8_t rows[24] = {0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0x12, 0x11, 0x10, 0, 0, 0,
                              0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0x09, 0x08, 0x07, 0, 0, 0};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(b[54 + i], rows[i]) << i;
}

TEST(ImageWriterTest, TgaKeepsAlphaBottomUp)
{
    const uint32_t px[2] = {0x80112233, 0xFF445566};
    auto t = platform::encodeTGA(1, 2, px);
    ASSERT_EQ(t.size(), 18u + 8u);
    // The last byte, 0x08, declares 8 alpha bits and, with its origin bits clear, rows from the
    // bottom.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 32, 0x08};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(t[i], header[i]) << i;
    const uint8_t rows[8] = {0x66, 0x55, 0x44, 0xFF, 0x33, 0x22, 0x11, 0x80};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(t[18 + i], rows[i]) << i;
}

TEST(ImageWriterTest, JpegIsACompleteBaselineFile)
{
    std::vector<uint32_t> px(16 * 8, 0xFF336699);
    auto j = platform::encodeJPEG(16, 8, px.data(), 60);
    ASSERT_GT(j.size(), 100u);
    EXPECT_EQ(j[0], 0xFF);
    EXPECT_EQ(j[1], 0xD8);
    EXPECT_EQ(j[j.size() - 2], 0xFF);
    EXPECT_EQ(j[j.size() - 1], 0xD9);
    EXPECT_TRUE(platform::encodeJPEG(0, 8, px.data(), 60).empty());
}
