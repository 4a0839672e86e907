// The engine's console as lower layers see it.
#include "engine/core/system/ConsoleOutput.h"

#include "engine/core/system/ServiceView.h"
#include "engine/core/system/ZeqServices.h"

ConsoleOutput* ConsoleOutput::current()
{
    return zeq ? ServiceView<ConsoleOutput>::find(zeq->pConsole) : nullptr;
}
