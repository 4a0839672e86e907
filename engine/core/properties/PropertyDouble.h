// A 64-bit float that travels as a 32-bit float (or a 16-bit one with PROP_HALF). After
// serialising, writer and reader alike hold the 32-bit value, so both sides agree on it.
#pragma once

#include "engine/core/properties/Property.h"

class PropertyDouble : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyDouble(const UString& name, int32_t flags, double& variable);

    void netSerializeProperty(Packet& packet) override;
    UString getValueString() override;
    void setValueString(const UString& text) override;

    double* value;
};
