// ObjectPacket: whole graphs with their exact bytes, cycles, external objects, the registered bit,
// in-process clones, and damaged graphs that must read as null without leaving objects behind.
#include "engine/core/stream/ObjectPacket.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/ZeqBasePointer.h"
#include "engine/core/properties/PropertyArray.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertySubObject.h"
#include "engine/core/properties/PropertyUString.h"

#include "support/TestSupport.h"

#include <map>
#include <memory>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes objectBytes(const Packet& p)
{
    return Bytes(p.data(), p.data() + p.getLength());
}

// An object with one field of most kinds, registered only while a test runs (the program's own
// registry must hold exactly the program's classes).
class GraphNode : public ZeqBase
{
public:
    static ClassRecord* record;
    static int alive;
    static std::vector<GraphNode*> postReplicated;
    static GraphNode* deleteOnPostReplicate;

    GraphNode() { ++alive; }
    ~GraphNode() override
    {
        --alive;
        delete[] samples;
    }
    ClassRecord* getClass() const override { return record; }

    void addPropertiesTo(PropertyContainer* container) override
    {
        ZeqBase::addPropertiesTo(container);
        PropertyContainer::addInt(number, container, u"number");
        PropertyContainer::addUString(label, container, u"label");
        PropertyContainer::addPointer(link, container, u"link");
        container->addChild(new PropertyPointer(u"raw", PROP_RAW_POINTER, raw, ZeqBase::staticClass()));
        PropertyContainer::addInt(sampleCount, container, u"sampleCount");
        container->addChild(new PropertyArray<float>(u"samples", 0, samples, sampleCount));
        container->addChild(new PropertySubObject(u"inner", 0, inner));
    }
    void netPostReplicate() override
    {
        postReplicated.push_back(this);
        if (deleteOnPostReplicate && deleteOnPostReplicate != this) {
            GraphNode* doomed = deleteOnPostReplicate;
            deleteOnPostReplicate = nullptr;
            delete doomed;
        }
    }

    int32_t number = 0;
    UString label;
    GraphNode* link = nullptr;
    ZeqBase* raw = nullptr;
    int32_t sampleCount = 0;
    float* samples = nullptr;
    ZeqBase inner; // a member object with a child list of its own
};
ClassRecord* GraphNode::record = nullptr;
int GraphNode::alive = 0;
std::vector<GraphNode*> GraphNode::postReplicated;
GraphNode* GraphNode::deleteOnPostReplicate = nullptr;

void* createGraphNode()
{
    return static_cast<BasicLink*>(new GraphNode());
}

// A role that only keeps a registry, for the registered bit.
class RecordingNetRole : public NetRoleBase
{
public:
    RecordingNetRole() : NetRoleBase(true) {}
    void registerObject(ZeqBase* o, int32_t id) override
    {
        o->objectUID = id > 0 ? id : nextId++;
        objects[o->objectUID] = o;
    }
    void unregisterObject(ZeqBase* o) override
    {
        if (!o) return;
        objects.erase(o->objectUID);
        o->objectUID = -1;
    }
    ZeqBase* findObject(int32_t id) override { return objects.at(id); }
    ZeqBase* lookupObject(int32_t id) const override
    {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : it->second;
    }
    void sendRPC(RPC&) override {}
    void netDeleteObject(ZeqBase* o) override
    {
        unregisterObject(o);
        delete o;
    }

    std::map<int32_t, ZeqBase*> objects;
    int32_t nextId = 100;
};

class ObjectPacketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphNode::record =
            new ClassRecord(classIdOf(u"GraphNode"), u"GraphNode", ZeqBase::staticClass(), &createGraphNode);
        GraphNode::alive = 0;
        GraphNode::postReplicated.clear();
        resortClasses();
    }
    void TearDown() override
    {
        NetRoleBase::setCurrent(nullptr);
        delete GraphNode::record;
        resortClasses();
        EXPECT_EQ(GraphNode::alive, 0) << "objects left behind";
    }

    // Class indices for the classes registered right now.
    static void resortClasses()
    {
        RuntimeClassManager* registry = RuntimeClassManager::getInstance();
        registry->classArray.clear();
        registry->sortClasses();
    }

    // Reads one reference from the bytes; null when the read failed.
    static ZeqBase* readGraph(const Bytes& bytes, int32_t flags, bool* bClean = nullptr)
    {
        ObjectPacket p(flags, bytes.data(), static_cast<int32_t>(bytes.size()));
        ZeqBase* root = nullptr;
        bool bResult = p.doPointer2(root);
        if (bClean) *bClean = !p.hasReadError();
        EXPECT_EQ(bResult, root != nullptr);
        if (root) p.postReplicateAll();
        return root;
    }
};

} // namespace

TEST_F(ObjectPacketTest, BareObjectInFileFormIs13Bytes)
{
    ZeqBase original;
    original.state = 0;
    ObjectPacket p(6, 64);
    ZeqBase* root = &original;
    EXPECT_TRUE(p.doPointer2(root));
    EXPECT_EQ(objectBytes(p), (Bytes{0x01, 0x2B, 0x11, 0xB5, 0x03, 0x00, 0x00, 0x00, 0xFB, 0xFC, 0xFD, 0xFE, 0x00}));

    p.rewindToRead();
    ZeqBase* copy = nullptr;
    EXPECT_TRUE(p.doPointer2(copy));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &original);
    EXPECT_EQ(copy->getClass(), ZeqBase::staticClass());
    EXPECT_EQ(p.remaining(), 0);
    delete copy;
}

TEST_F(ObjectPacketTest, NullReferenceIsOneZeroByte)
{
    ObjectPacket p(0, 16);
    EXPECT_EQ(p.flags, PACKET_OBJECTS);
    ZeqBase* none = nullptr;
    EXPECT_FALSE(p.doPointer2(none));
    EXPECT_EQ(objectBytes(p), (Bytes{0x00}));
    EXPECT_TRUE(p.objectIndices.empty());
    p.rewindToRead();
    ZeqBase* back = &*std::make_unique<ZeqBase>(); // any non-null value is overwritten
    EXPECT_FALSE(p.doPointer2(back));
    EXPECT_EQ(back, nullptr);
    EXPECT_TRUE(p.indexedObjects.empty());
}

TEST_F(ObjectPacketTest, SecondReferenceIsTheIndexAlone)
{
    ZeqBase a;
    ObjectPacket p(6, 64);
    ZeqBase* ref = &a;
    p.doPointer2(ref);
    int32_t firstLength = p.getLength();
    p.doPointer2(ref);
    EXPECT_EQ(p.getLength(), firstLength + 1);
    EXPECT_EQ(p.data()[firstLength], 0x01);

    p.rewindToRead();
    ZeqBase *x = nullptr, *y = nullptr;
    p.doPointer2(x);
    p.doPointer2(y);
    EXPECT_EQ(x, y);
    EXPECT_EQ(p.remaining(), 0);
    delete x;
}

