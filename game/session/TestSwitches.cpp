// The test switches.
#include "game/session/TestSwitches.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/system/Log.h"
#include "engine/net/NetRole.h"
#include "game/session/Campaign.h"
#include "game/waves/Wave.h"

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace
{

// Turns environment variables into one TestSwitches value. fromEnvironment hands read a lookup
// over getenv; read takes the variables one after another, checks the text strictly and either
// stores the result or logs the text and leaves the field at its default. An unset or empty
// variable is passed over without a log line. A class id counts only if its class is already
// registered when read runs.
constexpr long LAST_WAVE = Campaign::WAVE_COUNT - 1;

// A whole decimal number in [low, high], or false.
bool readNumber(const char* text, long low, long high, int32_t& out)
{
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    // strtol stops at the first character it can't use, so "12a" leaves end on the "a" and fails;
    // errno catches numbers too big for a long. On failure out is untouched, which is how callers
    // keep their defaults.
    if (errno != 0 || !end || *end != '\0' || n < low || n > high) return false;
    out = static_cast<int32_t>(n);
    return true;
}

// "0x" and one to eight hexadecimal digits, or false.
bool readClassId(const char* text, uint32_t& out)
{
    if (!text || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || !text[2]) return false;
    uint32_t id = 0;
    int digits = 0;
    for (const char* p = text + 2; *p; ++p, ++digits) {
        const char c = *p;
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        // A ninth digit would push the top bits out of the 32-bit id, so it is refused first. For
        // "0x1F" the id goes 0, 1, then 1 * 16 + 15 = 31.
        if (v < 0 || digits >= 8) return false;
        id = id * 16u + static_cast<uint32_t>(v);
    }
    out = id;
    return true;
}

// A class the game can play as a wave: a registered, creatable kind of wave other than the base.
bool isWaveClass(const ClassRecord* record)
{
    return record && record->hasFactory() && record != Wave::staticClass() && record->isKindOf(Wave::staticClass());
}

// The value goes into the text as it is, never into a format.
UString ignored(const char* name, const char* value, const char16_t* why)
{
    return utf8ToWide(name) + u"=" + utf8ToWide(value) + u" " + why + u"; ignored.";
}

} // namespace

double TestSwitches::gameTimeFactor(bool bHeadless) const
{
    // Autoplay 1 gives 0.0, not 1.0, as does any value outside headless runs, so the result is not
    // a plain multiplier.
    return bHeadless && autoplay > 1 ? static_cast<double>(autoplay) : 0.0;
}

TestSwitches TestSwitches::read(const std::function<const char*(const char*)>& lookup,
                                const RuntimeClassManager* registry)
{
    TestSwitches s;
    if (!registry) registry = RuntimeClassManager::getInstance();

    if (const char* v = lookup("KZ5_AUTOPLAY"); v && *v) {
        if (!readNumber(v, 0, AUTOPLAY_MAX, s.autoplay))
            ZEQ_LOG(u"%s", ignored("KZ5_AUTOPLAY", v, u"is not a number from 0 to 10").c_str());
    }
    if (const char* v = lookup("KZ5_START_WAVE"); v && *v) {
        uint32_t id = 0;
        // The id form is tried first. A well-formed id that names no wave class is logged here and
        // never retried as a number; a plain "0" lacks the x and goes on to readNumber.
        if (readClassId(v, id)) {
            if (isWaveClass(registry->findClassId(id)))
                s.startWaveClassId = id;
            else
                ZEQ_LOG(u"%s", ignored("KZ5_START_WAVE", v, u"names no wave class").c_str());
        } else if (readNumber(v, 0, LAST_WAVE, s.startWave)) {
            // startWave is 0 by default too, so only this flag tells a requested wave 0 from no
            // request.
            s.bStartWaveNamed = true;
        } else {
            // The 119 is written out in the text, while the check uses LAST_WAVE; both must change
            // together.
            ZEQ_LOG(u"%s", ignored("KZ5_START_WAVE", v, u"is neither a wave from 0 to 119 nor a class id").c_str());
        }
    }
    if (const char* v = lookup("KZ5_STOP_AFTER_WAVE"); v && *v) {
        if (!readNumber(v, 0, LAST_WAVE, s.stopAfterWave))
            ZEQ_LOG(u"%s", ignored("KZ5_STOP_AFTER_WAVE", v, u"is not a wave from 0 to 119").c_str());
    }
    if (const char* v = lookup("KZ5_START_GAME"); v && *v) {
        if (std::strcmp(v, "solo") == 0)
            s.startGame = NetRole::GAME_LOCAL;
        else if (std::strcmp(v, "lan") == 0)
            s.startGame = NetRole::GAME_LAN;
        else
            ZEQ_LOG(u"%s", ignored("KZ5_START_GAME", v, u"is neither solo nor lan").c_str());
    }
    // The program has read the script before it got here; a bad one never starts the game.
    if (const char* v = lookup("KZ5_INPUT_SCRIPT"); v && *v) s.bLogScreens = true;
    return s;
}

UString TestSwitches::classNameOf(const ZeqBase& object)
{
    const char* mangled = typeid(object).name();
    int status = 0;
    // __cxa_demangle returns a malloc buffer, hence std::free as the deleter. If it fails, the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return utf8ToWide(status == 0 && plain ? plain.get() : mangled);
}

TestSwitches TestSwitches::fromEnvironment()
{
    return read([](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}
