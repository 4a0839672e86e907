// A plain object holding one guarded reference: the list element of objects that keep a list of
// references as their children.
#pragma once

#include "engine/core/object/ZeqBase.h"

class ObjectRefNode : public ZeqBase
{
public:
    // Not registered: `getClass` answers the record of ZeqBase.
    ObjectRefNode() : ref(this) {}
    explicit ObjectRefNode(ZeqBase* object) : ref(this) { ref.set(object); }

    ObjectRef ref;
};
