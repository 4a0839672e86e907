// A profile's values, its range checks, and its two saved games.
//
// Saved-game file (no header, no length field):
//   offset  size  content
//   0       16    MD5 of the 4-byte little-endian SAVEGAME_DIGEST_KEY followed by the payload
//   16      rest  payload: the object packet's bytes as written
#include "game/session/ProfileData.h"

#include "engine/core/files/FileStream.h"
#include "engine/core/files/UserDataFile.h"
#include "engine/core/stream/Crc32.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/PlatformUtils.h"
#include "engine/core/text/GameRandom.h"
#include "engine/core/text/Md5.h"
#include "engine/core/text/ReceivedText.h"
#include "game/session/TextFields.h"

#include <cstring>

namespace
{

// Mixed into every saved game's digest, so that the digest matches only files written by this
// program. Catches accidents, not forgery.
constexpr uint32_t SAVEGAME_DIGEST_KEY = 0x4B5A3553u;
// Gives a profile its starting values, repairs a record read from disk, and writes and reads its
// saved games. Saving seals the packet's bytes behind a digest, writes the file and only then sets
// the flag for that kind. Loading runs the other way: flag, file, size and digest checks, packet,
// then the caller's reader. Both file names are built from profileId, so a profile finds its games
// only while that id stays the same.
constexpr int32_t SAVEGAME_DIGEST_BYTES = 16;

// A value that indexes a table: outside [minimum, maximum] it becomes the new-profile value.
struct CheckedInt {
    const UChar* name;
    // A pointer to member lets one loop in sanitize check fields that have nothing else in common.
    int32_t ProfileData::*field;
    int32_t minimum;
    int32_t maximum;
    int32_t fallback;
};

// Weapon power has no upper limit; below 0 it selects no fire pattern.
constexpr int32_t MAX_POWER_LEVEL = 0x7fffffff;

// The fallbacks repeat what reset and SHIP_LOOK_DEFAULTS give a new profile, so a change there
// belongs here too. They need not be the minimum: a wingPaintJob of 7 becomes 2, not 0.
const CheckedInt CHECKED_INTS[] = {
    {u"difficulty", &ProfileData::difficulty, 0, DIFFICULTY_COUNT - 1, 0},
    {u"powerLevel", &ProfileData::powerLevel, 0, MAX_POWER_LEVEL, 0},
    {u"fuselagePaintJob", &ProfileData::fuselagePaintJob, 0, 3, 1},
    {u"podsPaintJob", &ProfileData::podsPaintJob, 0, 2, 0},
    {u"wingPaintJob", &ProfileData::wingPaintJob, 0, 3, 2},
    {u"specular", &ProfileData::specular, 0, 4, 2},
    {u"paintOpacity", &ProfileData::paintOpacity, 0, 4, 3},
};

// A bool may only hold 0 or 1; the byte is fixed before the bool is ever read.
void normalizeBool(bool& value)
{
    // Reading a bool whose byte is neither 0 nor 1 is undefined behaviour, so the test is made on
    // the raw byte. A byte of 7 becomes 1.
    auto* byte = reinterpret_cast<uint8_t*>(&value);
    *byte = *byte != 0;
}

// INVALID means the size rules out a saved game, CORRUPTED that the digest differs.
// loadSavegamePacket gives each its own log line and reason.
enum class SavegameCheck { VALID, INVALID, CORRUPTED };

SavegameCheck checkSavegame(const uint8_t* bytes, size_t size)
{
    // The lower bound has to come before the subtraction below, which is unsigned and would wrap
    // for a short file. 15 bytes are INVALID; 16 pass as a digest with an empty payload.
    if (!bytes || size < static_cast<size_t>(SAVEGAME_DIGEST_BYTES) ||
        size > static_cast<size_t>(SAVEGAME_DIGEST_BYTES) + ProfileData::MAX_SAVEGAME_BYTES)
        return SavegameCheck::INVALID;
    uint8_t digest[SAVEGAME_DIGEST_BYTES];
    md5DigestPrefixed(SAVEGAME_DIGEST_KEY, bytes + SAVEGAME_DIGEST_BYTES,
                      static_cast<long>(size - SAVEGAME_DIGEST_BYTES), digest);
    return md5Equal(digest, bytes) ? SavegameCheck::VALID : SavegameCheck::CORRUPTED;
}

// Call this only after checkSavegame returned VALID: that guarantees the 16 bytes skipped here and
// a payload length that fits in int32_t.
std::unique_ptr<ObjectPacket> makeSavegamePacket(const uint8_t* bytes, size_t size)
{
    return std::make_unique<ObjectPacket>(0, bytes + SAVEGAME_DIGEST_BYTES,
                                          static_cast<int32_t>(size - SAVEGAME_DIGEST_BYTES));
}

} // namespace

ProfileData::ProfileData()
{
    // The record is saved byte for byte, so all of it is zeroed before reset fills it in field by
    // field.
    makeFree();
    reset();
}

