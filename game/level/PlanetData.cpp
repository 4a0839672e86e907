// The planets' tables.
#include "game/level/PlanetData.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/media/audio/SoundStream.h"
#include "game/shell/Global.h"

namespace
{

// Answers questions about a planet from a constant table indexed by planet number, and picks the
// texts of tips. For a general tip, getPlanetText gets an id from getPlanetTextId, looks it up in
// the current language and fills in key or button names where the text needs them. For a wave's
// tip, getTip makes the random draw and getTipId turns it into an id, so the choice itself depends
// on nothing but its arguments. An id of 0 means no tip and ends as an empty string.
struct Planet {
    bool bScenery;
    bool bHyperspace;
    int32_t music;
};

// The row number is the planet number, so rows can't be reordered. Planets 3, 5, 7 and 10 have
// scenery and are not left through hyperspace; planet 11 has neither flag.
constexpr Planet planets[PlanetData::NUMPLANETS] = {
    {false, true, 1}, {false, true, 2}, {false, true, 3}, {true, false, 7}, {false, true, 1}, {true, false, 2},
    {false, true, 4}, {true, false, 7}, {false, true, 1}, {false, true, 2}, {true, false, 3}, {false, false, 8},
};

UString text(int32_t id)
{
    // Ids of 0 or below stand for no text, and a missing language gives the same empty string.
    if (!zeq || !zeq->pLanguage || id <= 0) return UString();
    const UChar* s = zeq->pLanguage->getString(id);
    return s ? UString(s) : UString();
}

bool touchMode()
{
    return zeq && zeq->pZeqInput && zeq->pZeqInput->inputMode == INPUT_MODE_TOUCH;
}

} // namespace

namespace PlanetData
{

UString getSceneryFile(int32_t planet)
{
    ZEQ_ASSERT_TEXT(planet >= 0 && planet < NUMPLANETS, "planet<12");
    // The planets with scenery all share this one level file.
    return planets[planet].bScenery ? UString(u"./levels/editorstate.dat") : UString();
}

bool enterHyperspace(int32_t planet)
{
    ZEQ_ASSERT_TEXT(planet >= 0 && planet < NUMPLANETS, "planet<12");
    return planets[planet].bHyperspace;
}

int32_t getPlanetMusic(int32_t planet)
{
    if (planet < 0 || planet >= NUMPLANETS) ZEQ_ERROR(u"Should not be here");
    return planets[planet].music;
}

UString musicName(int32_t music)
{
    // Indexed by music number, so the order must match the Music enum; 5 and 6 share one stream. A
    // new entry also needs the limit in the check below raised.
    static const UChar* const names[] = {u"",
                                         u"musicGame1",
                                         u"musicGame2",
                                         u"musicGame3",
                                         u"musicGameRetro",
                                         u"musicBossFight",
                                         u"musicBossFight",
                                         u"musicWin",
                                         u"musicTheme"};
    if (music < 0 || music > 8) ZEQ_ERROR(u"Should not be here.");
    return names[music];
}

SoundStream* musicEnum2SoundStream(int32_t music)
{
    UString name = musicName(music);
    if (name.empty() || !zeq || !zeq->pResourceManager) return nullptr;
    return zeq->pResourceManager->find<SoundStream>(true, name);
}

int32_t getStarfieldStyle(int32_t planet)
{
    if (planet < 0 || planet > NUMPLANETS) ZEQ_ERROR(u"Should not be here");
    return 0;
}

int32_t getPlanetTextId(int32_t k, bool bTouch)
{
    switch (k) {
    case 0:
        return bTouch ? STR_IOS_TIPAUTOFIRE : STR_TIPAUTOFIRE;
    case 1:
        return bTouch ? STR_IOS_TIPMISSILES : STR_TIPMISSILES;
    case 2:
        return STR_TIPHEAT;
    case 3:
        return bTouch ? STR_CONTROLMETHODCHANGE : STR_TIPSIMULTANEOUSFIRE;
    case 4:
        return STR_TIPOVERHEAT;
    case 5:
        return STR_TIPSLOWFIRE;
    case 6:
        return STR_TIPKEYS;
    case 7:
        return STR_TIPWEAKNESS;
    case 8:
        // This tip has no touch form, so touch players get none.
        return bTouch ? 0 : STR_TIPPAUSE;
    case 9:
        return STR_TIPRESISTMISSILES;
    default:
        return 0;
    }
}

UString getPlanetText(int32_t k, int32_t missileMouseButton, int32_t missileKey)
{
    bool bTouch = touchMode();
    int32_t id = getPlanetTextId(k, bTouch);
    UString tip = text(id);
    auto keyName = [](int32_t code) {
        // A code outside the table, or no table at all, gives an empty name instead of a read out
        // of bounds.
        return zeq && zeq->pKeyNames && code >= 0 && code < INPUT_CODE_COUNT ? zeq->pKeyNames[code] : UString();
    };
    // Compares the id and not k, so the touch form of the missile tip is returned as it is,
    // without names filled in.
    if (id == STR_TIPMISSILES) {
        // Relies on four consecutive text ids: button 2 takes STR_ENUMCONTROLSMOUSEBUTTON0 + 2.
        // Other values, such as -1, leave the name empty.
        UString button = missileMouseButton >= 0 && missileMouseButton <= 3
                             ? text(STR_ENUMCONTROLSMOUSEBUTTON0 + missileMouseButton)
                             : UString();
        return formatString(tip.c_str(), button.c_str(), keyName(missileKey).c_str());
    }
    if (id == STR_TIPPAUSE) return formatString(tip.c_str(), keyName(1).c_str());
    return tip;
}

UString getPlanetText(int32_t k)
{
    if (!global) return getPlanetText(k, -1, 0);
    const GameConfiguration& config = global->configuration;
    return getPlanetText(k, config.mouseButtonMissile, config.keys[KEYACTION_MISSILE][0]);
}

int32_t getTipId(int32_t planet, int32_t waveInPlanet, uint32_t draw)
{
    if ((planet == 1 || planet == 4) && waveInPlanet == 9) return draw % 2 == 0 ? STR_TIPCRAB1 : STR_TIPCRAB2;
    // Relies on three consecutive text ids: a draw of 5 gives 5 % 3 = 2, the third supernova tip.
    // Wave 8 of this planet has no tip.
    if (planet == 7 && waveInPlanet >= 0 && waveInPlanet <= 7)
        return STR_TIPSUPERNOVA1 + static_cast<int32_t>(draw % 3);
    if (planet == 7 && waveInPlanet == 9) return STR_TIPAPPLECORE;
    if (planet == 9 && waveInPlanet == 9) return draw % 2 == 0 ? STR_TIPCHEF1 : STR_TIPCHEF2;
    return 0;
}

UString getTip(int32_t planet, int32_t waveInPlanet)
{
    // Must list the same waves for which getTipId uses its draw. Other waves leave the generator
    // untouched; a random tip added only there would get draw 0 each time and show one variant.
    bool bDraws = ((planet == 1 || planet == 4 || planet == 9) && waveInPlanet == 9) ||
                  (planet == 7 && waveInPlanet >= 0 && waveInPlanet <= 7);
    uint32_t draw = bDraws ? gameRandom.next() : 0;
    return text(getTipId(planet, waveInPlanet, draw));
}

} // namespace PlanetData
