// A 32-bit unsigned field: its 4 bytes as they are; text in hexadecimal.
#pragma once

#include "engine/core/properties/Property.h"

class PropertyDWORD : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyDWORD(const UString& name, int32_t flags, uint32_t& variable);

    void netSerializeProperty(Packet& packet) override;
    UString getValueString() override;
    void setValueString(const UString& text) override;

    uint32_t* value;
};
