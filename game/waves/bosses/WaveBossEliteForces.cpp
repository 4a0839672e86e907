// The boss wave's start and its boss, built alike on every peer.
#include "game/waves/bosses/WaveBossEliteForces.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/bosses/elite/ForcesArmed.h"

// Gives the wave its name and its single boss, while two RPC classes carry the start and formation
// calls through pointers to Wave's members.
KZ5_DECLARE_WAVE_CALL(RPCWaveBossSpecialForcesStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveBossSpecialForcesCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBossSpecialForces, Wave, 0x3cb256ed);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossSpecialForcesStart, RPC, 0x9735139e);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossSpecialForcesCreateWave, RPC, 0x5e021977);

WaveBossSpecialForces::WaveBossSpecialForces()
{
    nameTextId = STR_WAVEBOSSSPECIALFORCES;
}

// Only this step is overridden; local_start is not, so a start call runs the inherited version.
void WaveBossSpecialForces::local_createWave()
{
    spawnBoss<SpecialForcesArmed>();
}
