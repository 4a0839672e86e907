// One player profile: name, the id that names the saved games, career statistics as a whole and
// per difficulty and wave, medals, keys, unlockables, the chosen difficulty, what carries over
// between games and the ship's customization. Ten of these records, as they are in memory, make
// up the profiles file (see ProfileManager.h). Offsets within the 112952-byte record:
//
//   offset  size    field
//   0       256     name (UTF-8, zero-terminated; empty = free slot)
//   256     4       profileId (u32)
//   260     4       tagChecksum: CRC-32 of the product tag's UTF-8 bytes
//   264     280     careerStatistics
//   544     101640  waveStatistics[3 difficulties x 121 waves]
//   102184  264     keyCount (masked counter block)
//   102448  10296   medals[3 difficulties x 13] (masked counter blocks)
//   112744  28      unlocked (bytes)
//   112772  112     unlockableOn (ints)
//   112884  4       difficulty
//   112888  4       bSavedWave, bSavedPlanet, 2 reserved
//   112892  8       livesRecord, powerLevel
//   112900  48      bodyColour cockpitColour fuselagePaintJob fuselageColour podsPaintJob
//                   podsColour wingPaintJob wingColour exhaustColour1 exhaustColour2
//                   specular paintOpacity
//   112948  4       reserved
#pragma once

#include "engine/core/text/SecureInt.h"
#include "engine/core/text/UString.h"
#include "game/session/GameStatistics.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ObjectPacket;
class Packet;

inline constexpr int32_t DIFFICULTY_COUNT = 3;
// Global waves 0..119, and 120 for a won game.
inline constexpr int32_t STATISTICS_WAVE_COUNT = 121;
inline constexpr int32_t MEDAL_COUNT = 13;
inline constexpr int32_t UNLOCKABLE_COUNT = 28;

// The ship's customization is twelve words, bodyColour to paintOpacity in record order. A new
// profile starts with this look.
inline constexpr int32_t SHIP_LOOK_WORDS = 12;
inline constexpr uint32_t SHIP_LOOK_DEFAULTS[SHIP_LOOK_WORDS] = {
    0xFF8A8883u, 0xFFD4B176u, 1, 0xFF3474B2u, 0, 0xFF3474B2u, 2, 0xFF3474B2u, 0xFF0000FFu, 0xFF007FFFu, 2, 3};

// Saved-game kinds.
inline constexpr int32_t SAVEGAME_WAVE = 0;
inline constexpr int32_t SAVEGAME_PLANET = 1;

// A masked counter in a block of its own; the words after the counter are kept zero.
struct MaskedCounterBlock {
    SecureInt counter;
    uint8_t padding[256];
};
static_assert(sizeof(MaskedCounterBlock) == 264);

struct ProfileData {
    char name[256];
    uint32_t profileId;
    uint32_t tagChecksum;
    GameStatistics careerStatistics;
    // Index difficulty * STATISTICS_WAVE_COUNT + global wave.
    GameStatistics waveStatistics[DIFFICULTY_COUNT * STATISTICS_WAVE_COUNT];
    MaskedCounterBlock keyCount;
    // Index difficulty * MEDAL_COUNT + medal.
    MaskedCounterBlock medals[DIFFICULTY_COUNT * MEDAL_COUNT];
    bool unlocked[UNLOCKABLE_COUNT];
    int32_t unlockableOn[UNLOCKABLE_COUNT];
    int32_t difficulty;
    bool bSavedWave;
    bool bSavedPlanet;
    uint8_t reserved0[2];
    int32_t livesRecord;
    int32_t powerLevel;
    uint32_t bodyColour;
    uint32_t cockpitColour;
    int32_t fuselagePaintJob;
    uint32_t fuselageColour;
    int32_t podsPaintJob;
    uint32_t podsColour;
    int32_t wingPaintJob;
    uint32_t wingColour;
    uint32_t exhaustColour1;
    uint32_t exhaustColour2;
    int32_t specular;
    int32_t paintOpacity;
    uint8_t reserved1[4];

