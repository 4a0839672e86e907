// Builds with AddressSanitizer look for leaks when the process ends and name the library behind
// each one from its call stack, so that the system libraries' caches can be told apart from the
// program's own leaks. A library unloaded before that (the GL driver goes with the last window)
// leaves its leaks without a name.
#pragma once

namespace platform
{

// Sanitized builds: keeps every library loaded so far in memory until the process ends. Other
// builds: nothing.
void keepLoadedLibraries();

} // namespace platform
