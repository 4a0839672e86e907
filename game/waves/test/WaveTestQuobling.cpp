// The one-creature test wave.
#include "game/waves/test/WaveTestQuobling.h"

#include "game/enemies/creatures/Quobling.h"
#include "game/waves/WaveBuild.h"

// A pointer to the virtual base method still runs this class's override.
KZ5_DECLARE_WAVE_CALL(RPCWaveTestQuoblingStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveTestQuoblingCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveTestQuobling, Wave, 0x8fc48f73);
ZEQ_REGISTER_CLASS_ID(RPCWaveTestQuoblingStart, RPC, 0xef20dc24);
ZEQ_REGISTER_CLASS_ID(RPCWaveTestQuoblingCreateWave, RPC, 0xef513fbd);

void WaveTestQuobling::local_start()
{
    Wave::local_start();
    // Set after the base's start so this value stands whatever that leaves, on repeats too.
    zoom = 1.0f;
}

void WaveTestQuobling::local_createWave()
{
    using namespace wavebuild;
    // No gotoPoint or queued command follows, so the wave itself gives the creature no movement.
    placeInLayer(spawnEnemy<Quobling>(), enemyLayer());
}
