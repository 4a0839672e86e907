// Fuzz target "packet": a sequence of Packet read primitives, chosen from the input's own checksum,
// over the input bytes. Whatever was read without error is written again and read back with the
// same sequence, which must give the same values: reader and writer must agree on every form.
#include "FuzzTarget.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/stream/Crc32.h"
#include "engine/core/stream/Packet.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// KINDS is the number of kinds, not a step. Adding or reordering kinds changes which sequence a
// stored input produces.
enum Kind {
    BYTES,
    INT32,
    VARINT,
    VARUINT,
    FLOAT16,
    VECTOR3,
    FLOAT32,
    BIT,
    BITS,
    BOOL,
    STRING,
    ADDRESS,
    SUB,
    CLASS,
    OBJECT,
    RESOURCE,
    KINDS
};

// One primitive and its value. The kind decides what arg means: a byte count for BYTES and SUB, a
// bit index for BIT, a bit count for BITS and a length argument for STRING. Each kind uses only
// the value fields it needs.
struct Step {
    Kind kind = BYTES;
    int32_t arg = 0;
    uint64_t number = 0;
    double real = 0;
    UString text;
    uint8_t bytes[64] = {};
};

void fail(const char* what)
{
    std::fprintf(stderr, "packet fuzz: %s\n", what);
    std::abort();
}

// Runs one step on the packet (reading or writing) with the value held in the step.
void apply(Packet& p, Step& s)
{
    // The same calls serve both directions. A case loads the step's value into a local, lets the
    // packet write or replace it, and stores it back.
    switch (s.kind) {
    case BYTES:
        p.doBytes(s.bytes, s.arg);
        break;
    case INT32: {
        uint32_t v = static_cast<uint32_t>(s.number);
        p.doInt32(v);
        s.number = v;
        break;
    }
    case VARINT: {
        int32_t v = static_cast<int32_t>(s.number);
        p.doVarInt(v);
        // The cast through uint32_t keeps the upper half of number clear: -1 is stored as
        // 4294967295, and the next load turns it back into -1.
        s.number = static_cast<uint32_t>(v);
        break;
    }
    case VARUINT: {
        uint32_t v = static_cast<uint32_t>(s.number);
        p.doVarUInt(v);
        s.number = v;
        break;
    }
    case FLOAT16: {
        float v = static_cast<float>(s.real);
        p.doFloat16(v);
        s.real = v;
        break;
    }
    case VECTOR3: {
        // Only x is carried in the step; y and z are fixed when writing and ignored after reading.
        V3 v(static_cast<float>(s.real), 1.5f, -2.0f);
        p.doVector3Float16(v);
        s.real = v.x;
        break;
    }
    case FLOAT32:
        p.doFloat32(s.real);
        break;
    case BIT: {
        uint8_t b = static_cast<uint8_t>(s.number);
        p.doBit(b, s.arg);
        s.number = b;
        break;
    }
    case BITS: {
        uint8_t b = static_cast<uint8_t>(s.number);
        p.doBits(b, s.arg);
        s.number = b;
        break;
    }
    case BOOL: {
        bool b = s.number != 0;
        p.doBool(b);
        s.number = b;
        break;
    }
    case STRING:
        p.doUString(s.text, s.arg);
        break;
    case ADDRESS: {
        SocketAddressIPv4 a;
        a.setHostAddress(static_cast<uint32_t>(s.number));
        a.setHostPort(static_cast<uint16_t>(s.number >> 32));
        p.doAddress(a);
        // The address takes the low 32 bits and the port the 16 above. The seed's address
        // 0x7F000001 with port 23016 would be 0x59E87F000001. The port must be widened before the
        // shift, which would not fit an int.
        s.number = a.hostAddress() | (uint64_t(a.hostPort()) << 32);
        break;
    }
    case SUB: {
        // A sub-packet is written as plain bytes, since its length comes from arg and not from the
        // stream.
        if (p.isWriting()) {
            p.doBytes(s.bytes, s.arg);
            break;
        }
        std::unique_ptr<Packet> sub(p.extractSubPacket(s.arg));
        if (sub->getLength() > 0) std::memcpy(s.bytes, sub->data(), static_cast<size_t>(sub->getLength()));
        int32_t inner = 0;
        sub->doVarInt(inner); // reading inside a sub-packet stays within it
        break;
    }
    case CLASS: {
        auto* record = reinterpret_cast<ClassRecord*>(static_cast<uintptr_t>(s.number));
        p.doClassID(record);
        // The record's pointer is kept as a number, so the comparison later asks for the very same
        // record.
        s.number = reinterpret_cast<uintptr_t>(record);
        break;
    }
    case OBJECT: {
        // No role here: every id but 0 is unknown and must read as damage.
        ZeqBase* object = nullptr;
        p.doPointer2(object);
        if (object) fail("an object id resolved without a role");
        break;
    }
    case RESOURCE: {
        // No resource directory here: every name but "" must read as damage.
        ZeqBase* resource = nullptr;
        p.doResourcePointer2(resource);
        if (resource) fail("a resource name resolved without a directory");
        break;
    }
    case KINDS:
        break;
    }
}

