// An int property whose value is a set of flag bits; the inspector offers the bits of `bitMask`,
// named by `flagNames` (one name per bit from bit 0, ending at a null entry) when it has names.
#pragma once

#include "engine/core/properties/PropertyInt.h"

class PropertyBitflag : public PropertyInt
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyBitflag(const UString& name, int32_t flags, int32_t& variable, uint32_t bitMask,
                    const UChar* const* flagNames = nullptr);

    uint32_t bitMask;
    const UChar* const* flagNames;
};
