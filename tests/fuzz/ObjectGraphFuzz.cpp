// Fuzz target "objectgraph": object packets (saved games, level files) read into new objects.
// The first input byte picks the packet flags. A graph that reads cleanly is written again and
// read again: the second writing must give the same bytes as the first, so reading and writing
// agree on every property kind. Every object read is deleted at the end, so leaks show.
#include "FuzzTarget.h"

#include "engine/core/object/ZeqBasePointer.h"
#include "engine/core/properties/PropertyArray.h"
#include "engine/core/properties/PropertyBitflag.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDWORD.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/properties/PropertySubObject.h"
#include "engine/core/properties/PropertyUColor.h"
#include "engine/core/properties/PropertyUString.h"
#include "engine/core/stream/ObjectPacket.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

const UChar* const MODE_NAMES[] = {u"off", u"on", u"auto"};

// One field of every kind the stream knows, registered in the fuzz program only.
class FuzzNode : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    FuzzNode() : guarded(this) {}
    // The node owns the two arrays and frees them with delete[], so whoever fills samples or
    // points must allocate with new[]. The link, raw and resource pointers are only references and
    // are left alone here.
    ~FuzzNode() override
    {
        delete[] samples;
        delete[] points;
    }

    // Registers the base class's properties first, then this class's own. Each count is registered
    // before the array that refers to it, so a reader going in this order has the length before
    // the elements.
    void addPropertiesTo(PropertyContainer* c) override
    {
        ZeqBase::addPropertiesTo(c);
        PropertyContainer::addInt(number, c, u"number");
        c->addChild(new PropertyInt(u"count", PROP_UNSIGNED, unsignedNumber));
        PropertyContainer::addBool(a, c, u"a");
        PropertyContainer::addBool(b, c, u"b");
        PropertyContainer::addFloat(f, c, u"f");
        PropertyContainer::addHalfFloat(h, c, u"h");
        c->addChild(new PropertyDouble(u"d", 0, d));
        PropertyContainer::addHalfDouble(hd, c, u"hd");
        PropertyContainer::addDWORD(word, c, u"word");
        c->addChild(new PropertyUColor(u"colour", 0, colour));
        PropertyContainer::addUString(text, c, u"text");
        PropertyContainer::addPointer(link, c, u"link");
        c->addChild(new PropertyReference<ZeqBase>(u"guarded", 0, guarded));
        c->addChild(new PropertyPointer(u"raw", PROP_RAW_POINTER, raw, ZeqBase::staticClass()));
        c->addChild(new PropertyPointer(u"resource", PROP_RESOURCE, resource, ZeqBase::staticClass()));
        // The 3 is the length of MODE_NAMES and must change with it. The seed's mode of 2 picks
        // the last entry, u"auto".
        c->addChild(new PropertyEnum<int32_t>(u"mode", 0, mode, 3, MODE_NAMES));
        c->addChild(new PropertyBitflag(u"bits", 0, bits, 0xFF));
        PropertyContainer::addInt(sampleCount, c, u"sampleCount");
        c->addChild(new PropertyArray<float>(u"samples", 0, samples, sampleCount));
        PropertyContainer::addInt(pointCount, c, u"pointCount");
        c->addChild(new PropertyArray<V3>(u"points", 0, points, pointCount));
        PropertyContainer::addBool(c2, c, u"c");
        c->addChild(new PropertySubObject(u"inner", 0, inner));
    }

    int32_t number = 0, unsignedNumber = 0, mode = 0, bits = 0;
    bool a = false, b = false, c2 = false;
    float f = 0, h = 0;
    double d = 0, hd = 0;
    uint32_t word = 0;
    UColor colour = 0;
    UString text;
    FuzzNode* link = nullptr;
    ObjectRef guarded;
    ZeqBase* raw = nullptr;
    ZeqBase* resource = nullptr;
    int32_t sampleCount = 0, pointCount = 0;
    float* samples = nullptr;
    V3* points = nullptr;
    // Held by value, so it ends with its node and must never be deleted on its own. Children added
    // to it are separate objects.
    ZeqBase inner;
};
ZEQ_REGISTER_CLASS(FuzzNode, ZeqBase);

void fail(const char* what)
{
    std::fprintf(stderr, "object graph fuzz: %s\n", what);
    std::abort();
}

// Deletes each listed object exactly once. A parent deletes its children, as the seeds rely on, so
// every object is first detached; otherwise a child would be freed by its parent and again from
// the list.
void deleteAll(const std::vector<ZeqBase*>& objects)
{
    // This pass must finish before the first delete, because a parent is often another object of
    // the same list. For a list of a and its child b, b is detached, then b is deleted, then a.
    for (ZeqBase* o : objects)
        if (o->parent) o->parent->removeChild(o);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        delete *it;
}

// Only the lowest bit counts: 0 and 4 give flags 2, while 1 and 7 give flags 6. The seeds store
// the reverse mapping in their first byte, so the two must change together.
int32_t flagsOf(uint8_t b)
{
    return (b & 1) ? 6 : 2;
}

