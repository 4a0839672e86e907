// The campaign table: which wave class plays each of the 120 global waves (12 planets of 10
// waves) and with which repeat index, and the creation of a wave's object by its class id. A
// class that plays more than once varies its formation by the repeat index; the level planets
// play their level in every wave.
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"

#include <cstdint>

class RuntimeClassManager;

namespace Campaign
{
constexpr int32_t WAVE_COUNT = 120;

struct WaveEntry {
    const UChar* className;
    uint32_t classId;
    int32_t repeatIndex;
};

// The row of a global wave; a number outside 0 to 119 is fatal ("Unknown wave.").
const WaveEntry& waveEntry(int32_t globalWave);
// The registered class of the wave, looked up by its class id in `registry` (the program's when
// null); null when the program lacks it (or cannot create it).
ClassRecord* findWaveClass(int32_t globalWave, const RuntimeClassManager* registry = nullptr);
// The same, where a class that is not registered is fatal, naming the class and its id: a wave
// never plays as some other class.
ClassRecord* waveClass(int32_t globalWave, const RuntimeClassManager* registry = nullptr);
// Registers a new wave object with the current role.
void registerWave(ZeqBase* wave);

// The wave object of a global wave: created by its class's factory (fatal when the class does
// not derive from W), registered with the current role, its repeat index sent
// (W::setVariant), then its post-replicate calls made on every peer. The caller sends its start
// call.
template <class W> W* createWaveObject(int32_t globalWave, const RuntimeClassManager* registry = nullptr)
{
    const WaveEntry& entry = waveEntry(globalWave);
    W* wave = waveClass(globalWave, registry)->template create<W>();
    registerWave(wave);
    wave->setVariant(entry.repeatIndex);
    wave->netCallPostReplicate();
    wave->netCallPostReplicateTree();
    return wave;
}
} // namespace Campaign
