// The boss wave's start and its boss, built alike on every peer.
#include "game/waves/bosses/WaveBossMothershipB.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/bosses/mothership/BossMothershipVariants.h"

#include <numbers>

KZ5_DECLARE_WAVE_CALL(RPCWaveBossMothershipBStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveBossMothershipBCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBossMothershipB, Wave, 0xbb5a8595);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossMothershipBStart, RPC, 0x26441bc6);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossMothershipBCreateWave, RPC, 0x9ce9d29f);

WaveBossMothershipB::WaveBossMothershipB()
{
    nameTextId = STR_WAVEBOSSMOTHERSHIPB;
}

void WaveBossMothershipB::local_start()
{
    MothershipBossWave::local_start();
    // The second fight is seen with the camera turned round.
    heading = std::numbers::pi_v<float>;
}

void WaveBossMothershipB::local_createWave()
{
    spawnBoss<BossMothershipB>();
}
