// MD5 against RFC 1321 vectors, split feeding and the keyed form.
#include "engine/core/text/Md5.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Writes the high four bits of a byte before the low four, so 0xd4 becomes "d4" and the 16 bytes
// become 32 lower-case digits, the form the expected strings use.
std::string hex(const uint8_t digest[16])
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 15]);
    }
    return out;
}
} // namespace

TEST(Md5Test, MatchesReferenceDigests)
{
    // The input is a std::string so that its size travels with it. The 1000 letters fill 15 blocks
    // of 64 bytes and 40 bytes of a sixteenth, the 80 digits one block and 16 bytes, and the empty
    // input leaves nothing but padding to hash.
    struct Row {
        std::string input;
        const char* digest;
    } rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Row& row : rows) {
        uint8_t d[16];
        md5Digest(row.input.data(), static_cast<long>(row.input.size()), d);
        EXPECT_EQ(hex(d), row.digest) << row.input.size();
    }
}

TEST(Md5Test, SplitFeedingEqualsOneBuffer)
{
    // Since 7 is odd, i * 7 cut to a byte differs for each of the 200 positions, so a byte lost,
    // doubled or moved at the cut changes the digest.
    std::string text(200, 'q');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 7);
    uint8_t whole[16];
    md5Digest(text.data(), static_cast<long>(text.size()), whole);
    // The cuts lie around the 64-byte block and around 56, where the eight length bytes of the
    // padding begin; 130 leaves two bytes over after two blocks.
    for (size_t cut : {1u, 55u, 56u, 63u, 64u, 65u, 130u}) {
        Md5 md5;
        md5.update(text.data(), static_cast<long>(cut));
        // An empty piece and a negative length must leave the running state alone, or the digest
        // would no longer equal the one of the whole buffer.
        md5.update(nullptr, 0);
        md5.update(text.data() + cut, -1);
        md5.update(text.data() + cut, static_cast<long>(text.size() - cut));
        uint8_t d[16];
        md5.final(d);
        EXPECT_TRUE(md5Equal(d, whole)) << cut;
    }
}

TEST(Md5Test, PrefixedDigestHashesTheKeyLittleEndianFirst)
{
    uint8_t d[16];
    // Low byte first, the key puts 78 56 34 12 before the five letters, so nine bytes are hashed.
    md5DigestPrefixed(0x12345678u, "hello", 5, d);
    EXPECT_EQ(hex(d), "d4d331d866dc9b1ef0bf09eb7302fb5f");
    uint8_t other[16];
    md5Digest("hello", 5, other);
    // Shows that md5Equal can also say no; the split test sees it only with equal digests.
    EXPECT_FALSE(md5Equal(d, other));
}