TEST_F(ObjectPacketTest, CyclesRebuild)
{
    // Two objects that point at each other: index 1 and its contents, inside which index 2 and its
    // contents, inside which index 1 alone.
    ZeqBasePointer a, b;
    a.pObject = &b;
    b.pObject = &a;
    ObjectPacket p(6, 256);
    ZeqBase* root = &a;
    p.doPointer2(root);
    const Bytes pointerClass = {0x6C, 0xA6, 0x10, 0x4D};
    Bytes expected = {0x01};
    expected.insert(expected.end(), pointerClass.begin(), pointerClass.end());
    expected.insert(expected.end(), {0x00, 0x00, 0x00, 0x02});
    expected.insert(expected.end(), pointerClass.begin(), pointerClass.end());
    // b: state, time, pObject = index 1, marker, then one bit byte that takes b's child bit, b's
    // registered bit and, once back in a, a's two bits as well.
    expected.insert(expected.end(), {0x00, 0x00, 0x00, 0x01, 0xFB, 0xFC, 0xFD, 0xFE, 0x00, 0xFB, 0xFC, 0xFD, 0xFE});
    EXPECT_EQ(objectBytes(p), expected);

    p.rewindToRead();
    ZeqBase* copy = nullptr;
    ASSERT_TRUE(p.doPointer2(copy));
    auto* ca = dynamic_cast<ZeqBasePointer*>(copy);
    ASSERT_NE(ca, nullptr);
    auto* cb = dynamic_cast<ZeqBasePointer*>(ca->pObject);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->pObject, ca);
    EXPECT_NE(ca, &a);
    EXPECT_EQ(p.remaining(), 0);
    delete ca;
    delete cb;
}

TEST_F(ObjectPacketTest, GraphOfChildrenAndFieldsRoundTrips)
{
    for (int32_t flags : {2, 6}) {
        SCOPED_TRACE(flags);
        auto* root = new GraphNode;
        root->number = -100;
        root->label = u"root \u20AC";
        root->sampleCount = 2;
        root->samples = new float[2]{1.5f, -2.0f};
        auto* child = new GraphNode;
        child->number = 7;
        child->link = root; // a reference back up the tree
        root->addChild(child);
        auto* hidden = new GraphNode;
        hidden->bNoSerialize = true;
        root->addChild(hidden);
        root->link = child; // written at first use, before the child list names it again

        ObjectPacket p(flags, 1024);
        ZeqBase* ref = root;
        p.doPointer2(ref);
        p.rewindToRead();
        ZeqBase* back = nullptr;
        ASSERT_TRUE(p.doPointer2(back));
        EXPECT_FALSE(p.hasReadError());
        EXPECT_EQ(p.remaining(), 0);
        p.postReplicateAll();

        auto* r = dynamic_cast<GraphNode*>(back);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->number, -100);
        EXPECT_EQ(r->label, u"root \u20AC");
        ASSERT_EQ(r->sampleCount, 2);
        EXPECT_EQ(r->samples[1], -2.0f);
        EXPECT_EQ(r->countChildren(), 1);
        auto* c = static_cast<GraphNode*>(r->getFirstChild());
        EXPECT_EQ(r->link, c);
        EXPECT_EQ(c->link, r);
        EXPECT_EQ(c->number, 7);
        // Every bound object's post-replication ran once, in binding order.
        EXPECT_EQ(GraphNode::postReplicated, (std::vector<GraphNode*>{r, c}));
        GraphNode::postReplicated.clear();
        delete r;
        delete root;
    }
}

TEST_F(ObjectPacketTest, ExternalReferencesAreNumberedNotWritten)
{
    ZeqBase shared, other;
    ObjectPacket out(6, 64);
    out.doExternalReference(&shared);
    out.doExternalReference(&shared);
    EXPECT_EQ(objectBytes(out), (Bytes{0x01, 0x00}));
    ZeqBase* ref = &shared;
    out.doPointer2(ref);
    EXPECT_EQ(objectBytes(out), (Bytes{0x01, 0x00, 0x01}));

    out.rewindToRead();
    out.doExternalReference(&other);
    out.doExternalReference(&shared); // 0: nothing to bind
    ZeqBase* back = nullptr;
    EXPECT_TRUE(out.doPointer2(back));
    EXPECT_EQ(back, &other);
    EXPECT_EQ(out.indexedObjects.size(), 1u);
}

