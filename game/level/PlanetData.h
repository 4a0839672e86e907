// The facts of the campaign's 12 planets, held in code: which have a scenery level, which are left
// through hyperspace, which music plays and which starfield style shows, and the tips shown after
// a planet or at the end of a game.
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>

class SoundStream;

namespace PlanetData
{
constexpr int32_t NUMPLANETS = 12;

// Music numbers.
enum Music : int32_t {
    MUSIC_NONE = 0,
    MUSIC_GAME1 = 1,
    MUSIC_GAME2 = 2,
    MUSIC_GAME3 = 3,
    MUSIC_GAMERETRO = 4,
    MUSIC_BOSSFIGHT = 5,
    MUSIC_BOSSFIGHT2 = 6,
    MUSIC_WIN = 7,
    MUSIC_THEME = 8,
};

// Empty for a planet without scenery; planets outside 0 to 11 are fatal.
UString getSceneryFile(int32_t planet);
bool enterHyperspace(int32_t planet);
int32_t getPlanetMusic(int32_t planet);
// The stream's resource name; empty for music 0.
UString musicName(int32_t music);
// The loaded stream, or null for music 0; a missing stream is fatal in the resource manager.
SoundStream* musicEnum2SoundStream(int32_t music);
int32_t getStarfieldStyle(int32_t planet);
// The text id of the general tip k for the input mode (0: none).
int32_t getPlanetTextId(int32_t k, bool bTouch);
// The tip in the current language and input mode; the missile tip names the mouse button (0 to 3)
// and the input code bound to the missile, as the configuration holds them.
UString getPlanetText(int32_t k, int32_t missileMouseButton, int32_t missileKey);
// The same with the missile bindings of the game's configuration (its first control set).
UString getPlanetText(int32_t k);
// The text id of the tip about a wave (0: none); `draw` is one step of the local generator.
int32_t getTipId(int32_t planet, int32_t waveInPlanet, uint32_t draw);
UString getTip(int32_t planet, int32_t waveInPlanet);
} // namespace PlanetData
