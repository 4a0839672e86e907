// The campaign table and the creation of wave objects by class id.
#include "game/session/Campaign.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ErrorManager.h"

namespace
{

// Rows are planets, ten waves each. The ids are the classes' fixed ids, which for a few classes
// are not the hash of today's name.
// clang-format off
const Campaign::WaveEntry campaignTable[Campaign::WAVE_COUNT] = {
    // planet 0
    {u"WaveFirst", 0x875b545bu, 0},
    {u"WaveClassic2x2D", 0x47545675u, 0},
    {u"WaveBarrierIntroduction5", 0xb14ca1d1u, 0},
    {u"WaveAmphitheatre", 0xb402402fu, 0},
    {u"WaveSafeboxFlyby", 0x8b5effa1u, 0},
    {u"WaveSurfing", 0xd02d9351u, 0},
    {u"WaveEnemyCages", 0xa3a0d674u, 0},
    {u"WaveBlackHoles", 0xdb74924bu, 0},
    {u"Wave2GridSpin", 0x20973f65u, 0},
    {u"WaveBossMothershipA", 0xbb5a8594u, 0},
    // planet 1
    {u"Wave2SquareSwap", 0xd30b4e51u, 0},
    {u"WaveSpawnerIntroduction", 0xa9f48875u, 0},
    {u"WaveSplitCurtains", 0x1b7f4908u, 0},
    {u"Wave4CyclicGroups", 0x318b2e3eu, 0},
    {u"WaveSafeboxFlyby", 0x8b5effa1u, 1},
    {u"WaveBowKnot", 0xa5dc5877u, 0},
    {u"WaveFenceRows", 0xa830a8bfu, 0},
    {u"WaveCornSun", 0xf28ed9dbu, 0},
    {u"Wave360GridRipple", 0x0e24135eu, 0},
    {u"WaveBossSpecialForces", 0x3cb256edu, 0},
    // planet 2
    {u"WaveFlag", 0x8fbcfd8du, 0},
    {u"WaveChaingunIntroduction", 0x6d980882u, 0},
    {u"WaveSwimming5", 0xc6311e53u, 0},
    {u"WaveSpawnerRandom", 0x0c067eb4u, 0},
    {u"WaveSafeboxFlyby", 0x8b5effa1u, 2},
    {u"WaveInfinity8", 0xfad313f5u, 0},
    {u"Wave4LaneCrossing", 0x34bc03afu, 0},
    {u"WaveFootballKick", 0x02aef108u, 0},
    {u"WaveMarchingColumns", 0xca863d1du, 0},
    {u"WaveBossSpecialNeeds", 0x38af805au, 0},
    // planet 3
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    // planet 4
    {u"WavePilotIntroduction", 0x5b7e259du, 0},
    {u"Wave4Astronauts", 0xa806a45bu, 0},
    {u"WaveCentipede", 0x72bbb0c4u, 0},
    {u"Wave5Saucers4Vendors", 0xbc7df853u, 0},
    {u"WaveSafeboxFlyby", 0x8b5effa1u, 3},
    {u"Wave4CardinalDirections", 0x11fb9999u, 0},
    {u"Wave2Chainguns", 0xccb6d605u, 0},
    {u"WaveCornFireworks", 0x47620a41u, 0},
    {u"WaveSpawnerRow", 0xfeb430ebu, 0},
    {u"WaveBossOverlord", 0x14c9c02du, 0},
    // planet 5
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    // planet 6
    {u"WaveMarchingU", 0x5abc3f11u, 0},
    {u"Wave360Crossing", 0x416e85d4u, 0},
    {u"Wave3ChaingunWeave", 0x920aea8bu, 0},
    {u"WaveUShape", 0x942f5d99u, 0},
    {u"WaveSafeboxFlyby", 0x8b5effa1u, 4},
    {u"Wave4LaneHighway", 0x9b72c038u, 0},
    {u"WaveSpawnerCrossing", 0x6fca529bu, 0},
    {u"WaveBubbleChain", 0x8421ef62u, 0},
    {u"WaveWormhole", 0xb98808e0u, 0},
    {u"WaveBossMothershipB", 0xbb5a8595u, 0},
    // planet 7
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    // planet 8
    {u"WaveQuadrantReinforcements", 0xf87f7457u, 0},
    {u"WaveSphereShips", 0x9c076f61u, 0},
    {u"WaveBowKnot2Sided", 0xe2cbc192u, 0},
    {u"WaveVerticalFences", 0x69d920e1u, 0},
    {u"WaveSafeboxFlyby", 0x8b5effa1u, 5},
    {u"WaveEnemyCages", 0xa3a0d674u, 1},
    {u"WaveFlowers", 0xd24d0855u, 0},
    {u"WaveFromCoverToCover", 0x8f12d228u, 0},
    {u"Wave4CyclicGroups", 0x318b2e3eu, 1},
    {u"WaveBossSpecialBoth", 0x113536f8u, 0},
    // planet 9
    {u"Wave3DescendingGroups", 0xb7dffb7au, 0},
    {u"WaveBowKnot", 0xa5dc5877u, 1},
    {u"Wave3x3Squares", 0xe258ff95u, 0},
    {u"WaveClassic2x2E", 0x47545676u, 0},
    {u"WaveSafeboxFlyby", 0x8b5effa1u, 6},
    {u"Wave360GridRipple", 0x0e24135eu, 1},
    {u"WaveSplitCurtains", 0x1b7f4908u, 1},
    {u"WaveSpaceZemblers", 0xebab32fbu, 0},
    {u"WaveBlackHoles", 0xdb74924bu, 1},
    {u"WaveBossCrabV2", 0x4ad07b2au, 0},
    // planet 10
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    {u"WavePlayLevel", 0x8ab4f843u, 0},
    // planet 11
    {u"WaveClassic2Squares", 0x644c948bu, 0},
    {u"WaveFootballKick", 0x02aef108u, 1},
    {u"WaveHighwayFromKZ4", 0x7efd7478u, 0},
    {u"WaveClassic2x2D", 0x47545675u, 1},
    {u"WaveSafeboxFlyby", 0x8b5effa1u, 7},
    {u"WaveConcentricTriangles", 0x8e41c784u, 0},
    {u"Wave2GridSpin", 0x20973f65u, 1},
    {u"Wave4Chainguns", 0xd4cbf847u, 0},
    {u"WaveSafeboxFinal", 0x8b5d2b85u, 0},
    {u"WaveBossMothershipC", 0xbb5a8596u, 0},
};
// clang-format on

} // namespace

