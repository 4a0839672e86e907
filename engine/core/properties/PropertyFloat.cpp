// Float properties.
#include "engine/core/properties/PropertyFloat.h"

#include "engine/core/stream/Packet.h"

#include <bit>

// Binds a float to its exact bits in the packet, or to a shorter form that loses precision when
// PROP_HALF is set. The flag is not sent, so both sides must declare it alike.
ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyFloat, Property);

PropertyFloat::PropertyFloat(const UString& name_, int32_t flags_, float& variable)
    : Property(name_, flags_), value(&variable)
{
}

void PropertyFloat::netSerializeProperty(Packet& packet)
{
    if (flags & PROP_HALF) {
        packet.doFloat16(*value);
        return;
    }
    uint32_t bits = std::bit_cast<uint32_t>(*value);
    packet.doInt32(bits);
    *value = std::bit_cast<float>(bits);
}

UString PropertyFloat::getValueString()
{
    // Nine decimals are printed, so 1e-10 shows as 0.0 though the variable is not zero.
    return formatReal(*value);
}

void PropertyFloat::setValueString(const UString& text)
{
    float parsed = 0;
    if (scanString(text.c_str(), u"%f", &parsed) == 1) *value = parsed;
}
