// The registered base of every remote-call property.
#include "engine/core/properties/PropertyRPC.h"

ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyRPCBase, PropertyContainer);

PropertyRPCBase::PropertyRPCBase(const UString& name_, int32_t flags_) : PropertyContainer(name_, flags_) {}
