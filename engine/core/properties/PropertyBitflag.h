// An int property whose value is a set of flag bits; the inspector offers the bits of `bitMask`.
#pragma once

#include "engine/core/properties/PropertyInt.h"

class PropertyBitflag : public PropertyInt
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyBitflag(const UString& name, int32_t flags, int32_t& variable, uint32_t bitMask);

    uint32_t bitMask;
};
