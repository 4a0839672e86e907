// The fatal report of a failed device call.
#include "engine/media/DeviceCheck.h"

#include "engine/core/ErrorManager.h"

void zeqDeviceCallFailed(long result, const char* statement, const char* prettyFunction, const char* file, int line)
{
    zeqCallFailed(hresultToString(result), statement, prettyFunction, file, line);
}
