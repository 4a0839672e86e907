// Property kinds: the stream form and the text forms of each kind, and the reads of damaged data
// that a kind must refuse (an object of the wrong class, an array larger than the data).
#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/ZeqBasePointer.h"
#include "engine/core/properties/PropertyArray.h"
#include "engine/core/properties/PropertyBitflag.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyClass.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDWORD.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyRPC.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/properties/PropertySecureInt.h"
#include "engine/core/properties/PropertySubObject.h"
#include "engine/core/properties/PropertyUColor.h"
#include "engine/core/properties/PropertyUString.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPCZeqBase.h"
#include "engine/runtime/Zeq.h"

#include "support/TestSupport.h"

#include <memory>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// Runs the property over a fresh write packet and copies out only the filled part, so a property
// that writes nothing gives an empty vector.
Bytes written(Property& property, int32_t flags = 0)
{
    Packet p(flags, 256);
    property.netSerializeProperty(p);
    return Bytes(p.data(), p.data() + p.getLength());
}

// Reads the bytes into the property; returns whether the read was clean.
bool readInto(Property& property, const Bytes& bytes, int32_t flags = 0)
{
    Packet p(flags, bytes.data(), static_cast<int32_t>(bytes.size()));
    property.netSerializeProperty(p);
    // Leftover bytes count as a failure too, so a true result also proves that the property took
    // in exactly the bytes given.
    return !p.hasReadError() && p.remaining() == 0;
}

// A class whose construct call has one argument, declared as a PROP_CONSTRUCTOR group.
class Spawner : public ZeqBase
{
public:
    // Null until a test points it at a ClassRecord; getClass() hands it out as it stands, so it
    // has to be set before a Spawner's class is used.
    static ClassRecord* record;
    ClassRecord* getClass() const override { return record; }
    void addPropertiesTo(PropertyContainer* container) override
    {
        ZeqBase::addPropertiesTo(container);
        // Only what sits inside this group counts as an argument of the construct call: count
        // does, while other is an ordinary property beside it.
        auto* construct = new PropertyContainer(u"construct", PROP_CONSTRUCTOR);
        PropertyContainer::addInt(count, construct, u"count");
        container->addChild(construct);
        PropertyContainer::addInt(other, container, u"other");
    }
    int32_t count = 3;
    int32_t other = 0;
};
ClassRecord* Spawner::record = nullptr;

void* createSpawner()
{
    // The cast comes before the type is lost in void*: a base can lie at another address than the
    // whole object, so whoever turns the void* back must turn it into a BasicLink*.
    return static_cast<BasicLink*>(new Spawner());
}

enum Colour : int32_t { RED, GREEN, BLUE };
const UChar* const COLOUR_NAMES[] = {u"red", u"green", u"blue"};

} // namespace

