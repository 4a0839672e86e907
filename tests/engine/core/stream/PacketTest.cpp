// Packet primitives: the exact bytes of every stream form, reading them back, and reads of damaged
// data that must end in the sticky read error instead of passing the end of the data.
#include "engine/core/stream/Packet.h"

#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// Copies getLength() bytes, which counts what has been written so far and, after rewindToRead,
// what there is to read, so it works in both modes.
Bytes bytesOf(const Packet& p)
{
    return Bytes(p.data(), p.data() + p.getLength());
}

// Writes with `op`, checks the bytes, rewinds and hands the packet back for reading.
template <class Op> void expectWrites(Packet& p, Op op, const Bytes& expected)
{
    // The packet must still be writing when it comes in, and it can be turned round just once: a
    // second rewindToRead is fatal.
    op(p);
    EXPECT_EQ(bytesOf(p), expected);
    p.rewindToRead();
}

Packet readerOf(const Bytes& bytes, int32_t flags = 0)
{
    // Some callers pass a temporary list that is gone before the first read, so the tests hold
    // only if the packet keeps its own copy of the bytes.
    return Packet(flags, bytes.data(), static_cast<int32_t>(bytes.size()));
}

} // namespace

TEST(PacketTest, VarUIntBytes)
{
    struct Row {
        int32_t value;
        Bytes bytes;
    };
    // Seven bits go in each byte, lowest group first, and the high bit says that more follow. 300
    // is 2 * 128 + 44, so it becomes 0x2C | 0x80 = 0xAC and then 0x02. The largest value fills
    // four groups and leaves three bits, 0x07, for the fifth byte.
    const Row rows[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {16384, {0x80, 0x80, 0x01}},
        {2147483647, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
    };
    for (const auto& row : rows) {
        Packet p(0, 16);
        int32_t v = row.value;
        expectWrites(
            p, [&](Packet& q) { q.doVarUInt(v); }, row.bytes);
        // No row holds -5, so a read that left its target alone would be noticed.
        int32_t back = -5;
        p.doVarUInt(back);
        EXPECT_EQ(back, row.value);
        EXPECT_EQ(p.remaining(), 0);
        EXPECT_FALSE(p.hasReadError());
    }
}

TEST(PacketTest, VarIntBytesAreSignMagnitude)
{
    struct Row {
        int32_t value;
        Bytes bytes;
    };
    // The first byte has the continue bit, the sign in bit 6 and six bits of magnitude; later
    // bytes hold seven bits each. -100 has magnitude 1 * 64 + 36, giving 0x24 | 0x40 | 0x80 = 0xE4
    // and then 0x01. The minimum has magnitude 2^31, which fits no positive int32_t and is
    // accepted only with the sign bit set.
    const Row rows[] = {
        {0, {0x00}},
        {1, {0x01}},
        {-1, {0x41}},
        {63, {0x3F}},
        {64, {0x80, 0x01}},
        {-64, {0xC0, 0x01}},
        {-100, {0xE4, 0x01}},
        {8191, {0xBF, 0x7F}},
        {8192, {0x80, 0x80, 0x01}},
        {2147483647, {0xBF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {-2147483647, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {std::numeric_limits<int32_t>::min(), {0xC0, 0x80, 0x80, 0x80, 0x10}},
    };
    for (const auto& row : rows) {
        Packet p(0, 16);
        int32_t v = row.value;
        expectWrites(
            p, [&](Packet& q) { q.doVarInt(v); }, row.bytes);
        int32_t back = 12345;
        p.doVarInt(back);
        EXPECT_EQ(back, row.value);
        EXPECT_FALSE(p.hasReadError());
    }
}

TEST(PacketTest, Float16WordsTruncateAndClamp)
{
    struct Row {
        float value;
        uint16_t word;
        float readBack;
    };
    // Extra mantissa bits are cut off, not rounded: 0.1f has a mantissa of 614.4 / 1024, stored as
    // 614 (0x266). The top exponent holds ordinary numbers instead of infinity, so 100000 is
    // stored as 65536 * (1 + 538 / 1024) = 99968. Larger values stop at 0x7FEF, tiny ones become
    // 0x0010 with their sign kept, and negative zero and NaN are written as 0x0000.
    const Row rows[] = {
        {1.0f, 0x3C00, 1.0f},
        {-2.5f, 0xC100, -2.5f},
        {0.0f, 0x0000, 0.0f},
        {-0.0f, 0x0000, 0.0f},
        {0.1f, 0x2E66, 0.0999755859375f},
        {65504.0f, 0x7BFF, 65504.0f},
        {100000.0f, 0x7E1A, 99968.0f},
        {200000.0f, 0x7FEF, 129984.0f},
        {1e-9f, 0x0010, Packet::halfToFloat(0x0010)},
        {-1e-9f, 0x8010, Packet::halfToFloat(0x8010)},
        {1.000732421875f, 0x3C00, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0x0000, 0.0f},
    };
    for (const auto& row : rows) {
        Packet p(0, 4);
        float v = row.value;
        // The word goes out low byte first, so 0x3C00 is the bytes 0x00, 0x3C.
        expectWrites(p, [&](Packet& q) { q.doFloat16(v); }, {uint8_t(row.word), uint8_t(row.word >> 8)});
        float back = 7.0f;
        p.doFloat16(back);
        EXPECT_EQ(back, row.readBack) << row.value;
        // EXPECT_EQ treats 0.0f and -0.0f as equal, so a negative zero has to be ruled out by its
        // sign bit.
        EXPECT_FALSE(std::signbit(back) && back == 0.0f);
    }
    EXPECT_NEAR(Packet::halfToFloat(0x0010), 0.0000309944, 1e-10);
    // Just the word 0x0000 means zero. With the sign bit set, exponent 0 is a normal power of two,
    // so 0x8000 reads as -2^-15.
    EXPECT_EQ(Packet::halfToFloat(0x8000), -std::ldexp(1.0f, -15));
    EXPECT_EQ(Packet::halfToFloat(0x7FFF), 131008.0f);
}

TEST(PacketTest, Vector3AndFloat32)
{
    Packet p(0, 32);
    V3 v(1.0f, -2.5f, 0.0f);
    double d = 0.1;
    p.doVector3Float16(v);
    p.doFloat32(d);
    // Three 16-bit words for 1, -2.5 and 0 come first, then 0.1f, whose bits are 0x3DCCCCCD, again
    // low byte first.
    EXPECT_EQ(bytesOf(p), (Bytes{0x00, 0x3C, 0x00, 0xC1, 0x00, 0x00, 0xCD, 0xCC, 0xCC, 0x3D}));
    // The writer keeps the rounded value, so both sides hold the same number.
    EXPECT_EQ(d, static_cast<double>(0.1f));
    p.rewindToRead();
    V3 w;
    double e = 0;
    p.doVector3Float16(w);
    p.doFloat32(e);
    EXPECT_EQ(w, v);
    EXPECT_EQ(e, d);
}

TEST(PacketTest, PackedBitsShareTheByteWhereTheFirstBitWent)
{
    // The first doBool sets aside a byte for bits, the integer goes after it, and the second
    // doBool returns to that byte: 0x01 | 0x02 = 0x03. A reader has to make the same calls in the
    // same order to find each bit.
    Packet p(0, 16);
    bool t = true;
    int32_t i = 0x04030201;
    expectWrites(p,
                 [&](Packet& q) {
                     q.doBool(t);
                     q.doInt32(i);
                     q.doBool(t);
                 },
                 {0x03, 0x01, 0x02, 0x03, 0x04});
    bool a = false, b = false;
    int32_t j = 0;
    p.doBool(a);
    p.doInt32(j);
    p.doBool(b);
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(j, 0x04030201);

    // Nine bits take two bytes; the ninth opens the second.
    Packet nine(0, 16);
    const bool pattern[9] = {true, false, true, true, false, false, false, true, true};
    for (bool bit : pattern) {
        bool v = bit;
        nine.doBool(v);
    }
    // Bits 0, 2, 3 and 7 are set, 1 + 4 + 8 + 128 = 0x8D, and the ninth value is bit 0 of the next
    // byte.
    EXPECT_EQ(bytesOf(nine), (Bytes{0x8D, 0x01}));
    nine.rewindToRead();
    for (bool bit : pattern) {
        // Starting from the opposite value makes a read that does nothing fail.
        bool v = !bit;
        nine.doBool(v);
        EXPECT_EQ(v, bit);
    }

    // doBits takes the low bits of a byte, bit 0 first; doBit picks any one bit.
    Packet bits(0, 16);
    uint8_t five = 0x15, high = 0x80;
    bits.doBits(five, 3);
    bits.doBit(high, 7);
    // The low three bits of 0x15 are 101; bit 7 of 0x80 is stored next, in stream bit 3, whatever
    // its place in the source byte. Together that is 1101, or 0x0D.
    EXPECT_EQ(bytesOf(bits), (Bytes{0x0D}));
    bits.rewindToRead();
    uint8_t r = 0xFF, s = 0x00;
    bits.doBits(r, 3);
    bits.doBit(s, 7);
    EXPECT_EQ(r, 0xFD); // bits above the count untouched, bit 1 cleared
    EXPECT_EQ(s, 0x80);
}

TEST(PacketTest, StringsAreMaskedUtf8WithByteCount)
{
    Packet p(0, 64);
    UString empty, text = u"A\u00E9\u20AC";
    p.doUString(empty);
    p.doUString(text);
    const uint8_t m = Packet::STRING_MASK;
    // The count is 1 + 2 + 3 = 6 bytes and is itself not masked; each text byte is XORed with the
    // mask. An empty string is just the zero count.
    EXPECT_EQ(bytesOf(p), (Bytes{0x00, 0x06, uint8_t('A' ^ m), uint8_t(0xC3 ^ m), uint8_t(0xA9 ^ m), uint8_t(0xE2 ^ m),
                                 uint8_t(0x82 ^ m), uint8_t(0xAC ^ m)}));
    p.rewindToRead();
    UString a = u"x", b;
    p.doUString(a);
    // The limit is in UTF-16 units, not bytes: this text has three units but six bytes and still
    // passes.
    p.doUString(b, 3);
    EXPECT_EQ(a, u"");
    EXPECT_EQ(b, text);
    EXPECT_FALSE(p.hasReadError());
}

TEST(PacketTest, StringLimitIs1023Bytes)
{
    Packet p(0, 4096);
    UString longest(1023, u'z');
    p.doUString(longest);
    p.rewindToRead();
    UString back;
    p.doUString(back);
    EXPECT_EQ(back, longest);
    // 255 characters beyond the basic plane and three letters: 1,023 bytes in 513 units.
    UString pairs;
    for (int i = 0; i < 255; ++i)
        pairs += u"\U0001F600";
    pairs += u"xyz";
    Packet q(0, 4096);
    q.doUString(pairs);
    // A count of 1023 needs two bytes, since one byte holds up to 127.
    EXPECT_EQ(q.getLength(), 2 + 1023);
    q.rewindToRead();
    UString pairsBack;
    q.doUString(pairsBack);
    EXPECT_FALSE(q.hasReadError());
    EXPECT_EQ(pairsBack, pairs);

    Packet w(0, 4096);
    UString tooLong(1024, u'z');
    // Too long a string is fatal for the writer, while a reader that meets such a count sets the
    // read error.
    EXPECT_FATAL(w.doUString(tooLong), "length<BUFFERSIZE");
    // 342 euro signs are 1,026 UTF-8 bytes although only 342 units.
    UString wide(342, u'\u20AC');
    EXPECT_FATAL(w.doUString(wide), "length<BUFFERSIZE");
}

TEST(PacketTest, RejectsDamagedStrings)
{
    const uint8_t m = Packet::STRING_MASK;
    struct Row {
        const char* what;
        Bytes bytes;
        int32_t maxLength;
    };
    // The bytes 0x80, 0x08 give 8 * 128 = 1024, one above the longest string. The last row has
    // five bytes that each promise another, so the count never ends.
    const Row rows[] = {
        {"count of 1024", {0x80, 0x08}, -1},
        {"count past the end", {0x05, uint8_t('a' ^ m), uint8_t('b' ^ m)}, -1},
        {"longer than the caller's limit", {0x03, uint8_t('a' ^ m), uint8_t('b' ^ m), uint8_t('c' ^ m)}, 2},
        {"count that is not a number", {0x80, 0x80, 0x80, 0x80, 0x80}, -1},
    };
    for (const auto& row : rows) {
        Packet p = readerOf(row.bytes);
        UString s = u"old";
        p.doUString(s, row.maxLength);
        EXPECT_TRUE(p.hasReadError()) << row.what;
        EXPECT_EQ(s, u"") << row.what;
    }
    // Each stray byte reads as U+FFFD: 2 + 998 bytes would decode to an e-acute and 998 characters
    // of three bytes, which no writer could send on.
    Bytes expanding = {0xE8, 0x07, uint8_t(0xC3 ^ m), uint8_t(0xA9 ^ m)};
    expanding.resize(2 + 1000, uint8_t(0x80 ^ m));
    Packet e = readerOf(expanding);
    UString grown = u"old";
    e.doUString(grown);
    EXPECT_TRUE(e.hasReadError());
    EXPECT_EQ(grown, u"");

    // Broken UTF-8 reads as one U+FFFD for each broken part, never as a character repeated or a
    // surrogate passed on.
    const Bytes broken = {'S', 0xED, 0xA0, 0x80, 'T', 0xFF, 0xFE, 'U', 0xC0, 0x80};
    // Ten bytes fit a one-byte count; 128 or more would need a second byte here.
    Bytes masked = {static_cast<uint8_t>(broken.size())};
    for (uint8_t b : broken)
        masked.push_back(static_cast<uint8_t>(b ^ m));
    Packet d = readerOf(masked);
    UString read;
    d.doUString(read);
    EXPECT_FALSE(d.hasReadError());
    EXPECT_EQ(read, u"S\uFFFD\uFFFD\uFFFDT\uFFFD\uFFFDU\uFFFD\uFFFD");

    // A zero byte ends the text; the rest of the counted bytes are skipped.
    Packet z = readerOf({0x03, uint8_t('a' ^ m), uint8_t(0 ^ m), uint8_t('c' ^ m), 0x07});
    UString s;
    int32_t after = 0;
    z.doUString(s);
    z.doVarInt(after);
    EXPECT_EQ(s, u"a");
    EXPECT_EQ(after, 7);
    EXPECT_FALSE(z.hasReadError());
}

TEST(PacketTest, AddressIsHostOrderLastOctetFirst)
{
    Packet p(0, 16);
    SocketAddressIPv4 a;
    a.setHostAddress(0x7F000001); // 127.0.0.1
    a.setHostPort(23016);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&a.address)[0], 127); // network order in memory
    p.doAddress(a);
    // The host value 0x7F000001 goes out low byte first, which puts 127 last. Port 23016 is
    // 0x59E8, sent as 0xE8, 0x59.
    EXPECT_EQ(bytesOf(p), (Bytes{0x01, 0x00, 0x00, 0x7F, 0xE8, 0x59}));
    p.rewindToRead();
    SocketAddressIPv4 b;
    b.family = 99;
    p.doAddress(b);
    EXPECT_EQ(b.hostAddress(), 0x7F000001u);
    EXPECT_EQ(b.hostPort(), 23016);
    EXPECT_EQ(b.family, 99); // the family is not part of the stream
}

TEST(PacketTest, LengthsAndRewinding)
{
    // A capacity of -1 selects the default size, whereas 0 below gives a packet with no buffer.
    Packet p(0, -1);
    EXPECT_EQ(p.capacity, 262144);
    EXPECT_TRUE(p.isWriting());
    EXPECT_EQ(p.sequence, -1);
    uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    p.doBytes(ten, 10);
    EXPECT_EQ(p.getLength(), 10);
    p.rewindToRead();
    EXPECT_EQ(p.size, 10);
    EXPECT_EQ(p.getLength(), 10);
    EXPECT_EQ(p.remaining(), 10);
    EXPECT_TRUE(p.hasBytesLeft(10));
    EXPECT_FALSE(p.hasBytesLeft(11));
    EXPECT_FATAL(p.rewindToRead(), "bWriting");

    Packet none(0, 0);
    EXPECT_EQ(none.buffer, nullptr);
    EXPECT_EQ(none.getLength(), 0);
}

TEST(PacketTest, WritingPastCapacityIsFatal)
{
    Packet p(0, 3);
    int32_t v = 1;
    EXPECT_FATAL(p.doInt32(v), "cursor+n<=buffer+capacity");
    // 300 takes two bytes as a variable-length number, one more than this packet has. The buffer
    // does not grow to make room.
    Packet q(0, 1);
    int32_t big = 300;
    EXPECT_FATAL(q.doVarUInt(big), "cursor+n<=buffer+capacity");
}

TEST(PacketTest, Crc32OfCheckString)
{
    Packet p(0, 16);
    // doBytes takes a mutable pointer because the same call also reads into it. The cast is
    // acceptable here because the packet is writing and the literal is only a source.
    p.doBytes(const_cast<char*>("123456789"), 9);
    // A count of -1 means up to the written length, 9 bytes and not the capacity of 16, so it
    // matches the next line. The expected value is the standard CRC-32 check value for this text.
    EXPECT_EQ(p.calcCRC32(0, -1), 0xCBF43926u);
    EXPECT_EQ(p.calcCRC32(0, 9), 0xCBF43926u);
    EXPECT_EQ(p.calcCRC32(0, 0), 0u);
    // The bound is the capacity, not the length: 10 + 7 = 17 is past 16.
    EXPECT_FATAL(p.calcCRC32(10, 7), "offset+count<=capacity");
}

TEST(PacketTest, SubPacketsConcatAndAppend)
{
    Packet src = readerOf({0, 1, 2, 3, 4, 5, 6, 7});
    src.sequence = 42;
    uint8_t skip[2];
    src.doBytes(skip, 2);
    // The new packet takes the four bytes at the cursor and the sequence of its source, whose
    // cursor moves from 2 to 6. The caller owns the result and must delete it.
    Packet* sub = src.extractSubPacket(4);
    EXPECT_TRUE(sub->isReading());
    EXPECT_EQ(sub->size, 4);
    EXPECT_EQ(sub->sequence, 42);
    EXPECT_EQ(bytesOf(*sub), (Bytes{2, 3, 4, 5}));
    EXPECT_EQ(src.offset(), 6);
    delete sub;

    // Asking for more than is left yields an empty packet that already carries the error.
    Packet* tooLong = src.extractSubPacket(3);
    EXPECT_TRUE(src.hasReadError());
    EXPECT_TRUE(tooLong->hasReadError());
    EXPECT_EQ(tooLong->getLength(), 0);
    delete tooLong;

    Packet head(0, 8), tail(0, 8);
    int32_t a = 0x11223344, b = 0x55667788;
    head.doInt32(a);
    tail.doInt32(b);
    // The arguments are an offset and a count within tail: from 88 77 66 55 it skips one byte and
    // takes three. The result is a separate packet with room for exactly 4 + 3 bytes, and the
    // caller deletes it.
    Packet* joined = head.concat(tail, 1, 3);
    EXPECT_EQ(bytesOf(*joined), (Bytes{0x44, 0x33, 0x22, 0x11, 0x77, 0x66, 0x55}));
    EXPECT_EQ(joined->capacity, 7);
    delete joined;

    Packet target(0, 0x20);
    head.time = 2.5;
    head.appendTo(target);
    tail.appendTo(target);
    EXPECT_EQ(target.time, 2.5); // taken from the first packet, when the target was empty
    EXPECT_EQ(bytesOf(target), (Bytes{0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}));
}

// Every read primitive over data that ends too soon: the error is set, the result is zero or
// empty, and nothing after it is read even when bytes remain.
TEST(PacketTest, TruncatedReadsYieldZeroAndStick)
{
    using Read = std::function<bool(Packet&)>; // true when the result is the zero value
    struct Row {
        const char* what;
        Bytes bytes;
        Read read;
    };
    // Each reader starts from a nonzero value, so a zero afterwards shows that the failed read
    // cleared it.
    const Row rows[] = {
        {"int32",
         {1, 2, 3},
         [](Packet& p) {
             int32_t v = 9;
             p.doInt32(v);
             return v == 0;
         }},
        {"varuint cut",
         {0x80},
         [](Packet& p) {
             int32_t v = 9;
             p.doVarUInt(v);
             return v == 0;
         }},
        {"varuint 6 bytes",
         {0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
         [](Packet& p) {
             int32_t v = 9;
             p.doVarUInt(v);
             return v == 0;
         }},
        {"varuint over 32 bits",
         {0xFF, 0xFF, 0xFF, 0xFF, 0x1F},
         [](Packet& p) {
             // Four bytes carry 28 bits, leaving four for the fifth. 0x1F has five bits set, so it
             // is refused instead of losing the top one.
             uint32_t v = 9;
             p.doVarUInt(v);
             return v == 0;
         }},
        {"varint cut",
         {0xC0},
         [](Packet& p) {
             int32_t v = 9;
             p.doVarInt(v);
             return v == 0;
         }},
        {"varint 6 bytes",
         {0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
         [](Packet& p) {
             int32_t v = 9;
             p.doVarInt(v);
             return v == 0;
         }},
        {"varint magnitude 2^31",
         {0x80, 0x80, 0x80, 0x80, 0x10},
         [](Packet& p) {
             // The fifth byte starts at bit 6 + 3 * 7 = 27, so 0x10 there means 2^31. Without the
             // sign bit that is out of range; the same bytes beginning with 0xC0 are the valid
             // minimum.
             int32_t v = 9;
             p.doVarInt(v);
             return v == 0;
         }},
        {"float16",
         {0x00},
         [](Packet& p) {
             float v = 9;
             p.doFloat16(v);
             return v == 0.0f;
         }},
        {"float32",
         {0x00, 0x00},
         [](Packet& p) {
             double v = 9;
             p.doFloat32(v);
             return v == 0.0;
         }},
        {"bit",
         {},
         [](Packet& p) {
             bool v = true;
             p.doBool(v);
             return !v;
         }},
        {"bytes",
         {1, 2},
         [](Packet& p) {
             uint8_t v[3] = {9, 9, 9};
             p.doBytes(v, 3);
             // Two of the three bytes were there, yet none is handed over: a short read clears the
             // whole target.
             return v[0] == 0 && v[1] == 0 && v[2] == 0;
         }},
        {"negative byte count",
         {1, 2},
         [](Packet& p) {
             // There is no target to check, so the row tests just the error; the count must be
             // refused before the null pointer is used.
             p.doBytes(nullptr, -1);
             return true;
         }},
        {"address",
         {1, 0, 0, 127, 0xE8},
         [](Packet& p) {
             SocketAddressIPv4 a;
             p.doAddress(a);
             // The four host bytes are complete and only the port is cut, but the host is zero as
             // well.
             return a.hostAddress() == 0 && a.hostPort() == 0;
         }},
    };
    for (const auto& row : rows) {
        Packet p = readerOf(row.bytes);
        EXPECT_TRUE(row.read(p)) << row.what;
        EXPECT_TRUE(p.hasReadError()) << row.what;
    }

    // Sticky: once failed, later reads yield zero although bytes remain.
    Packet p = readerOf({0xAC, 0x02, 0x2A, 0x01});
    int32_t a = 0, b = 0;
    p.doVarUInt(a);
    EXPECT_EQ(a, 300);
    // The error is set by hand after a good read, so the data itself is not to blame. Otherwise
    // 0x2A would read as 42.
    p.setReadError();
    bool bit = true;
    p.doVarInt(b);
    p.doBool(bit);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(bit);
    // The failed reads also leave the cursor where it was, just after the two bytes of 300.
    EXPECT_EQ(p.offset(), 2);
}