// Reads up to two references (a saved game reads several in a row); returns the objects read.
std::vector<ZeqBase*> readGraph(ObjectPacket& p, std::vector<ZeqBase*>& roots)
{
    // Stops after two references, at the end of the data or at the first error, so empty data
    // gives no roots.
    for (int i = 0; i < 2 && p.remaining() > 0 && !p.hasReadError(); ++i) {
        ZeqBase* root = nullptr;
        if (p.doPointer2(root)) roots.push_back(root);
    }
    // Runs once, after both references are in, and is skipped after an error, when objects may be
    // only partly filled.
    if (!p.hasReadError()) p.postReplicateAll();
    // The list is returned after a failed read too, which lets the caller delete the objects of a
    // damaged graph.
    return p.getReadObjects();
}

std::vector<uint8_t> writeGraph(int32_t flags, const std::vector<ZeqBase*>& roots, int32_t capacity)
{
    ObjectPacket out(flags, capacity);
    for (ZeqBase* root : roots) {
        // doPointer2 takes its pointer by reference because it also serves reading, so it gets a
        // copy and the const list stays untouched.
        ZeqBase* r = root;
        out.doPointer2(r);
    }
    // The bytes are copied out because the packet is local and ends with this call.
    return std::vector<uint8_t>(out.data(), out.data() + out.getLength());
}

void runObjectGraph(const uint8_t* data, size_t size)
{
    if (size < 1) return;
    const int32_t flags = flagsOf(data[0]);
    std::vector<ZeqBase*> roots;
    std::vector<ZeqBase*> objects;
    bool bClean;
    {
        // The packet ends with this block, but the objects live on: they are written again below
        // and deleted last.
        ObjectPacket in(flags, data + 1, static_cast<int32_t>(size - 1));
        objects = readGraph(in, roots);
        bClean = !in.hasReadError();
        // Checked even when the read failed: damaged data must not move the cursor past the end
        // either.
        if (in.offset() > in.size) fail("cursor passed the end of the data");
    }
    if (bClean && !roots.empty()) {
        // A graph may take more room written than it did in the input, so the buffer is generous:
        // an input of 100 bytes gets 4496.
        const int32_t capacity = static_cast<int32_t>(size) * 4 + 4096;
        std::vector<uint8_t> first = writeGraph(flags, roots, capacity);
        std::vector<ZeqBase*> roots2;
        ObjectPacket again(flags, first.data(), static_cast<int32_t>(first.size()));
        std::vector<ZeqBase*> objects2 = readGraph(again, roots2);
        if (again.hasReadError()) fail("a graph written again could not be read");
        if (again.remaining() != 0) fail("reading a graph written again left bytes over");
        std::vector<uint8_t> second = writeGraph(flags, roots2, capacity);
        // Two writings are compared, never a writing with the input, so an input that spells a
        // value in an unusual form is no failure.
        if (second != first) fail("writing a graph read back gave other bytes");
        deleteAll(objects2);
    }
    deleteAll(objects);
}

void seedObjectGraph(std::vector<fuzz::Input>& seeds)
{
    for (int32_t flags : {2, 6}) {
        auto* a = new FuzzNode;
        auto* b = new FuzzNode;
        a->number = -100;
        a->unsignedNumber = 300;
        a->a = true;
        a->f = 2.5f;
        a->h = -0.1f;
        a->d = 0.1;
        a->word = 0xDEADBEEF;
        a->text = u"seed \u20AC";
        // Together with b's link back to a, this makes a cycle, and guarded names b a second time,
        // so the seed holds repeated references as well as nested objects.
        a->link = b;
        a->guarded.set(b);
        a->mode = 2;
        a->sampleCount = 2;
        a->samples = new float[2]{1, 2};
        a->pointCount = 1;
        a->points = new V3[1]{V3(1, 2, 3)};
        b->link = a;
        a->addChild(b);
        a->addChild(new ZeqBase);
        a->inner.addChild(new ZeqBasePointer(a));
        std::vector<uint8_t> bytes = writeGraph(flags, {a}, 1 << 16);
        fuzz::Input seed{static_cast<uint8_t>(flags == 6 ? 1 : 0)};
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        seeds.push_back(seed);
        // Frees the whole seed graph: b and the plain ZeqBase are children of a, and the
        // ZeqBasePointer is a child of its inner object.
        delete a;
    }
    // Nesting at the reader's limit and one past it, which must also fit the stack under the
    // sanitizers.
    for (int length : {ObjectPacket::MAX_NESTING, ObjectPacket::MAX_NESTING + 1}) {
        std::vector<std::unique_ptr<ZeqBasePointer>> chain;
        // Each pointer refers to the one before it and the first to null. For a length of 3,
        // writing the last one goes through element 2, then 1, then 0, so the nesting equals the
        // length.
        for (int i = 0; i < length; ++i)
            chain.push_back(std::make_unique<ZeqBasePointer>(i ? chain.back().get() : nullptr));
        std::vector<uint8_t> bytes = writeGraph(6, {chain.back().get()}, 1 << 20);
        // The byte 1 makes flagsOf return 6, the flags the chain was written with.
        fuzz::Input seed{1};
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        seeds.push_back(seed);
    }
}

} // namespace

KZ5_FUZZ_TARGET(objectgraph, seedObjectGraph, runObjectGraph);