TEST(PropertyKindsTest, IntegersAndWords)
{
    struct Row {
        int32_t value;
        int32_t flags;
        Bytes bytes;
    };
    // The signed form keeps 0x80 for "more follows", 0x40 for the sign and six value bits in the
    // first byte: 300 is 44 + 4 * 64, so 0x2C | 0x80 = 0xAC, then 0x04. PROP_UNSIGNED has no sign
    // bit and keeps seven bits: 300 is 44 + 2 * 128, giving 0xAC, 0x02. For -1 the byte is the
    // sign 0x40 plus the magnitude 1.
    const Row rows[] = {
        {300, 0, {0xAC, 0x04}},
        {300, PROP_UNSIGNED, {0xAC, 0x02}},
        {-1, 0, {0x41}},
    };
    for (const auto& row : rows) {
        int32_t v = row.value;
        PropertyInt p(u"n", row.flags, v);
        EXPECT_EQ(written(p), row.bytes);
        v = 0;
        EXPECT_TRUE(readInto(p, row.bytes));
        EXPECT_EQ(v, row.value);
    }

    int32_t v = -12;
    // The mask is only carried along here: the text forms show and set the whole integer, -12 and
    // 34, not the bits under 0xF0.
    PropertyBitflag bits(u"bits", 0, v, 0xF0);
    EXPECT_EQ(bits.getValueString(), u"-12");
    EXPECT_EQ(bits.getDescription(), u"bits:-12");
    bits.setValueString(u"x12");
    EXPECT_EQ(v, -12);
    bits.setValueString(u" 34");
    EXPECT_EQ(v, 34);
    EXPECT_EQ(bits.bitMask, 0xF0u);

    uint32_t w = 0x01020304;
    PropertyDWORD word(u"w", 0, w);
    EXPECT_EQ(written(word), (Bytes{0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(word.getValueString(), u"01020304");
    // Text is read as hexadecimal without a prefix, so ff is 255; zz holds no hex digit and
    // changes nothing.
    word.setValueString(u"ff");
    EXPECT_EQ(w, 0xFFu);
    word.setValueString(u"zz");
    EXPECT_EQ(w, 0xFFu);

    UColor c = 0x80FF0000;
    PropertyUColor colour(u"c", 0, c);
    EXPECT_EQ(written(colour), (Bytes{0x00, 0x00, 0xFF, 0x80}));
    EXPECT_EQ(colour.getDescription(), u"c:80ff0000");
    colour.setValueString(u"ff00ff00");
    EXPECT_EQ(c, 0xFF00FF00u);
}

TEST(PropertyKindsTest, BoolsShareOneByte)
{
    bool a = true, b = false, c = true;
    PropertyContainer group(u"g", 0);
    auto* first = PropertyContainer::addBool(a, &group, u"a");
    PropertyContainer::addBool(b, &group, u"b");
    PropertyContainer::addBool(c, &group, u"c");
    // Neighbouring bools are packed from the lowest bit up in order of declaration: a = 1, b = 0
    // and c = 4 add up to 0x05. The 0x06 read back below is therefore b (2) and c (4) without a.
    EXPECT_EQ(written(group), (Bytes{0x05}));
    a = b = c = false;
    EXPECT_TRUE(readInto(group, {0x06}));
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_TRUE(c);
    EXPECT_EQ(first->getValueString(), UString(1, u'\u000D'));
    EXPECT_EQ(first->getDescription(), u"a:false");
    first->setValueString(u"1"); // no text form to set
    EXPECT_FALSE(a);
}

TEST(PropertyKindsTest, FloatsAndDoubles)
{
    float f = 2.5f;
    PropertyFloat full(u"f", 0, f);
    PropertyFloat half(u"h", PROP_HALF, f);
    EXPECT_EQ(written(full), (Bytes{0x00, 0x00, 0x20, 0x40}));
    // 2.5 is 1.25 * 2^1: as a half that is exponent 1 + 15 = 16 and fraction 256, or 0x4100,
    // written low byte first.
    EXPECT_EQ(written(half), (Bytes{0x00, 0x41}));

    struct Text {
        float value;
        const char16_t* text;
    };
    for (const Text& t : {Text{1.5f, u"1.5"}, Text{2.0f, u"2.0"}, Text{0.1f, u"0.100000001"}, Text{-3.0f, u"-3.0"}}) {
        f = t.value;
        EXPECT_EQ(full.getValueString(), t.text);
    }
    full.setValueString(u"0.75");
    EXPECT_EQ(f, 0.75f);
    full.setValueString(u"abc");
    EXPECT_EQ(f, 0.75f);

    // A double travels as a float, and the writer keeps the float's value too.
    double d = 0.1;
    PropertyDouble dbl(u"d", 0, d);
    EXPECT_EQ(written(dbl), (Bytes{0xCD, 0xCC, 0xCC, 0x3D}));
    EXPECT_EQ(d, static_cast<double>(0.1f));
    EXPECT_EQ(dbl.getValueString(), u"0.100000001");
    double e = 0.1;
    PropertyDouble halfDouble(u"e", PROP_HALF, e);
    EXPECT_EQ(written(halfDouble), (Bytes{0x66, 0x2E}));
    EXPECT_EQ(e, static_cast<double>(0.1f)); // only 16 bits written, yet 32 bits kept
    // The reader gets the 16-bit value: 0x2E66 is (1 + 614/1024) / 16 = 0.0999755859375. Writer
    // and reader thus hold slightly different numbers after this PROP_HALF transfer.
    EXPECT_TRUE(readInto(halfDouble, {0x66, 0x2E}));
    EXPECT_EQ(e, 0.0999755859375);
    dbl.setValueString(u"1e3");
    EXPECT_EQ(d, 1000.0);
}

TEST(PropertyKindsTest, StringsAndSecureInts)
{
    UString s = u"abc";
    PropertyUString text(u"s", 0, s);
    const uint8_t m = Packet::STRING_MASK;
    // One length byte that is not masked, then each character XORed with STRING_MASK; the expected
    // bytes are built from the constant, so they follow it if it changes.
    EXPECT_EQ(written(text), (Bytes{0x03, uint8_t('a' ^ m), uint8_t('b' ^ m), uint8_t('c' ^ m)}));
    text.setValueString(u"new text");
    EXPECT_EQ(s, u"new text");
    EXPECT_EQ(text.getDescription(), u"s:new text");

    // A masked counter declares itself and nothing more.
    SecureInt counter(42);
    PropertySecureInt secure(u"score", 0, counter);
    EXPECT_TRUE(written(secure).empty());
    EXPECT_EQ(secure.getValueString(), u"");
    EXPECT_EQ(secure.value->get(), 42);
}

TEST(PropertyKindsTest, EnumsShowNamesOnlyInsideTheirTable)
{
    Colour colour = GREEN;
    PropertyEnum<Colour> named(u"colour", 0, colour, 3, COLOUR_NAMES);
    EXPECT_EQ(named.getValueString(), u"green");
    EXPECT_EQ(named.getDescription(), u"colour:green");
    // Text sets an enum by number here, and only within the table: with 3 entries 0 to 2 are in
    // range, so 3 and -1 leave GREEN in place.
    named.setValueString(u"3");
    EXPECT_EQ(colour, GREEN);
    named.setValueString(u"-1");
    EXPECT_EQ(colour, GREEN);
    named.setValueString(u"2");
    EXPECT_EQ(colour, BLUE);
    EXPECT_EQ(written(named), (Bytes{0x02}));

    // A value read from data may lie outside the table; it shows as its number.
    EXPECT_TRUE(readInto(named, {0x41}));
    // Reading does no range check, unlike setValueString: 0x41 decodes to -1 and is stored, so
    // code that indexes a table with such an enum has to check it first.
    EXPECT_EQ(static_cast<int32_t>(colour), -1);
    EXPECT_EQ(named.getValueString(), u"-1");

    int32_t plain = 7;
    PropertyEnum<int32_t> unnamed(u"n", 0, plain, 10);
    EXPECT_EQ(unnamed.getValueString(), u"7");

    PropertyEnumBase base(u"base", 0, 0, nullptr);
    EXPECT_TRUE(written(base).empty());
    EXPECT_EQ(base.getDescription(), u"base:");
}

TEST(PropertyKindsTest, ArraysCopyTheirElements)
{
    V3* points = new V3[2]{V3(1, 2, 3), V3(-1, 0.5f, 0)};
    int32_t count = 2;
    PropertyArray<V3> array(u"points", 0, points, count);
    Bytes bytes = written(array);
    // Two V3 of three 4-byte floats each make 24 bytes; the element count is not among them.
    EXPECT_EQ(bytes.size(), 24u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(array.getValueString(), u"array[2]");

    V3* copy = nullptr;
    // The count has to be right before the read, since the array's own bytes do not carry it. An
    // object must therefore get its count ahead of the array.
    int32_t copyCount = 2;
    PropertyArray<V3> into(u"copy", 0, copy, copyCount);
    EXPECT_TRUE(readInto(into, bytes));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[1], V3(-1, 0.5f, 0));

    // Data that fills an array that is already there is damaged: a read error, and the object is
    // left with no elements rather than a count that does not match them.
    EXPECT_FALSE(readInto(array, bytes));
    // The refused read has let go of the old array as well, so only copy, filled by a clean read,
    // is left for the test to delete.
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(count, 0);
    delete[] copy;

    float* floats = nullptr;
    int32_t floatCount = 1;
    PropertyArray<float> floatArray(u"f", 0, floats, floatCount);
    EXPECT_TRUE(readInto(floatArray, {0x00, 0x00, 0x20, 0x40}));
    EXPECT_EQ(floats[0], 2.5f);
    EXPECT_FALSE(readInto(floatArray, {0, 0, 0, 0}));
    EXPECT_EQ(floats, nullptr);
    EXPECT_EQ(floatCount, 0);
}

TEST(PropertyKindsTest, RejectsArraysLargerThanTheData)
{
    struct Row {
        int32_t count;
        Bytes bytes;
    };
    // The last row needs 0x40000000 * 4 = 2^32 bytes, which is 0 in 32 bits: a size check on the
    // wrapped product would let it through, so the count has to be tested without multiplying in
    // 32 bits.
    const Row rows[] = {
        {3, Bytes(8, 0)},          // 12 bytes needed, 8 left
        {-1, Bytes(4, 0)},         // a negative count
        {0x40000000, Bytes(4, 0)}, // would overflow the byte count
    };
    for (const auto& row : rows) {
        float* data = nullptr;
        int32_t count = row.count;
        PropertyArray<float> array(u"a", 0, data, count);
        EXPECT_FALSE(readInto(array, row.bytes)) << row.count;
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(count, 0) << "no count may stay without its elements";
    }
}

TEST(PropertyKindsTest, PointerTextForms)
{
    ZeqBase* target = nullptr;
    PropertyPointer pointer(u"target", 0, target, ZeqBase::staticClass());
    EXPECT_EQ(pointer.getValueString(), u"NULL");
    EXPECT_EQ(pointer.getDescription(), u"target:NULL");

    ZeqBase object;
    object.objectUID = 12;
    target = &object;
    EXPECT_EQ(pointer.getDescription(), u"target:ZeqBase12");
    // The description names class and objectUID, but the value text is the address in hex, the
    // form that setValueString takes.
    EXPECT_EQ(pointer.getValueString(),
              formatString(u"%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&object))));

    // 0x1234 is 4660, too low to be taken for an address, so the old target stays; 0 is the
    // exception and clears the pointer.
    pointer.setValueString(u"1234"); // not above 0xFFFF
    EXPECT_EQ(target, &object);
    pointer.setValueString(u"0");
    EXPECT_EQ(target, nullptr);
    pointer.setValueString(u"7fffdeadbeef"); // an address where no object lives
    EXPECT_EQ(target, nullptr);
}

TEST(PropertyKindsTest, ResourcePointersTravelAsNames)
{
    ResourceManager resources;
    ZeqBasePointer sheet;
    ZeqBase other;
    resources.addResource(&sheet, u"sheet:0");
    resources.addResource(&other, u"other");

    ZeqBasePointer* skin = &sheet;
    PropertyPointer pointer(u"skin", PROP_RESOURCE, skin, ZeqBasePointer::staticClass());
    Packet out(0, 64);
    // The pointer finds names and objects through the packet's directory, so pResources must be
    // set before the property is serialised.
    out.pResources = &resources;
    pointer.netSerializeProperty(out);
    const uint8_t m = Packet::STRING_MASK;
    ASSERT_EQ(out.getLength(), 8);
    EXPECT_EQ(out.data()[0], 7);
    EXPECT_EQ(out.data()[1], uint8_t('s' ^ m));

    struct Row {
        const char16_t* name;
        ZeqBasePointer* expected;
        bool bClean;
    };
    // An empty name stands for null and is clean; a name that leads to no fitting object also
    // gives null, but marks the packet as damaged.
    const Row rows[] = {
        {u"sheet:0", &sheet, true},
        {u"", nullptr, true},
        {u"missing", nullptr, false}, // no such resource
        {u"other", nullptr, false},   // a resource of another class
    };
    for (const auto& row : rows) {
        Packet names(0, 64);
        UString name = row.name;
        names.doUString(name);
        names.rewindToRead();
        names.pResources = &resources;
        skin = &sheet;
        pointer.netSerializeProperty(names);
        EXPECT_EQ(skin, row.expected) << N(row.name);
        EXPECT_EQ(!names.hasReadError(), row.bClean) << N(row.name);
    }

    // A resource the directory has no name for cannot be written.
    ZeqBasePointer unnamed;
    skin = &unnamed;
    Packet bad(0, 64);
    bad.pResources = &resources;
    // The name would be empty, and an empty name reads back as null: stopping here keeps the
    // reference from being lost unnoticed.
    EXPECT_FATAL(pointer.netSerializeProperty(bad), "s!=TT(\"\")");
}

TEST(PropertyKindsTest, PointerReadsRefuseObjectsOfAnotherClass)
{
    // A network packet names objects by id through the current role; with none, any id is damage.
    ZeqBasePointer* typed = nullptr;
    PropertyPointer pointer(u"p", 0, typed, ZeqBasePointer::staticClass());
    EXPECT_FALSE(readInto(pointer, {0x05}));
    EXPECT_EQ(typed, nullptr);
    // Id 0 means null and needs no role to look it up, so this read is clean.
    EXPECT_TRUE(readInto(pointer, {0x00}));

    ZeqBase plain;
    // The check runs one way: an object of the base class is refused for a ZeqBasePointer, the
    // exact class passes, and so does null.
    EXPECT_FALSE(pointer.accepts(&plain));
    ZeqBasePointer right;
    EXPECT_TRUE(pointer.accepts(&right));
    EXPECT_TRUE(pointer.accepts(nullptr));
}

TEST(PropertyKindsTest, ReferencesFollowTheirObjectRef)
{
    ZeqBase owner, a, b;
    ObjectRef ref(&owner);
    ref.set(&a);
    PropertyReference<ZeqBase> property(u"ref", 0, ref);
    EXPECT_EQ(property.getPointer(), &a);
    property.setPointer(&b);
    EXPECT_EQ(ref.get(), &b);
    // setPointer changes the ObjectRef and the property's copy together, and null unsets the
    // reference.
    EXPECT_EQ(property.copy, &b);
    property.setPointer(nullptr);
    EXPECT_FALSE(ref.isSet());
}

TEST(PropertyKindsTest, SubObjectsSerialiseThemselves)
{
    ZeqBase inner;
    inner.state = 3;
    PropertySubObject sub(u"inner", 0, inner);
    // The sub-object's own serialisation: its properties, then its (empty) child list bit.
    Bytes bytes = written(sub);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0x03);
    EXPECT_EQ(sub.getValueString(),
              formatString(u"sub(%08lx)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&inner))));
    // The property works on inner itself, so after this reset the 3 can only come back from the
    // bytes.
    inner.state = 0;
    EXPECT_TRUE(readInto(sub, bytes));
    EXPECT_EQ(inner.state, 3);
}

TEST(PropertyKindsTest, ClassPropertiesHoldTheConstructCall)
{
    RuntimeClassManager registry; // kept out of the program's classes
    ClassRecord record(classIdOf(u"Spawner"), u"Spawner", ZeqBase::staticClass(), &createSpawner, &registry);
    Spawner::record = &record;
    PropertyClass spawner(0, &record, u"spawner");
    auto* held = dynamic_cast<Spawner*>(spawner.heldObject);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(spawner.getDescription(), u"spawner(construct(count:3))");
    // The arguments are bound to the held object's fields.
    static_cast<Property*>(spawner.getFirstChild()->getFirstChild())->setValueString(u"12");
    EXPECT_EQ(held->count, 12);
    // Just the argument travels, 12 as one varint byte; neither the class nor other is written.
    EXPECT_EQ(written(spawner), (Bytes{0x0C}));
    EXPECT_TRUE(readInto(spawner, {0x41}));
    EXPECT_EQ(held->count, -1);

    // ZeqBase declares no constructor group, so there is no call to hold and construction stops.
    EXPECT_FATAL(PropertyClass(0, ZeqBase::staticClass(), u"plain"), "constructor!=NULL");
}

TEST(PropertyKindsTest, RemoteCallPropertiesShowTheCallsArguments)
{
    ZeqBase target;
    PropertyRPC<RPCZeqBaseGotoState> property(u"construct", PROP_CONSTRUCTOR, &target);
    RPC* call = property.getRPC();
    EXPECT_TRUE(call->bRunsOnServer);
    EXPECT_TRUE(call->bRunsOnClient);
    EXPECT_FALSE(call->bCallableFromClient);
    EXPECT_EQ(call->target, &target);
    EXPECT_EQ(property.getDescription(), u"construct(:0,:0.0)");

    // The editor fills the arguments through the properties, then runs the call.
    static_cast<Property*>(property.getFirstChild())->setValueString(u"4");
    static_cast<Property*>(property.getLastChild())->setValueString(u"0");
    EXPECT_EQ(property.call.state, 4);
    call->execute();
    EXPECT_EQ(target.state, 4);
    // State 4 as a varint, then 0.0 in two bytes.
    EXPECT_EQ(written(property), (Bytes{0x04, 0x00, 0x00}));
    // The class reported is that of the shared base, not one for this RPC type.
    EXPECT_EQ(property.getClass()->getName(), u"PropertyRPCBase");
}
