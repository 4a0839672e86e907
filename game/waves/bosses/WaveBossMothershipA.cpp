// The boss wave's start and its boss, built alike on every peer.
#include "game/waves/bosses/WaveBossMothershipA.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/bosses/mothership/BossMothershipVariants.h"

KZ5_DECLARE_WAVE_CALL(RPCWaveBossMothershipAStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveBossMothershipACreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBossMothershipA, Wave, 0xbb5a8594);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossMothershipAStart, RPC, 0x82fcae05);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossMothershipACreateWave, RPC, 0x6bf6753e);

WaveBossMothershipA::WaveBossMothershipA()
{
    nameTextId = STR_WAVEBOSSMOTHERSHIPA;
    // Sixty thousand health, in view only about a quarter of its loop: a weak ship's fight can outlast
    // a boss fight's usual limit (docs/CAMPAIGN.md has a current run's time).
    autoplayFightTime = 1200.0;
}

void WaveBossMothershipA::local_createWave()
{
    spawnBoss<BossMothershipA>();
}
