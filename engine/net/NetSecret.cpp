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

uint64_t tokenTag(uint64_t proof, uint64_t token)
{
    if (proof == 0) return 0;
    // The second half only sets a tag apart from any other hash under a proof.
    const SipHashKey key{proof, 0x6368616c6c656e67ull};
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(token >> (8 * i));
    const uint64_t tag = sipHash24(key, bytes, sizeof bytes);
    return tag != 0 ? tag : 1;
}

SipHashKey drawSecretKey()
{
    SipHashKey key;
    if (platform::fillSecureRandom(&key, sizeof key)) return key;
    key.k0 = static_cast<uint64_t>(drawSecretWord()) << 32 | drawSecretWord();
    key.k1 = static_cast<uint64_t>(drawSecretWord()) << 32 | drawSecretWord();
    return key;
}

namespace
{

// The address (4 bytes), its port (2) and the number (8), low bytes first, into `bytes`.
void endpointBytes(uint8_t* bytes, const NetAddress& address, int64_t number)
{
    const uint32_t host = address.hostAddress();
    const uint16_t port = address.hostPort();
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(host >> (8 * i));
    bytes[4] = static_cast<uint8_t>(port);
    bytes[5] = static_cast<uint8_t>(port >> 8);
    for (int i = 0; i < 8; ++i)
        bytes[6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(number) >> (8 * i));
}

} // namespace

uint64_t hashEndpoint(const SipHashKey& key, const NetAddress& address, int64_t number)
{
    uint8_t bytes[14];
    endpointBytes(bytes, address, number);
    const uint64_t hash = sipHash24(key, bytes, sizeof bytes);
    return hash != 0 ? hash : 1;
}

uint64_t hashEndpoint(const SipHashKey& key, const NetAddress& address, int64_t number, uint64_t more)
{
    uint8_t bytes[22];
    endpointBytes(bytes, address, number);
    for (int i = 0; i < 8; ++i)
        bytes[14 + i] = static_cast<uint8_t>(more >> (8 * i));
    const uint64_t hash = sipHash24(key, bytes, sizeof bytes);
    return hash != 0 ? hash : 1;
}
