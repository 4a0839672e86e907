// Random bytes from the operating system's generator, for secrets (keys that must not be guessed),
// never for game play, which draws from its own seeded generators.
#pragma once

#include <cstddef>

namespace platform
{

// Fills `n` bytes; false when the system's generator could not be read, and then the bytes are
// not to be used as a secret.
bool fillSecureRandom(void* out, size_t n);

// Test seam: while set, the system's generator counts as unreadable, so that the way its callers
// go without it can be run.
void setSecureRandomFailing(bool bFailing);

} // namespace platform
