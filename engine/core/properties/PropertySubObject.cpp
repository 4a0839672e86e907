// Sub-object properties.
#include "engine/core/properties/PropertySubObject.h"

#include "engine/core/stream/Packet.h"

// Hands serialisation on to an embedded object, held by address, so that object must outlive the
// property.
ZEQ_REGISTER_CLASS_NO_FACTORY(PropertySubObject, Property);

PropertySubObject::PropertySubObject(const UString& name_, int32_t flags_, ZeqBase& object)
    : Property(name_, flags_), subObject(&object)
{
}

void PropertySubObject::netSerializeProperty(Packet& packet)
{
    // The object reads or writes itself in place; nothing precedes its contents here.
    subObject->netSerialize(packet);
}

UString PropertySubObject::getValueString()
{
    return formatString(u"sub(%08lx)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(subObject)));
}
