// Bool properties.
#include "engine/core/properties/PropertyBool.h"

#include "engine/core/stream/Packet.h"

// Binds a bool to a single bit in the packet and to two text forms, a symbol for the value and a
// word for the description.
ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyBool, Property);

PropertyBool::PropertyBool(const UString& name_, int32_t flags_, bool& variable)
    : Property(name_, flags_), value(&variable)
{
}

void PropertyBool::netSerializeProperty(Packet& packet)
{
    // The bit passes through a local byte in both directions; a writer just stores its own value
    // back.
    uint8_t bit = *value ? 1 : 0;
    packet.doBit(bit, 0);
    *value = (bit & 1) != 0;
}

UString PropertyBool::getValueString()
{
    return UString(1, *value ? u'\u000E' : u'\u000D');
}

UString PropertyBool::getDescription()
{
    return formatString(u"%s:%s", name.c_str(), *value ? u"true" : u"false");
}
