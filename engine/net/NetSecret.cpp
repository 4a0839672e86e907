// The process's secrets, drawn from the platform's secure generator.
#include "engine/net/NetSecret.h"

#include "engine/core/system/Log.h"
#include "platform/SecureRandom.h"

#include <chrono>

const SipHashKey& netSecretKey()
{
    static const SipHashKey key = [] {
        SipHashKey k;
        if (!platform::fillSecureRandom(&k, sizeof k)) {
            // Without the system's generator the key is at least not the same in any two runs; the
            // tokens still bind an address, only a patient attacker could learn to forge them.
            zeqLog(u"NetHost: the system's random generator could not be read; connect tokens use a weaker key.");
            k.k0 = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
            k.k1 = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                   reinterpret_cast<uintptr_t>(&k);
        }
        return k;
    }();
    return key;
}

uint32_t drawSecretWord()
{
    uint32_t word = 0;
    if (platform::fillSecureRandom(&word, sizeof word)) return word;
    static uint64_t count = 0;
    static bool bLogged = false;
    if (!bLogged) {
        zeqLog(u"NetHost: the system's random generator could not be read; link keys and ids are hashed from a count.");
        bLogged = true;
    }
    ++count;
    return static_cast<uint32_t>(sipHash24(netSecretKey(), &count, sizeof count));
}
