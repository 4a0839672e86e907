// The fatal report of a failed device call.
#include "engine/media/DeviceCheck.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/Zeq.h"

void zeqDeviceCallFailed(long result, const char* statement, const char* prettyFunction, const char* file, int line)
{
    UString function = utf8ToWide(qualifiedFunctionName(prettyFunction));
    UString fileName = extractFileName(utf8ToWide(file));
    UString text = hresultToString(result);
    UString stmt = utf8ToWide(statement);
    UString message = formatString(u"Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d", text.c_str(),
                                   stmt.c_str(), function.c_str(), fileName.c_str(), line);
    if (zeq && zeq->pErrorManager) zeq->pErrorManager->error(u"%s", message.c_str());
    zeqFatalFinish(message);
}
