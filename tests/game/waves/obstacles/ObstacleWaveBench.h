// The bench the obstacle waves' tests share: the plain waves' bench with the pictures and sounds
// that barriers, holes, eggs, fences and bomber saucers look up (each after its line of the
// content manifest), and the small look-ups the tests repeat.
#pragma once

#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/Navigator.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <map>
#include <string>
#include <vector>

namespace obstaclewavetest
{

using testsupport::Peer;

// The names the obstacle waves' enemies look up, beyond the creatures'.
inline const std::vector<std::string>& obstacleWaveResources()
{
    static const std::vector<std::string> names = {
        // barriers, holes and eggs, their hits, stages and deaths
        "barrier5", "barrier5damageLeds", "eggShell", "portal", "impactIrons", "impactMetal1", "explosionMedium",
        "explosionMetalLarge", "yolkCracks", "eggShellCrack", "eggShellBreak", "vanish", "sparkB", "spark", "flareBig",
        "debrisNut", "debrisScrew", "debrisPanel", "debrisEggshell",
        // the fences
        "electroBeam1", "fenceEndpoint", "warningBeam", "plasmaMiss", "electricSpark1",
        // the bomber saucers and their bombs
        "ufoSaucer", "ufoPilot", "engineUfo", "engineUfoDamaged", "glassShatterLight", "impactMetal2s", "engineSputter",
        "debrisGlass", "debrisGlass2", "bomb", "ringC", "explosionMissile", "glint"};
    return names;
}

class ObstacleWaveTest : public plainwavetest::PlainWaveTest
{
public:
    // The plain bench, then the obstacles' content (each name one the content build makes).
    void makeBench(int32_t wave, int32_t width = 800, int32_t height = 480, int32_t gameType = NetRole::GAME_LOCAL)
    {
        PlainWaveTest::makeBench(wave, width, height, gameType);
        bench->addContent(obstacleWaveResources());
    }
    void startBench(int32_t wave, const std::string& formation, int32_t width = 800, int32_t height = 480,
                    int32_t gameType = NetRole::GAME_LOCAL)
    {
        makeBench(wave, width, height, gameType);
        ASSERT_TRUE(bench->stepUntil([&] { return logged(formation) == 2; }, 30.0)) << formationLines();
    }

    // How many lines of the log so far hold the text.
    int logged(const std::string& text) const { return plainwavetest::countLines(engine.logLines(), text); }

    // The enemies of class T (exactly, not a subclass) the peer holds, by id order.
    template <class T> std::vector<T*> exactly(Peer peer) const
    {
        std::vector<T*> found;
        for (T* t : all<T>(peer))
            if (t->getClass() == T::staticClass()) found.push_back(t);
        return found;
    }

    // The peer's commands of class T (exactly), by the enemy they move, each enemy's in id order.
    template <class T> std::map<GameObject*, std::vector<T*>> commandsByOwner(Peer peer) const
    {
        std::map<GameObject*, std::vector<T*>> byOwner;
        for (T* c : exactly<T>(peer))
            byOwner[c->getOwner()].push_back(c);
        return byOwner;
    }
};

} // namespace obstaclewavetest
