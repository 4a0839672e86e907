// The registered base of every array property.
#include "engine/core/properties/PropertyArray.h"

ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyArrayBase, Property);

PropertyArrayBase::PropertyArrayBase(const UString& name_, int32_t flags_) : Property(name_, flags_) {}
