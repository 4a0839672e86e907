// Class ids, the name-sorted class array, kinds and creation by class. Records made here join a
// registry of the test's own, so the program's registry holds exactly the game's classes.
#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/RuntimeClassManager.h"

#include "support/TestSupport.h"

#include <memory>
#include <vector>

namespace
{

// Builds class records against registries that are local to a test or to this program's test code,
// then checks what the registry makes of them. A record links itself into the manager passed to
// its constructor and unlinks itself when destroyed, so each manager here has to outlive its
// records. Registration alone gives a record no index: sortClasses fills classArray and numbers
// the records, and lookups by index work from then on. Withdrawal therefore has to come before
// sorting. Creation is tried on two small hierarchies whose records are static objects, so that
// type checks and pointer adjustment can be seen on real instances.
TEST(ClassRecordTest, ClassIdIsTheNameHash)
{
    struct Row {
        const char16_t* name;
        uint32_t id;
    };
    // The values agree with a hash that starts at 0 and, per character, multiplies by 33 and adds
    // the code unit, modulo 2^32. For "abc": 97 * 1089 + 98 * 33 + 99 = 108966 = 0x1A9A6. The
    // seven-letter names are long enough to wrap around 32 bits.
    const Row rows[] = {
        {u"", 0x00000000u},    {u"A", 0x00000041u},       {u"abc", 0x0001A9A6u},
        {u"RPC", 0x00016765u}, {u"Context", 0x30726545u}, {u"ZeqBase", 0x03B5112Bu},
    };
    for (const Row& row : rows)
        EXPECT_EQ(classIdOf(row.name), row.id) << N(row.name);
    static_assert(classIdOf(u"RPC") == 0x00016765u, "usable at compile time");
}

TEST(ClassRecordTest, FixedIdNamesUseEightLowerCaseDigits)
{
    EXPECT_EQ(fixedClassIdName(0xae3f6255u), u"_ae3f6255");
    // The leading zero must be kept, since the name has a fixed width of eight digits.
    EXPECT_EQ(fixedClassIdName(0x02468b57u), u"_02468b57");
    RuntimeClassManager registry;
    // With a null name the record derives its name from the id. The last argument, when given, is
    // the readable name, which leaves the registered name unchanged.
    ClassRecord fixed(0x9a4605a1u, nullptr, nullptr, nullptr, &registry);
    EXPECT_EQ(fixed.name, u"_9a4605a1");
    EXPECT_EQ(fixed.classId, 0x9a4605a1u);
    // -1 marks a record that has not been numbered by a sort yet.
    EXPECT_EQ(fixed.index, -1);
    // Logs name a class as its code does, whatever it is registered under.
    EXPECT_EQ(fixed.getReadableName(), u"_9a4605a1");
    ClassRecord named(0x9a4605a2u, nullptr, nullptr, nullptr, &registry, u"RPCZeqBasePostReplicateTree");
    EXPECT_EQ(named.name, u"_9a4605a2");
    EXPECT_EQ(named.getReadableName(), u"RPCZeqBasePostReplicateTree");
}

// A registry of named records, registered in the given order.
struct Registry {
    // Declared before the records so that it is destroyed after them: each record's destructor
    // still takes itself out of this manager.
    RuntimeClassManager manager;
    // Held by pointer because the registry and child records keep record addresses, which must not
    // move when the vector grows.
    std::vector<std::unique_ptr<ClassRecord>> records;

    ClassRecord* add(const char16_t* name, ClassRecord* parent = nullptr)
    {
        records.push_back(std::make_unique<ClassRecord>(classIdOf(name), name, parent, nullptr, &manager));
        return records.back().get();
    }
    std::vector<UString> sortedNames() const
    {
        std::vector<UString> names;
        for (ClassRecord* r : manager.classArray)
            names.push_back(r->name);
        return names;
    }
};

TEST(ClassRecordTest, RegistryListStartsWithTheLastRegistered)
{
    Registry reg;
    ClassRecord* a = reg.add(u"First");
    ClassRecord* b = reg.add(u"Second");
    // New records go to the head of an intrusive list, so walking next visits them in reverse
    // order of registration.
    EXPECT_EQ(reg.manager.firstRecord, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(reg.manager.countRegistered(), 2);
    EXPECT_TRUE(reg.manager.classArray.empty());
    EXPECT_EQ(reg.manager.findClassIndex(0), nullptr);
}

TEST(ClassRecordTest, SortsByUnitsWithPrefixesFirstAndNumbersTheRecords)
{
    Registry reg;
    for (const char16_t* name : {u"RPC", u"quad", u"PropertyInt", u"Quad", u"PropertyUColor", u"Property", u"ZeqBase"})
        reg.add(name);
    reg.manager.sortClasses();
    // Order follows the code unit values, so capitals precede small letters: Q (0x51), R (0x52), Z
    // (0x5A), then q (0x71). "Property" is a prefix of "PropertyInt" and comes before it.
    const std::vector<UString> expected = {u"Property", u"PropertyInt", u"PropertyUColor", u"Quad", u"RPC",
                                           u"ZeqBase",  u"quad"};
    EXPECT_EQ(reg.sortedNames(), expected);
    for (size_t i = 0; i < reg.manager.classArray.size(); ++i) {
        EXPECT_EQ(reg.manager.classArray[i]->index, static_cast<int32_t>(i));
        EXPECT_EQ(reg.manager.findClassIndex(static_cast<int64_t>(i)), reg.manager.classArray[i]);
    }
    EXPECT_FALSE(reg.manager.bBadClasses);

    // A second sort changes neither the order nor the indices.
    const std::vector<ClassRecord*> before = reg.manager.classArray;
    reg.manager.sortClasses();
    EXPECT_EQ(reg.manager.classArray, before);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i]->index, static_cast<int32_t>(i));

