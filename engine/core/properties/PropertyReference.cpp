// The registered base of every reference property.
#include "engine/core/properties/PropertyReference.h"

ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyReferenceBase, PropertyPointer);
