// The one way children are walked: skips dead children and, unless asked, disabled ones; can walk
// backwards; and can delete dead children as it passes them, so an object may mark itself dead
// while its parent is walking over it. The successor is taken before the caller sees a child, so
// the caller may remove or delete the child it is visiting. A sibling that leaves the list while an
// iterator stands before it is stepped over, so no walk ever reaches a deleted node.
#pragma once

class BasicLink;

enum ChildIteratorFlags {
    ITERATE_BACKWARDS = 1,
    ITERATE_DELETE_DEAD = 2,
    ITERATE_INCLUDE_DISABLED = 4,
};

class ChildIterator
{
public:
    explicit ChildIterator(BasicLink* owner, int flags = 0);
    ~ChildIterator();
    ChildIterator(const ChildIterator&) = delete;
    ChildIterator& operator=(const ChildIterator&) = delete;

    void next();
    // The child being visited, seen as the type the owner keeps as children.
    template <class T> T* get() const { return static_cast<T*>(current); }

    bool bDone = false;
    BasicLink* current = nullptr;
    int flags;
    BasicLink* owner;
    BasicLink* upcoming;

private:
    friend class BasicLink;
    // Iterators alive on this thread, innermost first; `BasicLink::removeChild` repairs them.
    static ChildIterator* innermost;
    ChildIterator* outer;
    static void onChildRemoved(BasicLink* owner, BasicLink* child);
};
