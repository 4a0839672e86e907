// Log entries from anywhere, through the engine's log when there is one.
#include "engine/core/Log.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Zeq.h"

void zeqLog(const UChar* format, ...)
{
    if (!zeq || !zeq->pLogger) return;
    va_list args;
    va_start(args, format);
    zeq->pLogger->logV(format, args);
    va_end(args);
}

void zeqLogProgress(const char* prettyFunction, const UString& message)
{
    if (!zeq || !zeq->pLogger) return;
    UString function = utf8ToWide(qualifiedFunctionName(prettyFunction));
    zeq->pLogger->log(u"%s(): %s", function.c_str(), message.c_str());
}