TEST_F(ObjectPacketTest, RegisteredObjectsArePostReplicatedTwiceAndRegistered)
{
    RecordingNetRole role;
    NetRoleBase::setCurrent(&role);
    GraphNode registered, local;
    registered.objectUID = 5;
    local.objectUID = 0;
    registered.link = &local;

    ObjectPacket p(6, 256);
    ZeqBase* ref = &registered;
    p.doPointer2(ref);
    p.rewindToRead();
    ZeqBase* back = nullptr;
    ASSERT_TRUE(p.doPointer2(back));
    auto* r = static_cast<GraphNode*>(back);
    // Registered on reading, under a new id of the role's; the unregistered one stays local.
    EXPECT_EQ(r->objectUID, 100);
    EXPECT_EQ(role.lookupObject(100), r);
    EXPECT_EQ(r->link->objectUID, -1);
    EXPECT_EQ(GraphNode::postReplicated, (std::vector<GraphNode*>{r}));
    p.postReplicateAll();
    EXPECT_EQ(GraphNode::postReplicated, (std::vector<GraphNode*>{r, r, r->link}));

    GraphNode* l = r->link;
    role.unregisterObject(r);
    NetRoleBase::setCurrent(nullptr);
    delete r;
    delete l;
}

TEST_F(ObjectPacketTest, PostReplicationSurvivesObjectsDeletingEachOther)
{
    GraphNode a, b;
    a.link = &b;
    ObjectPacket p(6, 256);
    ZeqBase* ref = &a;
    p.doPointer2(ref);
    p.rewindToRead();
    ZeqBase* back = nullptr;
    ASSERT_TRUE(p.doPointer2(back));
    auto* ra = static_cast<GraphNode*>(back);
    GraphNode::deleteOnPostReplicate = ra->link;
    p.postReplicateAll(); // b is deleted by a's post-replication and never called again
    EXPECT_EQ(GraphNode::postReplicated, (std::vector<GraphNode*>{ra}));
    delete ra;
}

TEST_F(ObjectPacketTest, RawPointersStayRawOnlyInInProcessClones)
{
    ZeqBase elsewhere;
    GraphNode node;
    node.raw = &elsewhere;

    ObjectPacket clone(6, 256);
    clone.bInProcessClone = true;
    ZeqBase* ref = &node;
    clone.doPointer2(ref);
    clone.rewindToRead();
    ZeqBase* back = nullptr;
    ASSERT_TRUE(clone.doPointer2(back));
    EXPECT_EQ(static_cast<GraphNode*>(back)->raw, &elsewhere);
    delete back;

    // Anywhere else the pointer is an object reference: the graph carries a copy of the target.
    ObjectPacket file(6, 256);
    file.doPointer2(ref);
    int32_t length = file.getLength();
    file.rewindToRead();
    back = nullptr;
    ASSERT_TRUE(file.doPointer2(back));
    ZeqBase* copied = static_cast<GraphNode*>(back)->raw;
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, &elsewhere);
    EXPECT_GT(length, 20);
    delete copied;
    delete back;

    // Bytes from a file never yield a raw pointer, whatever they hold.
    ObjectPacket bytesOnly(6, 256);
    bytesOnly.bInProcessClone = true;
    bytesOnly.bFromFile = true;
    bytesOnly.doPointer2(ref);
    bytesOnly.rewindToRead();
    back = nullptr;
    ASSERT_TRUE(bytesOnly.doPointer2(back));
    EXPECT_NE(static_cast<GraphNode*>(back)->raw, &elsewhere);
    delete static_cast<GraphNode*>(back)->raw;
    delete back;
}

