// What the lane waves' tests share beyond the grid waves' bench: the shared draws of a build less
// the creatures' and eggs' own, a command queue read in order, a curve's points, and the objects
// of exactly one class (a kind's subclasses left out).
#pragma once

#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/level/BezierPath.h"
#include "tests/game/waves/spin/GridWaveBench.h"

#include <vector>

namespace lanewavetest
{

using namespace gridwavetest;

// An egg's construct call draws its turn from the shared generator.
constexpr int32_t DRAWS_PER_EGG = 1;

// The commands queued on the navigator that are of kind C, first to last.
template <class C> std::vector<C*> queued(Navigator* navigator)
{
    std::vector<C*> found;
    for (ZeqBase* c = navigator ? navigator->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
        if (auto* command = dynamic_cast<C*>(c)) found.push_back(command);
    return found;
}

// The navigator's running command when it is of kind C, else its first queued one of that kind.
template <class C> C* current(Navigator* navigator)
{
    if (auto* active = dynamic_cast<C*>(navigator->getActiveCommand())) return active;
    const std::vector<C*> waiting = queued<C>(navigator);
    return waiting.empty() ? nullptr : waiting.front();
}

// Every point of the curve, the closing one included.
inline std::vector<V3> pointsOf(const BezierPath& path, std::vector<V3>* tangents = nullptr)
{
    std::vector<V3> points;
    for (int32_t v = 0; v <= path.segmentCount(); ++v) {
        V3 at, tangent;
        path.getVertex(v, &at, &tangent);
        points.push_back(at);
        if (tangents) tangents->push_back(tangent);
    }
    return points;
}

class LaneWaveTest : public GridWaveTest
{
public:
    // The build's own shared draws: ownDraws less the eggs' turns.
    int32_t buildDraws()
    {
        const int32_t draws = ownDraws();
        return draws < 0 ? draws : draws - DRAWS_PER_EGG * static_cast<int32_t>(all<EggShell>(Peer::SERVER).size());
    }

    // As startProbe, on a screen of `width` x `height`.
    void startProbeOn(ClassRecord* probe, int32_t wave, const std::string& formation, int32_t width, int32_t height,
                      int32_t gameType = NetRole::GAME_LOCAL)
    {
        makeBench(wave, width, height, gameType);
        addBombContent();
        GameController::waveFactory = [probe](int32_t, int32_t& repeat) {
            repeat = 0;
            return probe;
        };
        ASSERT_TRUE(
            bench->stepUntil([&] { return plainwavetest::countLines(engine.logLines(), formation) == 2; }, 30.0))
            << formationLines();
        ASSERT_EQ(builds().size(), 2u) << "both roles built";
    }

    // What the pilot saucers draw and fire: their bodies, the warning beam and the blue taper.
    void addSaucerContent()
    {
        bench->addContent({"ufoSaucer", "ufoPilot", "engineUfo", "warningBeam", "taperBeamBlue", "beam2a"});
    }

    // The peer's objects of class T itself, by id.
    template <class T> std::vector<T*> exactly(Peer peer) const
    {
        std::vector<T*> found;
        for (T* t : all<T>(peer))
            if (t->getClass() == T::staticClass()) found.push_back(t);
        return found;
    }
};

} // namespace lanewavetest
