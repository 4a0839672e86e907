// The program's test switches: environment variables that let scripts and tests play a game
// without a player, read once when the game starts.
//
//   KZ5_AUTOPLAY=1          the local ship flies and fires by itself; a wave still running after
//                           180 s of game time (a boss fight: 600 s, the last boss longer) is
//                           ended, and a wave whose class the program lacks is skipped (each
//                           with a log line) instead of stopping the game
//   KZ5_AUTOPLAY=2..10      the same, and in headless runs game time runs that many times faster:
//                           frames of the normal period back to back, so play is as at 1x
//   KZ5_START_WAVE=N        the game starts at global wave N (0 to 119), its planet's introduction first
//   KZ5_START_WAVE=0x<id>   the wave class with that class id plays as wave 0, then the campaign
//                           from wave 1
//   KZ5_STOP_AFTER_WAVE=N   when wave N ends the program closes as its close button would; so it
//                           does when the game is over before that (with a log line)
//   KZ5_START_GAME=solo|lan a game of that kind opens as the main menu first shows; the splash
//                           screens, the intro and the beta notice are not made; with autoplay, a
//                           game that loses its connection closes the program (with a log line)
//   KZ5_INPUT_SCRIPT=<file> timed key presses drive the program (platform/InputScript.h), on game
//                           time when it runs faster; the log then names every new top screen and
//                           every overlay shown or closed
//
// A value that is none of these is logged and ignored. In a network game the server's start
// switches count.
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>
#include <functional>

class RuntimeClassManager;
class ZeqBase;

struct TestSwitches {
    static constexpr int32_t AUTOPLAY_MAX = 10;
    // Game time a wave may run under autoplay before it is ended: a boss's health takes longer to
    // wear down than a formation (and a wave may ask for longer still for its boss).
    static constexpr double AUTOPLAY_WAVE_LIMIT = 180.0;
    static constexpr double AUTOPLAY_BOSS_FIGHT_LIMIT = 600.0;

    // 0 off, 1 autopilot, 2 to 10 autopilot and faster game time.
    int32_t autoplay = 0;
    // The global wave a new game starts at.
    int32_t startWave = 0;
    // Whether KZ5_START_WAVE named a wave, 0 included: a saved game is then not resumed.
    bool bStartWaveNamed = false;
    // The wave class played as wave 0 (0: the campaign's).
    uint32_t startWaveClassId = 0;
    // The global wave after whose end the program closes (-1: never).
    int32_t stopAfterWave = -1;
    // The kind of game to open at once (NetRole's game type; -1: none).
    int32_t startGame = -1;
    // Whether a script drives the input: the screens' changes go to the log.
    bool bLogScreens = false;

    bool autoplaying() const { return autoplay > 0; }
    // How many times faster game time runs: above 1 only when autoplaying headless.
    double gameTimeFactor(bool bHeadless) const;
    // Whether a switch names where the game starts (wave 0 too), instead of a saved game.
    bool startsElsewhere() const { return bStartWaveNamed || startWave != 0 || startWaveClassId != 0; }

    // The switches from `lookup` (a variable's value or null). A class id must name a registered
    // wave class that can be created (in `registry`, the program's when null).
    static TestSwitches read(const std::function<const char*(const char*)>& lookup,
                             const RuntimeClassManager* registry = nullptr);
    // From the program's environment.
    static TestSwitches fromEnvironment();

    // The concrete class of an object as the code names it ("MyMainMenu", "Context"), for the
    // screen log.
    static UString classNameOf(const ZeqBase& object);
};
