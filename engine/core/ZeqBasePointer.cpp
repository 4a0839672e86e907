// The object that holds one plain pointer.
#include "engine/core/ZeqBasePointer.h"

ZEQ_REGISTER_CLASS(ZeqBasePointer, ZeqBase);

void ZeqBasePointer::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
}

void ZeqBasePointer::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
}