    EXPECT_EQ(reg.manager.findClassIndex(-1), nullptr);
    // Seven records take indices 0 to 6, so 7 is the first one past the end.
    EXPECT_EQ(reg.manager.findClassIndex(7), nullptr);
    EXPECT_EQ(reg.manager.findClassId(classIdOf(u"Quad"))->name, u"Quad");
    EXPECT_EQ(reg.manager.findClassId(0x12345678u), nullptr);
    EXPECT_EQ(reg.manager.findClassName(u"quad")->name, u"quad");
}

TEST(ClassRecordTest, DetectsTwoClassesWithOneName)
{
    // The duplicates are placed at both ends of the list and in the middle, so detection does not
    // depend on where the selection pass meets them.
    const std::vector<std::vector<const char16_t*>> cases = {
        {u"Same", u"B", u"C", u"Same"},
        {u"A", u"Same", u"Same", u"Z"},
        {u"Z", u"Y", u"X", u"X"},
    };
    for (const auto& names : cases) {
        // A new registry for each case keeps a flag set by one case from satisfying the next.
        Registry reg;
        for (const char16_t* name : names)
            reg.add(name);
        reg.manager.sortClasses();
        EXPECT_TRUE(reg.manager.bBadClasses);
    }
    Registry single;
    single.add(u"Only");
    single.manager.sortClasses();
    EXPECT_FALSE(single.manager.bBadClasses);
    EXPECT_EQ(single.manager.classArray.front()->index, 0);
}

TEST(ClassRecordTest, KindFollowsParentLinks)
{
    Registry reg;
    RuntimeClassManager& m = reg.manager;
    ClassRecord root(classIdOf(u"Root"), u"Root", nullptr, nullptr, &m);
    // A record naming itself as parent is a root.
    ClassRecord self(classIdOf(u"Self"), u"Self", &self, nullptr, &m);
    // The self link is stored as null, so a walk up the parents ends here instead of circling.
    EXPECT_EQ(self.parent, nullptr);
    ClassRecord context(classIdOf(u"Context"), u"Context", &root, nullptr, &m);
    ClassRecord console(classIdOf(u"Console"), u"Console", &context, nullptr, &m);
    EXPECT_TRUE(console.isKindOf(&context));
    EXPECT_TRUE(console.isKindOf(&root));
    EXPECT_FALSE(context.isKindOf(&console));
    EXPECT_TRUE(root.isKindOf(&root));
    EXPECT_TRUE(self.isKindOf(&self));
    EXPECT_FALSE(self.isKindOf(&root));
    // A null argument must not match the null parent at which the walk from a root ends.
    EXPECT_FALSE(console.isKindOf(nullptr));
    EXPECT_EQ(console.getName(), u"Console");
}

TEST(ClassRecordTest, RecordLeavesTheRegistryWhenDestroyed)
{
    Registry reg;
    reg.add(u"Kept");
    {
        // The id is arbitrary and not the hash of the name. The inner scope destroys the record
        // while the registry is still alive.
        ClassRecord temporary(1u, u"Temporary", nullptr, nullptr, &reg.manager);
        EXPECT_EQ(reg.manager.countRegistered(), 2);
    }
    EXPECT_EQ(reg.manager.countRegistered(), 1);
    EXPECT_EQ(reg.manager.findClassName(u"Temporary"), nullptr);
}

// Two small hierarchies of the test's own, registered in the test's registry.
RuntimeClassManager& testRegistry()
{
    // Constructed on first use, which is while the first static record below is being initialised.
    // It is thus complete before that record is and gets destroyed after it at exit.
    static RuntimeClassManager registry;
    return registry;
}

struct TestRoot {
    using RootType = TestRoot;
    static ClassRecord* staticClass();
    virtual ~TestRoot() = default;
    int rootField = 1;
};
// Comes first among the bases of TestDerived, so its contents occupy the start of the object and
// push the TestRoot part further in.
struct TestPad {
    virtual ~TestPad() = default;
    long pad[3] = {};
};
// The second base puts the derived object at an offset from its root part.
struct TestDerived : TestPad, TestRoot {
    static ClassRecord* staticClass();
    int derivedField = 7;
};
struct OtherRoot {
    using RootType = OtherRoot;
    static ClassRecord* staticClass();
};

