// The property base: flags, name and the text forms every kind shares.
#include "engine/core/properties/Property.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/stream/Packet.h"

// Gives the property kinds their common text: getDescription joins the name to whatever the
// derived getValueString returns, and formatReal prints floats and doubles alike.
ZEQ_REGISTER_CLASS_NO_FACTORY(Property, ZeqBase);

Property::Property(const UString& name_, int32_t flags_) : flags(flags_), name(name_) {}

Property::~Property() = default;

void Property::netSerialize(Packet& packet)
{
    if ((flags & packet.flags & PROP_NO_NETWORK) || (flags & packet.flags & PROP_NO_OBJECTPACKET)) return;
    for (ChildIterator it(this); !it.bDone; it.next())
        it.get<ZeqBase>()->netSerialize(packet);
}

UString Property::getDescription()
{
    UString value = getValueString();
    return formatString(u"%s:%s", name.c_str(), value.c_str());
}

UString Property::formatReal(double value)
{
    UString text = formatString(u"%.9lf", value);
    // 1.5 prints as 1.500000000 and is cut to 1.5; 2.0 is cut to "2." and gets one zero back. Text
    // without a point, such as an infinity's, must not lose characters, so it stays as printed.
    if (text.find(u'.') != UString::npos) {
        while (!text.empty() && text.back() == u'0')
            text.pop_back();
        if (!text.empty() && text.back() == u'.') text.push_back(u'0');
    }
    return text;
}
