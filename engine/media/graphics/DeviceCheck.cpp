// The fatal report of a failed device call.
#include "engine/media/graphics/DeviceCheck.h"

#include "engine/core/system/ErrorManager.h"

void zeqDeviceCallFailed(long result, const char* statement, const char* prettyFunction, const char* file, int line)
{
    zeqCallFailed(hresultToString(result), statement, prettyFunction, file, line);
}
