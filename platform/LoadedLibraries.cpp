// Pinning the loaded libraries for the leak check of sanitized builds.
#include "platform/LoadedLibraries.h"

#if defined(__SANITIZE_ADDRESS__)
#define KZ5_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KZ5_LEAK_CHECKED 1
#endif
#endif

#if defined(KZ5_LEAK_CHECKED)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace platform
{

void keepLoadedLibraries()
{
#if defined(KZ5_LEAK_CHECKED)
    // Names first: opening a library while the list is being walked could take the loader's lock.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    // One more reference each, never dropped, and marked to stay when the last one goes.
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

} // namespace platform