namespace Campaign
{

// Maps a global wave number to its row in campaignTable. With ten rows per planet, the number is
// planet * 10 + the wave's place in the planet, both counted from 0: the fifth wave of planet 4 is
// 4 * 10 + 4 = 44, the WaveSafeboxFlyby row whose last value is 3. Inserting or removing a row
// shifts the number of each row after it. The reference points into a constant static table, so it
// stays valid and callers don't free it.
const WaveEntry& waveEntry(int32_t globalWave)
{
    // The range check has to come before the indexing, because a plain array does no bounds check
    // of its own. Valid numbers run from 0 to WAVE_COUNT - 1; the parameter is signed, so negative
    // values need their own test.
    if (globalWave < 0 || globalWave >= WAVE_COUNT) ZEQ_ERROR(u"Unknown wave.");
    return campaignTable[globalWave];
}

// Looks the wave's class up without treating a missing class as an error: the caller gets null and
// can decide what to do. Only the class lookup is lenient, since a wave number out of range still
// reaches the error in waveEntry.
ClassRecord* findWaveClass(int32_t globalWave, const RuntimeClassManager* registry)
{
    const WaveEntry& entry = waveEntry(globalWave);
    // A null registry selects the shared RuntimeClassManager instance; passing one runs the same
    // lookup against that registry instead.
    if (!registry) registry = RuntimeClassManager::getInstance();
    // The search goes by id alone. The name in the row plays no part here and serves the error
    // text in waveClass, so a wrong id is not made good by a correct name.
    ClassRecord* record = registry->findClassId(entry.classId);
    // A record without a factory counts as not found, so a non-null result always has one. The
    // null test must stay first, as it guards the hasFactory call.
    return record && record->hasFactory() ? record : nullptr;
}

// The strict form of findWaveClass, for callers that cannot go on without the class. Both reasons
// for a null there, no record and a record without a factory, end in the same error.
ClassRecord* waveClass(int32_t globalWave, const RuntimeClassManager* registry)
{
    ClassRecord* record = findWaveClass(globalWave, registry);
    if (!record) {
        // The row is fetched again because findWaveClass returns only the record, and the message
        // needs the name and id. For wave 119 it reads "Wave class WaveBossMothershipC
        // (0xbb5a8596) for wave 119 is not built."
        const WaveEntry& entry = waveEntry(globalWave);
        ZEQ_ERROR(u"Wave class %s (0x%08x) for wave %d is not built.", entry.className, entry.classId, globalWave);
    }
    return record;
}

// Hands a wave object to the current network role. The lookups above return class records and do
// not call this, so registering is a separate step for whoever holds the object. A role must be
// current at the time of the call.
void registerWave(ZeqBase* wave)
{
    NetRoleBase* role = NetRoleBase::current();
    // This check must precede the call below, which goes through the role pointer.
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    role->registerObject(wave, 0);
}

} // namespace Campaign