void ProfileData::makeFree()
{
    std::memset(static_cast<void*>(this), 0, sizeof(ProfileData));
}

void ProfileData::reset()
{
    std::memset(name, 0, sizeof name);
    // Two draws make one id: 0x1234 and then 0xABCD give 0xABCD1234. Each reset therefore moves
    // gameRandom on by two steps.
    uint32_t low = gameRandom.next();
    uint32_t high = gameRandom.next();
    profileId = (high << 16) | low;
    std::string tag = wideToUtf8(getGameName());
    tagChecksum = crc32(tag.data(), tag.size());
    careerStatistics.clear();
    for (GameStatistics& statistics : waveStatistics)
        statistics.clear();
    // The block is zeroed before the counter is set, here and for the medals. The other way round
    // would wipe out what set stored.
    std::memset(static_cast<void*>(&keyCount), 0, sizeof keyCount);
    keyCount.counter.set(0);
    for (MaskedCounterBlock& medal : medals) {
        std::memset(static_cast<void*>(&medal), 0, sizeof medal);
        medal.counter.set(0);
    }
    std::memset(unlocked, 0, sizeof unlocked);
    std::memset(unlockableOn, 0, sizeof unlockableOn);
    difficulty = 0;
    bSavedWave = false;
    bSavedPlanet = false;
    std::memset(reserved0, 0, sizeof reserved0);
    livesRecord = 0;
    powerLevel = 0;
    setShipLookDefaults();
    std::memset(reserved1, 0, sizeof reserved1);
}

void ProfileData::getShipLook(uint32_t words[SHIP_LOOK_WORDS]) const
{
    const uint32_t own[SHIP_LOOK_WORDS] = {bodyColour,
                                           cockpitColour,
                                           static_cast<uint32_t>(fuselagePaintJob),
                                           fuselageColour,
                                           static_cast<uint32_t>(podsPaintJob),
                                           podsColour,
                                           static_cast<uint32_t>(wingPaintJob),
                                           wingColour,
                                           exhaustColour1,
                                           exhaustColour2,
                                           static_cast<uint32_t>(specular),
                                           static_cast<uint32_t>(paintOpacity)};
    // The choice is all or nothing. One nonzero word keeps all twelve as they are, zeros included,
    // so a chosen look is never mixed with defaults.
    bool bChosen = false;
    for (uint32_t word : own)
        bChosen = bChosen || word != 0;
    for (int i = 0; i < SHIP_LOOK_WORDS; ++i)
        words[i] = bChosen ? own[i] : SHIP_LOOK_DEFAULTS[i];
}

void ProfileData::setShipLookDefaults()
{
    // The indexes follow the word order that getShipLook writes. Both lists and SHIP_LOOK_DEFAULTS
    // must change together, or a colour would land in a paint job.
    const uint32_t* d = SHIP_LOOK_DEFAULTS;
    bodyColour = d[0];
    cockpitColour = d[1];
    fuselagePaintJob = static_cast<int32_t>(d[2]);
    fuselageColour = d[3];
    podsPaintJob = static_cast<int32_t>(d[4]);
    podsColour = d[5];
    wingPaintJob = static_cast<int32_t>(d[6]);
    wingColour = d[7];
    exhaustColour1 = d[8];
    exhaustColour2 = d[9];
    specular = static_cast<int32_t>(d[10]);
    paintOpacity = static_cast<int32_t>(d[11]);
}

UString ProfileData::getName() const
{
    // The profiles file is outside input: a name in it is shown and logged as plain text.
    return stripControlCharacters(getTextField(name));
}

void ProfileData::setName(const UString& text)
{
    setTextField(name, text);
}

void ProfileData::sanitize(int slot)
{
    // The name comes first because getName and isFree take it as zero-terminated text, and the
    // record may hold 256 bytes without a zero.
    terminateTextField(name);
    for (bool& flag : unlocked)
        normalizeBool(flag);
    normalizeBool(bSavedWave);
    normalizeBool(bSavedPlanet);
    for (const CheckedInt& check : CHECKED_INTS) {
        // Values inside the range are left alone, both ends included. Colours, livesRecord and
        // unlockableOn are not in the table and stay as read.
        int32_t value = this->*check.field;
        if (value >= check.minimum && value <= check.maximum) continue;
        zeqLog(u"%s: profile %d's %s %d is outside %d..%d, using %d.", getProfilesFileName().c_str(), slot, check.name,
               value, check.minimum, check.maximum, check.fallback);
        this->*check.field = check.fallback;
    }
}

UString ProfileData::getProfilesFileName()
{
    return getGameName() + u".pro";
}

UString ProfileData::getProfilesFilePath()
{
    return getUserDataFolder() + getProfilesFileName();
}

