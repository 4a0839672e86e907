// The bench the roaming waves' tests share: the obstacle waves' bench with the pictures and sounds
// that spawners, sphere ships and armoured spheres look up, the shared generator as it stood just
// before the build, and the draws a wave and its creatures are expected to make from it.
#pragma once

#include "engine/net/NetRandom.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/Navigator.h"
#include "tests/game/waves/obstacles/ObstacleWaveBench.h"
#include "tests/game/waves/spin/GridWaveBench.h"

#include <string>
#include <vector>

namespace roamerwavetest
{

using testsupport::EnemyBench;
using testsupport::ObjectEntry;
using testsupport::Peer;

// The names the roaming waves' enemies look up, beyond the creatures' and the obstacles'.
inline const std::vector<std::string>& roamerWaveResources()
{
    static const std::vector<std::string> names = {// the spawner
                                                   "spawner", "spawnerSpawn", "flareSmall",
                                                   // the sphere ship, its exhausts and bolts
                                                   "sphereship5", "particleExhaust", "particleVent", "bulletBolt5",
                                                   "zap8",
                                                   // the armoured sphere and the zapper saucer
                                                   "barrierSphere", "zap4"};
    return names;
}

class RoamerWaveTest : public obstaclewavetest::ObstacleWaveTest
{
public:
    // The obstacles' bench with the roaming waves' content.
    void makeBench(int32_t wave, int32_t width = 800, int32_t height = 480, int32_t gameType = NetRole::GAME_LOCAL)
    {
        ObstacleWaveTest::makeBench(wave, width, height, gameType);
        bench->addContent(roamerWaveResources());
    }
    // Then on to the build, noting the server's generator until its controller begins it: both
    // peers logged the line that begins with `formation`.
    void startBench(int32_t wave, const std::string& formation, int32_t width = 800, int32_t height = 480,
                    int32_t gameType = NetRole::GAME_LOCAL)
    {
        makeBench(wave, width, height, gameType);
        ASSERT_TRUE(bench->stepUntil(
            [&] {
                if (gc(Peer::SERVER)->state < GameController::STATE_WAVE_BUILD) before = role(Peer::SERVER).netRandom;
                return logged(formation) == 2;
            },
            30.0))
            << formationLines();
        ahead = before;
    }

    // Runs `draw(ahead)` as a body that every peer runs would draw: `ahead` starts as the generator
    // stood before the build and keeps its place between calls.
    template <class F> void drawAhead(F&& draw)
    {
        bench->onServer([&] { gridwavetest::drawShared(role(Peer::SERVER), [&] { draw(ahead); }); });
    }
    // What a grown creature's construct call draws: its rare coin, then its flap phase (returned).
    static float grownCreatureDraws(NetRandom& random)
    {
        random.next();
        return random.getF(1.0f);
    }

    // The commands queued on a navigator, first to last.
    static std::vector<NavCommand*> queued(Navigator* navigator)
    {
        std::vector<NavCommand*> commands;
        for (ZeqBase* c = navigator->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* command = dynamic_cast<NavCommand*>(c)) commands.push_back(command);
        return commands;
    }

    NetRandom before;
    NetRandom ahead;
};

} // namespace roamerwavetest
