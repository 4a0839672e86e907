// Guarded references: clearing on the target's death with one event per owner in the order the
// references were set, moving between targets, and the unguarded pointer object beside them.
#include "engine/core/object/ObjectRef.h"
#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/ZeqBasePointer.h"

#include "support/TestSupport.h"

#include <vector>

namespace
{

// Records every reference event it receives, with the order across all owners.
struct Owner : ZeqBase {
    Owner(int ownerId, std::vector<int>* log) : id(ownerId), order(log) {}
    bool onEvent(ObjectEvent* e) override
    {
        // The event is copied, so the tests can still inspect it after the sender has finished
        // with it.
        events.push_back(*e);
        // A null log is allowed. The owner then keeps its own events, but no order across owners
        // is recorded.
        if (order) order->push_back(id);
        return true;
    }
    int id;
    std::vector<int>* order;
    std::vector<ObjectEvent> events;
};

TEST(ObjectRefTest, TargetDeathClearsEveryReferenceInTheOrderTheyWereSet)
{
    std::vector<int> order;
    Owner o1(1, &order), o2(2, &order), o3(3, &order);
    ObjectRef r1(&o1), r2(&o2), r3(&o3);
    auto* target = new ZeqBase;
    // The set order 2, 3, 1 differs from both the declaration order and the ids, so only a walk in
    // set order can give the expected result.
    r2.set(target);
    r3.set(target);
    r1.set(target);
    EXPECT_EQ(target->referrers.countChildren(), 3);
    delete target;
    EXPECT_EQ(order, std::vector<int>({2, 3, 1}));
    for (ObjectRef* r : {&r1, &r2, &r3}) {
        EXPECT_EQ(r->get(), nullptr);
        // A null parent shows that the reference was also unlinked from the target's referrers
        // list, not merely set to null.
        EXPECT_EQ(r->parent, nullptr);
    }
    ASSERT_EQ(o3.events.size(), 1u);
    EXPECT_EQ(o3.events[0].type, EVENT_REFERENCE_CLEARED);
    EXPECT_EQ(o3.events[0].receiver, &o3);
    EXPECT_EQ(o3.events[0].reference, &r3);
    EXPECT_EQ(o3.events[0].extra, 0);
}

TEST(ObjectRefTest, MovingBetweenTargetsSendsNothingAndLeavesTheOldTarget)
{
    Owner owner(1, nullptr);
    ObjectRef ref(&owner);
    auto* a = new ZeqBase;
    // Declared after owner and ref, so b is destroyed first, while ref still points at it. The
    // clearing at that moment finds both of them alive.
    ZeqBase b;
    ObjectRef earlier;
    earlier.set(&b);
    ref.set(a);
    ref.set(&b);
    EXPECT_EQ(a->referrers.firstChild, nullptr);
    EXPECT_EQ(b.referrers.lastChild, &ref); // appended after the earlier link
    EXPECT_EQ(b.referrers.firstChild, &earlier);
    // Had ref stayed in a's list, this delete would set it to null and send the owner an event.
    delete a;
    EXPECT_EQ(ref.get(), &b);
    EXPECT_TRUE(owner.events.empty());
}

TEST(ObjectRefTest, ClearingSendsOneEventAndClearingAgainNone)
{
    Owner owner(1, nullptr);
    ObjectRef ref(&owner);
    ZeqBase target;
    ref.set(&target);
    ref.set(nullptr);
    // The reference is already null here, so the count of one below proves that only a real change
    // from set to null is reported.
    ref.set(nullptr);
    EXPECT_EQ(owner.events.size(), 1u);
    EXPECT_FALSE(ref.isSet());
    ObjectRef ownerless;
    ownerless.set(&target);
    ownerless.set(nullptr); // nobody to tell
    EXPECT_EQ(target.referrers.countChildren(), 0);
}

TEST(ObjectRefTest, ReferenceDestroyedBeforeItsTargetJustLeavesTheList)
{
    Owner owner(1, nullptr);
    ZeqBase target;
    {
        // The inner scope ends the reference's life before the target's, the reverse of the death
        // tests above.
        ObjectRef ref(&owner);
        ref.set(&target);
        EXPECT_EQ(target.referrers.countChildren(), 1);
    }
    EXPECT_EQ(target.referrers.countChildren(), 0);
    EXPECT_TRUE(owner.events.empty());
}

TEST(ObjectRefTest, ObjectHoldingAReferenceToItselfDiesQuietly)
{
    std::vector<int> order;
    auto* self = new Owner(1, &order);
    // Allocated separately rather than as a member of the object, so it can still be read after
    // its owner and target are gone.
    ObjectRef* ref = new ObjectRef(self);
    ref->set(self);
    delete self;
    // References are cleared after the derived destructor has run, when a virtual call can no
    // longer reach Owner::onEvent.
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(ref->get(), nullptr);
    delete ref;
}

TEST(ObjectRefTest, PointerObjectDanglesWhereAReferenceNodeIsCleared)
{
    auto* target = new ZeqBase;
    ZeqBasePointer pointer(target);
    ObjectRefNode node(target);
    ObjectRefNode empty;
    EXPECT_EQ(node.ref.get(), target);
    EXPECT_EQ(node.ref.owner, &node);
    EXPECT_EQ(empty.ref.get(), nullptr);
    delete target;
    // Only the stored address is compared. The object behind it is gone, so pObject must not be
    // dereferenced here.
    EXPECT_EQ(pointer.pObject, target); // unguarded by design
    EXPECT_EQ(node.ref.get(), nullptr);
    EXPECT_EQ(node.getClass(), ZeqBase::staticClass());
    EXPECT_EQ(pointer.getClass()->name, u"ZeqBasePointer");
    EXPECT_EQ(pointer.getClass()->parent, ZeqBase::staticClass());
    ObjectRef ref;
    // ObjectRef has no class entry of its own and reports the one of BasicLink.
    EXPECT_EQ(ref.getClass(), BasicLink::staticClass());
}

} // namespace
