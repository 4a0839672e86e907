// The counters a game keeps per wave, per planet and per game, and that profiles add up over a
// career. The record is stored as it is in memory inside the profiles file; the counters are
// masked (two words each), the rest plain.
//
//   offset  size  field
//   0       40    score, scoreBillions, missionsFlown, missionsCompleted, wavesFlown (masked)
//   40      8     flightTime (double, seconds)
//   48      152   shotsFired .. largestMultikill: 19 masked counters in declaration order
//   200     52    weaponSeconds[13] (int)
//   252     4     playSeconds (int)
//   256     8     reserved
//   264     8     frameRateSum (double)
//   272     8     powerLevelSum (double)
#pragma once

#include "engine/core/text/SecureInt.h"

#include <cstddef>
#include <cstdint>

inline constexpr int32_t WEAPON_TYPE_COUNT = 13;

struct GameStatistics {
    // Below one billion; the billions are carried into scoreBillions.
    SecureInt score;
    SecureInt scoreBillions;
    SecureInt missionsFlown;
    SecureInt missionsCompleted;
    SecureInt wavesFlown;
    double flightTime;
    SecureInt shotsFired;
    SecureInt shotsImpacted;
    SecureInt satelliteShotsFired;
    SecureInt missilesUsed;
    SecureInt livesLost;
    SecureInt powerupsSpawned;
    SecureInt powerupsCollected;
    SecureInt foodSpawned;
    SecureInt foodCollected;
    SecureInt coinsSpawned;
    SecureInt coinsCollected;
    SecureInt keysAvailable;
    SecureInt keysSpawned;
    SecureInt keysCollected;
    SecureInt enemiesSpawned;
    SecureInt enemiesKilled;
    // The wave's destruction meter and the counter kept with it.
    SecureInt destructionRemaining;
    SecureInt destructionCounter;
    SecureInt largestMultikill;
    int32_t weaponSeconds[WEAPON_TYPE_COUNT];
    int32_t playSeconds;
    uint8_t reserved[4];
    double frameRateSum;
    double powerLevelSum;

    GameStatistics() { clear(); }
    // Every counter 0 with a fresh mask, the plain fields 0.
    void clear();
    // Counter by counter; see the carry and halving rules in the source.
    void add(const GameStatistics& other);
};
static_assert(sizeof(GameStatistics) == 280);
static_assert(offsetof(GameStatistics, flightTime) == 40);
static_assert(offsetof(GameStatistics, shotsFired) == 48);
static_assert(offsetof(GameStatistics, largestMultikill) == 192);
static_assert(offsetof(GameStatistics, weaponSeconds) == 200);
static_assert(offsetof(GameStatistics, playSeconds) == 252);
static_assert(offsetof(GameStatistics, frameRateSum) == 264);
static_assert(offsetof(GameStatistics, powerLevelSum) == 272);
