// String properties.
#include "engine/core/properties/PropertyUString.h"

#include "engine/core/stream/Packet.h"

// Serialises the owner's string in place, through its stored address.
ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyUString, Property);

PropertyUString::PropertyUString(const UString& name_, int32_t flags_, UString& variable)
    : Property(name_, flags_), value(&variable)
{
}

void PropertyUString::netSerializeProperty(Packet& packet)
{
    // -1 turns off the reader's maxLength check; BUFFERSIZE still applies.
    packet.doUString(*value, -1);
}
