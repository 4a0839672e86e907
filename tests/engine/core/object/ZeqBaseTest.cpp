// The root object: the list of all objects, destruction order and rules, ticking and rendering
// over dying children, picking, and event delivery through preview, handler and bubble.
#include "engine/core/object/ZeqBase.h"

#include "engine/core/stream/Packet.h"
#include "engine/runtime/Zeq.h"

#include "support/TestRoles.h"
#include "support/TestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// An object that logs what happens to it into a shared journal.
struct Probe : ZeqBase {
    Probe(std::string probeName, std::string* journalText) : name(std::move(probeName)), journal(journalText) {}
    ~Probe() override { note("~"); }
    void note(const std::string& what)
    {
        // Each entry is a mark, the name and a space, so "ta ~a " reads as a ticked, then a
        // destroyed. A null journal turns logging off.
        if (journal) *journal += what + name + " ";
    }
    void tick(double time, double dt) override
    {
        note("t");
        // Only the flag is set here. The parent deletes the child once this call has returned, so
        // the base tick below still works on a live object.
        if (dieOnTick) bDead = true;
        ZeqBase::tick(time, dt);
    }
    void render() override
    {
        note("r");
        if (dieOnRender) bDead = true;
        ZeqBase::render();
    }
    // Replaces the real hit test with a fixed answer, so picking can be tested without any pointer
    // position or geometry.
    bool isMouseInside() override { return bUnderPointer; }
    bool onPreviewEvent(ObjectEvent* e) override
    {
        note("p");
        return consumePreview;
    }
    bool onEvent(ObjectEvent* e) override
    {
        note("e");
        events.push_back(*e);
        return consumeEvent;
    }
    bool onBubbledEvent(ObjectEvent* e) override
    {
        note("b");
        return consumeBubble;
    }
    std::string name;
    std::string* journal;
    bool dieOnTick = false;
    bool dieOnRender = false;
    bool bUnderPointer = false;
    bool consumePreview = false;
    bool consumeEvent = false;
    bool consumeBubble = false;
    std::vector<ObjectEvent> events;
};

TEST(ZeqBaseTest, FreshObjectDefaults)
{
    ZeqBase o;
    EXPECT_EQ(o.objectUID, -1);
    EXPECT_FALSE(o.isValidUID());
    EXPECT_TRUE(o.bVisible);
    EXPECT_FALSE(o.bSkipVisibility || o.bInputDisabled || o.bNoSerialize || o.bDead || o.bDisabled);
    EXPECT_EQ(o.delegate, nullptr);
    EXPECT_EQ(o.state, 0);
    EXPECT_EQ(o.getClass(), ZeqBase::staticClass());
    EXPECT_EQ(o.getClass()->name, u"ZeqBase");
    EXPECT_EQ(o.getClass()->parent, BasicLink::staticClass());
    // An object created through its class belongs to the caller, so the unique_ptr has to delete
    // it.
    std::unique_ptr<ZeqBase> made(ZeqBase::staticClass()->create<ZeqBase>());
    EXPECT_EQ(made->getClass(), ZeqBase::staticClass());
}

TEST(ZeqBaseTest, DestroyingAParentDestroysItsChildrenLastFirstThenClearsReferences)
{
    std::string journal;
    auto* parent = new Probe("P", &journal);
    parent->addChild(new Probe("a", &journal));
    // addChild returns the child it was given, which lets b1 be hung below b in the same
    // statement.
    parent->addChild(new Probe("b", &journal))->addChild(new Probe("b1", &journal));
    parent->addChild(new Probe("c", &journal));
    Probe watcher("W", &journal);
    ObjectRef ref(&watcher);
    ref.set(parent);
    delete parent;
    // The derived destructor body runs before the base one, hence ~P first. The children follow
    // from the last: c, then b with its own b1, then a. The watcher hears of it only when the
    // whole subtree is gone.
    EXPECT_EQ(journal, "~P ~c ~b ~b1 ~a eW ");
    EXPECT_EQ(ref.get(), nullptr);
    ASSERT_EQ(watcher.events.size(), 1u);
    EXPECT_EQ(watcher.events[0].type, EVENT_REFERENCE_CLEARED);
    EXPECT_EQ(watcher.events[0].reference, &ref);
    EXPECT_EQ(watcher.events[0].receiver, &watcher);
    // The clearing event names no sender, so the handler has to tell by the reference which target
    // was lost.
    EXPECT_EQ(watcher.events[0].sender, nullptr);
}

