// Bit-flag properties travel and read as plain ints.
#include "engine/core/properties/PropertyBitflag.h"

ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyBitflag, PropertyInt);

PropertyBitflag::PropertyBitflag(const UString& name_, int32_t flags_, int32_t& variable, uint32_t mask,
                                 const UChar* const* names)
    : PropertyInt(name_, flags_, variable), bitMask(mask), flagNames(names)
{
}
