// What the tests of the corn, flower, football and cover waves share: the plain waves' bench with
// the pictures and sounds these waves' creatures and obstacles look up (made after their lines of
// the content manifest), the danger strips a wave asks for, and a count of shared draws between
// two states of a generator.
#pragma once

#include "engine/net/NetRandom.h"
#include "game/waves/Wave.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <cstring>
#include <string>
#include <vector>

namespace toywavetest
{

using plainwavetest::countLines;
using plainwavetest::PlainWaveTest;
using testsupport::EnemyBench;
using testsupport::Peer;

inline const std::vector<std::string>& toyWaveResources()
{
    static const std::vector<std::string> names = {
        // the corn, its fireworks and their popcorn
        "corn", "popcorn", "ringC", "flareBig", "flareSmall", "featherImpact", "cornPop", "explosionSmall", "glint",
        "warningStrip",
        // the football
        "football", "footballKick", "pop",
        // the sun
        "godcorona1",
        // the cover
        "barrier5", "barrier5damageLeds", "impactIrons", "impactMetal1", "explosionMedium", "explosionMetalLarge",
        "vanish", "sparkB", "spark", "debrisNut", "debrisScrew", "debrisPanel"};
    return names;
}

// The number of draws that lead from `before` to `after` (-1 when none up to `limit` does).
inline int32_t drawsBetween(NetRandom before, const NetRandom& after, int32_t limit = 100000)
{
    for (int32_t n = 0; n <= limit; ++n) {
        if (before.index == after.index && std::memcmp(before.state, after.state, sizeof before.state) == 0) return n;
        before.next();
    }
    return -1;
}

// A strip a wave asked for, and whether the server's role made it.
struct Strip {
    bool bServer;
    V3 at;
    float size;
    bool bSafe;
};

class ToyWaveTest : public PlainWaveTest
{
public:
    ToyWaveTest()
    {
        savedStrips = Wave::warningStripFactory;
        Wave::warningStripFactory = [this](const V3& at, float size, bool bSafe) -> ZeqBase* {
            NetRoleBase* current = NetRoleBase::current();
            strips.push_back(Strip{current && current->isServer(), at, size, bSafe});
            return nullptr;
        };
    }
    ~ToyWaveTest() override { Wave::warningStripFactory = savedStrips; }

    // The plain bench with the toys' content, before the build.
    void makeToyBench(int32_t wave, int32_t width = 800, int32_t height = 600, int32_t gameType = NetRole::GAME_LOCAL)
    {
        makeBench(wave, width, height, gameType);
        if (bench) bench->addContent(toyWaveResources());
    }
    // Then on to the build: both peers logged `formation`.
    void startToyBench(int32_t wave, const std::string& formation, int32_t width = 800, int32_t height = 600,
                       int32_t gameType = NetRole::GAME_LOCAL)
    {
        makeToyBench(wave, width, height, gameType);
        ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), formation) == 2; }, 30.0))
            << formationLines();
    }

    // The waves after this one are stand-ins that end as they start (the campaign's may not be
    // built), so a test can play its wave to the end.
    static void standInsFollow()
    {
        GameController::waveFactory = [](int32_t, int32_t& repeatIndex) {
            repeatIndex = 0;
            return Wave::staticClass();
        };
    }
    // The wave object the peer plays.
    template <class T> T* wave(Peer peer) const { return dynamic_cast<T*>(gc(peer)->currentWave); }

    std::vector<Strip> strips;

private:
    Wave::WarningStripFactory savedStrips;
};

} // namespace toywavetest
