// The object that holds one plain pointer.
#include "engine/core/object/ZeqBasePointer.h"

#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/stream/Packet.h"

// Passes on the base object's state and then the one pointer, both to a packet and to a property
// container. The packet order is the format, so the base call must stay first.
ZEQ_REGISTER_CLASS(ZeqBasePointer, ZeqBase);

void ZeqBasePointer::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    packet.doPointer2(pObject);
}

void ZeqBasePointer::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
    container->addChild(new PropertyPointer(u"pObject", 0, pObject, ZeqBase::staticClass()));
}
