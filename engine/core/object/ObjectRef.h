// A link from one object to another that the target clears when it dies, telling the link's owner
// with a reference event. A set link is a child of its target's `referrers` list and of no other.
#pragma once

#include "engine/core/object/BasicLink.h"

class ZeqBase;

class ObjectRef : public BasicLink
{
public:
    // Not registered: `getClass` answers the record of BasicLink.
    explicit ObjectRef(ZeqBase* ownerObject = nullptr) : owner(ownerObject) {}
    // Unlinks without an event: the owner is usually being destroyed along with the link, and a
    // handler running on a half-destroyed owner could reach members that are already gone.
    ~ObjectRef() override;

    // Moves the link to `object`'s referrers (or clears it). Clearing a set link delivers one
    // reference-cleared event to the owner; moving and clearing a clear link send nothing.
    void set(ZeqBase* object);
    ZeqBase* get() const { return target; }
    template <class T> T* as() const { return static_cast<T*>(target); }
    bool isSet() const { return target != nullptr; }

    ZeqBase* target = nullptr;
    ZeqBase* owner;

private:
    friend class ReferrerList;
    void clear(bool bNotify);
};

// Every object's list of the links that point at it, in the order they were set. Destroying it
// clears each link in that order, and each link's owner learns that its reference is now null.
class ReferrerList : public BasicLink
{
public:
    explicit ReferrerList(ZeqBase* ownerObject) : object(ownerObject) {}
    ~ReferrerList() override;

private:
    ZeqBase* object;
};
