// Packet primitives and whole-packet operations. Every read checks what remains before it touches
// the data; see the header for the stream forms.
#include "engine/core/stream/Packet.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Crc32.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"

#include <bit>
#include <cstring>
#include <string_view>

// Moves values between variables and a byte buffer, with the same do-methods serving both
// directions: bWriting decides which way they copy. Primitives ask reserve for room and then
// advance cursor, so a reader must repeat the writer's calls in the same order. The first failed
// read sets bReadError; from then on reads yield zero, null or empty values, so a caller may read
// on and check once at the end. The later methods cut, join and checksum whole packets, and the
// socket address helpers convert between network byte order and host numbers.
uint32_t SocketAddressIPv4::hostAddress() const
{
    uint8_t b[4];
    std::memcpy(b, &address, 4);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// The high byte lies first in memory on any machine: bytes 1F 90 give 0x1F90, which is 8080.
uint16_t SocketAddressIPv4::hostPort() const
{
    uint8_t b[2];
    std::memcpy(b, &port, 2);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

void SocketAddressIPv4::setHostAddress(uint32_t value)
{
    const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    std::memcpy(&address, b, 4);
}

void SocketAddressIPv4::setHostPort(uint16_t value)
{
    const uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
    std::memcpy(&port, b, 2);
}

Packet::Packet(int32_t flags_, int32_t size_) : flags(flags_)
{
    capacity = size_ < 0 ? DEFAULT_CAPACITY : size_;
    // Zeroed so that no operation can ever hand out bytes that were never written.
    if (capacity > 0) buffer = new uint8_t[capacity]();
    cursor = buffer;
    size = capacity;
}

Packet::Packet(int32_t flags_, const void* bytes, int32_t count) : Packet(flags_, count < 0 ? 0 : count)
{
    if (capacity > 0) std::memcpy(buffer, bytes, capacity);
    // rewindToRead would not do here: the copy did not move the cursor, so the readable size would
    // become 0.
    rewindToReadAll();
}

Packet::~Packet()
{
    delete[] buffer;
}

void Packet::clearBitState()
{
    // With the mask at 0, the next doBit shifts it to 0 again and so claims a fresh byte.
    bitByte = nullptr;
    bitMask = 0;
    bitIndex = 0;
}

void Packet::rewindToRead()
{
    ZEQ_ASSERT_TEXT(bWriting, "bWriting");
    // The written length becomes the readable size, so it must be taken before the cursor goes
    // back.
    size = offset();
    cursor = buffer;
    clearBitState();
    bWriting = false;
}

void Packet::rewindToReadAll()
{
    cursor = buffer;
    clearBitState();
    size = capacity;
    bWriting = false;
}

// For a buffer already holding n bytes to read. Unlike the rewinds, it also forgets an earlier
// read error.
void Packet::resetToRead(int32_t n)
{
    ZEQ_ASSERT_TEXT(n >= 0 && n <= capacity, "n>=0 && n<=capacity");
    cursor = buffer;
    clearBitState();
    size = n;
    bWriting = false;
    bReadError = false;
    clearReadErrorPlace();
}

void Packet::resetToWrite()
{
    cursor = buffer;
    clearBitState();
    size = capacity;
    bWriting = true;
    bReadError = false;
    clearReadErrorPlace();
}

void Packet::clearReadErrorPlace()
{
    readErrorOffset = -1;
    bReadErrorTruncated = false;
    readErrorProperty.clear();
    bReadErrorPlaceKnown = false;
}

void Packet::setReadError()
{
    // Later errors keep the offset of the first, where the damage was met.
    if (!bReadError) {
        readErrorOffset = offset();
        bReadErrorTruncated = false;
    }
    bReadError = true;
}

bool Packet::reserve(int32_t n)
{
    if (bWriting) {
        ZEQ_ASSERT_TEXT(n >= 0 && n <= capacity - offset(), "cursor+n<=buffer+capacity");
        return true;
    }
    if (bReadError) return false;
    if (n < 0 || n > remaining()) {
        // setReadError clears the truncation flag, so the flag is set after it. A negative n is
        // damage but not truncation.
        setReadError();
        bReadErrorTruncated = n > remaining();
        return false;
    }
    return true;
}

void Packet::doBytes(void* data, int32_t n)
{
    if (!reserve(n)) {
        // A failed read leaves zeros instead of whatever the caller's memory held.
        if (n > 0 && data) std::memset(data, 0, static_cast<size_t>(n));
        return;
    }
    if (n == 0) return;
    if (bWriting)
        std::memcpy(cursor, data, static_cast<size_t>(n));
    else
        std::memcpy(data, cursor, static_cast<size_t>(n));
    cursor += n;
}

// Low byte first on any machine: 0x11223344 travels as 44 33 22 11.
void Packet::doInt32(uint32_t& value)
{
    if (!reserve(4)) {
        value = 0;
        return;
    }
    if (bWriting) {
        for (int i = 0; i < 4; ++i)
            cursor[i] = static_cast<uint8_t>(value >> (8 * i));
    } else {
        value = uint32_t(cursor[0]) | (uint32_t(cursor[1]) << 8) | (uint32_t(cursor[2]) << 16) |
                (uint32_t(cursor[3]) << 24);
    }
    cursor += 4;
}

void Packet::doInt32(int32_t& value)
{
    uint32_t u = static_cast<uint32_t>(value);
    doInt32(u);
    value = static_cast<int32_t>(u);
}

// Seven bits per byte, lowest group first, with 0x80 set on every byte but the last: 300 travels
// as AC 02.
void Packet::doVarUInt(uint32_t& value)
{
    if (bWriting) {
        uint32_t x = value;
        int32_t n = 1;
        for (uint32_t rest = x >> 7; rest; rest >>= 7)
            ++n;
        reserve(n);
        for (; x >= 0x80; x >>= 7)
            *cursor++ = static_cast<uint8_t>(x | 0x80);
        *cursor++ = static_cast<uint8_t>(x);
        return;
    }
    uint32_t result = 0;
    for (int i = 0; i < 5; ++i) {
        if (!reserve(1)) break;
        uint8_t b = *cursor++;
        // The fifth byte carries the top 4 bits and ends the number; anything more is damage.
        if (i == 4 && (b & 0xF0)) {
            setReadError();
            break;
        }
        result |= uint32_t(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) {
            value = result;
            return;
        }
    }
    value = 0;
}

void Packet::doVarUInt(int32_t& value)
{
    // A negative number passes as its unsigned bits and so takes the full five bytes; doVarInt is
    // shorter for small negatives.
    uint32_t u = static_cast<uint32_t>(value);
    doVarUInt(u);
    value = static_cast<int32_t>(u);
}

// The first byte holds six magnitude bits, the sign in 0x40 and the continuation flag in 0x80;
// further bytes hold seven bits each. For -100 the low six bits are 36 and 1 is left over, so it
// travels as E4 01.
void Packet::doVarInt(int32_t& value)
{
    if (bWriting) {
        bool negative = value < 0;
        // Negating as unsigned also covers the smallest int32, whose magnitude 0x80000000 does not
        // fit a positive int32.
        uint32_t m = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        uint8_t first = static_cast<uint8_t>(m & 0x3F);
        if (negative) first |= 0x40;
        m >>= 6;
        int32_t n = 1;
        for (uint32_t rest = m; rest; rest >>= 7)
            ++n;
        reserve(n);
        *cursor++ = m ? first | 0x80 : first;
        for (; m >= 0x80; m >>= 7)
            *cursor++ = static_cast<uint8_t>(m | 0x80);
        if (m) *cursor++ = static_cast<uint8_t>(m);
        return;
    }
    value = 0;
    if (!reserve(1)) return;
    uint8_t first = *cursor++;
    // 64 bits wide, because the fourth continuation byte reaches bit 33; in 32 bits the excess
    // would vanish before the range check.
    uint64_t m = first & 0x3F;
    bool negative = (first & 0x40) != 0;
    if (first & 0x80) {
        for (int i = 0;; ++i) {
            if (i == 4) {
                setReadError();
                return;
            }
            if (!reserve(1)) return;
            uint8_t b = *cursor++;
            m |= uint64_t(b & 0x7F) << (6 + 7 * i);
            if (!(b & 0x80)) break;
        }
    }
    if (m > (negative ? 0x80000000ull : 0x7FFFFFFFull)) {
        setReadError();
        return;
    }
    uint32_t magnitude = static_cast<uint32_t>(m);
    value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

// Packs a sign bit, five exponent bits and ten fraction bits, dropping lower fraction bits without
// rounding. 1.0 has the biased exponent 127, so e is 15 and the word 0x3C00. Unlike in IEEE half
// floats, e values 0 and 31 are ordinary numbers, so there are no denormals or infinities.
uint16_t Packet::floatToHalf(float value)
{
    float x = value;
    if (x > 0.0f) {
        // The lower limit lies just above 2^-15, giving e 0 and f 16, so a tiny value never
        // becomes the word for zero. The upper limit stays below 131072, whose exponent would wrap
        // to 0 under the mask.
        if (static_cast<double>(x) < 0.000031)
            x = 0.000031f;
        else if (x > 130000.0f)
            x = 130000.0f;
    } else if (x < 0.0f) {
        if (x < -130000.0f)
            x = -130000.0f;
        else if (static_cast<double>(x) > -0.000031)
            x = -0.000031f;
    } else {
        return 0; // both zeros, and anything that is not a number
    }
    uint32_t bits = std::bit_cast<uint32_t>(x);
    uint32_t e = (((bits >> 23) & 0xFF) - 112) & 31;
    uint32_t f = (bits >> 13) & 0x3FF;
    uint32_t sign = bits >> 31;
    return static_cast<uint16_t>((sign << 15) | (e << 10) | f);
}

float Packet::halfToFloat(uint16_t word)
{
    // Zero needs its own case: the formula below would turn word 0 into 2^-15.
    if (word == 0) return 0.0f;
    uint32_t sign = word >> 15;
    uint32_t e = (word >> 10) & 31;
    uint32_t f = word & 0x3FF;
    return std::bit_cast<float>((sign << 31) | ((e + 112) << 23) | (f << 13));
}

void Packet::doFloat16(float& value)
{
    if (!reserve(2)) {
        value = 0.0f;
        return;
    }
    if (bWriting) {
        uint16_t w = floatToHalf(value);
        cursor[0] = static_cast<uint8_t>(w);
        cursor[1] = static_cast<uint8_t>(w >> 8);
    } else {
        value = halfToFloat(static_cast<uint16_t>(cursor[0] | (cursor[1] << 8)));
    }
    cursor += 2;
}

// The reader gets half precision, while the writer's own value is narrowed only to float, since
// writing leaves f alone.
void Packet::doHalfDouble(double& value)
{
    float f = static_cast<float>(value);
    doFloat16(f);
    value = f;
}

void Packet::doVector3Float16(V3& value)
{
    doFloat16(value.x);
    doFloat16(value.y);
    doFloat16(value.z);
}

void Packet::doFloat32(double& value)
{
    uint32_t bits = 0;
    if (bWriting) {
        float f = static_cast<float>(value);
        // The writer keeps the narrowed value too, so both sides continue with the same number.
        value = f;
        bits = std::bit_cast<uint32_t>(f);
    }
    doInt32(bits);
    if (!bWriting) value = std::bit_cast<float>(bits);
}

// Packs bits into a shared byte, lowest first. Whole values written in between go after that byte
// while later bits still fill it: on a fresh packet a bool, an int32 and a bool take five bytes,
// with both bits in the first.
void Packet::doBit(uint8_t& byte, int bitNo)
{
    ZEQ_ASSERT(bitNo >= 0 && bitNo < 8);
    const uint8_t callerBit = static_cast<uint8_t>(1u << bitNo);
    // After an error, bits left over in the current byte are not handed out either.
    if (!bWriting && bReadError) {
        byte &= static_cast<uint8_t>(~callerBit);
        return;
    }
    bitMask = static_cast<uint8_t>(bitMask << 1);
    ++bitIndex;
    if (bitMask == 0) {
        if (!reserve(1)) {
            byte &= static_cast<uint8_t>(~callerBit);
            return;
        }
        // Bits are only OR-ed in, so a reused buffer's old byte must be cleared first.
        if (bWriting) *cursor = 0;
        bitByte = cursor++;
        bitMask = 1;
        bitIndex = 0;
    }
    if (bWriting) {
        if (byte & callerBit) *bitByte |= bitMask;
    } else {
        byte &= static_cast<uint8_t>(~callerBit);
        if (*bitByte & bitMask) byte |= callerBit;
    }
}

void Packet::doBits(uint8_t& byte, int count)
{
    ZEQ_ASSERT(count >= 0 && count <= 8);
    for (int i = 0; i < count; ++i)
        doBit(byte, i);
}

void Packet::doBool(bool& value)
{
    uint8_t b = value ? 1 : 0;
    doBit(b, 0);
    value = (b & 1) != 0;
}

// The length on the stream counts UTF-8 bytes, each masked with STRING_MASK. maxLength counts
// units of the decoded wide text and is checked only on reading.
void Packet::doUString(UString& text, int32_t maxLength)
{
    // A stack buffer rather than a shared static one, so that strings may nest in any order.
    char work[BUFFERSIZE];
    if (bWriting) {
        std::string utf8 = wideToUtf8(text);
        int32_t length = static_cast<int32_t>(utf8.size());
        ZEQ_ASSERT_TEXT(length < BUFFERSIZE, "length<BUFFERSIZE");
        doVarUInt(length);
        for (int32_t i = 0; i < length; ++i)
            work[i] = static_cast<char>(utf8[i] ^ STRING_MASK);
        doBytes(work, length);
        return;
    }
    uint32_t length = 0;
    doVarUInt(length);
    // Compared as unsigned, before the cast, so that a huge length cannot pass as a negative one
    // or overrun work.
    if (length >= static_cast<uint32_t>(BUFFERSIZE)) setReadError();
    if (bReadError || !reserve(static_cast<int32_t>(length))) {
        text.clear();
        return;
    }
    doBytes(work, static_cast<int32_t>(length));
    size_t used = 0;
    while (used < length) {
        work[used] = static_cast<char>(work[used] ^ STRING_MASK);
        // A zero byte ends the text early, though the cursor has already passed the full length.
        if (work[used] == 0) break;
        ++used;
    }
    utf8ToWideInto(std::string_view(work, used), text);
    // Damaged UTF-8 can decode to more than it took: each broken byte becomes U+FFFD, three bytes
    // when written again. Refuse what this program could not write again, so that relaying a
    // received string never trips the writer's limit.
    if (utf8Length(text) >= static_cast<size_t>(BUFFERSIZE) ||
        (maxLength >= 0 && text.length() > static_cast<size_t>(maxLength))) {
        setReadError();
        text.clear();
    }
}

void Packet::doAddress(SocketAddressIPv4& value)
{
    uint32_t host = value.hostAddress();
    uint8_t port[2] = {uint8_t(value.hostPort()), uint8_t(value.hostPort() >> 8)};
    doInt32(host);
    doBytes(port, 2);
    if (!bWriting) {
        // A failure in the port clears the host too, so no half-read address is kept.
        if (bReadError) host = 0, port[0] = port[1] = 0;
        value.setHostAddress(host);
        value.setHostPort(static_cast<uint16_t>(port[0] | (port[1] << 8)));
    }
}

// With PACKET_FILEFORM a class travels as its four-byte classId, otherwise as a varuint index,
// which both sides must number alike.
void Packet::doClassID(ClassRecord*& record)
{
    RuntimeClassManager* manager = RuntimeClassManager::getInstance();
    if (flags & PACKET_FILEFORM) {
        uint32_t id = 0;
        if (bWriting) {
            ZEQ_ASSERT(record != nullptr);
            id = record->classId;
        }
        doInt32(id);
        if (!bWriting) record = bReadError ? nullptr : manager->findClassId(id);
    } else {
        uint32_t index = 0;
        if (bWriting) {
            // Indices exist once the classes are sorted, at start-up.
            ZEQ_ASSERT(record != nullptr && record->index >= 0);
            index = static_cast<uint32_t>(record->index);
        }
        doVarUInt(index);
        if (!bWriting) record = bReadError ? nullptr : manager->findClassIndex(index);
    }
    if (!bWriting && !record) setReadError();
}

// An object travels as its objectUID, with 0 for null. One whose objectUID is 0 is therefore
// written as null and gives false.
bool Packet::doPointer2(ZeqBase*& object)
{
    int32_t id = 0;
    if (bWriting) {
        if (object) {
            int32_t objectUID = object->objectUID;
            ZEQ_ASSERT_TEXT(objectUID >= 0, "objectUID>=0");
            id = objectUID;
        }
        doVarUInt(id);
        return id != 0;
    }
    doVarUInt(id);
    object = nullptr;
    if (id == 0 || bReadError) return false;
    NetRoleBase* role = NetRoleBase::current();
    // A large varuint turns negative as an int32, hence the id > 0 test. Without a role no id
    // resolves, and the read fails.
    object = (role && id > 0) ? role->lookupObject(id) : nullptr;
    if (!object) setReadError();
    return object != nullptr;
}

// A resource travels by name, empty for null, so a resource being written must have a name in the
// manager. pResources, when set, takes precedence over the service's manager.
void Packet::doResourcePointer2(ZeqBase*& resource)
{
    ResourceManager* manager = pResources ? pResources : zeq ? zeq->pResourceManager : nullptr;
    UString name;
    if (bWriting) {
        if (resource) {
            UString s = manager ? manager->findName(resource) : UString();
            ZEQ_ASSERT_TEXT(s != u"", "s!=TT(\"\")");
            name = s;
        }
        doUString(name);
        return;
    }
    doUString(name);
    resource = nullptr;
    if (name.empty() || bReadError) return;
    resource = manager ? manager->find(false, name) : nullptr;
    if (!resource) resource = findUnknownResource(name);
    if (!resource) setReadError();
}

Packet* Packet::extractSubPacket(int32_t n)
{
    // Sized for what the extraction takes: nothing when it fails.
    const bool bTakes = n > 0 && n <= remaining() && !(isReading() && bReadError);
    auto* sub = new Packet(flags, bTakes ? n : 0);
    extractSubPacketInto(*sub, n);
    return sub;
}

void Packet::extractSubPacketInto(Packet& target, int32_t n)
{
    if (!reserve(n)) {
        // Damaged length: an empty packet that already carries the error, so that a caller that
        // reads on regardless only meets zeros.
        copyHeaderTo(target);
        target.resetToRead(0);
        // Set last, because resetToRead clears the flag.
        target.bReadError = true;
        return;
    }
    ZEQ_ASSERT_TEXT(n <= target.capacity, "n<=target.capacity");
    if (n > 0) std::memcpy(target.buffer, cursor, static_cast<size_t>(n));
    cursor += n;
    // The header follows the reset and carries this packet's bWriting, so the target ends in the
    // same mode as its source.
    target.resetToRead(n);
    copyHeaderTo(target);
}

Packet* Packet::concat(const Packet& other, int32_t otherOffset, int32_t n) const
{
    auto* joined = new Packet(flags, getLength() + n);
    concatInto(*joined, other, otherOffset, n);
    return joined;
}

void Packet::concatInto(Packet& target, const Packet& other, int32_t otherOffset, int32_t n) const
{
    ZEQ_ASSERT_TEXT(otherOffset >= 0 && n >= 0 && n <= other.capacity - otherOffset, "offset+n<=other.capacity");
    int32_t length = getLength();
    ZEQ_ASSERT_TEXT(length + n <= target.capacity, "length+n<=target.capacity");
    target.resetToWrite();
    if (length > 0) std::memcpy(target.buffer, buffer, static_cast<size_t>(length));
    if (n > 0) std::memcpy(target.buffer + length, other.buffer + otherOffset, static_cast<size_t>(n));
    target.cursor = target.buffer + length + n;
    // Copied last, so the target takes this packet's mode in place of the write mode set above,
    // with its cursor behind the joined bytes.
    copyHeaderTo(target);
}

// The first packet appended supplies the header; later ones add only their bytes.
void Packet::appendTo(Packet& target)
{
    if (target.getLength() == 0) {
        copyHeaderTo(target);
        // copyHeaderTo has just brought over this packet's mode. Without write mode, doBytes would
        // copy the other way, into this packet's buffer.
        target.bWriting = true;
        target.size = target.capacity;
        target.cursor = target.buffer;
        target.clearBitState();
    }
    target.doBytes(buffer, getLength());
}

// Flags, size, cursor and error state are not copied; callers set up what they need of these.
void Packet::copyHeaderTo(Packet& other) const
{
    other.bWriting = bWriting;
    other.sender = sender;
    other.address = address;
    other.destination = destination;
    other.sequence = sequence;
    other.time = time;
    other.bMoreFragments = bMoreFragments;
}

uint32_t Packet::calcCRC32(int32_t from, int32_t count) const
{
    // A negative count means everything up to getLength, and from is then ignored.
    if (count < 0) {
        from = 0;
        count = getLength();
    }
    ZEQ_ASSERT_TEXT(from >= 0 && count <= capacity - from, "offset+count<=capacity");
    return crc32(buffer + from, static_cast<size_t>(count));
}