// Defined ahead of the records that name it as parent, because statics in one source file are
// initialised in order of definition. Its parent is itself, which makes it a root.
ClassRecord testRootRecord(classIdOf(u"TestRoot"), u"TestRoot", &testRootRecord, &zeqCreateInstance<TestRoot>,
                           &testRegistry());
ClassRecord testDerivedRecord(classIdOf(u"TestDerived"), u"TestDerived", &testRootRecord,
                              &zeqCreateInstance<TestDerived>, &testRegistry());
// Has a null factory and no C++ type behind it, to exercise the refusal to create.
ClassRecord testAbstractRecord(classIdOf(u"TestAbstract"), u"TestAbstract", &testRootRecord, nullptr, &testRegistry());
ClassRecord otherRootRecord(classIdOf(u"OtherRoot"), u"OtherRoot", &otherRootRecord, nullptr, &testRegistry());
ClassRecord* TestRoot::staticClass()
{
    return &testRootRecord;
}
ClassRecord* TestDerived::staticClass()
{
    return &testDerivedRecord;
}
ClassRecord* OtherRoot::staticClass()
{
    return &otherRootRecord;
}

TEST(ClassRecordTest, CreatesObjectsByClassAsAnyOfItsBases)
{
    // The factory makes a TestDerived but the caller gets its TestRoot part, so the pointer must
    // be adjusted for rootField to read 1. Deleting through it relies on TestRoot's virtual
    // destructor.
    std::unique_ptr<TestRoot> asRoot(testDerivedRecord.create<TestRoot>());
    ASSERT_NE(asRoot, nullptr);
    EXPECT_EQ(asRoot->rootField, 1);
    TestDerived* derived = testDerivedRecord.create<TestDerived>();
    EXPECT_EQ(derived->derivedField, 7);
    EXPECT_EQ(derived->rootField, 1);
    delete derived;
    std::unique_ptr<TestRoot> plain(testRootRecord.create<TestRoot>());
    EXPECT_NE(plain, nullptr);
}

TEST(ClassRecordTest, CreationWithoutFactoryOrOfAnotherKindIsRefused)
{
    EXPECT_EQ(testAbstractRecord.tryCreate<TestRoot>(), nullptr);
    // This record has a factory, but what it makes is a plain TestRoot and not a TestDerived. The
    // next line asks for a type from an unrelated hierarchy.
    EXPECT_EQ(testRootRecord.tryCreate<TestDerived>(), nullptr);
    EXPECT_EQ(testDerivedRecord.tryCreate<OtherRoot>(), nullptr);
    // Where tryCreate returns null, create treats the same refusal as fatal.
    EXPECT_FATAL(testAbstractRecord.create<TestRoot>(), "cannot be created");
    EXPECT_FATAL(testRootRecord.create<TestDerived>(), "cannot be created");
}

} // namespace

TEST(ClassRecordTest, WithdrawnClassesLeaveTheRegistryBeforeItIsSorted)
{
    // Declared before the records, so it is destroyed after them.
    RuntimeClassManager registry;
    std::vector<std::unique_ptr<ClassRecord>> records;
    for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma", u"Delta"})
        records.push_back(std::make_unique<ClassRecord>(classIdOf(name), name, nullptr, nullptr, &registry, name));
    // A class under a fixed id is found by its name in the code.
    records.push_back(std::make_unique<ClassRecord>(0x7e57e0f1u, nullptr, nullptr, nullptr, &registry, u"RPCFixed"));

    // The list ends at the null entry. Names match the readable name given at construction, and
    // one that matches nothing is skipped without error, so four entries withdraw two classes and
    // leave 5 - 2 = 3.
    const char16_t* const withdrawn[] = {u"Gamma", u"RPCFixed", u"NotRegistered", nullptr};
    EXPECT_EQ(registry.withdraw(withdrawn), 2);
    EXPECT_EQ(registry.countRegistered(), 3);
    EXPECT_EQ(registry.findClassName(u"Gamma"), nullptr);
    EXPECT_EQ(registry.findClassId(0x7e57e0f1u), nullptr);
    EXPECT_NE(registry.findClassName(u"Delta"), nullptr);

    // The rest are numbered without gaps.
    registry.sortClasses();
    ASSERT_EQ(registry.classArray.size(), 3u);
    for (size_t i = 0; i < registry.classArray.size(); ++i)
        EXPECT_EQ(registry.classArray[i]->index, static_cast<int32_t>(i));
    EXPECT_EQ(registry.classArray[0]->name, u"Alpha");
    EXPECT_EQ(registry.classArray[2]->name, u"Delta");

    // Once indices are in use, taking a class out would shift the others.
    const char16_t* const late[] = {u"Alpha", nullptr};
    // The refusal happens before anything is unlinked, which is why the count is still 3
    // afterwards.
    EXPECT_THROW(registry.withdraw(late), FatalError);
    EXPECT_EQ(registry.countRegistered(), 3);
    // Withdrawn records are destroyed with the others at the end of the scope.
}
