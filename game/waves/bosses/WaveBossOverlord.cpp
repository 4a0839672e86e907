// The boss wave's start and its boss, built alike on every peer.
#include "game/waves/bosses/WaveBossOverlord.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/bosses/overlord/BossOverlordBeam.h"
#include "game/session/GameHelpers.h"

namespace
{

// The danger strip over the zone the overlord rises through: below the centre by a fraction of
// the screen height (in pixels, then times the zoom), and its size.
constexpr double WARNING_DEPTH = -0.7;
constexpr double HALF = 0.5;
constexpr float WARNING_SIZE = 200.0f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveBossOverlordStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveBossOverlordCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBossOverlord, Wave, 0x14c9c02d);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossOverlordStart, RPC, 0xf162ee5e);
ZEQ_REGISTER_CLASS_ID(RPCWaveBossOverlordCreateWave, RPC, 0x81bfec37);

WaveBossOverlord::WaveBossOverlord()
{
    nameTextId = STR_WAVEBOSSOVERLORD;
}

void WaveBossOverlord::local_start()
{
    BossWave::local_start();
    const double h = static_cast<double>(gameScreenHeight());
    showWarning(V3(0.0f, static_cast<float>(h * WARNING_DEPTH * HALF) * zoom, 0.0f), WARNING_SIZE, false);
}

void WaveBossOverlord::local_createWave()
{
    spawnBoss<BossOverlordBeam>();
}
