// 32-bit word properties.
#include "engine/core/properties/PropertyDWORD.h"

#include "engine/core/stream/Packet.h"

// Binds a uint32_t to four fixed bytes in a packet and to hexadecimal text: 255 shows as 000000ff,
// and typing ff stores 255 again.
ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyDWORD, Property);

PropertyDWORD::PropertyDWORD(const UString& name_, int32_t flags_, uint32_t& variable)
    : Property(name_, flags_), value(&variable)
{
}

void PropertyDWORD::netSerializeProperty(Packet& packet)
{
    // The same call writes or fills the variable, depending on the packet's direction.
    packet.doInt32(*value);
}

UString PropertyDWORD::getValueString()
{
    return formatString(u"%08x", *value);
}

void PropertyDWORD::setValueString(const UString& text)
{
    unsigned parsed = 0;
    if (scanString(text.c_str(), u"%x", &parsed) == 1) *value = parsed;
}
