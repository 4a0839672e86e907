// Property containers: what an object's property tree writes (declaration order, flag filters,
// direction-only properties), descriptions, the constructor search and pruning for the editor.
#include "engine/core/object/ZeqBase.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/stream/Packet.h"

#include "support/TestSupport.h"

#include <memory>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes propertyBytes(const Packet& p)
{
    return Bytes(p.data(), p.data() + p.getLength());
}

// addVector2 needs no engine vector type, just members x and y that it can bind, so a local struct
// will do.
struct Vec2 {
    float x = 0, y = 0;
};

} // namespace

TEST(PropertyTest, BareObjectWritesOnlyStateAndTimeInState)
{
    // objectUID, stateLeft and stateGoto are never written, whatever the packet.
    for (int32_t flags : {0, PACKET_NETWORK, PACKET_OBJECTS, PACKET_NETWORK | PACKET_OBJECTS}) {
        ZeqBase o;
        // None of the fields set here is at its default, so a field that was wrongly written or
        // read back would show.
        o.objectUID = 77;
        o.state = 5;
        o.timeInState = 2.5;
        o.stateLeft = 1.0;
        o.stateGoto = 9;
        Packet p(flags, 64);
        // The caller owns the tree that getProperties() builds; its properties are bound to the
        // fields of o.
        std::unique_ptr<PropertyContainer> properties(o.getProperties());
        properties->netSerializeProperty(p);
        // State 5 is one varint byte, and 2.5 follows as the half 0x4100, low byte first.
        EXPECT_EQ(propertyBytes(p), (Bytes{0x05, 0x00, 0x41})) << flags;

        p.rewindToRead();
        ZeqBase back;
        std::unique_ptr<PropertyContainer> into(back.getProperties());
        into->netSerializeProperty(p);
        EXPECT_EQ(back.state, 5);
        EXPECT_EQ(back.timeInState, 2.5);
        EXPECT_EQ(back.objectUID, -1);
        EXPECT_EQ(back.stateGoto, 0);
    }
}

