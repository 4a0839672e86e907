// The bench the train waves' tests share: the grid waves' bench (a global wave started through the
// start-wave switch on the two-peer enemy bench, a stand-in probe that notes the shared generator
// around each peer's build), and readers of what a formation holds: a runner's vertices, a
// group's members, a navigator's queue and the wave's own shared draws.
#pragma once

#include "game/enemies/NavEnemy.h"
#include "game/enemies/astronaut/Astronaut5.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/waves/trains/WaveBowKnot.h"
#include "game/waves/trains/WaveBowKnot2Sided.h"
#include "game/waves/trains/WaveBubbleChain.h"
#include "game/waves/trains/WaveCentipede.h"
#include "game/waves/trains/WaveChaingunIntroduction.h"
#include "game/waves/trains/WaveClassic2Squares.h"
#include "game/waves/trains/WaveConcentricTriangles.h"
#include "tests/game/waves/spin/GridWaveBench.h"

#include <vector>

namespace trainwavetest
{

using namespace gridwavetest;

// A probe of wave class `Base`: the same formation, with the generator noted around the build.
// Its formation line names the probe. The probes are registered once, in TrainWavesTest.cpp.
#define KZ5_TRAIN_WAVE_PROBE(Base)                                                                                     \
    class Base##Probe : public Base                                                                                    \
    {                                                                                                                  \
        ZEQ_DECLARE_CLASS();                                                                                           \
                                                                                                                       \
    public:                                                                                                            \
        void local_createWave() override                                                                               \
        {                                                                                                              \
            recordBuild([this] { Base::local_createWave(); });                                                         \
        }                                                                                                              \
    }

KZ5_TRAIN_WAVE_PROBE(WaveBowKnot);
KZ5_TRAIN_WAVE_PROBE(WaveBowKnot2Sided);
KZ5_TRAIN_WAVE_PROBE(WaveBubbleChain);
KZ5_TRAIN_WAVE_PROBE(WaveCentipede);
KZ5_TRAIN_WAVE_PROBE(WaveChaingunIntroduction);
KZ5_TRAIN_WAVE_PROBE(WaveClassic2Squares);
KZ5_TRAIN_WAVE_PROBE(WaveConcentricTriangles);

// An astronaut's construct call draws once (its breath phase).
constexpr int32_t DRAWS_PER_ASTRONAUT = 1;

// The vertices of a runner's curve, first to last (a closed curve repeats its first at the end).
inline std::vector<V3> verticesOf(const PathRunner* runner)
{
    std::vector<V3> points;
    for (int32_t v = 0; v <= runner->path.segmentCount(); ++v) {
        V3 at;
        runner->path.getVertex(v, &at, nullptr);
        points.push_back(at);
    }
    return points;
}

// The tangents at the vertices, as `verticesOf`.
inline std::vector<V3> tangentsOf(const PathRunner* runner)
{
    std::vector<V3> tangents;
    for (int32_t v = 0; v <= runner->path.segmentCount(); ++v) {
        V3 tangent;
        runner->path.getVertex(v, nullptr, &tangent);
        tangents.push_back(tangent);
    }
    return tangents;
}

inline std::vector<Enemy*> membersOf(const NavEnemy* group)
{
    std::vector<Enemy*> members;
    group->forEachMember([&](Enemy* m) { members.push_back(m); });
    return members;
}

// The commands waiting on a navigator, first to last.
inline std::vector<NavCommand*> queueOf(const Navigator* navigator)
{
    return childrenOf<NavCommand>(const_cast<Navigator*>(navigator));
}

class TrainWaveTest : public GridWaveTest
{
public:
    // The objects of class T itself (no subclass: queues are group leaders too), by id order.
    template <class T> std::vector<T*> exactly(Peer peer) const
    {
        std::vector<T*> found;
        for (T* t : all<T>(peer))
            if (t->getClass() == T::staticClass()) found.push_back(t);
        return found;
    }

    // The words the wave itself drew while it built (the creatures' and astronauts' construct
    // calls draw their own).
    int32_t wavesOwnDraws()
    {
        const int32_t draws = ownDraws();
        const auto astronauts = static_cast<int32_t>(all<Astronaut5>(Peer::SERVER).size());
        return draws < 0 ? -1 : draws - DRAWS_PER_ASTRONAUT * astronauts;
    }
};

} // namespace trainwavetest