TEST(ZeqBaseTest, TickAndRenderVisitLiveEnabledChildrenAndDeleteTheDead)
{
    std::string journal;
    Probe root("R", &journal);
    auto* a = static_cast<Probe*>(root.addChild(new Probe("a", &journal)));
    auto* b = static_cast<Probe*>(root.addChild(new Probe("b", &journal)));
    auto* c = static_cast<Probe*>(root.addChild(new Probe("c", &journal)));
    auto* d = static_cast<Probe*>(root.addChild(new Probe("d", &journal)));
    // A disabled child is neither ticked nor rendered, but it stays in the list. Only bDead leads
    // to deletion.
    b->bDisabled = true;
    // The first and the last child die in the same pass, so the walk must get hold of the next
    // sibling before it deletes the current one.
    a->dieOnTick = true;
    d->dieOnTick = true;
    root.tick(1.0, 0.25);
    // Each dead child is deleted right after its own tick, not at the end of the pass: ~a comes
    // before tc.
    EXPECT_EQ(journal, "tR ta ~a tc td ~d ");
    EXPECT_EQ(root.timeInState, 0.25);
    EXPECT_EQ(c->timeInState, 0.25);
    EXPECT_EQ(b->timeInState, 0.0);
    journal.clear();
    // From the render call on, c is a dangling pointer, as a and d already are. Its timeInState
    // had to be read before this.
    c->dieOnRender = true;
    root.render();
    EXPECT_EQ(journal, "rR rc ~c ");
    // Of the four children, a and d went in the tick and c in the render. The disabled b is the
    // one left.
    EXPECT_EQ(root.countChildren(), 1);
}

TEST(ZeqBaseTest, PickingAsksTheLastChildFirstAndCountsSkippedHits)
{
    // root
    //  |- a (under pointer)
    //  |- b (under pointer)
    //      |- b1 (under pointer)
    std::string journal;
    // The root itself is not under the pointer, so it can never be the result, and a search that
    // finds no child ends in null.
    Probe root("R", nullptr);
    auto* a = static_cast<Probe*>(root.addChild(new Probe("a", nullptr)));
    auto* b = static_cast<Probe*>(root.addChild(new Probe("b", nullptr)));
    auto* b1 = static_cast<Probe*>(b->addChild(new Probe("b1", nullptr)));
    a->bUnderPointer = b->bUnderPointer = b1->bUnderPointer = true;
    struct Row {
        int skip;
        ZeqBase* expected;
    };
    // Skip 1: b1 spends the counter on itself, so b's own hit wins and passes up.
    // Skip 2: b1 and b spend it, b hands up no hit, and a's hit comes next.
    const Row rows[] = {{0, b1}, {1, b}, {2, a}};
    for (const Row& row : rows) {
        // pickObject counts this variable down as it passes over hits, so each call needs a fresh
        // copy. With 0, b is asked before a because it is the later child, and b1 wins over b
        // because it lies deeper.
        int skip = row.skip;
        EXPECT_EQ(root.pickObject(skip), row.expected) << row.skip;
    }
    b->bInputDisabled = true; // hides its whole subtree
    int skip = 0;
    EXPECT_EQ(root.pickObject(skip), a);
    a->bDisabled = true;
    skip = 0;
    EXPECT_EQ(root.pickObject(skip), nullptr);
}

