// The intrusive tree node under every engine and game object: at most one parent and an ordered,
// doubly linked list of children that the node owns. The same node also serves as a bare list
// head or list member (an object's referrers, the engine's list of all objects).
#pragma once

#include "engine/core/object/ClassRecord.h"

class BasicLink
{
    ZEQ_DECLARE_ROOT_CLASS(BasicLink);

public:
    BasicLink() = default;
    // Leaves the parent's list, then deletes every child, last first.
    virtual ~BasicLink();
    BasicLink(const BasicLink&) = delete;
    BasicLink& operator=(const BasicLink&) = delete;

    // Deletes this node; objects that live on the network override it.
    virtual void netDelete();

    // Appends `child` as the last child and returns it. The child must not be in another list:
    // callers remove it from its old parent first.
    BasicLink* addChild(BasicLink* child);
    void addChildFront(BasicLink* child);
    void insertChildAfter(BasicLink* child, BasicLink* sibling);
    void insertChildBefore(BasicLink* child, BasicLink* sibling);
    // Unlinks `child`; its `prev` and `next` keep their old values until it is inserted again.
    void removeChild(BasicLink* child);
    // Destroys every child, last first, dead and disabled ones too.
    void deleteChildren();

    // Dead and disabled children count and can be drawn.
    int countChildren() const;
    // One draw of the local generator picks the child; no draw for zero or one child.
    BasicLink* getRandomChild() const;
    // Sets `bDisabled` of every child that is not dead.
    void setChildrenDisabled(bool value);

    BasicLink* prev = nullptr;
    BasicLink* next = nullptr;
    BasicLink* firstChild = nullptr;
    BasicLink* lastChild = nullptr;
    BasicLink* parent = nullptr;
    bool bDead = false;
    bool bDisabled = false;
};
