// The boss wave's start and its boss, built alike on every peer.
#include "game/waves/bosses/WaveBossCrabV2.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/bosses/crab/BossCrab5Launcher.h"

// Ties two RPC classes to Wave's start and formation steps, sets two text ids in the constructor,
// and leaves creating the boss to local_createWave.
KZ5_DECLARE_WAVE_CALL(RPCWaveBossCrabV2Start, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveBossCrabV2CreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBossCrabV2, Wave, 0x4ad07b2a);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossCrabV2Start, RPC, 0xb4e0771b);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossCrabV2CreateWave, RPC, 0x3e7ae614);

WaveBossCrabV2::WaveBossCrabV2()
{
    nameTextId = STR_WAVEBOSSCRABV2A;
    // Fills a second text slot beside the name, for the second half of the title.
    extraTextId = STR_WAVEBOSSCRABV2B;
}

void WaveBossCrabV2::local_createWave()
{
    spawnBoss<BossCrab5Launcher>();
}
