// The bench the safebox and spawner waves' tests share: the grid waves' bench (a probe class of
// the wave played as a global wave at a repeat index, the shared generator noted around each
// peer's build) with the pictures and sounds that safeboxes, barriers, eggs, fences, spawners and
// saucers look up, the draws of the wave's own (less those its enemies' construct calls make),
// and the rim of the view the members come from.
#pragma once

#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/enemies/obstacles/Safebox.h"
#include "tests/game/waves/obstacles/ObstacleWaveBench.h"
#include "tests/game/waves/spin/GridWaveBench.h"

#include <cmath>
#include <string>
#include <vector>

namespace safeboxwavetest
{

using namespace gridwavetest;

// Construct calls that draw from the shared generator: a safebox its spin (two words), an egg
// shell its angle (one); a grown creature's two are the grid bench's.
constexpr int32_t DRAWS_PER_SAFEBOX = 2;
constexpr int32_t DRAWS_PER_EGG_SHELL = 1;

// Beyond the creatures' and the obstacle waves' names: the safebox, the spawner (its smoke is the
// creatures'), and the plain pilot's beam.
inline std::vector<std::string> safeboxWaveResources()
{
    std::vector<std::string> names = obstaclewavetest::obstacleWaveResources();
    for (const char* name : {"safebox", "spawner", "spawnerSpawn", "taperBeamBlue", "beam2a"})
        names.push_back(name);
    return names;
}

class SafeboxWaveTest : public GridWaveTest
{
public:
    // The grid bench's start, with this group's content, playing `probe` as global wave `wave`.
    void startWave(ClassRecord* probe, int32_t wave, int32_t repeatIndex, const std::string& formation,
                   int32_t gameType = NetRole::GAME_LAN)
    {
        makeBench(wave, 800, 480, gameType);
        bench->addContent(safeboxWaveResources());
        GameController::waveFactory = [probe, repeatIndex](int32_t, int32_t& repeat) {
            repeat = repeatIndex;
            return probe;
        };
        ASSERT_TRUE(
            bench->stepUntil([&] { return plainwavetest::countLines(engine.logLines(), formation) == 2; }, 30.0))
            << formationLines();
        ASSERT_EQ(builds().size(), 2u) << "both roles built";
    }

    // The words the build drew for itself: the grid bench's count less the safeboxes' and the egg
    // shells' own.
    int32_t waveDraws()
    {
        const int32_t words = ownDraws();
        const auto safeboxes = static_cast<int32_t>(all<Safebox>(Peer::SERVER).size());
        const auto shells = static_cast<int32_t>(all<EggShell>(Peer::SERVER).size());
        return words < 0 ? -1 : words - DRAWS_PER_SAFEBOX * safeboxes - DRAWS_PER_EGG_SHELL * shells;
    }

    // The peer's commands of class T (exactly, not a subclass) that move `owner`, by id.
    template <class T> std::vector<T*> exactly(Peer peer, GameObject* owner) const
    {
        std::vector<T*> found;
        for (T* t : all<T>(peer))
            if (t->getClass() == T::staticClass() && t->getOwner() == owner) found.push_back(t);
        return found;
    }
};

// A knot's place relative to the grid as it was when the wave was built (its sway at the phase it
// started with), the grid left as it was.
inline V3 knotAtBuild(GridFormation* grid, int32_t column, int32_t row, float startPhase)
{
    const float phase = grid->settings.wavePhase;
    grid->settings.wavePhase = startPhase;
    grid->updateKnots();
    const V3 knot = grid->getKnotPosition(column, row, nullptr, true);
    grid->settings.wavePhase = phase;
    grid->updateKnots();
    return knot;
}

// The rectangle the members enter from at 800 x 480, zoom 1: the view grown by 50 units.
constexpr float RIM_X = 450.0f;
constexpr float RIM_Y = 290.0f;

// On the rim of that rectangle (on a side, within it along the side).
inline bool onRim(const V3& p, float tolerance = 0.01f)
{
    const bool bInside = std::abs(p.x) <= RIM_X + tolerance && std::abs(p.y) <= RIM_Y + tolerance;
    return bInside && (std::abs(std::abs(p.x) - RIM_X) < tolerance || std::abs(std::abs(p.y) - RIM_Y) < tolerance);
}

} // namespace safeboxwavetest
