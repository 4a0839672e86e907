// Tree links and child iteration: list shape after every insert and removal, ownership on
// destruction, and walks over children that die, are disabled or appear while walking.
#include "engine/core/object/BasicLink.h"
#include "engine/core/object/ChildIterator.h"
#include "engine/core/text/GameRandom.h"

#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace
{

// A node that records its destruction and may act while a walk visits it.
struct LinkNode : BasicLink {
    // The log is borrowed and may be null. Tests declare the string before the owning link, so it
    // still exists when the owner's destruction deletes the remaining nodes and they write to it.
    explicit LinkNode(char nodeName, std::string* destroyedLog = nullptr) : name(nodeName), log(destroyedLog) {}
    ~LinkNode() override
    {
        // This body runs before the base destructor, which deletes the children. A parent's letter
        // therefore comes before those of its subtree.
        if (log) log->push_back(name);
    }
    char name;
    std::string* log;
};

// Follows the raw links instead of a ChildIterator, so dead and disabled children appear too and
// nothing is deleted by looking. All children must be LinkNodes, as the casts are unchecked.
std::string names(BasicLink& owner)
{
    std::string s;
    for (BasicLink* c = owner.firstChild; c; c = c->next)
        s += static_cast<LinkNode*>(c)->name;
    // The backward links must tell the same story.
    std::string back;
    for (BasicLink* c = owner.lastChild; c; c = c->prev)
        back.insert(back.begin(), static_cast<LinkNode*>(c)->name);
    EXPECT_EQ(s, back);
    return s;
}

// Collects what an iterator visits under the given flags. With ITERATE_DELETE_DEAD the call also
// changes the list, so callers check names() afterwards.
std::string walk(BasicLink& owner, int flags)
{
    std::string s;
    for (ChildIterator it(&owner, flags); !it.bDone; it.next())
        s += it.get<LinkNode>()->name;
    return s;
}

TEST(BasicLinkTest, InsertsKeepBothDirectionsAndParents)
{
    BasicLink owner;
    LinkNode* a = new LinkNode('a');
    LinkNode* b = new LinkNode('b');
    LinkNode* c = new LinkNode('c');
    LinkNode* d = new LinkNode('d');
    LinkNode* e = new LinkNode('e');
    EXPECT_EQ(owner.addChild(b), b);
    owner.addChildFront(a);
    owner.addChild(d);
    // The new child comes first and the sibling already in the list second. With a, b, d present,
    // c goes between b and d.
    owner.insertChildAfter(c, b);
    owner.insertChildAfter(e, d); // after the last child: appended
    EXPECT_EQ(names(owner), "abcde");
    LinkNode* f = new LinkNode('f');
    owner.insertChildBefore(f, a); // before the first child: the new first
    LinkNode* g = new LinkNode('g');
    owner.insertChildBefore(g, d);
    EXPECT_EQ(names(owner), "fabcgde");
    for (BasicLink* n = owner.firstChild; n; n = n->next)
        EXPECT_EQ(n->parent, &owner);
    EXPECT_EQ(owner.countChildren(), 7);

    BasicLink empty;
    LinkNode* only = new LinkNode('o');
    // Inserting at the front of an empty list must set lastChild as well; names() would otherwise
    // read "o" forwards and nothing backwards.
    empty.addChildFront(only);
    EXPECT_EQ(names(empty), "o");
}

TEST(BasicLinkTest, RemovalEmptiesOrRelinksAndLeavesStaleSiblings)
{
    BasicLink owner;
    LinkNode* a = new LinkNode('a');
    LinkNode* b = new LinkNode('b');
    LinkNode* c = new LinkNode('c');
    owner.addChild(a);
    owner.addChild(b);
    owner.addChild(c);
    // Removal hands the node back to the caller without deleting it. The neighbours are joined and
    // the parent is cleared, but the node's own sibling pointers stay as they were, so they must
    // not be used to tell whether it is in a list.
    owner.removeChild(b);
    EXPECT_EQ(names(owner), "ac");
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(b->prev, a); // stale until the next insert
    EXPECT_EQ(b->next, c);
    owner.removeChild(a);
    owner.removeChild(c);
    EXPECT_EQ(owner.firstChild, nullptr);
    EXPECT_EQ(owner.lastChild, nullptr);
    // Inserting into the now empty list has to overwrite both stale pointers, or b would still
    // lead to a and c, which are no longer children.
    owner.addChild(b);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(b->next, nullptr);
    // These two were removed and not added again, so the test has to delete them. The owner
    // deletes b.
    delete a;
    delete c;
}

TEST(BasicLinkTest, DestroyingANodeUnlinksItAndDeletesWholeSubtreesLastFirst)
{
    std::string log;
    LinkNode* root = new LinkNode('r', &log);
    // The extra parent lets the test see that deleting root also takes it out of the list it was
    // in, so holder is not left with a pointer to a freed node.
    BasicLink holder;
    holder.addChild(root);
    LinkNode* a = new LinkNode('a', &log);
    LinkNode* b = new LinkNode('b', &log);
    root->addChild(a);
    root->addChild(b);
    a->addChild(new LinkNode('x', &log));
    a->addChild(new LinkNode('y', &log));
    b->addChild(new LinkNode('z', &log));
    b->bDead = true; // dead and disabled children are deleted too
    a->bDisabled = true;
    // The order runs depth first with the last child ahead: r, then b and its z, then a with y
    // before x.
    delete root;
    EXPECT_EQ(log, "rbzayx"); // each node logs as its destruction starts, then its children go
    EXPECT_EQ(holder.firstChild, nullptr);
}

TEST(BasicLinkTest, DeleteChildrenGoesFromLastToFirst)
{
    std::string log;
    BasicLink owner;
    for (char n : std::string("abc"))
        owner.addChild(new LinkNode(n, &log));
    // The children go but the owner stays usable, with an empty list.
    owner.deleteChildren();
    EXPECT_EQ(log, "cba");
    EXPECT_EQ(owner.countChildren(), 0);
}

TEST(BasicLinkTest, WalksSkipDeadAndDisabledChildrenByFlags)
{
    // Children are named from 'a' by position, so "dx.." means a disabled, b dead, c and d live.
    // Backwards with disabled ones included, that gives d, c, a. Dead children are skipped under
    // every flag combination listed; ITERATE_INCLUDE_DISABLED does not bring them back.
    struct Row {
        const char* pattern; // per child: '.' live, 'x' dead, 'd' disabled
        int flags;
        const char* visited;
    };
    const Row rows[] = {
        {"", 0, ""},
        {"xx", 0, ""},
        {"xx", ITERATE_INCLUDE_DISABLED, ""},
        {"....", 0, "abcd"},
        {"....", ITERATE_BACKWARDS, "dcba"},
        {".x.d", 0, "ac"},
        {".x.d", ITERATE_INCLUDE_DISABLED, "acd"},
        {"dx..", ITERATE_BACKWARDS | ITERATE_INCLUDE_DISABLED, "dca"},
    };
    for (const Row& row : rows) {
        BasicLink owner;
        std::string pattern = row.pattern;
        for (size_t i = 0; i < pattern.size(); ++i) {
            LinkNode* n = new LinkNode(static_cast<char>('a' + i));
            n->bDead = pattern[i] == 'x';
            n->bDisabled = pattern[i] == 'd';
            owner.addChild(n);
        }
        EXPECT_EQ(walk(owner, row.flags), row.visited) << row.pattern << " flags " << row.flags;
        // Without ITERATE_DELETE_DEAD the dead stay in the list.
        EXPECT_EQ(owner.countChildren(), static_cast<int>(pattern.size()));
    }
}

TEST(BasicLinkTest, ChildThatDiesWhileVisitedIsDeletedBeforeTheNextSibling)
{
    std::string log;
    BasicLink owner;
    for (char n : std::string("abc"))
        owner.addChild(new LinkNode(n, &log));
    std::string events;
    // Marking a child dead does not free it at once, so the loop body can go on using it. The
    // deletion happens in the following next() call.
    for (ChildIterator it(&owner, ITERATE_DELETE_DEAD); !it.bDone; it.next()) {
        LinkNode* n = it.get<LinkNode>();
        events += n->name;
        // Records the log as it stands during each visit. "b[a]" means that a was already gone
        // when b was handed out, and not merely by the end of the walk.
        events += '[' + log + ']';
        if (n->name != 'b') n->bDead = true; // the first and the last child die while visited
    }
    EXPECT_EQ(events, "a[]b[a]c[a]");
    EXPECT_EQ(log, "ac"); // the last one went with the advance that ended the walk
    EXPECT_EQ(names(owner), "b");
}

TEST(BasicLinkTest, DeadChildrenSkippedByADeletingWalkAreDeleted)
{
    std::string log;
    BasicLink owner;
    for (char n : std::string("abcd"))
        owner.addChild(new LinkNode(n, &log));
    // Both are dead before the walk begins, one in the middle and one at the end. The last one is
    // deleted while the walk looks for a successor to c, although it was never visited.
    static_cast<LinkNode*>(owner.firstChild->next)->bDead = true;
    static_cast<LinkNode*>(owner.lastChild)->bDead = true;
    EXPECT_EQ(walk(owner, ITERATE_DELETE_DEAD), "ac");
    EXPECT_EQ(log, "bd");
    EXPECT_EQ(names(owner), "ac");
}

TEST(BasicLinkTest, AppendedChildIsVisitedUnlessTheWalkStandsOnTheLastChild)
{
    BasicLink owner;
    owner.addChild(new LinkNode('a'));
    owner.addChild(new LinkNode('b'));
    std::string seen;
    // On a, the waiting successor is b, so c can still be added behind it and be reached. On c
    // there was no successor when the walk arrived, and adding d later does not extend it.
    for (ChildIterator it(&owner); !it.bDone; it.next()) {
        char n = it.get<LinkNode>()->name;
        seen += n;
        if (n == 'a') owner.addChild(new LinkNode('c')); // visited: an earlier child is current
        if (n == 'c') owner.addChild(new LinkNode('d')); // not visited: the successor was already taken
    }
    EXPECT_EQ(seen, "abc");
    EXPECT_EQ(names(owner), "abcd");
}

TEST(BasicLinkTest, WalkNeverReachesASiblingDeletedWhileAnotherChildIsVisited)
{
    // The casts give the braced list a single element type. The same rule is checked forwards,
    // with deletion of the dead, and backwards.
    for (int flags : {0, static_cast<int>(ITERATE_DELETE_DEAD), static_cast<int>(ITERATE_BACKWARDS)}) {
        std::string log;
        BasicLink owner;
        for (char n : std::string("abcd"))
            owner.addChild(new LinkNode(n, &log));
        std::string seen;
        for (ChildIterator it(&owner, flags); !it.bDone; it.next()) {
            LinkNode* n = it.get<LinkNode>();
            seen += n->name;
            // The first visited child deletes the sibling the walk would reach next.
            if (seen.size() == 1) delete ((flags & ITERATE_BACKWARDS) ? n->prev : n->next);
        }
        // Forwards, a deletes b and the walk goes on to c; backwards, d deletes c and it goes on
        // to b. A successor kept unchanged across the deletion would point to freed memory.
        EXPECT_EQ(seen, (flags & ITERATE_BACKWARDS) ? "dba" : "acd") << flags;
        // One of the four children was deleted, and the walk itself must not remove any more.
        EXPECT_EQ(owner.countChildren(), 3);
    }
}

TEST(BasicLinkTest, VisitedChildMayBeRemovedOrDeletedByTheCaller)
{
    BasicLink owner;
    // Takes over the moved child and deletes it at the end of the scope.
    BasicLink elsewhere;
    for (char n : std::string("abc"))
        owner.addChild(new LinkNode(n));
    std::string seen;
    // The walk must cope when the current child has left the list before next() runs, whether it
    // was moved to another parent or freed by the loop body.
    for (ChildIterator it(&owner, ITERATE_DELETE_DEAD); !it.bDone; it.next()) {
        LinkNode* n = it.get<LinkNode>();
        seen += n->name;
        if (n->name == 'a') {
            // Dead is set first on purpose: with ITERATE_DELETE_DEAD the next advance would delete
            // this child if it were still in the owner's list. It survives because removeChild
            // came in between.
            n->bDead = true; // moved away after dying: the walk no longer owns it
            owner.removeChild(n);
            elsewhere.addChild(n);
        }
        if (n->name == 'b') delete n;
    }
    EXPECT_EQ(seen, "abc");
    EXPECT_EQ(names(owner), "c");
    // The moved child is still marked dead, and names() lists it anyway because that helper
    // ignores the flags.
    EXPECT_EQ(names(elsewhere), "a");
}

TEST(BasicLinkTest, CountAndRandomChildSeeDeadAndDisabledChildren)
{
    BasicLink owner;
    EXPECT_EQ(owner.getRandomChild(), nullptr);
    LinkNode* a = new LinkNode('a');
    a->bDead = true;
    owner.addChild(a);
    // The generator is shared state, so it is seeded here to make the draws below repeatable and
    // the unchanged state of 1 checkable.
    gameRandom.seed(1);
    EXPECT_EQ(owner.getRandomChild(), a); // the only child, without a draw
    EXPECT_EQ(gameRandom.state, 1u);

    LinkNode* b = new LinkNode('b');
    // With a dead, b disabled and c live, all three take part in the draw. Index 2 gives c and
    // index 1 gives the disabled b, counting from the first child.
    b->bDisabled = true;
    owner.addChild(b);
    owner.addChild(new LinkNode('c'));
    EXPECT_EQ(owner.countChildren(), 3);
    // state 1 -> 2745024 (>> 16 = 41, % 3 = 2) -> 3357800067 (>> 16 = 51235, % 3 = 1)
    EXPECT_EQ(static_cast<LinkNode*>(owner.getRandomChild())->name, 'c');
    // Exactly one generator step was used by the first draw over three children. The unsigned
    // suffixes keep the arithmetic modulo 2^32, like the state.
    EXPECT_EQ(gameRandom.state, 1u * 214013u + 2531011u);
    EXPECT_EQ(static_cast<LinkNode*>(owner.getRandomChild())->name, 'b');
}

TEST(BasicLinkTest, SetChildrenDisabledLeavesDeadChildrenAlone)
{
    BasicLink owner;
    LinkNode* a = new LinkNode('a');
    LinkNode* b = new LinkNode('b');
    LinkNode* c = new LinkNode('c');
    owner.addChild(a);
    owner.addChild(b);
    owner.addChild(c);
    b->bDead = true;
    c->bDisabled = true;
    // One child of each kind is present: a live, b dead and c already disabled. The check on b
    // counts here, because its flag was false before and a call that ignored bDead would have set
    // it.
    owner.setChildrenDisabled(true);
    EXPECT_TRUE(a->bDisabled);
    EXPECT_FALSE(b->bDisabled);
    EXPECT_TRUE(c->bDisabled);
    // Enabling also clears c, which was disabled before the first call. The earlier state is not
    // remembered, so a true and false pair does not restore it.
    owner.setChildrenDisabled(false);
    EXPECT_FALSE(a->bDisabled);
    EXPECT_FALSE(c->bDisabled);
}

} // namespace
