// UTC time stamps.
#include "engine/core/text/TimeStamp.h"

#include <ctime>

// Turns epoch seconds into UTC text through gmtime_r, which fills a local struct instead of shared
// storage, and reads the wall clock; 0 gives "1970-01-01 00.00.00".
UString formatTimeStamp(int64_t secondsSinceEpoch)
{
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm broken{};
    if (!gmtime_r(&t, &broken)) return u"<XXX>";
    char text[256];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &broken);
    if (n == 0) return u"<XXX>";
    return utf8ToWide(std::string_view(text, n));
}

int64_t currentUtcTime()
{
    return static_cast<int64_t>(std::time(nullptr));
}
