// Tree links and the child iterator.
#include "engine/core/object/BasicLink.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/text/GameRandom.h"

// Keeps an ordered list of owned children in the nodes themselves and lets code walk it while it
// changes. Live iterators form a chain, innermost first; every removal, including one caused by
// deletion, is reported along it so that a waiting iterator moves past the lost node. Insertion
// sends no report: a child appended while the last one is being visited is not reached by that
// walk.
ZEQ_REGISTER_CLASS(BasicLink, BasicLink);

// Unlinking comes first, so neither the parent's list nor an iterator over it keeps a pointer to
// the dying node.
BasicLink::~BasicLink()
{
    if (parent) parent->removeChild(this);
    deleteChildren();
}

void BasicLink::netDelete()
{
    delete this;
}

BasicLink* BasicLink::addChild(BasicLink* child)
{
    if (!lastChild) {
        child->prev = nullptr;
        child->next = nullptr;
        firstChild = child;
    } else {
        lastChild->next = child;
        child->prev = lastChild;
        child->next = nullptr;
    }
    lastChild = child;
    child->parent = this;
    return child;
}

void BasicLink::addChildFront(BasicLink* child)
{
    if (!firstChild) {
        addChild(child);
        return;
    }
    child->prev = nullptr;
    child->next = firstChild;
    firstChild->prev = child;
    firstChild = child;
    child->parent = this;
}

void BasicLink::insertChildAfter(BasicLink* child, BasicLink* sibling)
{
    if (sibling == lastChild) {
        addChild(child);
        return;
    }
    child->prev = sibling;
    child->next = sibling->next;
    sibling->next->prev = child;
    sibling->next = child;
    child->parent = this;
}

// Once the first child is ruled out, `sibling->prev` cannot be null.
void BasicLink::insertChildBefore(BasicLink* child, BasicLink* sibling)
{
    if (sibling == firstChild) {
        addChildFront(child);
        return;
    }
    insertChildAfter(child, sibling->prev);
}

void BasicLink::removeChild(BasicLink* child)
{
    if (firstChild == child) firstChild = child->next;
    if (lastChild == child) lastChild = child->prev;
    if (child->prev) child->prev->next = child->next;
    if (child->next) child->next->prev = child->prev;
    child->parent = nullptr;
    ChildIterator::onChildRemoved(this, child);
}

// Each child is unlinked before deletion, so its destructor finds no parent and does not unlink
// again. `lastChild` is read afresh each round.
void BasicLink::deleteChildren()
{
    while (BasicLink* child = lastChild) {
        removeChild(child);
        delete child;
    }
}

int BasicLink::countChildren() const
{
    int count = 0;
    for (BasicLink* c = firstChild; c; c = c->next)
        ++count;
    return count;
}

BasicLink* BasicLink::getRandomChild() const
{
    if (!firstChild || firstChild == lastChild) return firstChild;
    // With 5 children a draw of 13 gives position 3, the fourth child.
    uint32_t position = gameRandom.next() % static_cast<uint32_t>(countChildren());
    BasicLink* c = firstChild;
    while (position--)
        c = c->next;
    return c;
}

void BasicLink::setChildrenDisabled(bool value)
{
    // Without the flag, children already disabled would be skipped and could never be enabled
    // again.
    for (ChildIterator it(this, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next())
        it.current->bDisabled = value;
}

ChildIterator* ChildIterator::innermost = nullptr;

ChildIterator::ChildIterator(BasicLink* node, int iterateFlags)
    : flags(iterateFlags), owner(node),
      upcoming((iterateFlags & ITERATE_BACKWARDS) ? node->lastChild : node->firstChild), outer(innermost)
{
    innermost = this;
    next();
}

ChildIterator::~ChildIterator()
{
    // Iterators must end in the reverse order of their creation, as nested local variables do, or
    // the chain breaks.
    innermost = outer;
}

void ChildIterator::onChildRemoved(BasicLink* node, BasicLink* child)
{
    // A child's own tick may delete a sibling outright (a registered object dies at once on every
    // peer); the walk then continues with the sibling's successor instead of a freed node.
    for (ChildIterator* it = innermost; it; it = it->outer) {
        if (it->owner != node) continue;
        if (it->upcoming == child) it->upcoming = (it->flags & ITERATE_BACKWARDS) ? child->prev : child->next;
        if (it->current == child) it->current = nullptr;
    }
}

void ChildIterator::next()
{
    for (;;) {
        // Deletes the child left behind, whether visited or skipped as dead. `upcoming` is read
        // only afterwards, since the deletion may remove that sibling too and so change it.
        if (current && (flags & ITERATE_DELETE_DEAD) && current->bDead) {
            BasicLink* dead = current;
            current = nullptr;
            dead->netDelete();
        }
        current = upcoming;
        if (!current) {
            bDone = true;
            return;
        }
        upcoming = (flags & ITERATE_BACKWARDS) ? current->prev : current->next;
        if (!current->bDead && (!current->bDisabled || (flags & ITERATE_INCLUDE_DISABLED))) return;
    }
}
