// Defaults, loading with range checks, saving, the high-score table and key unbinding.
#include "game/session/GameConfiguration.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/Log.h"
#include "engine/core/text/GameRandom.h"
#include "engine/language/Language.h"
#include "game/session/TextFields.h"
#include "game/session/UserDataBlob.h"

#include <array>
#include <bit>
#include <cstring>
#include <ctime>
#include <vector>

// Keeps the player's settings and high scores in one fixed-size record whose memory image is also
// the file. Construction fills the record with defaults and then loads the file over them, so a
// missing or unusable file leaves the defaults standing; destruction writes the record back.
// readRecord repairs the incoming bytes in two stages: bools while they are still raw bytes, then
// text fields and numbers once they are in the record. Because the bytes are stored as they lie in
// memory, changing the record's layout changes the file format.
static_assert(std::endian::native == std::endian::little, "the record's bytes are the file format");

namespace
{

// A value read from the file that must lie in [minimum, maximum]; anything else is replaced by
// the default.
struct CheckedInt {
    const UChar* name;
    int32_t GameConfigurationRecord::*field;
    int32_t minimum;
    int32_t maximum;
    // Matches what setDefaults assigns to the same field; change both together, or a rejected
    // value and a fresh configuration will differ.
    int32_t fallback;
};

const CheckedInt CHECKED_INTS[] = {
    {u"detail", &GameConfigurationRecord::detail, 0, 1, 1},
    {u"maximumFps", &GameConfigurationRecord::maximumFps, 25, 125, 100},
    {u"soundQuality", &GameConfigurationRecord::soundQuality, 0, 2, 1},
    {u"soundVolume", &GameConfigurationRecord::soundVolume, 0, 24, 24},
    {u"musicVolume", &GameConfigurationRecord::musicVolume, 0, 24, 15},
    {u"sensitivity", &GameConfigurationRecord::sensitivity, 0, 4, 2},
    {u"touchSensitivity", &GameConfigurationRecord::touchSensitivity, 0, 4, 1},
    {u"controlMethod", &GameConfigurationRecord::controlMethod, 0, 1, 1},
    {u"firingMethod", &GameConfigurationRecord::firingMethod, 0, 3, 0},
    {u"connectionType", &GameConfigurationRecord::connectionType, 0, 3, 2},
    {u"maxPlayers", &GameConfigurationRecord::maxPlayers, 2, 4, 4},
    {u"searchRange", &GameConfigurationRecord::searchRange, 0, 2, 2},
    {u"countryIndex", &GameConfigurationRecord::countryIndex, 0, 240, 0},
    {u"chatKey", &GameConfigurationRecord::chatKey, 0, INPUT_CODE_COUNT - 1, 0x14},
    {u"mouseButtonFire", &GameConfigurationRecord::mouseButtonFire, 0, 2, 0},
    {u"mouseButtonAltFire", &GameConfigurationRecord::mouseButtonAltFire, 0, 2, 2},
    {u"mouseButtonMissile", &GameConfigurationRecord::mouseButtonMissile, 0, 2, 1},
};

// Default bindings, [action][player 1, player 2].
constexpr int32_t DEFAULT_KEYS[KEYACTION_COUNT][2] = {
    {0xCB, 0x1E}, // left: LEFT, A
    {0xCD, 0x20}, // right: RIGHT, D
    {0xC8, 0x11}, // up: UP, W
    {0xD0, 0x1F}, // down: DOWN, S
    {0x39, 0x2A}, // fire: SPACE, LSHIFT
    {0x32, 0x1D}, // alternative fire: M, LCONTROL
    {0x1C, 0x38}, // missile: RETURN, LMENU
};

constexpr int32_t MAX_DIFFICULTY = 2;
// Must stay within 65535, since the checked lag values are cast back to uint16_t.
constexpr int32_t MAX_SIMULATED_LAG_MS = 10000;

// Byte offsets rather than member pointers, because readRecord has to correct these bytes before
// they are read as bools. A new bool in the record needs an entry here.
constexpr size_t BOOL_OFFSETS[] = {
    offsetof(GameConfigurationRecord, bFullScreen),        offsetof(GameConfigurationRecord, bLetterbox),
    offsetof(GameConfigurationRecord, bBilinearFilter),    offsetof(GameConfigurationRecord, bVSync),
    offsetof(GameConfigurationRecord, bShowFps),           offsetof(GameConfigurationRecord, bInGameMusic),
    offsetof(GameConfigurationRecord, bMuteAudio),         offsetof(GameConfigurationRecord, bCheatKeys),
    offsetof(GameConfigurationRecord, bTutorial),          offsetof(GameConfigurationRecord, bAllowWingman),
    offsetof(GameConfigurationRecord, bSatelliteAutoFire), offsetof(GameConfigurationRecord, bCountrySelected),
    offsetof(GameConfigurationRecord, bNamePromptShown),
};

int64_t now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// A value outside the range is replaced, not clamped: a maximumFps of 200 becomes the fallback
// 100, not the maximum 125. Both bounds are themselves allowed.
int32_t checkRange(const UChar* name, int32_t value, int32_t minimum, int32_t maximum, int32_t fallback)
{
    if (value >= minimum && value <= maximum) return value;
    zeqLog(u"%s: %s %d is outside %d..%d, using %d.", GameConfiguration::getConfigFileName().c_str(), name, value,
           minimum, maximum, fallback);
    return fallback;
}

} // namespace