// An id of 0x2A with the path "x.pro" gives "x.pro.W0000002a" for the wave game and
// "x.pro.P0000002a" for the planet game. Renaming the profile does not affect either.
UString ProfileData::getSavegameFile(int kind, const UString& profilesFilePath) const
{
    if (kind == SAVEGAME_WAVE) return formatString(u"%s.W%08x", profilesFilePath.c_str(), profileId);
    if (kind == SAVEGAME_PLANET) return formatString(u"%s.P%08x", profilesFilePath.c_str(), profileId);
    ZEQ_ERROR(u"Should not be here.");
}

std::vector<uint8_t> ProfileData::sealSavegame(const uint8_t* payload, size_t size)
{
    // The digest is computed from the payload already in place and written to the 16 bytes in
    // front of it, so a payload of 100 bytes makes a file of 116. An empty payload skips the copy,
    // and its pointer is not used.
    std::vector<uint8_t> file(SAVEGAME_DIGEST_BYTES + size);
    if (size > 0) std::memcpy(file.data() + SAVEGAME_DIGEST_BYTES, payload, size);
    md5DigestPrefixed(SAVEGAME_DIGEST_KEY, file.data() + SAVEGAME_DIGEST_BYTES, static_cast<long>(size), file.data());
    return file;
}

bool ProfileData::saveSavegamePacket(int kind, const Packet& packet, const UString& profilesFilePath)
{
    UString path = getSavegameFile(kind, profilesFilePath);
    std::vector<uint8_t> file = sealSavegame(packet.data(), static_cast<size_t>(packet.getLength()));
    // A failed write leaves the flag as it was. A successful one changes it only in memory; it
    // reaches the disk when the profiles record is next saved.
    if (!writeUserFile(path, file.data(), file.size())) return false;
    (kind == SAVEGAME_WAVE ? bSavedWave : bSavedPlanet) = true;
    return true;
}

// Unlike loadSavegamePacket, this looks at no flag and neither logs nor moves a file: bytes that
// fail a check just give null.
std::unique_ptr<ObjectPacket> ProfileData::parseSavegame(const uint8_t* bytes, size_t size)
{
    if (checkSavegame(bytes, size) != SavegameCheck::VALID) return nullptr;
    return makeSavegamePacket(bytes, size);
}

std::unique_ptr<ObjectPacket> ProfileData::loadSavegamePacket(int kind)
{
    return loadSavegamePacket(kind, getProfilesFilePath());
}

std::unique_ptr<ObjectPacket> ProfileData::loadSavegamePacket(int kind, const UString& profilesFilePath)
{
    // Building the path first lets getSavegameFile catch an unknown kind before the flag is
    // chosen, where everything but SAVEGAME_WAVE counts as planet.
    UString path = getSavegameFile(kind, profilesFilePath);
    bool bMarked = kind == SAVEGAME_WAVE ? bSavedWave : bSavedPlanet;
    if (!bMarked) return nullptr;
    // The limit is the largest size checkSavegame accepts, digest included: 16 + 16777216 bytes.
    UserFileLoad load = loadUserFile(path, SAVEGAME_DIGEST_BYTES + MAX_SAVEGAME_BYTES, u"saved game");
    if (load.result != UserFileResult::LOADED) return nullptr;
    ZEQ_LOG(u"Found saved game. Loading...");
    std::vector<uint8_t>& bytes = load.bytes;
    SavegameCheck check = checkSavegame(bytes.data(), bytes.size());
    if (check == SavegameCheck::INVALID) {
        ZEQ_LOG(u"Invalid saved game. Discarding.");
        keepDamagedUserFile(path, u"saved game", u"it is too short to be one");
        return nullptr;
    }
    if (check == SavegameCheck::CORRUPTED) {
        ZEQ_LOG(u"Corrupted saved game. Discarding.");
        keepDamagedUserFile(path, u"saved game", u"the digest does not match");
        return nullptr;
    }
    ZEQ_LOG(u"Done.");
    return makeSavegamePacket(bytes.data(), bytes.size());
}

bool ProfileData::readSavegame(int kind, const std::function<bool(ObjectPacket&)>& reader,
                               const UString& profilesFilePath)
{
    std::unique_ptr<ObjectPacket> packet = loadSavegamePacket(kind, profilesFilePath);
    if (!packet) return false;
    // Both tests are needed: a reader may return true although a read failed on the way, and it
    // may reject values that were read without error.
    if (reader(*packet) && !packet->hasReadError()) return true;
    ZEQ_LOG(u"Corrupted saved game. Discarding.");
    keepUnreadableSavegame(kind, profilesFilePath);
    return false;
}

void ProfileData::keepUnreadableSavegame(int kind, const UString& profilesFilePath)
{
    // The path is built again from profileId, so the id must not have changed since the load.
    keepDamagedUserFile(getSavegameFile(kind, profilesFilePath), u"saved game", u"its objects cannot be read");
    // Nothing is left to continue: the hub must not offer it.
    (kind == SAVEGAME_WAVE ? bSavedWave : bSavedPlanet) = false;
}