TEST(PropertyTest, ObjectPropertyTreeIsNamedAfterClassAndAddress)
{
    ZeqBase o;
    std::unique_ptr<PropertyContainer> properties(o.getProperties());
    UString expected = formatString(u"ZeqBase (%08lx)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&o)));
    EXPECT_EQ(properties->getName(), expected);
    o.state = 3;
    o.timeInState = 1.5;
    // The fields changed after the tree was built, yet the text shows the new values, as the
    // properties refer to the fields. It also lists objectUID and stateLeft, which do not reach
    // the stream.
    EXPECT_EQ(properties->getDescription(),
              expected + u"(objectUID:-1,StateBase(state:3,timeInState:1.5,stateLeft:0.0,stateGoto:0))");
}

TEST(PropertyTest, ContainerTextForms)
{
    PropertyContainer empty(u"none", 0);
    EXPECT_EQ(empty.getDescription(), u"none()");
    // The value text tells only whether there are children: (empty) here, three dots for pos
    // below.
    EXPECT_EQ(empty.getValueString(), u"(empty)");

    Vec2 pos{1.5f, 2.0f};
    PropertyContainer root(u"root", 0);
    PropertyContainer* group = PropertyContainer::addVector2(pos, &root, u"pos");
    EXPECT_EQ(group->getDescription(), u"pos(x:1.5,y:2.0)");
    EXPECT_EQ(group->getValueString(), u"...");
    group->setValueString(u"anything"); // changes nothing
    EXPECT_EQ(pos.x, 1.5f);

    // A hidden first child still leaves the comma before the second.
    group->getFirstChild()->bDisabled = true;
    EXPECT_EQ(group->getDescription(), u"pos(,y:2.0)");
}

TEST(PropertyTest, ContainerFiltersByFlagsAndDirection)
{
    // Each value differs, so the bytes show which properties were visited.
    int32_t a = 1, never = 2, net = 3, writeOnly = 4, readOnly = 5, last = 6;
    PropertyContainer c(u"c", 0);
    c.addChild(new PropertyInt(u"a", 0, a));
    c.addChild(new PropertyInt(u"never", PROP_NO_OBJECTPACKET, never));
    c.addChild(new PropertyInt(u"net", PROP_NO_NETWORK, net));
    c.addChild(new PropertyInt(u"writeOnly", PROP_WHEN_WRITING, writeOnly));
    c.addChild(new PropertyInt(u"readOnly", PROP_WHEN_READING, readOnly));
    c.addChild(new PropertyInt(u"last", 0, last));

    Packet p(0, 16);
    c.netSerializeProperty(p);
    // With no packet flags set, both filtered properties are left out (2 and 3), and readOnly is
    // skipped since the packet is writing; a, writeOnly and last remain.
    EXPECT_EQ(propertyBytes(p), (Bytes{0x01, 0x04, 0x06}));

    // Reading the same bytes back with the same declarations: the read-only property takes the
    // written value's place, so only paired declarations keep writer and reader in step.
    p.rewindToRead();
    a = writeOnly = readOnly = last = 0;
    c.netSerializeProperty(p);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(writeOnly, 0);
    // The reader skips writeOnly, so its byte 0x04 goes to readOnly, and last is again in step.
    EXPECT_EQ(readOnly, 4);
    EXPECT_EQ(last, 6);
}

TEST(PropertyTest, ContainerStopsReadingAtDamage)
{
    int32_t a = 9, b = 9;
    PropertyContainer c(u"c", 0);
    c.addChild(new PropertyInt(u"a", 0, a));
    c.addChild(new PropertyInt(u"b", 0, b));
    // 0x80 says that another byte follows, but the data ends here.
    const uint8_t cut[] = {0x80};
    Packet p(0, cut, 1);
    c.netSerializeProperty(p);
    EXPECT_TRUE(p.hasReadError());
    // The property that meets the damage is set to 0, not left at 9; the container then stops
    // before b.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 9); // not read at all
}

TEST(PropertyTest, TreeAsObjectSkipsByPacketFlags)
{
    struct Row {
        int32_t propertyFlags;
        int32_t packetFlags;
        bool bVisits;
    };
    const Row rows[] = {
        {0, PACKET_NETWORK | PACKET_OBJECTS, true},   {PROP_NO_NETWORK, PACKET_NETWORK, false},
        {PROP_NO_NETWORK, PACKET_OBJECTS, true},      {PROP_NO_OBJECTPACKET, PACKET_OBJECTS, false},
        {PROP_NO_OBJECTPACKET, PACKET_NETWORK, true},
    };
    for (const auto& row : rows) {
        PropertyContainer tree(u"t", row.propertyFlags);
        tree.addChild(new ZeqBase); // a child object whose own serialisation writes its state
        Packet p(row.packetFlags, 64);
        tree.netSerialize(p);
        // Written bytes serve as the sign that the children were visited. The tree's own flags
        // decide that: PROP_NO_NETWORK blocks a PACKET_NETWORK packet and PROP_NO_OBJECTPACKET a
        // PACKET_OBJECTS one, but neither blocks the other kind.
        EXPECT_EQ(p.getLength() > 0, row.bVisits) << row.propertyFlags << " " << row.packetFlags;
    }
}

TEST(PropertyTest, FindConstructorTakesTheLastMatchDepthFirst)
{
    int32_t v = 0;
    PropertyContainer none(u"none", 0);
    none.addChild(new PropertyInt(u"a", 0, v));
    EXPECT_EQ(none.findConstructor(), nullptr);

    PropertyContainer root(u"root", 0);
    auto* first = new PropertyInt(u"first", PROP_CONSTRUCTOR, v);
    auto* group = new PropertyContainer(u"group", PROP_CONSTRUCTOR);
    auto* inner = new PropertyInt(u"inner", PROP_CONSTRUCTOR, v);
    root.addChild(first);
    root.addChild(group);
    EXPECT_EQ(root.findConstructor(), group); // the later one, and a flagged container itself
    group->addChild(inner);
    EXPECT_EQ(root.findConstructor(), inner); // a match inside a child wins over the child
    // Flagging the root changes nothing: its flag does not outrank a match below it.
    root.flags = PROP_CONSTRUCTOR;
    EXPECT_EQ(root.findConstructor(), inner);
    EXPECT_EQ(none.findConstructor(), nullptr);
}

TEST(PropertyTest, RemoveFlaggedPropertiesPrunesTheWholeTree)
{
    int32_t v = 0;
    bool b = false;
    PropertyContainer root(u"root", 0);
    root.addChild(new PropertyInt(u"keep", 0, v));
    root.addChild(new PropertyInt(u"ctor", PROP_CONSTRUCTOR, v));
    auto* group = new PropertyContainer(u"group", 0);
    root.addChild(group);
    group->addChild(new PropertyBool(u"hidden", PROP_HIDDEN, b));
    auto* disabled = new PropertyInt(u"disabledHidden", PROP_HIDDEN, v);
    disabled->bDisabled = true;
    group->addChild(disabled);
    group->addChild(new PropertyInt(u"readonly", PROP_READONLY, v));

    // A mask of 0 matches no property, so nothing is removed.
    root.removeFlaggedProperties(0);
    EXPECT_EQ(root.countChildren(), 3);
    EXPECT_EQ(group->countChildren(), 3);

    // A property goes if it has either flag, in the nested group too and even when disabled. ctor
    // leaves root; hidden and disabledHidden leave group; readonly stays, as its flag is not in
    // the mask.
    root.removeFlaggedProperties(PROP_CONSTRUCTOR | PROP_HIDDEN);
    EXPECT_EQ(root.getDescription(), u"root(keep:0,group(readonly:0))");
    EXPECT_EQ(group->countChildren(), 1);
}

TEST(PropertyTest, ShortcutsBindAndFlag)
{
    int32_t i = 7;
    bool b = true;
    float f = 0.5f, h = 0.5f;
    double d = 0.25;
    uint32_t w = 0xDEADBEEF;
    UString s = u"hi";
    ZeqBase* pointer = nullptr;
    PropertyContainer c(u"c", 0);
    PropertyContainer::addInt(i, &c, u"i");
    PropertyContainer::addBool(b, &c, u"b");
    PropertyContainer::addFloat(f, &c, u"f");
    EXPECT_EQ(PropertyContainer::addHalfFloat(h, &c, u"h")->flags, PROP_HALF);
    EXPECT_EQ(PropertyContainer::addHalfDouble(d, &c, u"d")->flags, PROP_HALF);
    PropertyContainer::addDWORD(w, &c, u"w");
    PropertyContainer::addUString(s, &c, u"s");
    // The class that the pointer may hold is taken from the type of the variable.
    EXPECT_EQ(PropertyContainer::addPointer(pointer, &c, u"p")->pointeeClass, ZeqBase::staticClass());
    EXPECT_EQ(c.getDescription(), u"c(i:7,b:true,f:0.5,h:0.5,d:0.25,w:deadbeef,s:hi,p:NULL)");

    Packet p(0, 64);
    c.netSerializeProperty(p);
    // In order: 7; the bool, whose single bit fills a byte of its own before the float; 0.5 in
    // four bytes; 0.5 and 0.25 as halves, 0x3800 and 0x3400; the DWORD low byte first; length 2
    // with two masked characters; and 0x00 for the null pointer.
    EXPECT_EQ(propertyBytes(p),
              (Bytes{0x07, 0x01, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x38, 0x00, 0x34, 0xEF, 0xBE, 0xAD, 0xDE, 0x02,
                     uint8_t('h' ^ Packet::STRING_MASK), uint8_t('i' ^ Packet::STRING_MASK), 0x00}));
}
