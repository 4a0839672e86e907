// A 32-bit signed field: a signed variable-length integer, or an unsigned one with PROP_UNSIGNED.
#pragma once

#include "engine/core/properties/Property.h"

class PropertyInt : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyInt(const UString& name, int32_t flags, int32_t& variable);

    void netSerializeProperty(Packet& packet) override;
    UString getValueString() override;
    void setValueString(const UString& text) override;

    int32_t* value;
};
