// The kernel's generator through getrandom, which blocks only until it has been seeded at boot.
#include "platform/SecureRandom.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <sys/random.h>

namespace platform
{

namespace
{
std::atomic<bool> bFailingForTest{false};
} // namespace

void setSecureRandomFailing(bool bFailing)
{
    bFailingForTest.store(bFailing, std::memory_order_relaxed);
}

bool fillSecureRandom(void* out, size_t n)
{
    if (bFailingForTest.load(std::memory_order_relaxed)) return false;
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