TEST(ZeqBaseTest, EventsArePreviewedFromTheRootDownThenHandledThenBubbled)
{
    std::string journal;
    Probe root("R", &journal);
    auto* mid = static_cast<Probe*>(root.addChild(new Probe("M", &journal)));
    auto* leaf = static_cast<Probe*>(mid->addChild(new Probe("L", &journal)));
    ObjectEvent event;
    event.type = EVENT_CLICK;
    // The receiver is all that is needed for the route; the ancestors to ask are found through its
    // parents.
    event.receiver = leaf;

    ZeqBase::deliverEvent(&event);
    // The receiver gets no preview of its own. Previews run down through R and M, the leaf handles
    // the event, and the bubble climbs back from M to R.
    EXPECT_EQ(journal, "pR pM eL bM bR ");

    journal.clear();
    leaf->consumeEvent = true;
    ZeqBase::deliverEvent(&event);
    // An event consumed by its receiver does not bubble, but the previews have already taken place
    // by then.
    EXPECT_EQ(journal, "pR pM eL ");

    journal.clear();
    root.consumePreview = true;
    ZeqBase::deliverEvent(&event);
    // A consumed preview stops everything after it: M is not asked and the leaf never sees the
    // event.
    EXPECT_EQ(journal, "pR ");

    journal.clear();
    root.consumePreview = false;
    mid->bInputDisabled = true; // swallows everything meant for its subtree, unasked
    ZeqBase::deliverEvent(&event);
    // Not even R gets a preview, although it stands above the disabled M. The disabled ancestor
    // must therefore be noticed before the first preview call.
    EXPECT_EQ(journal, "");

    journal.clear();
    mid->bInputDisabled = false;
    leaf->bInputDisabled = true; // the receiver itself is skipped, the event still bubbles
    leaf->consumeEvent = false;
    mid->consumeBubble = true;
    ZeqBase::deliverEvent(&event);
    // There is no eL because the leaf is disabled, and no bR because M consumed the bubble.
    EXPECT_EQ(journal, "pR pM bM ");
}

TEST(ZeqBaseTest, DelegateReceivesTheObjectsEvents)
{
    std::string journal;
    // Declared before parent, so the handler outlives both objects that hold a plain pointer to
    // it.
    Probe handler("H", &journal);
    ZeqBase parent;
    ZeqBase* child = parent.addChild(new ZeqBase);
    child->delegate = &handler;
    parent.delegate = &handler;
    handler.consumeEvent = true;
    ObjectEvent event;
    event.receiver = child;
    ZeqBase::deliverEvent(&event);
    // One handler serves both objects: pH is the parent's preview and eH the child's event. As the
    // handler consumes that event, no bH follows for the parent.
    EXPECT_EQ(journal, "pH eH ");
}

TEST(ZeqBaseTest, NotifyReachesEveryReferenceOwnerInOrder)
{
    std::string journal;
    ZeqBase target;
    Probe first("1", &journal);
    Probe second("2", &journal);
    ObjectRef r1(&first);
    ObjectRef r2(&second);
    ObjectRef ownerless;
    r2.set(&target);
    // Placed between the two owned references, so the test also shows that a reference without an
    // owner is passed over and does not end the walk.
    ownerless.set(&target);
    r1.set(&target);
    target.notifyReferenceOwners();
    EXPECT_EQ(journal, "e2 e1 ");
    ASSERT_EQ(first.events.size(), 1u);
    EXPECT_EQ(first.events[0].type, EVENT_REFERENCE_NOTIFY);
    // Here the target is alive and names itself as sender, unlike in the clearing event, where the
    // sender is null.
    EXPECT_EQ(first.events[0].sender, &target);
    EXPECT_EQ(first.events[0].reference, &r1);
}

