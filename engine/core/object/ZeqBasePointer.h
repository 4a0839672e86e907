// A registered object that holds one plain, unguarded pointer, serialised as an object reference.
// The target's death does not clear it: holders keep such pointers only to objects that outlive
// them (a sound group's sounds).
#pragma once

#include "engine/core/object/ZeqBase.h"

class ZeqBasePointer : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    ZeqBasePointer() = default;
    explicit ZeqBasePointer(ZeqBase* object) : pObject(object) {}

    void netSerializeState(Packet& packet) override;
    void addPropertiesTo(PropertyContainer* container) override;

    ZeqBase* pObject = nullptr;
};
