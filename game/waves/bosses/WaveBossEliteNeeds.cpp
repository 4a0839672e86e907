// The boss wave's start and its boss, built alike on every peer.
#include "game/waves/bosses/WaveBossEliteNeeds.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/bosses/elite/NeedsArmed.h"

// Registers the wave with an RPC class each for start and formation, so both steps can be called
// remotely; the constructor spawns nothing.
KZ5_DECLARE_WAVE_CALL(RPCWaveBossSpecialNeedsStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveBossSpecialNeedsCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBossSpecialNeeds, Wave, 0x38af805a);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossSpecialNeedsStart, RPC, 0xcdbe0b4b);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossSpecialNeedsCreateWave, RPC, 0xf2356844);

WaveBossSpecialNeeds::WaveBossSpecialNeeds()
{
    nameTextId = STR_WAVEBOSSSPECIALNEEDS;
}

void WaveBossSpecialNeeds::local_createWave()
{
    // The template argument alone picks the boss, so its full type must be included above.
    spawnBoss<SpecialNeedsArmed>();
}
