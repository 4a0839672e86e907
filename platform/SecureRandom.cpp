// The kernel's generator through getrandom, which blocks only until it has been seeded at boot.
#include "platform/SecureRandom.h"

#include <cerrno>
#include <cstdint>
#include <sys/random.h>

namespace platform
{

bool fillSecureRandom(void* out, size_t n)
{
    auto* bytes = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::getrandom(bytes + done, n - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

} // namespace platform
