// Integer properties.
#include "engine/core/properties/PropertyInt.h"

#include "engine/core/stream/Packet.h"

// Binds an int32_t to a variable-length integer and to decimal text; PropertyBitflag inherits both
// forms.
ZEQ_REGISTER_CLASS_NO_FACTORY(PropertyInt, Property);

PropertyInt::PropertyInt(const UString& name_, int32_t flags_, int32_t& variable)
    : Property(name_, flags_), value(&variable)
{
}

void PropertyInt::netSerializeProperty(Packet& packet)
{
    // The stream does not say which encoding was used, so writer and reader must agree on this
    // flag.
    if (flags & PROP_UNSIGNED)
        packet.doVarUInt(*value);
    else
        packet.doVarInt(*value);
}

UString PropertyInt::getValueString()
{
    // Text is signed even with PROP_UNSIGNED, which affects only the packet.
    return formatString(u"%d", *value);
}

void PropertyInt::setValueString(const UString& text)
{
    int parsed = 0;
    if (scanString(text.c_str(), u"%d", &parsed) == 1) *value = parsed;
}
