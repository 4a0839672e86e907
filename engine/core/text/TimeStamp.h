// Calendar time as the text used in the log header and in the names of crash files and
// screenshots: UTC, "%Y-%m-%d %H.%M.%S" (dots between the time fields, legal in file names).
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>

// Seconds since 1970-01-01 UTC to "2024-03-05 07.08.09". A time the C library cannot break
// down gives "<XXX>".
UString formatTimeStamp(int64_t secondsSinceEpoch);
// The current wall-clock time in seconds since 1970-01-01 UTC.
int64_t currentUtcTime();
