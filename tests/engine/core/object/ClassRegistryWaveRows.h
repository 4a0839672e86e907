// The classes game/waves registers, each wave followed by its own calls, as rows of the class
// registry's expected table.
#pragma once

#include "ClassRegistryRows.h"

namespace classregistrytest
{

// clang-format off
inline constexpr ExpectedClass kWaveClasses[] = {
    // game/waves: the wave base
    {u"Wave", 0x00316133u, u"ZeqBase", true},
    {nullptr, 0x7900c45bu, u"RPC", true}, // RPCWaveSetVariant
    {nullptr, 0x6d52549au, u"RPC", true}, // RPCWaveOnStateChange
    {nullptr, 0x3d8dabe4u, u"RPC", true}, // RPCWaveStart
    {nullptr, 0x3daa277du, u"RPC", true}, // RPCWaveCreateWave
    {nullptr, 0xa1a60c7du, u"RPC", true}, // RPCWaveEnd
    {nullptr, 0x3dac0726u, u"RPC", true}, // RPCWaveShowWarning
    // game/waves: the wave classes, each followed by its own calls
    {nullptr, 0x875b545bu, u"Wave", true}, // WaveFirst
    {nullptr, 0xebb06025u, u"RPC", true},  // RPCWaveFirstCreateWave
    {nullptr, 0x47545675u, u"Wave", true}, // WaveClassic2x2D
    {nullptr, 0x76ff0626u, u"RPC", true},  // RPCWaveClassic2x2DStart
    {nullptr, 0x93a5d8ffu, u"RPC", true},  // RPCWaveClassic2x2DCreateWave
    {nullptr, 0x47545676u, u"Wave", true}, // WaveClassic2x2E
    {nullptr, 0xc4993660u, u"RPC", true},  // RPCWaveClassic2x2ECreateWave
    {nullptr, 0xb402402fu, u"Wave", true}, // WaveAmphitheatre
    {nullptr, 0x3e8f26f9u, u"RPC", true},  // RPCWaveAmphitheatreCreateWave
    {nullptr, 0xd02d9351u, u"Wave", true}, // WaveSurfing
    {nullptr, 0x2d00c25bu, u"RPC", true},  // RPCWaveSurfingCreateWave
    {nullptr, 0xc6311e53u, u"Wave", true}, // WaveSwimming5
    {nullptr, 0xcbf1911du, u"RPC", true},  // RPCWaveSwimming5CreateWave
    {nullptr, 0x942f5d99u, u"Wave", true}, // WaveUShape
    {nullptr, 0xe729ddcau, u"RPC", true},  // RPCWaveUShapeStart
    {nullptr, 0x03833323u, u"RPC", true},  // RPCWaveUShapeCreateWave
    {nullptr, 0xb14ca1d1u, u"Wave", true}, // WaveBarrierIntroduction5
    {nullptr, 0x8f95a35bu, u"RPC", true},  // RPCWaveBarrierIntroduction5CreateWave
    {nullptr, 0xdb74924bu, u"Wave", true}, // WaveBlackHoles
    {nullptr, 0x0b95f3fcu, u"RPC", true},  // RPCWaveBlackHolesStart
    {nullptr, 0xcd61a695u, u"RPC", true},  // RPCWaveBlackHolesCreateWave
    {nullptr, 0xa3a0d674u, u"Wave", true}, // WaveEnemyCages
    {nullptr, 0xd059cbe5u, u"RPC", true},  // RPCWaveEnemyCagesStart
    {nullptr, 0x1dd55f1eu, u"RPC", true},  // RPCWaveEnemyCagesCreateWave
    {nullptr, 0xa830a8bfu, u"Wave", true}, // WaveFenceRows
    {nullptr, 0xe7924009u, u"RPC", true},  // RPCWaveFenceRowsCreateWave
    {nullptr, 0x8fbcfd8du, u"Wave", true}, // WaveFlag
    {nullptr, 0x8f206997u, u"RPC", true},  // RPCWaveFlagCreateWave
    {nullptr, 0x47620a41u, u"Wave", true}, // WaveCornFireworks
    {nullptr, 0xec98b7f2u, u"RPC", true},  // RPCWaveCornFireworksStart
    {nullptr, 0x168bfe4bu, u"RPC", true},  // RPCWaveCornFireworksCreateWave
    {nullptr, 0xf28ed9dbu, u"Wave", true}, // WaveCornSun
    {nullptr, 0x5f7a9ea5u, u"RPC", true},  // RPCWaveCornSunCreateWave
    {nullptr, 0x3e795ac2u, u"RPC", true},  // RPCWaveCornSunOnStateChange
    {nullptr, 0xd24d0855u, u"Wave", true}, // WaveFlowers
    {nullptr, 0x3b3a8cdfu, u"RPC", true},  // RPCWaveFlowersCreateWave
    {nullptr, 0x02aef108u, u"Wave", true}, // WaveFootballKick
    {nullptr, 0x5837fe32u, u"RPC", true},  // RPCWaveFootballKickCreateWave
    {nullptr, 0x8f12d228u, u"Wave", true}, // WaveFromCoverToCover
    {nullptr, 0x09193d52u, u"RPC", true},  // RPCWaveFromCoverToCoverCreateWave
    {nullptr, 0xccb6d605u, u"Wave", true}, // Wave2Chainguns
    {nullptr, 0x73a5e20fu, u"RPC", true},  // RPCWave2ChaingunsCreateWave
    {nullptr, 0x20973f65u, u"Wave", true}, // Wave2GridSpin
    {nullptr, 0x7971ca16u, u"RPC", true},  // RPCWave2GridSpinStart
    {nullptr, 0xeabda2efu, u"RPC", true},  // RPCWave2GridSpinCreateWave
    {nullptr, 0xd30b4e51u, u"Wave", true}, // Wave2SquareSwap
    {nullptr, 0x81d8af5bu, u"RPC", true},  // RPCWave2SquareSwapCreateWave
    {nullptr, 0x416e85d4u, u"Wave", true}, // Wave360Crossing
    {nullptr, 0xa1f44efeu, u"RPC", true},  // RPCWave360CrossingCreateWave
    {nullptr, 0x0e24135eu, u"Wave", true}, // Wave360GridRipple
    {nullptr, 0x60cdefcfu, u"RPC", true},  // RPCWave360GridRippleStart
    {nullptr, 0xf9e7fb48u, u"RPC", true},  // RPCWave360GridRippleCreateWave
    {nullptr, 0x920aea8bu, u"Wave", true}, // Wave3ChaingunWeave
    {nullptr, 0x2bcc28d5u, u"RPC", true},  // RPCWave3ChaingunWeaveCreateWave
    {nullptr, 0xb7dffb7au, u"Wave", true}, // Wave3DescendingGroups
    {nullptr, 0x4dc92aebu, u"RPC", true},  // RPCWave3DescendingGroupsStart
    {nullptr, 0x40ebabe4u, u"RPC", true},  // RPCWave3DescendingGroupsCreateWave
    {nullptr, 0xe258ff95u, u"Wave", true}, // Wave3x3Squares
    {nullptr, 0x02e0f19fu, u"RPC", true},  // RPCWave3x3SquaresCreateWave
    {nullptr, 0xa806a45bu, u"Wave", true}, // Wave4Astronauts
    {nullptr, 0x0ed3eb25u, u"RPC", true},  // RPCWave4AstronautsCreateWave
    {nullptr, 0x11fb9999u, u"Wave", true}, // Wave4CardinalDirections
    {nullptr, 0x028b81a3u, u"RPC", true},  // RPCWave4CardinalDirectionsCreateWave
    {nullptr, 0x44024500u, u"RPC", true},  // RPCWave4CardinalDirectionsOnStateChange
    // game/waves/lanes
    {nullptr, 0xd4cbf847u, u"Wave", true}, // Wave4Chainguns
    {nullptr, 0x15bfd711u, u"RPC", true},  // RPCWave4ChaingunsCreateWave
    {nullptr, 0x318b2e3eu, u"Wave", true}, // Wave4CyclicGroups
    {nullptr, 0x0c1a92afu, u"RPC", true},  // RPCWave4CyclicGroupsStart
    {nullptr, 0x5b5c8a28u, u"RPC", true},  // RPCWave4CyclicGroupsCreateWave
    {nullptr, 0x34bc03afu, u"Wave", true}, // Wave4LaneCrossing
    {nullptr, 0x18aa76f9u, u"RPC", true},  // RPCWave4LaneCrossingCreateWave
    {nullptr, 0x9b72c038u, u"Wave", true}, // Wave4LaneHighway
    {nullptr, 0x073def62u, u"RPC", true},  // RPCWave4LaneHighwayCreateWave
    {nullptr, 0xbc7df853u, u"Wave", true}, // Wave5Saucers4Vendors
    {nullptr, 0x7661529du, u"RPC", true},  // RPCWave5Saucers4VendorsCreateWave
    // game/waves/safeboxes: the safebox and spawner waves, each followed by its own calls
    {nullptr, 0x8b5d2b85u, u"Wave", true}, // WaveSafeboxFinal
    {nullptr, 0xe8a353b6u, u"RPC", true},  // RPCWaveSafeboxFinalStart
    {nullptr, 0x6222908fu, u"RPC", true},  // RPCWaveSafeboxFinalCreateWave
    {nullptr, 0x8b5effa1u, u"Wave", true}, // WaveSafeboxFlyby
    {nullptr, 0xa3761b2bu, u"RPC", true},  // RPCWaveSafeboxFlybyCreateWave
    {nullptr, 0xebab32fbu, u"Wave", true}, // WaveSpaceZemblers
    {nullptr, 0x729dfec5u, u"RPC", true},  // RPCWaveSpaceZemblersCreateWave
    {nullptr, 0x6fca529bu, u"Wave", true}, // WaveSpawnerCrossing
    {nullptr, 0x9e244365u, u"RPC", true},  // RPCWaveSpawnerCrossingCreateWave
    {nullptr, 0xa9f48875u, u"Wave", true}, // WaveSpawnerIntroduction
    {nullptr, 0x0177eeffu, u"RPC", true},  // RPCWaveSpawnerIntroductionCreateWave
    // game/waves/roamers
    {nullptr, 0x0c067eb4u, u"Wave", true}, // WaveSpawnerRandom
    {nullptr, 0x7052e4deu, u"RPC", true},  // RPCWaveSpawnerRandomCreateWave
    {nullptr, 0xfeb430ebu, u"Wave", true}, // WaveSpawnerRow
    {nullptr, 0xd6fce135u, u"RPC", true},  // RPCWaveSpawnerRowCreateWave
    {nullptr, 0x9c076f61u, u"Wave", true}, // WaveSphereShips
    {nullptr, 0xa394066bu, u"RPC", true},  // RPCWaveSphereShipsCreateWave
    {nullptr, 0x1b7f4908u, u"Wave", true}, // WaveSplitCurtains
    {nullptr, 0x6890c6f9u, u"RPC", true},  // RPCWaveSplitCurtainsStart
    {nullptr, 0xfc5412b2u, u"RPC", true},  // RPCWaveSplitCurtainsCreateWave
    {nullptr, 0x69d920e1u, u"Wave", true}, // WaveVerticalFences
    {nullptr, 0x8e4dfd6bu, u"RPC", true},  // RPCWaveVerticalFencesCreateWave
    {nullptr, 0xb98808e0u, u"Wave", true}, // WaveWormhole
    {nullptr, 0xeb52e251u, u"RPC", true},  // RPCWaveWormholeStart
    {nullptr, 0x52a42d0au, u"RPC", true},  // RPCWaveWormholeCreateWave
    // game/waves/trains: bow knots, the bubble chain, the centipede, the conveyor tracks, the two
    // squares and the concentric triangles
    {nullptr, 0xa5dc5877u, u"Wave", true}, // WaveBowKnot
    {nullptr, 0xac4d91a8u, u"RPC", true},  // RPCWaveBowKnotStart
    {nullptr, 0xe4ea43c1u, u"RPC", true},  // RPCWaveBowKnotCreateWave
    {nullptr, 0xe2cbc192u, u"Wave", true}, // WaveBowKnot2Sided
    {nullptr, 0x9315e0fcu, u"RPC", true},  // RPCWaveBowKnot2SidedCreateWave
    {nullptr, 0x8421ef62u, u"Wave", true}, // WaveBubbleChain
    {nullptr, 0xe711e3ccu, u"RPC", true},  // RPCWaveBubbleChainCreateWave
    {nullptr, 0x72bbb0c4u, u"Wave", true}, // WaveCentipede
    {nullptr, 0xd989b5b5u, u"RPC", true},  // RPCWaveCentipedeStart
    {nullptr, 0xb4e91aeeu, u"RPC", true},  // RPCWaveCentipedeCreateWave
    {nullptr, 0x6d980882u, u"Wave", true}, // WaveChaingunIntroduction
    {nullptr, 0xf678d96cu, u"RPC", true},  // RPCWaveChaingunIntroductionCreateWave
    {nullptr, 0x644c948bu, u"Wave", true}, // WaveClassic2Squares
    {nullptr, 0x2c436f55u, u"RPC", true},  // RPCWaveClassic2SquaresCreateWave
    {nullptr, 0x8e41c784u, u"Wave", true}, // WaveConcentricTriangles
    {nullptr, 0x3de246aeu, u"RPC", true},  // RPCWaveConcentricTrianglesCreateWave
    // game/waves/columns: highways, figure eights, marching columns and reinforcements
    {nullptr, 0x7efd7478u, u"Wave", true}, // WaveHighwayFromKZ4
    {nullptr, 0x6bc484a2u, u"RPC", true},  // RPCWaveHighwayFromKZ4CreateWave
    {nullptr, 0xfad313f5u, u"Wave", true}, // WaveInfinity8
    {nullptr, 0x1c517d7fu, u"RPC", true},  // RPCWaveInfinity8CreateWave
    {nullptr, 0xca863d1du, u"Wave", true}, // WaveMarchingColumns
    {nullptr, 0xcda844ceu, u"RPC", true},  // RPCWaveMarchingColumnsStart
    {nullptr, 0x3cef58a7u, u"RPC", true},  // RPCWaveMarchingColumnsCreateWave
    {nullptr, 0x5abc3f11u, u"Wave", true}, // WaveMarchingU
    {nullptr, 0x53e7ff1bu, u"RPC", true},  // RPCWaveMarchingUCreateWave
    {nullptr, 0x5b7e259du, u"Wave", true}, // WavePilotIntroduction
    {nullptr, 0x44615a27u, u"RPC", true},  // RPCWavePilotIntroductionCreateWave
    {nullptr, 0xf87f7457u, u"Wave", true}, // WaveQuadrantReinforcements
    {nullptr, 0x733a1f21u, u"RPC", true},  // RPCWaveQuadrantReinforcementsCreateWave
    // game/waves/bosses: the boss waves, each followed by its own calls
    {nullptr, 0xbb5a8594u, u"Wave", true}, // WaveBossMothershipA
    {nullptr, 0x82fcae05u, u"RPC", true},  // RPCWaveBossMothershipAStart
    {nullptr, 0x6bf6753eu, u"RPC", true},  // RPCWaveBossMothershipACreateWave
    {nullptr, 0x3cb256edu, u"Wave", true}, // WaveBossSpecialForces
    {nullptr, 0x9735139eu, u"RPC", true},  // RPCWaveBossSpecialForcesStart
    {nullptr, 0x5e021977u, u"RPC", true},  // RPCWaveBossSpecialForcesCreateWave
    {nullptr, 0x38af805au, u"Wave", true}, // WaveBossSpecialNeeds
    {nullptr, 0xcdbe0b4bu, u"RPC", true},  // RPCWaveBossSpecialNeedsStart
    {nullptr, 0xf2356844u, u"RPC", true},  // RPCWaveBossSpecialNeedsCreateWave
    {nullptr, 0x14c9c02du, u"Wave", true}, // WaveBossOverlord
    {nullptr, 0xf162ee5eu, u"RPC", true},  // RPCWaveBossOverlordStart
    {nullptr, 0x81bfec37u, u"RPC", true},  // RPCWaveBossOverlordCreateWave
    {nullptr, 0xbb5a8595u, u"Wave", true}, // WaveBossMothershipB
    {nullptr, 0x26441bc6u, u"RPC", true},  // RPCWaveBossMothershipBStart
    {nullptr, 0x9ce9d29fu, u"RPC", true},  // RPCWaveBossMothershipBCreateWave
    {nullptr, 0x113536f8u, u"Wave", true}, // WaveBossSpecialBoth
    {nullptr, 0x54b1e1e9u, u"RPC", true},  // RPCWaveBossSpecialBothStart
    {nullptr, 0xd0e193a2u, u"RPC", true},  // RPCWaveBossSpecialBothCreateWave
    {nullptr, 0x4ad07b2au, u"Wave", true}, // WaveBossCrabV2
    {nullptr, 0xb4e0771bu, u"RPC", true},  // RPCWaveBossCrabV2Start
    {nullptr, 0x3e7ae614u, u"RPC", true},  // RPCWaveBossCrabV2CreateWave
    {nullptr, 0xbb5a8596u, u"Wave", true}, // WaveBossMothershipC
    {nullptr, 0xc98b8987u, u"RPC", true},  // RPCWaveBossMothershipCStart
    {nullptr, 0xcddd3000u, u"RPC", true},  // RPCWaveBossMothershipCCreateWave
    // game/waves/test: the test waves, started by their class ids only
    {nullptr, 0x8fc48f73u, u"Wave", true}, // WaveTestQuobling
    {nullptr, 0xef20dc24u, u"RPC", true},  // RPCWaveTestQuoblingStart
    {nullptr, 0xef513fbdu, u"RPC", true},  // RPCWaveTestQuoblingCreateWave
    {nullptr, 0xf5bb296au, u"Wave", true}, // WaveTestCaveSpitter
    {nullptr, 0xf6ff2c5bu, u"RPC", true},  // RPCWaveTestCaveSpitterStart
    {nullptr, 0x77d3a354u, u"RPC", true},  // RPCWaveTestCaveSpitterCreateWave
    // game/waves/level: the level planets' wave
    {nullptr, 0x8ab4f843u, u"Wave", true}, // WavePlayLevel
    {nullptr, 0xa4b08f8du, u"RPC", true},  // RPCWavePlayLevelCreateWave
    {nullptr, 0x1c80b8cau, u"RPC", true},  // RPCWavePlayLevelFireTrigger
};
// clang-format on

} // namespace classregistrytest
