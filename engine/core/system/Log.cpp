// Log entries from anywhere, through the engine's log when there is one.
#include "engine/core/system/Log.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Logger.h"
#include "engine/core/system/ZeqServices.h"

namespace
{
// Not owned: whoever set it must set null before destroying the logger, or later entries go
// through a dangling pointer.
Logger* standaloneLogger = nullptr;
}

Logger* currentLogger()
{
    // Both are tested because the engine can exist without a log; entries then fall back to the
    // stand-alone one.
    if (zeq && zeq->pLogger) return zeq->pLogger;
    return standaloneLogger;
}

void setStandaloneLogger(Logger* logger)
{
    standaloneLogger = logger;
}

void zeqLog(const UChar* format, ...)
{
    Logger* logger = currentLogger();
    if (!logger) return;
    va_list args;
    va_start(args, format);
    logger->logV(format, args);
    va_end(args);
}

void zeqLogProgress(const char* prettyFunction, const UString& message)
{
    Logger* logger = currentLogger();
    if (!logger) return;
    // Done after the null check, so a dropped entry costs no parsing.
    UString function = utf8ToWide(qualifiedFunctionName(prettyFunction));
    logger->log(u"%s(): %s", function.c_str(), message.c_str());
}
