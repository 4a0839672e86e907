// A one-byte bool: one packed bit in the stream. Its value text is one symbol-font character
// (U+000E true, U+000D false); its description spells "true" or "false".
#pragma once

#include "engine/core/properties/Property.h"

class PropertyBool : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyBool(const UString& name, int32_t flags, bool& variable);

    void netSerializeProperty(Packet& packet) override;
    UString getValueString() override;
    UString getDescription() override;

    bool* value;
};