GameConfiguration::GameConfiguration() : folder(getUserDataFolder())
{
    construct();
}

GameConfiguration::GameConfiguration(const UString& folder) : folder(folder)
{
    construct();
}

void GameConfiguration::construct()
{
    std::memset(static_cast<void*>(static_cast<GameConfigurationRecord*>(this)), 0, RECORD_SIZE);
    int64_t stamp = now();
    for (HighScoreEntry& entry : highScores)
        entry.time = stamp;
    masterServer = SocketAddressIPv4();
    // Defaults go in first because load touches the record only when it gets a complete one.
    setDefaults();
    load();
}

GameConfiguration::~GameConfiguration()
{
    save();
}

UString GameConfiguration::getConfigFileName()
{
    return getGameName() + u".hst";
}

// Resets the whole record, not just the options: the key bindings, the installation id and the
// high-score table are lost too. The id stays 0 until load draws a new one.
void GameConfiguration::setDefaults()
{
    std::memset(static_cast<void*>(static_cast<GameConfigurationRecord*>(this)), 0, RECORD_SIZE);
    setTextField(tag, getGameName());
    setTextField(version, GAME_VERSION);
    installationId = 0;
    countryCode[0] = '-';
    countryCode[1] = '-';
    detail = 1;
    maximumFps = 100;
    bFullScreen = true;
    bLetterbox = true;
    bBilinearFilter = true;
    bVSync = false;
    bShowFps = false;
    soundQuality = 1;
    soundVolume = 24;
    musicVolume = 15;
    bInGameMusic = true;
    bMuteAudio = false;
    sensitivity = 2;
    touchSensitivity = 1;
    controlMethod = 1;
    firingMethod = 0;
    bCheatKeys = false;
    bTutorial = true;
    bAllowWingman = true;
    bSatelliteAutoFire = true;
    bCountrySelected = false;
    masterServer = SocketAddressIPv4();
    connectionType = 2;
    maxPlayers = 4;
    searchRange = 2;
    serverPort = 0;
    countryIndex = 0;
    location = V3(0.0f, 0.0f, -1.0f);
    // Copies as many bytes as keys holds, so the table must keep the same element type and
    // dimensions.
    std::memcpy(keys, DEFAULT_KEYS, sizeof keys);
    chatKey = 0x14;
    mouseButtonFire = 0;
    mouseButtonAltFire = 2;
    mouseButtonMissile = 1;
    bNamePromptShown = true;
    resetHighScores();
}

void GameConfiguration::load()
{
    std::vector<uint8_t> bytes;
    if (loadUserDataBlob(folder, getConfigFileName(), RECORD_SIZE, bytes, u"high scores and game settings"))
        readRecord(bytes.data(), bytes.size());
    // Runs after the read, so it covers both a first start and a file that holds 0. An id already
    // in the file is kept.
    if (installationId == 0) {
        uint32_t low = gameRandom.next();
        uint32_t high = gameRandom.next();
        // Joins two draws, the second moved up 16 bits: low 0x3456 and high 0x0012 give
        // 0x00123456.
        installationId = (high << 16) | low;
    }
}

bool GameConfiguration::save() const
{
    return saveUserDataBlob(folder, getConfigFileName(), recordBytes(), RECORD_SIZE);
}