TEST(ZeqBaseTest, FindContextWithoutAnyContextIsFatal)
{
    ZeqBase root;
    ZeqBase* child = root.addChild(new ZeqBase);
    EXPECT_FATAL(child->findContext(), "Could not find any Context object.");
}

TEST(ZeqBaseTest, ParentThatIsABareListHeadIsNoParentObject)
{
    BasicLink head;
    ZeqBase* o = new ZeqBase;
    head.addChild(o);
    // The link does have a parent, but it is a plain BasicLink. Handing it out as a ZeqBase would
    // be an invalid cast, so getParent answers null.
    EXPECT_EQ(o->getParent(), nullptr);
    ZeqBase p;
    head.removeChild(o);
    // From here on p owns the object and destroys it at the end of the test.
    p.addChild(o);
    EXPECT_EQ(o->getParent(), &p);
}

// A role that records what the objects ask of it.
struct RecordingRole : testsupport::MapRole {
    using MapRole::MapRole;
    void netDeleteObject(ZeqBase* o) override
    {
        // The UID is read before the base call, because the object may no longer exist afterwards.
        deleted.push_back(o->objectUID);
        MapRole::netDeleteObject(o);
    }
    std::vector<int32_t> deleted;
};

TEST(ZeqBaseTest, RegisteredObjectsAreDeletedThroughTheRole)
{
    RecordingRole role(true);
    ZeqBase* parent = new ZeqBase;
    ZeqBase* registered = parent->addChild(new ZeqBase);
    parent->addChild(new ZeqBase);
    role.registerObject(registered, 7);
    parent->netDelete(); // unregistered: deleted at once, its registered child through the role
    // Only the registered child shows up. The parent and the unregistered sibling have no UID and
    // are deleted without asking the role.
    EXPECT_EQ(role.deleted, std::vector<int32_t>({7}));

    ZeqBase* lone = new ZeqBase;
    role.registerObject(lone, 9);
    lone->netDelete();
    EXPECT_EQ(role.deleted, std::vector<int32_t>({7, 9}));
}

TEST(ZeqBaseTest, RegisteredObjectMayBeDeletedDirectlyWhenNoRoleIsCurrent)
{
    ASSERT_EQ(NetRoleBase::current(), nullptr);
    std::string journal;
    auto* o = new Probe("O", &journal);
    // Setting the UID by hand makes the object count as registered although no role knows it.
    o->objectUID = 12; // as a role leaves its objects when it is itself destroyed
    o->addChild(new Probe("c", &journal))->objectUID = 13;
    Probe watcher("W", &journal);
    ObjectRef ref(&watcher);
    ref.set(o);
    delete o; // a refusal would end the program here
    // The usual destruction order holds for registered objects too: the object, its child, then
    // the reference owner.
    EXPECT_EQ(journal, "~O ~c eW ");
    EXPECT_EQ(ref.get(), nullptr);

    // The network delete has no role to ask either, so it deletes at once.
    journal.clear();
    auto* lone = new Probe("L", &journal);
    lone->objectUID = 14;
    lone->netDelete();
    EXPECT_EQ(journal, "~L ");
}