// Every way a graph can be damaged: the read fails, the reference is null, and every object made
// on the way is gone again (TearDown counts them).
TEST_F(ObjectPacketTest, RejectsDamagedGraphs)
{
    GraphNode a, b;
    a.label = u"label";
    a.link = &b;
    b.sampleCount = 1;
    b.samples = new float[1]{3.0f};
    a.addChild(new GraphNode);
    ObjectPacket good(6, 256);
    ZeqBase* ref = &a;
    good.doPointer2(ref);
    const Bytes whole = objectBytes(good);

    // Cut anywhere: never a crash, never an object left over.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        bool bClean = true;
        ZeqBase* root = readGraph(Bytes(whole.begin(), whole.begin() + cut), 6, &bClean);
        EXPECT_EQ(root, nullptr) << cut;
        EXPECT_FALSE(bClean) << cut;
        EXPECT_EQ(GraphNode::alive, 3) << cut; // only the three originals
    }

    struct Row {
        const char* what;
        Bytes bytes;
        int32_t flags;
    };
    const uint32_t propertyId = classIdOf(u"Property");
    const Row rows[] = {
        {"unknown class id", {0x01, 0x78, 0x56, 0x34, 0x12}, 6},
        {"class index past the array", {0x01, 0xFF, 0xFF, 0x03}, 2},
        {"class without factory",
         {0x01, uint8_t(propertyId), uint8_t(propertyId >> 8), uint8_t(propertyId >> 16), uint8_t(propertyId >> 24)},
         6},
        {"wrong marker", {0x01, 0x2B, 0x11, 0xB5, 0x03, 0x00, 0x00, 0x00, 0xFB, 0xFC, 0xFD, 0xFF, 0x00}, 6},
        // A child list that names the object itself.
        {"own child", {0x01, 0x2B, 0x11, 0xB5, 0x03, 0x00, 0x00, 0x00, 0xFB, 0xFC, 0xFD, 0xFE, 0x01, 0x01, 0x00}, 6},
    };
    for (const auto& row : rows) {
        bool bClean = true;
        EXPECT_EQ(readGraph(row.bytes, row.flags, &bClean), nullptr) << row.what;
        EXPECT_FALSE(bClean) << row.what;
    }
}

TEST_F(ObjectPacketTest, DamagedReadLeavesObjectsReadBeforeAlone)
{
    // Two references in a row, as a saved game holds them; the second object takes the first as
    // a child (of its own, or of a member object), and then its data ends too soon.
    for (bool bMember : {false, true}) {
        SCOPED_TRACE(bMember);
        GraphNode first, second;
        ZeqBase& taker = bMember ? static_cast<ZeqBase&>(second.inner) : second;
        ObjectPacket out(6, 256);
        ZeqBase* ref = &first;
        out.doPointer2(ref);
        taker.addChild(&first);
        ref = &second;
        out.doPointer2(ref);
        taker.removeChild(&first);
        Bytes bytes = objectBytes(out);
        bytes.pop_back();

        ObjectPacket in(6, bytes.data(), static_cast<int32_t>(bytes.size()));
        ZeqBase *a = nullptr, *b = nullptr;
        ASSERT_TRUE(in.doPointer2(a));
        EXPECT_FALSE(in.doPointer2(b));
        EXPECT_EQ(b, nullptr);
        // The first object is still the reader's, out of the list of the object that was deleted.
        EXPECT_EQ(GraphNode::alive, 3);
        EXPECT_EQ(a->parent, nullptr);
        EXPECT_EQ(in.getReadObjects(), (std::vector<ZeqBase*>{a}));
        delete a;
    }
}

TEST_F(ObjectPacketTest, RejectsAnObjectOfTheWrongClassInATypedPointer)
{
    // GraphNode's "link" holds a GraphNode; the data puts a bare ZeqBase there.
    GraphNode a;
    ZeqBase plain;
    ObjectPacket out(6, 256);
    out.doExternalReference(&plain);
    ZeqBase* ref = &a;
    out.doPointer2(ref);
    Bytes bytes = objectBytes(out);
    // a's properties: state, time, number, label, link = index 1 (the external), raw, count.
    // Rewrite link (0x00 after the empty label) to name the external ZeqBase.
    Bytes tampered = bytes;
    size_t at = 1 + 1 + 4 + 1 + 2 + 1 + 1; // external, index, class, state, time, number, label
    ASSERT_EQ(tampered[at], 0x00);
    tampered[at] = 0x01;
    ObjectPacket in(6, tampered.data(), static_cast<int32_t>(tampered.size()));
    in.doExternalReference(&plain);
    ZeqBase* back = nullptr;
    EXPECT_FALSE(in.doPointer2(back));
    EXPECT_TRUE(in.hasReadError());
    EXPECT_EQ(back, nullptr);
}

