// Waves the game tests play in place of the campaign's: every global wave is played by one of
// these classes. They are registered only in the test programs that use them.
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "game/session/GameController.h"
#include "game/waves/Wave.h"

// A wave without a formation: it is finished as soon as its first frame of play has counted no enemy.
class TestWaveEndsAtOnce : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override {}
};

// A wave that is never finished: play goes on until the players are out.
class TestWaveHolds : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    bool isFinished() override { return false; }
    void local_createWave() override {}
};

namespace testwaves
{

// Every global wave is played by one test class; the repeat index counts the waves before it.
struct WaveClassForTest {
    explicit WaveClassForTest(ClassRecord* record)
    {
        GameController::waveFactory = [record](int32_t globalWave, int32_t& repeatIndex) {
            repeatIndex = globalWave;
            return record;
        };
    }
    ~WaveClassForTest() { GameController::waveFactory = nullptr; }
};

} // namespace testwaves
