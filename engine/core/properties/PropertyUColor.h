// A 32-bit ARGB colour: its 4 bytes as they are; text in hexadecimal.
#pragma once

#include "engine/core/properties/Property.h"
#include "engine/core/text/UColor.h"

class PropertyUColor : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyUColor(const UString& name, int32_t flags, UColor& variable);

    void netSerializeProperty(Packet& packet) override;
    UString getValueString() override;
    void setValueString(const UString& text) override;

    UColor* value;
};
