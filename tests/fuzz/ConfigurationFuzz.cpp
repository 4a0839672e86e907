// Fuzz target "configuration": the configuration record read back from the data folder. The
// input becomes the record's 3288 bytes (repeated or cut to fit); every value that indexes a
// table must come out in range, every bool 0 or 1 and every text terminated, and the high-score
// table must still take new entries.
#include "FuzzTarget.h"

#include "engine/language/Language.h"
#include "game/session/GameConfiguration.h"
#include "game/session/TextFields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void fail(const char* what)
{
    std::fprintf(stderr, "configuration fuzz: %s\n", what);
    std::abort();
}

// One object for every run: its folder does not exist, so it neither reads nor writes a file.
GameConfiguration& configuration()
{
    static GameConfiguration* config = new GameConfiguration(u"/nonexistent-kz5-fuzz");
    return *config;
}

void seedConfiguration(std::vector<fuzz::Input>& seeds)
{
    GameConfiguration& config = configuration();
    config.setDefaults();
    seeds.emplace_back(config.recordBytes(), config.recordBytes() + GameConfiguration::RECORD_SIZE);
    config.insertHighScore(123456, 121, 2, false, u"Ada");
    seeds.emplace_back(config.recordBytes(), config.recordBytes() + GameConfiguration::RECORD_SIZE);
}

void checkRange(int32_t value, int32_t minimum, int32_t maximum, const char* what)
{
    if (value < minimum || value > maximum) fail(what);
}

void runConfiguration(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> record(GameConfiguration::RECORD_SIZE, 0);
    for (size_t i = 0; size > 0 && i < record.size(); ++i)
        record[i] = data[i % size];
    GameConfiguration& config = configuration();
    if (!config.readRecord(record.data(), record.size())) fail("a record of the right size was refused");
    if (config.readRecord(record.data(), record.size() - 1)) fail("a short record was taken");

    checkRange(config.detail, 0, 1, "detail");
    checkRange(config.maximumFps, 25, 125, "maximumFps");
    checkRange(config.soundQuality, 0, 2, "soundQuality");
    checkRange(config.soundVolume, 0, 24, "soundVolume");
    checkRange(config.musicVolume, 0, 24, "musicVolume");
    checkRange(config.sensitivity, 0, 4, "sensitivity");
    checkRange(config.touchSensitivity, 0, 4, "touchSensitivity");
    checkRange(config.controlMethod, 0, 1, "controlMethod");
    checkRange(config.firingMethod, 0, 3, "firingMethod");
    checkRange(config.connectionType, 0, 3, "connectionType");
    checkRange(config.maxPlayers, 2, 4, "maxPlayers");
    checkRange(config.searchRange, 0, 2, "searchRange");
    checkRange(config.countryIndex, 0, 240, "countryIndex");
    checkRange(config.chatKey, 0, INPUT_CODE_COUNT - 1, "chatKey");
    for (auto& action : config.keys)
        for (int32_t key : action)
            checkRange(key, 0, INPUT_CODE_COUNT - 1, "key");
    checkRange(config.mouseButtonFire, 0, 2, "mouseButtonFire");
    checkRange(config.mouseButtonAltFire, 0, 2, "mouseButtonAltFire");
    checkRange(config.mouseButtonMissile, 0, 2, "mouseButtonMissile");
    // Loading each bool as a bool lets the sanitizer see a value other than 0 or 1.
    int set = config.bFullScreen + config.bLetterbox + config.bBilinearFilter + config.bVSync + config.bShowFps +
              config.bInGameMusic + config.bMuteAudio + config.bCheatKeys + config.bTutorial + config.bAllowWingman +
              config.bSatelliteAutoFire + config.bCountrySelected + config.bNamePromptShown;
    for (const HighScoreEntry& entry : config.highScores) {
        set += entry.bCheated;
        checkRange(entry.difficulty, 0, 2, "high-score difficulty");
        if (getTextField(entry.name).size() > 255) fail("a name runs past its field");
    }
    if (set < 0) fail("unreachable");
    if (getTextField(config.tag).size() > 31 || getTextField(config.networkText).size() > 31) fail("a text overran");

    int score = size ? data[0] * 1000 : 1;
    int place = config.insertHighScore(score, 1, 0, true, u"Fuzz");
    if (place < -1 || place >= HIGHSCORE_COUNT) fail("a high-score place outside the table");
    config.unbindKey(config.keys[0][0]);
}

} // namespace

KZ5_FUZZ_TARGET(configuration, seedConfiguration, runConfiguration);
