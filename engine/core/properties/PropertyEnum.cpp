// The registered base of every enumeration property.
#include "engine/core/properties/PropertyEnum.h"

ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyEnumBase, Property);

PropertyEnumBase::PropertyEnumBase(const UString& name_, int32_t flags_, int32_t count, const UChar* const* names)
    : Property(name_, flags_), enumCount(count), enumNames(names)
{
}
