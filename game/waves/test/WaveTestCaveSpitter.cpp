// The cave-boss test wave.
#include "game/waves/test/WaveTestCaveSpitter.h"

#include "game/enemies/bosses/cave/BossCaveSpitter.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/waves/WaveBuild.h"

namespace
{

// The boss's place: half a half-width right of the centre, facing up the screen.
constexpr double BOSS_X = 0.5;
constexpr float BOSS_HEADING = 1.5707964f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveTestCaveSpitterStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveTestCaveSpitterCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveTestCaveSpitter, Wave, 0xf5bb296a);
ZEQ_REGISTER_CLASS_ID(RPCWaveTestCaveSpitterStart, RPC, 0xf6ff2c5b);
ZEQ_REGISTER_CLASS_ID(RPCWaveTestCaveSpitterCreateWave, RPC, 0x77d3a354);

void WaveTestCaveSpitter::local_start()
{
    Wave::local_start();
    zoom = 1.0f;
}

void WaveTestCaveSpitter::local_createWave()
{
    using namespace wavebuild;
    // The boss, held at once where it stands.
    auto* boss = spawnEnemy<BossCaveSpitter>();
    placeInLayer(boss, enemyLayer());
    if (Navigator* nav = boss->getNavigator())
        nav->gotoPoint(V3(scaled(BOSS_X, halfVisibleWidth()), 0.0f, 0.0f), BOSS_HEADING, nullptr);
    // The young creature, standing where its construction puts it.
    placeInLayer(spawnEnemy<Quobling>(), enemyLayer());
}
