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
    // The software rasterizer draws on the calling thread. A headless frame is small, the tests run
    // several programs on few cores, and under load its worker threads were seen signalling a frame
    // fence after it had been freed: a run that hung in the swap, or died with a corrupted heap.
    setenv("LP_NUM_THREADS", "0", 0);
}

} // namespace platform
