// A wide string: the packet's string form without a length limit of its own.
#pragma once

#include "engine/core/properties/Property.h"

class PropertyUString : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyUString(const UString& name, int32_t flags, UString& variable);

    void netSerializeProperty(Packet& packet) override;
    UString getValueString() override { return *value; }
    void setValueString(const UString& text) override { *value = text; }

    UString* value;
};
