// The bench the column waves' tests share: the plain waves' bench with the pictures and sounds
// that barriers, eggs, saucers, spheres and bombs look up, a probe class per wave that notes the
// shared generator around each peer's build (the grid waves' record), the words a build draws less
// those its creatures and shells draw for themselves, and the look-ups the tests repeat.
#pragma once

#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/enemies/obstacles/EggShell.h"
#include "tests/game/waves/obstacles/ObstacleWaveBench.h"
#include "tests/game/waves/spin/GridWaveBench.h"

#include <map>
#include <string>
#include <vector>

// A test-only subclass of a column wave whose build notes the shared generator before and after it
// on each role (gridwavetest::builds).
#define COLUMN_WAVE_PROBE(Probe, WaveClass)                                                                            \
    class Probe : public WaveClass                                                                                     \
    {                                                                                                                  \
        ZEQ_DECLARE_CLASS();                                                                                           \
                                                                                                                       \
    public:                                                                                                            \
        void local_createWave() override                                                                               \
        {                                                                                                              \
            gridwavetest::recordBuild([this] { WaveClass::local_createWave(); });                                      \
        }                                                                                                              \
    };                                                                                                                 \
    ZEQ_REGISTER_CLASS(Probe, WaveClass)

namespace columnwavetest
{

using namespace plainwavetest;

// An egg shell draws its turn from the shared generator when it is made.
constexpr int32_t DRAWS_PER_SHELL = 1;

// The names the column waves' enemies look up, beyond the creatures'.
inline const std::vector<std::string>& columnWaveResources()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = obstaclewavetest::obstacleWaveResources();
        for (const char* more :
             {"barrierSphere", "taperBeamBlue", "beam2a", "bulletBolt1Back", "bulletBolt1Front", "zap4"})
            all.push_back(more);
        return all;
    }();
    return names;
}

class ColumnWaveTest : public gridwavetest::GridWaveTest
{
public:
    // The plain bench, then the column waves' content.
    void makeBench(int32_t wave, int32_t width = 800, int32_t height = 480, int32_t gameType = NetRole::GAME_LOCAL)
    {
        PlainWaveTest::makeBench(wave, width, height, gameType);
        bench->addContent(columnWaveResources());
    }
    // Then on to the build: both peers logged the line that begins with `formation`.
    void startBench(int32_t wave, const std::string& formation, int32_t gameType = NetRole::GAME_LOCAL)
    {
        makeBench(wave, 800, 480, gameType);
        ASSERT_TRUE(bench->stepUntil([&] { return logged(formation) == 2; }, 30.0)) << formationLines();
    }
    // The same with `probe` playing the wave, on a network game: both roles built.
    void startProbe(ClassRecord* probe, int32_t wave, const std::string& formation)
    {
        makeBench(wave, 800, 480, NetRole::GAME_LAN);
        GameController::waveFactory = [probe](int32_t, int32_t& repeat) {
            repeat = 0;
            return probe;
        };
        ASSERT_TRUE(bench->stepUntil([&] { return logged(formation) == 2; }, 30.0)) << formationLines();
        ASSERT_EQ(gridwavetest::builds().size(), 2u) << "both roles built";
    }

    // The words the build drew from the shared generator, less the creatures' and shells' own
    // (every role started and ended on the same generator).
    int32_t scriptDraws()
    {
        const int32_t words = ownDraws();
        const auto shells = static_cast<int32_t>(all<EggShell>(Peer::SERVER).size());
        return words < 0 ? -1 : words - DRAWS_PER_SHELL * shells;
    }

    // How many lines of the log so far hold the text.
    int logged(const std::string& text) const { return countLines(engine.logLines(), text); }

    // The objects of class T (exactly, not a subclass) the peer holds, by id order.
    template <class T> std::vector<T*> exactly(Peer peer) const
    {
        std::vector<T*> found;
        for (T* t : all<T>(peer))
            if (t->getClass() == T::staticClass()) found.push_back(t);
        return found;
    }

    // The commands queued on the navigator, first to last, the running one first when there is one.
    static std::vector<NavCommand*> queued(Navigator* navigator)
    {
        std::vector<NavCommand*> found;
        for (ZeqBase* c = navigator->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* command = dynamic_cast<NavCommand*>(c)) found.push_back(command);
        return found;
    }

    // The curve's vertex i: its point, and its tangent when asked.
    static V3 vertex(NavBezier* command, int32_t i, V3* tangent = nullptr)
    {
        V3 at;
        command->curve.getVertex(i, &at, tangent);
        return at;
    }

    // The server kills each target not yet dead (its kill reaches every peer), then one step.
    void killOnServer(const std::vector<Enemy*>& targets)
    {
        for (Enemy* e : targets)
            if (e && !e->bDead) bench->onServer([&] { e->onKilled(nullptr); });
        bench->step();
    }
};

} // namespace columnwavetest