// An engine object (without services), so that objects have the list of all objects to join.
struct ZeqBaseEngineTest : ::testing::Test {
    void SetUp() override
    {
        const char* old = getenv("XDG_DATA_HOME");
        bHadDataHome = old != nullptr;
        // Copied before the setenv below, since that call may invalidate the pointer returned by
        // getenv. The separate flag keeps an unset variable apart from an empty one.
        if (old) oldDataHome = old;
        setenv("XDG_DATA_HOME", testsupport::makeTempDir("zeqbase-engine").c_str(), 1);
        // Created only after the variable points to the temporary directory, so the engine does
        // not pick up the user's own data directory.
        engine = std::make_unique<Zeq>(Zeq::Bare{});
    }
    void TearDown() override
    {
        // The engine goes before the variable is restored. A test may already have reset it, and a
        // second reset does nothing.
        engine.reset();
        if (bHadDataHome) {
            setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }
    std::unique_ptr<Zeq> engine;
    bool bHadDataHome = false;
    std::string oldDataHome;
};

AllObjectsNode* entry(BasicLink* node)
{
    // The links are typed as BasicLink, so the cast is valid only for nodes taken from the list of
    // all objects.
    return static_cast<AllObjectsNode*>(node);
}

TEST_F(ZeqBaseEngineTest, ObjectsJoinTheListOfAllObjectsInOrderAndLeaveItWhenDestroyed)
{
    // The engine may have listed objects of its own already, so the test compares against this
    // count and not against zero.
    const int before = engine->masterList.countChildren();
    auto a = std::make_unique<ZeqBase>();
    auto b = std::make_unique<ZeqBase>();
    EXPECT_EQ(engine->masterList.countChildren(), before + 2);
    EXPECT_EQ(entry(engine->masterList.lastChild)->object, b.get());
    EXPECT_EQ(entry(engine->masterList.lastChild->prev)->object, a.get());
    // Removing the newest object first must make a's entry the last one again.
    b.reset();
    EXPECT_EQ(entry(engine->masterList.lastChild)->object, a.get());
    a.reset();
    EXPECT_EQ(engine->masterList.countChildren(), before);
}

TEST_F(ZeqBaseEngineTest, ObjectsOutliveTheEngineTheyWereListedIn)
{
    auto survivor = std::make_unique<ZeqBase>();
    engine.reset();
    // The dying engine has to unlink the entries of objects that live on. Otherwise the survivor's
    // destructor would work on a freed list.
    EXPECT_EQ(survivor->allObjectsNode.parent, nullptr);
    survivor.reset(); // must not touch the list that is gone
}

TEST(ZeqBaseDeathTest, DeletingARegisteredObjectWhileARoleIsCurrentEndsTheProgram)
{
    // In this style the child process starts the test program afresh and runs only this test,
    // instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process. The test hook is removed there so that the error really
    // exits with code 255. The message is a regular expression, hence the escaped parentheses and
    // full stop.
    EXPECT_EXIT(
        {
            ErrorManager::setTestHook(nullptr);
            RecordingRole role(false);
            auto* o = new ZeqBase;
            role.registerObject(o, 42);
            delete o;
        },
        ::testing::ExitedWithCode(255),
        "Deletion of registered object 42 is not allowed \\(use NETDELETE instead\\)\\.");
}

} // namespace

