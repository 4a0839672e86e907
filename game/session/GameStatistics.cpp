// Clearing and adding game statistics.
#include "game/session/GameStatistics.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int32_t ONE_BILLION = 1000000000;

// The counters that add up plainly, score to destructionCounter.
SecureInt GameStatistics::*const SUMMED[] = {
    &GameStatistics::score,
    &GameStatistics::scoreBillions,
    &GameStatistics::missionsFlown,
    &GameStatistics::missionsCompleted,
    &GameStatistics::wavesFlown,
    &GameStatistics::shotsFired,
    &GameStatistics::shotsImpacted,
    &GameStatistics::satelliteShotsFired,
    &GameStatistics::missilesUsed,
    &GameStatistics::livesLost,
    &GameStatistics::powerupsSpawned,
    &GameStatistics::powerupsCollected,
    &GameStatistics::foodSpawned,
    &GameStatistics::foodCollected,
    &GameStatistics::coinsSpawned,
    &GameStatistics::coinsCollected,
    &GameStatistics::keysAvailable,
    &GameStatistics::keysSpawned,
    &GameStatistics::keysCollected,
    &GameStatistics::enemiesSpawned,
    &GameStatistics::enemiesKilled,
    &GameStatistics::destructionRemaining,
    &GameStatistics::destructionCounter,
};

// Stored counts may come from a damaged file: they wrap rather than overflow.
int32_t wrappingSum(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

void GameStatistics::clear()
{
    for (SecureInt GameStatistics::*counter : SUMMED)
        (this->*counter).set(0);
    largestMultikill.set(0);
    flightTime = 0.0;
    std::memset(weaponSeconds, 0, sizeof weaponSeconds);
    playSeconds = 0;
    std::memset(reserved, 0, sizeof reserved);
    frameRateSum = 0.0;
    powerLevelSum = 0.0;
}

void GameStatistics::add(const GameStatistics& other)
{
    for (SecureInt GameStatistics::*counter : SUMMED)
        (this->*counter).add((other.*counter).get());
    flightTime += other.flightTime;
    // Keeps the score below a billion so that a career total never overflows; at most one
    // carry per add, since each side is below a billion.
    if (score.get() > ONE_BILLION) {
        score.add(-ONE_BILLION);
        scoreBillions.add(1);
    }
    if (destructionRemaining.get() > ONE_BILLION) {
        destructionRemaining.set(destructionRemaining.get() / 2);
        destructionCounter.set(destructionCounter.get() / 2);
    }
    largestMultikill.set(std::max(largestMultikill.get(), other.largestMultikill.get()));
    for (int i = 0; i < WEAPON_TYPE_COUNT; ++i)
        weaponSeconds[i] = wrappingSum(weaponSeconds[i], other.weaponSeconds[i]);
    playSeconds = wrappingSum(playSeconds, other.playSeconds);
    frameRateSum += other.frameRateSum;
    powerLevelSum += other.powerLevelSum;
}
