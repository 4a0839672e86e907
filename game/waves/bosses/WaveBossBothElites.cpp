// Both elite creatures at once, on a field twice as wide: the soldier, then the infant.
#include "game/waves/bosses/WaveBossBothElites.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/bosses/elite/ForcesArmed.h"
#include "game/enemies/bosses/elite/NeedsArmed.h"

KZ5_DECLARE_WAVE_CALL(RPCWaveBossSpecialBothStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveBossSpecialBothCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBossSpecialBoth, Wave, 0x113536f8);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossSpecialBothStart, RPC, 0x54b1e1e9);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossSpecialBothCreateWave, RPC, 0xd0e193a2);

WaveBossSpecialBoth::WaveBossSpecialBoth()
{
    nameTextId = STR_WAVEBOSSSPECIALBOTH;
}

void WaveBossSpecialBoth::local_start()
{
    BossWave::local_start();
    zoom = WIDE_ZOOM;
}

void WaveBossSpecialBoth::local_createWave()
{
    // The soldier first: it holds the lower id on every peer.
    spawnBoss<SpecialForcesArmedPaired>();
    spawnBoss<SpecialNeedsArmedPaired>();
}
