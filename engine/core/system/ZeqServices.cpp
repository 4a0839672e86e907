// The process-wide pointer to the engine's services and the list of all objects.
#include "engine/core/system/ZeqServices.h"

ZeqServices* zeq = nullptr;

AllObjectsList::~AllObjectsList()
{
    while (lastChild)
        removeChild(lastChild);
}

ZeqServices::ZeqServices()
{
    zeq = this;
}

ZeqServices::~ZeqServices()
{
    if (zeq == this) zeq = nullptr;
}