    // Cleared, then the values of a new profile.
    ProfileData();
    // The values of a new profile: a fresh id from the game's local generator, the tag's
    // checksum, cleared statistics and counters, the default ship.
    void reset();
    // Every byte zero: a free slot.
    void makeFree();
    bool isFree() const { return name[0] == '\0'; }
    UString getName() const;
    void setName(const UString& text);

    // The ship's customization in record order. Twelve zero words (a free slot played without a
    // profile is all zero) are a look never chosen, not an invisible ship: they give the
    // new-profile look. Any chosen look has an opaque hull, so it is never all zero.
    void getShipLook(uint32_t words[SHIP_LOOK_WORDS]) const;
    // Writes the new-profile look.
    void setShipLookDefaults();

    // Brings every value that indexes a table back into range (a bad one to its new-profile
    // value, with one log line naming the slot) and terminates the name. For records read from
    // outside.
    void sanitize(int slot);

    static UString getProfilesFileName();
    static UString getProfilesFilePath();

    // Saved games: the profiles file path + ".W" or ".P" + the id as 8 hex digits. Any other
    // kind is fatal.
    UString getSavegameFile(int kind) const { return getSavegameFile(kind, getProfilesFilePath()); }
    UString getSavegameFile(int kind, const UString& profilesFilePath) const;
    // Writes the digest and the packet's written bytes through a temporary file and a rename,
    // then marks that kind as saved. False (nothing marked) when the file cannot be written.
    bool saveSavegamePacket(int kind, const Packet& packet)
    {
        return saveSavegamePacket(kind, packet, getProfilesFilePath());
    }
    bool saveSavegamePacket(int kind, const Packet& packet, const UString& profilesFilePath);
    // The saved game of that kind ready to read, or null: when none is marked, none is on disk,
    // or the file is too short, too long or fails its digest (each logged).
    std::unique_ptr<ObjectPacket> loadSavegamePacket(int kind);
    std::unique_ptr<ObjectPacket> loadSavegamePacket(int kind, const UString& profilesFilePath);
    // Loads the saved game and hands it to `reader`, which reads it with checked reads. When the
    // reader returns false or the packet's read error is set, the saved game is discarded with
    // "Corrupted saved game. Discarding." and kept aside, and false is returned: the caller starts
    // a new game.
    bool readSavegame(int kind, const std::function<bool(ObjectPacket&)>& reader)
    {
        return readSavegame(kind, reader, getProfilesFilePath());
    }
    bool readSavegame(int kind, const std::function<bool(ObjectPacket&)>& reader, const UString& profilesFilePath);
    // The saved game of that kind passed its digest but its contents do not read: the file is kept
    // aside as damaged, the player told, and the kind no longer marked as saved.
    void keepUnreadableSavegame(int kind) { keepUnreadableSavegame(kind, getProfilesFilePath()); }
    void keepUnreadableSavegame(int kind, const UString& profilesFilePath);

    // The checks of a saved game's bytes (at least the digest, then a bounded payload), for a
    // file already in memory.
    static std::unique_ptr<ObjectPacket> parseSavegame(const uint8_t* bytes, size_t size);
    // A saved game's whole file for the payload.
    static std::vector<uint8_t> sealSavegame(const uint8_t* payload, size_t size);
    // Larger saved games are refused before they are read.
    static constexpr int32_t MAX_SAVEGAME_BYTES = 16 << 20;
};
static_assert(sizeof(ProfileData) == 112952);
static_assert(offsetof(ProfileData, profileId) == 256);
static_assert(offsetof(ProfileData, careerStatistics) == 264);
static_assert(offsetof(ProfileData, waveStatistics) == 544);
static_assert(offsetof(ProfileData, keyCount) == 102184);
static_assert(offsetof(ProfileData, medals) == 102448);
static_assert(offsetof(ProfileData, unlocked) == 112744);
static_assert(offsetof(ProfileData, unlockableOn) == 112772);
static_assert(offsetof(ProfileData, difficulty) == 112884);
static_assert(offsetof(ProfileData, bSavedWave) == 112888);
static_assert(offsetof(ProfileData, livesRecord) == 112892);
static_assert(offsetof(ProfileData, bodyColour) == 112900);
static_assert(offsetof(ProfileData, paintOpacity) == 112944);
