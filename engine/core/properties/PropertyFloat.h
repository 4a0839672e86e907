// A 32-bit float: its 4 bytes as they are, or a 16-bit float with PROP_HALF.
#pragma once

#include "engine/core/properties/Property.h"

class PropertyFloat : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyFloat(const UString& name, int32_t flags, float& variable);

    void netSerializeProperty(Packet& packet) override;
    UString getValueString() override;
    void setValueString(const UString& text) override;

    float* value;
};
