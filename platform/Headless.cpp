// The headless switch.
#include "platform/Headless.h"

#include <cstdlib>
#include <cstring>

namespace platform
{

bool isHeadless()
{
    const char* v = std::getenv("KZ5_HEADLESS");
    return v && *v && std::strcmp(v, "0") != 0;
}

void applyHeadlessEnvironment()
{
    if (!isHeadless()) return;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
}

} // namespace platform
