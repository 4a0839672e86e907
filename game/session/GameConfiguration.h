// The game's persistent settings: options of every options screen, the key bindings of two
// local players, matchmaking settings and the ten best scores. The record's bytes are the file
// format: "KZ5.hst" in the data folder holds exactly these 3288 bytes as a checked blob.
// Integers are little-endian, bools one byte, texts zero-terminated UTF-8 in fixed fields.
//
//   offset  size  field                 offset  size  field
//   0       32    tag "KZ5"             3096    4     bCheatKeys bTutorial bAllowWingman
//   32      16    version "0.01BETA"                  bSatelliteAutoFire
//   48      32    reserved              3100    32    networkText
//   80      4     installationId (u32)  3132    1     bCountrySelected (+3 reserved)
//   84      2     countryCode           3136    16    masterServer (IPv4 socket address)
//   86      2     reserved              3152    4     connectionType
//   88      2960  highScores (10 x 296) 3156    4     maxPlayers
//   3048    4     detail                3160    4     searchRange
//   3052    4     maximumFps            3164    2     serverPort (u16, +2 reserved)
//   3056    5     bFullScreen bLetterbox bBilinearFilter bVSync bShowFps (+3 reserved)
//   3064    4     soundQuality          3168    4     countryIndex
//   3068    4     soundVolume           3172    12    location (V3)
//   3072    4     musicVolume           3184    56    keys [7 actions][2 players]
//   3076    2     bInGameMusic bMuteAudio (+2)        3240 4 chatKey
//   3080    4     sensitivity           3244    12    mouse buttons: fire, alt fire, missile
//   3084    4     touchSensitivity      3256    12    reserved
//   3088    4     controlMethod         3256    1     simulatedLossPercent
//   3092    4     firingMethod          3257    1     simulatedDuplicationPercent
//                                       3258    2     simulatedLagMs (u16)
//                                       3260    2     simulatedLagSpreadMs (u16, +6 reserved)
//                                       3268    1     bNamePromptShown (+19 reserved)
//
// High-score entry (296 bytes): bCheated 1, zero 15, name 256, score 4, wave 4, difficulty 4,
// zero 4, time (i64 seconds since 1970) 8.
#pragma once

#include "engine/core/stream/Packet.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"

#include <cstddef>
#include <cstdint>

inline constexpr int32_t HIGHSCORE_COUNT = 10;

struct HighScoreEntry {
    bool bCheated;
    uint8_t zero[15];
    char name[256];
    int32_t score;
    // Global wave reached, counted from 1; 121 means the game was won.
    int32_t wave;
    int32_t difficulty;
    int32_t reserved;
    int64_t time;
};
static_assert(sizeof(HighScoreEntry) == 296);

// The order of the seven bound actions in `keys`.
enum KeyAction : int32_t {
    KEYACTION_LEFT = 0,
    KEYACTION_RIGHT = 1,
    KEYACTION_UP = 2,
    KEYACTION_DOWN = 3,
    KEYACTION_FIRE = 4,
    KEYACTION_ALTFIRE = 5,
    KEYACTION_MISSILE = 6,
    KEYACTION_COUNT = 7,
};