namespace
{

std::vector<uint8_t> linkBytes(const Packet& p)
{
    return std::vector<uint8_t>(p.data(), p.data() + p.getLength());
}

// parent (state 3, 1.0 s in it)
//  |- uid 5
//  |- unregistered
//  |- uid 300, bNoSerialize
//  |- uid 200
struct SerialisedTree : ::testing::Test {
    void SetUp() override
    {
        role.bExecutesOnServer = role.bExecutesOnClient = true;
        parent.state = 3;
        parent.timeInState = 1.0;
        // An id of -1 leaves the child unregistered. Placing 300 before 200 makes list order
        // differ from UID order, so sorted output would be noticed.
        for (int32_t id : {5, -1, 300, 200}) {
            ZeqBase* c = parent.addChild(new ZeqBase);
            if (id > 0) role.registerObject(c, id);
            children.push_back(c);
        }
        children[2]->bNoSerialize = true;
    }
    void TearDown() override
    {
        // The parent destroys its children directly while the role is still current, since role is
        // declared first and so destroyed last. A child still registered at that point would end
        // the program.
        for (ZeqBase* c : children) {
            if (c->isValidUID()) role.unregisterObject(c);
        }
    }
    RecordingRole role{true};
    ZeqBase parent;
    std::vector<ZeqBase*> children;
};

TEST_F(SerialisedTree, NetworkFormWritesStateThenRegisteredSerialisableChildren)
{
    Packet p(PACKET_NETWORK, 64);
    parent.netSerialize(p);
    // state 3, timeInState 1.0 as 0x3C00, the child-list bit, children 5 and 200, the end.
    EXPECT_EQ(linkBytes(p), std::vector<uint8_t>({0x03, 0x00, 0x3C, 0x01, 0x05, 0xC8, 0x01, 0x00}));
}

TEST_F(SerialisedTree, StateFormWritesEveryRegisteredChildAndNoProperties)
{
    Packet p(PACKET_NETWORK, 64);
    parent.netSerializeState(p);
    // This form ignores bNoSerialize, so 300 appears as well: 44 + 2 * 128 gives 0xAC 0x02. The
    // leading 0x01 says that a list follows and the final zero ends it.
    EXPECT_EQ(linkBytes(p), std::vector<uint8_t>({0x01, 0x05, 0xAC, 0x02, 0xC8, 0x01, 0x00}));

    // Read into another object: the children named move over, in that order.
    p.rewindToRead();
    ZeqBase copy;
    // The same call now reads, because the packet was rewound. The UIDs are looked up through the
    // role, so the existing objects change parents and no copies are made.
    copy.netSerializeState(p);
    EXPECT_FALSE(p.hasReadError());
    EXPECT_EQ(p.remaining(), 0);
    EXPECT_EQ(copy.countChildren(), 3);
    EXPECT_EQ(copy.getFirstChild(), children[0]);
    EXPECT_EQ(copy.getLastChild(), children[3]);
    EXPECT_EQ(parent.countChildren(), 1); // only the unregistered child stayed
    // Reading the same state again keeps the lists sound and the order as written.
    Packet again(PACKET_NETWORK, 64);
    copy.netSerializeState(again);
    again.rewindToRead();
    // Every child named here already belongs to copy, so this covers taking in a child that is
    // already in the list.
    copy.netSerializeState(again);
    EXPECT_EQ(copy.countChildren(), 3);
    EXPECT_EQ(static_cast<ZeqBase*>(copy.firstChild->next), children[2]);
    // The registered children must leave copy before it goes out of scope, as its destructor would
    // delete them while the role is current. The loop after this one returns them to the fixture's
    // parent.
    while (copy.lastChild)
        copy.removeChild(copy.getLastChild());
    for (ZeqBase* c : children) {
        if (!c->parent) parent.addChild(c);
    }
}

TEST_F(SerialisedTree, ObjectWithoutChildrenWritesOnlyTheClearedBit)
{
    ZeqBase leaf;
    Packet p(PACKET_NETWORK, 16);
    leaf.netSerializeState(p);
    // With the bit cleared no list follows, so there is no end marker either.
    EXPECT_EQ(linkBytes(p), std::vector<uint8_t>({0x00}));
}

TEST_F(SerialisedTree, ChildThatWouldContainItsParentIsRefused)
{
    // The state names the parent itself as a child of its own child.
    Packet p(PACKET_NETWORK, 16);
    // The parent needs a UID so that the packet can name it and the reader can find it through the
    // role.
    role.registerObject(&parent, 9);
    // The packet is built by hand in the state form: the list bit, UID 9, then the zero that ends
    // the list. The calls work in both directions, so they are given variables.
    uint8_t bit = 1;
    p.doBit(bit, 0);
    uint32_t id = 9;
    p.doVarUInt(id);
    uint32_t end = 0;
    p.doVarUInt(end);
    p.rewindToRead();
    children[0]->netSerializeState(p);
    EXPECT_TRUE(p.hasReadError());
    // Accepting the entry would have closed a loop in which parent and child contain each other.
    // The parent is left where it was, and the packet carries the error.
    EXPECT_EQ(parent.parent, nullptr);
    // TearDown only unregisters the children, so the parent has to be unregistered here before the
    // fixture destroys it.
    role.unregisterObject(&parent);
}

} // namespace
