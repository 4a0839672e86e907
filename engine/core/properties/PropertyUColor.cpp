// Colour properties.
#include "engine/core/properties/PropertyUColor.h"

#include "engine/core/stream/Packet.h"

// Moves a colour between the owner's variable, a packet and hexadecimal text; the variable is held
// by address and must outlive the property.
ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyUColor, Property);

PropertyUColor::PropertyUColor(const UString& name_, int32_t flags_, UColor& variable)
    : Property(name_, flags_), value(&variable)
{
}

void PropertyUColor::netSerializeProperty(Packet& packet)
{
    packet.doInt32(*value);
}

UString PropertyUColor::getValueString()
{
    return formatString(u"%08x", *value);
}

void PropertyUColor::setValueString(const UString& text)
{
    unsigned parsed = 0;
    // Text without a hexadecimal number leaves the colour unchanged.
    if (scanString(text.c_str(), u"%x", &parsed) == 1) *value = parsed;
}