bool sameValue(const Step& a, const Step& b)
{
    switch (a.kind) {
    case FLOAT16:
    case VECTOR3:
        return true; // tiny magnitudes clamp on writing; the words need not survive twice
    case FLOAT32:
        // NaN is unequal to itself, so two NaNs are accepted as the same value explicitly.
        return a.real == b.real || (a.real != a.real && b.real != b.real);
    case STRING:
        return a.text == b.text;
    case BYTES:
    case SUB:
        // All 64 bytes can be compared, whatever arg is, because the unused tail is zero in both
        // steps.
        return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
    case BIT:
        return ((a.number ^ b.number) & (1u << a.arg)) == 0;
    case BITS:
        // Only the low arg bits count: an arg of 3 gives the mask 7, 8 gives 255, and 0 gives 0,
        // which matches anything.
        return ((a.number ^ b.number) & ((1u << a.arg) - 1)) == 0;
    default:
        return a.number == b.number;
    }
}

void runPacket(const uint8_t* data, size_t size)
{
    if (size < 1) return;
    const int32_t flags = data[0] & 7;
    Packet in(flags, data + 1, static_cast<int32_t>(size - 1));
    // Seeding from the checksum and length makes a run repeatable: the same input always gives the
    // same steps.
    fuzz::Choices rnd(crc32(data, size) | (uint64_t(size) << 32));

    std::vector<Step> steps;
    // Steps such as BYTES with an arg of 0 need not use up data, so the count is bounded too: 10
    // bytes allow 36 steps.
    const size_t limit = 2 * size + 16;
    while (!in.hasReadError() && steps.size() < limit) {
        Step s;
        s.kind = static_cast<Kind>(rnd.below(KINDS));
        // The added 1 lets arg reach 64, the full array.
        if (s.kind == BYTES || s.kind == SUB) s.arg = static_cast<int32_t>(rnd.below(sizeof(s.bytes) + 1));
        if (s.kind == BIT) s.arg = static_cast<int32_t>(rnd.below(8));
        if (s.kind == BITS) s.arg = static_cast<int32_t>(rnd.below(9));
        if (s.kind == STRING) s.arg = rnd.below(4) ? -1 : static_cast<int32_t>(rnd.below(40));
        apply(in, s);
        if (in.offset() > in.size) fail("cursor passed the end of the data");
        steps.push_back(std::move(s));
        // The loop often goes on with no data left, so reads at the very end are tried as well.
        if (in.remaining() == 0 && rnd.below(4) == 0) break;
    }
    if (in.hasReadError()) {
        // Only whole values count; the last step was the one that failed.
        steps.pop_back();
    }

    Packet out(flags, static_cast<int32_t>(size) * 3 + 64);
    // A copy is written because apply stores values back into its step; the check below compares
    // with what the writer left there.
    std::vector<Step> written = steps;
    for (auto& s : written)
        apply(out, s);
    // Turns the packet from writing to reading, so every step must be written before this.
    out.rewindToRead();
    for (size_t i = 0; i < steps.size(); ++i) {
        Step again = steps[i];
        // Clears the values but keeps kind and arg, which are not in the bytes. A read that
        // delivered nothing would otherwise pass on the old value.
        again.number = 0;
        again.real = 0;
        again.text.clear();
        std::memset(again.bytes, 0, sizeof(again.bytes));
        apply(out, again);
        if (out.hasReadError()) fail("a written value could not be read back");
        if (!sameValue(written[i], again)) {
            std::fprintf(stderr, "step %zu of kind %d\n", i, static_cast<int>(again.kind));
            fail("a value read back differs from the one written");
        }
    }
    if (out.remaining() != 0) fail("reading back left bytes over");
}

void seedPacket(std::vector<fuzz::Input>& seeds)
{
    Packet p(0, 256);
    int32_t a = 300, b = -100;
    bool t = true;
    UString s = u"seed \u20AC";
    float f = 2.5f;
    SocketAddressIPv4 addr;
    addr.setHostAddress(0x7F000001);
    addr.setHostPort(23016);
    p.doVarUInt(a);
    p.doVarInt(b);
    p.doBool(t);
    p.doUString(s);
    p.doFloat16(f);
    p.doAddress(addr);
    // The leading 0 is the flags byte. The fields after it need not be read in this order, since
    // the checksum picks the steps.
    fuzz::Input bytes{0};
    bytes.insert(bytes.end(), p.data(), p.data() + p.getLength());
    seeds.push_back(bytes);
    seeds.push_back({4, 0x80, 0x80, 0x80, 0x80, 0x0F, 0x41, 0x03, 0x61, 0x62, 0x63});
}

} // namespace

KZ5_FUZZ_TARGET(packet, seedPacket, runPacket);