// The bytes of the file, field by field. Members are public: the options screens edit them in
// place and the game reads them by name.
struct GameConfigurationRecord {
    char tag[32];
    char version[16];
    uint8_t reserved0[32];
    uint32_t installationId;
    char countryCode[2];
    uint8_t reserved1[2];
    HighScoreEntry highScores[HIGHSCORE_COUNT];
    int32_t detail;
    int32_t maximumFps;
    bool bFullScreen;
    bool bLetterbox;
    bool bBilinearFilter;
    bool bVSync;
    bool bShowFps;
    uint8_t reserved2[3];
    int32_t soundQuality;
    int32_t soundVolume;
    int32_t musicVolume;
    bool bInGameMusic;
    bool bMuteAudio;
    uint8_t reserved3[2];
    int32_t sensitivity;
    int32_t touchSensitivity;
    int32_t controlMethod;
    int32_t firingMethod;
    bool bCheatKeys;
    bool bTutorial;
    bool bAllowWingman;
    bool bSatelliteAutoFire;
    char networkText[32];
    bool bCountrySelected;
    uint8_t reserved4[3];
    SocketAddressIPv4 masterServer;
    int32_t connectionType;
    int32_t maxPlayers;
    int32_t searchRange;
    uint16_t serverPort;
    uint8_t reserved5[2];
    int32_t countryIndex;
    V3 location;
    // keys[action][player], DirectInput-style input codes; 0 is unbound.
    int32_t keys[KEYACTION_COUNT][2];
    int32_t chatKey;
    // 0 left, 1 right, 2 middle.
    int32_t mouseButtonFire;
    int32_t mouseButtonAltFire;
    int32_t mouseButtonMissile;
    // A poor network for tests of real processes; no screen shows them and the defaults are 0.
    // Every connection the game opens loses and duplicates this share of what it receives (0 to
    // 100 %), and holds each datagram back by the lag and up to the spread more (0 to 10,000 ms).
    uint8_t simulatedLossPercent;
    uint8_t simulatedDuplicationPercent;
    uint16_t simulatedLagMs;
    uint16_t simulatedLagSpreadMs;
    uint8_t reserved6[6];
    bool bNamePromptShown;
    uint8_t reserved7[19];
};
static_assert(sizeof(GameConfigurationRecord) == 3288);
static_assert(offsetof(GameConfigurationRecord, installationId) == 80);
static_assert(offsetof(GameConfigurationRecord, highScores) == 88);
static_assert(offsetof(GameConfigurationRecord, detail) == 3048);
static_assert(offsetof(GameConfigurationRecord, soundQuality) == 3064);
static_assert(offsetof(GameConfigurationRecord, sensitivity) == 3080);
static_assert(offsetof(GameConfigurationRecord, bCheatKeys) == 3096);
static_assert(offsetof(GameConfigurationRecord, networkText) == 3100);
static_assert(offsetof(GameConfigurationRecord, masterServer) == 3136);
static_assert(offsetof(GameConfigurationRecord, serverPort) == 3164);
static_assert(offsetof(GameConfigurationRecord, location) == 3172);
static_assert(offsetof(GameConfigurationRecord, keys) == 3184);
static_assert(offsetof(GameConfigurationRecord, chatKey) == 3240);
static_assert(offsetof(GameConfigurationRecord, simulatedLossPercent) == 3256);
static_assert(offsetof(GameConfigurationRecord, simulatedLagMs) == 3258);
static_assert(offsetof(GameConfigurationRecord, bNamePromptShown) == 3268);

class GameConfiguration : public GameConfigurationRecord
{
public:
    static constexpr int32_t RECORD_SIZE = sizeof(GameConfigurationRecord);

    // Defaults, then the file in the data folder.
    GameConfiguration();
    // The same with the file in `folder` (tests, tools).
    explicit GameConfiguration(const UString& folder);
    // Saves.
    ~GameConfiguration();
    GameConfiguration(const GameConfiguration&) = delete;
    GameConfiguration& operator=(const GameConfiguration&) = delete;

    // Every byte zero, then every default and a fresh high-score table.
    void setDefaults();
    // Replaces the record with the file's when it is valid and of the right size; then draws an
    // installation id if there is none yet.
    void load();
    bool save() const;
    static UString getConfigFileName();

    // Takes `size` bytes read from outside as the record: false (record unchanged) for another
    // size; otherwise the bytes are taken and every value that indexes a table or names an
    // input code is brought back into range, a bad one to its default with one log line.
    bool readRecord(const uint8_t* bytes, size_t size);
    const uint8_t* recordBytes() const
    {
        return reinterpret_cast<const uint8_t*>(static_cast<const GameConfigurationRecord*>(this));
    }

    void resetHighScores();
    // The place 0..9 the score takes, or -1 when it does not beat the tenth.
    int insertHighScore(int score, int wave, int difficulty, bool bNoCheats, const UString& name);
    // Clears every key slot (both players, all actions, chat) that holds the code.
    void unbindKey(int keyCode);

    UString folder;

private:
    void construct();
};
