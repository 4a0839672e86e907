// Short ways to write a log entry from anywhere. When no engine or log exists (tools, early
// start-up, tests) the entry is dropped.
#pragma once

#include "engine/core/UString.h"

#include <string>

// One entry; the format is a wide printf format whose "%s" takes wide strings.
void zeqLog(const UChar* format, ...);
// The progress convention "%s(): %s" with the qualified function name. The message is
// formatted first, so a percent sign in its result is written verbatim.
void zeqLogProgress(const char* prettyFunction, const UString& message);

#define ZEQ_LOG(...) ::zeqLogProgress(__PRETTY_FUNCTION__, ::formatString(__VA_ARGS__))
