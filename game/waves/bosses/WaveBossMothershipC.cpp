// The boss wave's start and its boss, built alike on every peer.
#include "game/waves/bosses/WaveBossMothershipC.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/bosses/mothership/BossMothershipVariants.h"

KZ5_DECLARE_WAVE_CALL(RPCWaveBossMothershipCStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveBossMothershipCCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBossMothershipC, Wave, 0xbb5a8596);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossMothershipCStart, RPC, 0xc98b8987);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossMothershipCCreateWave, RPC, 0xcddd3000);

WaveBossMothershipC::WaveBossMothershipC()
{
    nameTextId = STR_WAVEBOSSMOTHERSHIPC;
    // A million health, in view for about 5 s of its 24 s loop: the pilot, which loses weapon power
    // with every life it loses here, may take hours of game time (docs/CAMPAIGN.md has a current
    // run's time; runs differ more than tenfold).
    autoplayFightTime = 14400.0;
}

void WaveBossMothershipC::local_createWave()
{
    spawnBoss<BossMothershipC>();
}