// Returns false, with the record untouched, for null bytes or a size other than exactly
// RECORD_SIZE. Otherwise single bad values are repaired and the rest of the record is kept.
bool GameConfiguration::readRecord(const uint8_t* bytes, size_t size)
{
    if (!bytes || size != static_cast<size_t>(RECORD_SIZE)) return false;
    std::array<uint8_t, RECORD_SIZE> copy;
    std::memcpy(copy.data(), bytes, copy.size());
    // A bool may only hold 0 or 1.
    for (size_t offset : BOOL_OFFSETS)
        copy[offset] = copy[offset] != 0;
    for (int i = 0; i < HIGHSCORE_COUNT; ++i) {
        // The flag's place in entry i: the start of the table, plus i whole entries, plus the
        // flag's offset within an entry.
        size_t offset = offsetof(GameConfigurationRecord, highScores) + i * sizeof(HighScoreEntry) +
                        offsetof(HighScoreEntry, bCheated);
        copy[offset] = copy[offset] != 0;
    }
    std::memcpy(static_cast<void*>(static_cast<GameConfigurationRecord*>(this)), copy.data(), copy.size());

    // Text from the file may lack its terminator, so each field is closed before anything reads it
    // as a string.
    terminateTextField(tag);
    terminateTextField(version);
    terminateTextField(networkText);
    for (const CheckedInt& check : CHECKED_INTS)
        this->*check.field = checkRange(check.name, this->*check.field, check.minimum, check.maximum, check.fallback);
    // The check works on int32_t; its result lies in 0..100, so the cast back to a byte loses
    // nothing. A stored 130 becomes 0.
    simulatedLossPercent = static_cast<uint8_t>(checkRange(u"simulatedLossPercent", simulatedLossPercent, 0, 100, 0));
    simulatedDuplicationPercent =
        static_cast<uint8_t>(checkRange(u"simulatedDuplicationPercent", simulatedDuplicationPercent, 0, 100, 0));
    simulatedLagMs = static_cast<uint16_t>(checkRange(u"simulatedLagMs", simulatedLagMs, 0, MAX_SIMULATED_LAG_MS, 0));
    simulatedLagSpreadMs =
        static_cast<uint16_t>(checkRange(u"simulatedLagSpreadMs", simulatedLagSpreadMs, 0, MAX_SIMULATED_LAG_MS, 0));
    // A rejected code falls back to the default for the same action and player. 0 passes the
    // check, since unbindKey stores it for a key that is not bound.
    for (int action = 0; action < KEYACTION_COUNT; ++action) {
        for (int player = 0; player < 2; ++player)
            keys[action][player] =
                checkRange(u"key", keys[action][player], 0, INPUT_CODE_COUNT - 1, DEFAULT_KEYS[action][player]);
    }
    for (HighScoreEntry& entry : highScores) {
        terminateTextField(entry.name);
        entry.difficulty = checkRange(u"high-score difficulty", entry.difficulty, 0, MAX_DIFFICULTY, 0);
    }
    return true;
}

// Fills the table from the highest score down, 100000 at wave 10, then 90000 at wave 9, which is
// the order insertHighScore searches by.
void GameConfiguration::resetHighScores()
{
    int64_t stamp = now();
    for (int i = 0; i < HIGHSCORE_COUNT; ++i) {
        HighScoreEntry& entry = highScores[i];
        entry.bCheated = false;
        setTextField(entry.name, UString());
        entry.score = 100000 - 10000 * i;
        entry.wave = 10 - i;
        entry.difficulty = 0;
        entry.time = stamp;
    }
}

// Returns the index of the new entry, or -1 with the table unchanged when no listed score is
// lower. An equal score goes below the older one: in the default table 90000 takes index 2, and
// 80000 moves to index 3.
int GameConfiguration::insertHighScore(int score, int wave, int difficulty, bool bNoCheats, const UString& name)
{
    int place = 0;
    while (place < HIGHSCORE_COUNT && highScores[place].score >= score)
        ++place;
    if (place == HIGHSCORE_COUNT) return -1;
    // Moves entries down from the end, dropping the last. Going the other way would copy the entry
    // at place over all those below it.
    for (int i = HIGHSCORE_COUNT - 1; i > place; --i)
        highScores[i] = highScores[i - 1];
    // The slot still holds its former entry, so every field has to be written anew.
    HighScoreEntry& entry = highScores[place];
    std::memset(&entry, 0, 16);
    setTextField(entry.name, name);
    entry.score = score;
    entry.wave = wave;
    entry.difficulty = difficulty;
    entry.reserved = 0;
    entry.time = now();
    // The parameter has the opposite sense of the stored flag.
    entry.bCheated = !bNoCheats;
    return place;
}

// Clears the code wherever it is bound, for both players and for chat, by storing 0. When a key is
// being reassigned, call this before storing the new binding, or that binding is cleared as well.
void GameConfiguration::unbindKey(int keyCode)
{
    for (auto& action : keys) {
        for (int32_t& key : action) {
            if (key == keyCode) key = 0;
        }
    }
    if (chatKey == keyCode) chatKey = 0;
}
