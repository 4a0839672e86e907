// Masked counter properties.
#include "engine/core/properties/PropertySecureInt.h"

// Keeps only the address of the owner's counter, which must outlive the property.
ZEQ_REGISTER_CLASS_NO_FACTORY(PropertySecureInt, Property);

PropertySecureInt::PropertySecureInt(const UString& name_, int32_t flags_, SecureInt& variable)
    : Property(name_, flags_), value(&variable)
{
}
