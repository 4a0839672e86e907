// An object embedded in another (a member, not a pointer) that serialises with its own
// netSerialize inside its owner's properties.
#pragma once

#include "engine/core/properties/Property.h"

class PropertySubObject : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    PropertySubObject(const UString& name, int32_t flags, ZeqBase& subObject);

    void netSerializeProperty(Packet& packet) override;
    // "sub(<address>)".
    UString getValueString() override;

    ZeqBase* subObject;
};
