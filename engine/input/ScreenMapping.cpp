// The engine's screen mapping, found through the graphics service that implements it.
#include "engine/input/ScreenMapping.h"

#include "engine/core/system/ServiceView.h"
#include "engine/core/system/ZeqServices.h"

ScreenMapping* ScreenMapping::current()
{
    return zeq ? ServiceView<ScreenMapping>::find(zeq->pZeqGraphics) : nullptr;
}
