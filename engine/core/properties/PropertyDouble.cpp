// Double properties.
#include "engine/core/properties/PropertyDouble.h"

#include "engine/core/stream/Packet.h"

#include <bit>

// Binds a double to a narrower float in the packet, while its text form works on the double
// itself.
ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyDouble, Property);

PropertyDouble::PropertyDouble(const UString& name_, int32_t flags_, double& variable)
    : Property(name_, flags_), value(&variable)
{
}

void PropertyDouble::netSerializeProperty(Packet& packet)
{
    // Narrowing happens before the stream form is chosen and is stored back even when writing:
    // 16777217 becomes 16777216 in the writer's object too.
    float single = static_cast<float>(*value);
    if (flags & PROP_HALF) {
        packet.doFloat16(single);
    } else {
        uint32_t bits = std::bit_cast<uint32_t>(single);
        packet.doInt32(bits);
        single = std::bit_cast<float>(bits);
    }
    *value = single;
}

UString PropertyDouble::getValueString()
{
    return formatReal(*value);
}

void PropertyDouble::setValueString(const UString& text)
{
    double parsed = 0;
    // The typed value keeps double precision until the next serialisation narrows it.
    if (scanString(text.c_str(), u"%lf", &parsed) == 1) *value = parsed;
}
