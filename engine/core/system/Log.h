// Short ways to write a log entry from anywhere: into the engine's log, or a stand-alone log
// that a tool or a test sets; with neither (early start-up) the entry is dropped.
#pragma once

#include "engine/core/text/UString.h"

#include <string>

class Logger;

// One entry; the format is a wide printf format whose "%s" takes wide strings.
void zeqLog(const UChar* format, ...);
// The progress convention "%s(): %s" with the qualified function name. The message is
// formatted first, so a percent sign in its result is written verbatim.
void zeqLogProgress(const char* prettyFunction, const UString& message);

// The log entries go to: the engine's log while the engine has one, else the stand-alone log
// that a tool or a test set, else none.
Logger* currentLogger();
// Sets the stand-alone log (null for none); the caller keeps ownership.
void setStandaloneLogger(Logger* logger);

#define ZEQ_LOG(...) ::zeqLogProgress(__PRETTY_FUNCTION__, ::formatString(__VA_ARGS__))