TEST_F(ObjectPacketTest, RejectsNestingBeyondTheLimit)
{
    // A chain of first occurrences, each inside the previous one's "link": fine up to the limit.
    auto chain = [](int length) {
        std::vector<std::unique_ptr<GraphNode>> nodes;
        for (int i = 0; i < length; ++i)
            nodes.push_back(std::make_unique<GraphNode>());
        for (int i = 0; i + 1 < length; ++i)
            nodes[i]->link = nodes[i + 1].get();
        ObjectPacket p(6, 1 << 20);
        ZeqBase* ref = nodes[0].get();
        p.doPointer2(ref);
        return objectBytes(p);
    };
    auto deleteChain = [](ZeqBase* root) {
        for (auto* n = static_cast<GraphNode*>(root); n;) {
            GraphNode* next = n->link;
            delete n;
            n = next;
        }
    };
    bool bClean = false;
    ZeqBase* deep = readGraph(chain(ObjectPacket::MAX_NESTING), 6, &bClean);
    EXPECT_TRUE(bClean);
    EXPECT_NE(deep, nullptr);
    deleteChain(deep);
    EXPECT_EQ(readGraph(chain(ObjectPacket::MAX_NESTING + 1), 6, &bClean), nullptr);
    EXPECT_FALSE(bClean);
}

TEST_F(ObjectPacketTest, RejectsTreesDeeperThanTheLimit)
{
    // A chain of children built without nesting: each new object's child list takes the previous
    // object, which was created at the top level and is still free.
    auto build = [](int length) {
        ObjectPacket p(6, 1 << 20);
        std::vector<std::unique_ptr<ZeqBase>> nodes;
        for (int i = 0; i < length; ++i) {
            nodes.push_back(std::make_unique<ZeqBase>());
            if (i > 0) nodes[i]->addChild(nodes[i - 1].release());
        }
        // Write bottom-up so that each object is first met at the top level.
        std::vector<ZeqBase*> order;
        for (ZeqBase* n = nodes.back().get(); n; n = n->getFirstChild())
            order.insert(order.begin(), n);
        for (ZeqBase* n : order) {
            ZeqBase* ref = n;
            p.doPointer2(ref);
        }
        return std::make_pair(objectBytes(p), static_cast<int>(order.size()));
    };
    // Returns the last object read cleanly; the caller owns it (and everything below it).
    auto readAll = [](const Bytes& bytes, int count, bool& bClean) {
        ObjectPacket p(6, bytes.data(), static_cast<int32_t>(bytes.size()));
        ZeqBase* last = nullptr;
        for (int i = 0; i < count; ++i) {
            ZeqBase* next = nullptr;
            if (!p.doPointer2(next)) break;
            last = next;
        }
        bClean = !p.hasReadError();
        return last;
    };
    bool bClean = false;
    auto [fits, fitCount] = build(Packet::MAX_TREE_DEPTH);
    ZeqBase* top = readAll(fits, fitCount, bClean);
    EXPECT_TRUE(bClean);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->parent, nullptr);
    delete top;
    auto [tooDeep, deepCount] = build(Packet::MAX_TREE_DEPTH + 1);
    ZeqBase* highest = readAll(tooDeep, deepCount, bClean);
    EXPECT_FALSE(bClean);
    ASSERT_NE(highest, nullptr); // the chain below the refused object is still the reader's
    EXPECT_EQ(highest->parent, nullptr);
    delete highest;
}
