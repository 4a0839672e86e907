// A masked counter (SecureInt). It declares the field and nothing more: it neither travels through
// a container nor reads as text, and the inspector makes no row for it; owners serialise their
// counters themselves with SecureInt::netSerialize.
#pragma once

#include "engine/core/properties/Property.h"
#include "engine/core/text/SecureInt.h"

class PropertySecureInt : public Property
{
    ZEQ_DECLARE_CLASS();

public:
    PropertySecureInt(const UString& name, int32_t flags, SecureInt& variable);

    SecureInt* value;
};
