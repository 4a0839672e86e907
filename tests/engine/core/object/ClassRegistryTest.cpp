// The program's class registry, in a test program linked the way the game is: every class that
// the engine and the game register through a static initialiser must be present under its id,
// none may be dropped by the link, and the whole set must fit a network role's class counters.
//
// Whoever registers a class adds its row to `kRegisteredClasses`.
#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/RuntimeClassManager.h"

#include "support/TestSupport.h"

#include <set>

namespace
{

struct ExpectedClass {
    const char16_t* name; // null for a class registered under a fixed id
    uint32_t classId;
    const char16_t* parent; // null for a root
    bool bFactory;
};

// clang-format off
const ExpectedClass kRegisteredClasses[] = {
    // engine/core: object model
    {u"BasicLink",                   0x1d88b430u, nullptr,       true},
    {u"ZeqBase",                     0x03b5112bu, u"BasicLink",  true},
    {u"ZeqBasePointer",              0x4d10a66cu, u"ZeqBase",    true},
    // engine/core: properties
    {u"Property",                    0x27124125u, u"ZeqBase",           false},
    {u"PropertyContainer",           0x96027d88u, u"Property",          false},
    {u"PropertyInt",                 0xc98c3030u, u"Property",          false},
    {u"PropertyBitflag",             0xf1411abeu, u"PropertyInt",       false},
    {u"PropertyBool",                0xfb0e6391u, u"Property",          false},
    {u"PropertyDWORD",               0x5cf15265u, u"Property",          false},
    {u"PropertyFloat",               0x5d21919bu, u"Property",          false},
    {u"PropertyDouble",              0xfce30b20u, u"Property",          false},
    {u"PropertyUString",             0x7488a8b1u, u"Property",          false},
    {u"PropertyUColor",              0x216b6859u, u"Property",          false},
    {u"PropertyPointer",             0x342cd926u, u"Property",          false},
    {u"PropertyReferenceBase",       0x01ee39efu, u"PropertyPointer",   false},
    {u"PropertySubObject",           0x755d50e6u, u"Property",          false},
    {u"PropertyEnumBase",            0x61c9ef15u, u"Property",          false},
    {u"PropertyArrayBase",           0x7b02bcffu, u"Property",          false},
    {u"PropertySecureInt",           0x57fc9bf7u, u"Property",          false},
    {u"PropertyClass",               0x5ceb0edbu, u"PropertyContainer", false},
    {u"PropertyRPCBase",             0x83095445u, u"PropertyContainer", false},
    // engine/core: remote calls
    {u"RPC",                         0x00016765u, nullptr,       true},
    {nullptr,                        0xae3f6255u, u"RPC",        true}, // RPCZeqBaseDeleteChildren
    {nullptr,                        0x02468b57u, u"RPC",        true}, // RPCZeqBaseAddChild
    {nullptr,                        0x98af025cu, u"RPC",        true}, // RPCZeqBaseRemoveChild
    {nullptr,                        0x67719ab0u, u"RPC",        true}, // RPCZeqBasePostReplicate
    {nullptr,                        0x9a4605a1u, u"RPC",        true}, // RPCZeqBasePostReplicateTree
    {nullptr,                        0x21ae2a05u, u"RPC",        true}, // RPCZeqBaseSetState
    {nullptr,                        0x7b13321bu, u"RPC",        true}, // RPCZeqBaseGotoState
    // engine/net: roles
    {u"NetRoleState",                0x88351bbau, u"ZeqBase",    true},
    {u"RPCSeedRandom",               0xf2605b27u, u"RPC",        true},
    {u"RPCDestroyObject",            0x05862d86u, u"RPC",        true},
    // engine/core: engine object
    {u"Zeq",                         0x00018c50u, nullptr,       false},
    {u"Context",                     0x30726545u, u"ZeqBase",    true},
    {u"Console",                     0x307201d3u, u"Context",    false},
    // engine/core: log and fatal reporter
    {u"Logger",                      0xb95aee60u, nullptr,       false},
    {u"ErrorManager",                0x2a617545u, nullptr,       false},
    // engine/core: timing
    {u"TimeKeeper",                  0xc793726bu, nullptr,       false},
    // engine/core: files and resources
    {u"FileManager",                 0x8bade65bu, nullptr,       false},
    {u"ResourceManager",             0xa220f4c3u, nullptr,       false},
    // engine/media: graphics
    {u"ZeqGraphics",                 0x9dcbe561u, nullptr,       false},
    {u"VertexBuffer",                0x92258818u, u"ZeqBase",    true},
    {u"Skin",                        0x002f5895u, u"ZeqBase",    true},
    {u"Renderable",                  0xca6316f4u, u"ZeqBase",    true},
    {u"Quad",                        0x002e694bu, u"Skin",       true},
    {u"Texture",                     0x36721011u, u"ZeqBase",    false},
    // engine/media: fonts
    {u"FontQuad",                    0x03798622u, u"ZeqBase",    true},
    {u"FontGDI",                     0x1760950bu, u"ZeqBase",    false},
    {u"FontCache",                   0x71a2052bu, u"ZeqBase",    false},
    {u"FontCacheEntry",              0xda19e11du, u"ZeqBase",    false},
    // engine/media: cameras
    {u"Camera",                      0xa3626d09u, u"ZeqBase",    true},
    {u"ContextBlender",              0x7ebfa6c1u, u"Context",    true},
    // engine/media: audio
    {u"ZeqAudio",                    0x7a4fd6c2u, nullptr,       false},
    {u"Sound",                       0x061cd029u, u"ZeqBase",    false},
    {u"SoundChannel",                0x014dcbe2u, u"ZeqBase",    false},
    // engine/media: input
    {u"ZeqInput",                    0x7adcf8c0u, nullptr,       false},
    // engine/net: network service
    {u"ZeqNetwork",                  0x122c5f7au, nullptr,       false},
    // game/level: world objects and their circles
    {u"GameObject",                  0xf8477391u, u"Renderable", true},
    {u"OwnedObject",                 0x1d277214u, u"GameObject", true},
    {u"RPCGameObjectSetPlayerOwner", 0x4f11d2dau, u"RPC",        true},
    {u"RPCGameObjectSetIntangible",  0x53ce727fu, u"RPC",        true},
    {u"RPCGameObjectSetPosition",    0xabf17e97u, u"RPC",        true},
    {u"RPCGameObjectOnStateChange",  0x310ae2dau, u"RPC",        true},
    {u"RPCGameObjectOnCrash",        0x25b63204u, u"RPC",        true},
    {u"RPCOwnedObjectSetPlayerOwner", 0xba88473du, u"RPC",       true},
    {u"CollisionCircle",             0x02254ebeu, u"ZeqBase",    true},
    {u"RPCCollisionCircleAttach",    0x24d5ced8u, u"RPC",        true},
    {u"RPCCollisionCircleSetEnabled", 0x49c8145au, u"RPC",       true},
    {u"RPCCollisionCircleSetPrimary", 0xa273f253u, u"RPC",       true},
    {u"RPCCollisionCircleSetObstacle", 0x4cde9c7cu, u"RPC",      true},
    {u"RPCCollisionCircleSetDamageFactor", 0x090e4acdu, u"RPC",  true},
    {u"RPCCollisionCircleDamageOwner", 0x3729448du, u"RPC",      true},
    // game/player: the player record
    {u"PlayerInfo",                  0x42d74159u, u"ZeqBase",    true},
    {u"RPCPlayerInfoConstruct",      0x0e140163u, u"RPC",        true},
    {u"RPCPlayerInfoSetConnection",  0x6d36debau, u"RPC",        true},
    {u"RPCPlayerInfoSetInput",       0x596aa97au, u"RPC",        true},
    {u"RPCPlayerInfoSendChatMessage", 0x3321d6cdu, u"RPC",       true},
    {u"RPCPlayerInfoSetColours",     0x92e71331u, u"RPC",        true},
    {u"RPCPlayerInfoSetPaintJob",    0xb25f2d21u, u"RPC",        true},
    {u"RPCPlayerInfoSetPointerPosition", 0x584adcc0u, u"RPC",    true},
    {u"RPCPlayerInfoSetPing",        0x869a6158u, u"RPC",        true},
    {u"RPCPlayerInfoSetLives",       0x599e4c8du, u"RPC",        true},
    {u"RPCPlayerInfoSetExtraLifeScore", 0xa47b372au, u"RPC",     true},
    {u"RPCPlayerInfoAddScore",       0x4b2bd303u, u"RPC",        true},
    {u"RPCPlayerInfoGiveBonus",      0x9a19eb90u, u"RPC",        true},
    {u"RPCPlayerInfoSetFoodCounter", 0xc0e9b6d2u, u"RPC",        true},
    {u"RPCPlayerInfoSetMissiles",    0x6d142c93u, u"RPC",        true},
    // game/session: the root object and the game controller
    {u"MyRootObject", 0xa0bbd901u, u"NetRoleState", true},
    {nullptr, 0xc730e76fu, u"RPC", true}, // RPCMyRootObjectSetOverlay
    {nullptr, 0x71539314u, u"RPC", true}, // RPCMyRootObjectRemoveOverlay
    {nullptr, 0x3454081du, u"RPC", true}, // RPCMyRootObjectCloseOverlay
    {u"RPCMyRootObjectAddSystemMessage", 0xe58f35b9u, u"RPC", true},
    {u"GameController", 0xff6c9f1eu, u"Context", true},
    {u"RPCGameControllerStartGame", 0x3963d92bu, u"RPC", true},
    {u"RPCGameControllerOnStateChange", 0x9b390607u, u"RPC", true},
    {u"RPCGameControllerSetWave", 0x449b1fa2u, u"RPC", true},
    {nullptr, 0xeabb58a6u, u"Context", true}, // ContextHud
    {u"RPCGameControllerQueueObject", 0x41d76f7fu, u"RPC", true},
    {u"RPCGameControllerDamageAllEnemies", 0x00b7fd81u, u"RPC", true},
    {u"RPCGameControllerSetMessage", 0xdb74e574u, u"RPC", true},
    {u"RPCGameControllerSetMessageForPlayer", 0x9b07d368u, u"RPC", true},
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
    // game/enemies/crystals: the crystals
    {u"Crystal", 0x38389d22u, u"EnemyDamageStage", true},
    {u"RPCCrystalConstruct", 0x8cdded6cu, u"RPC", true},
    {u"RPCCrystalOnHit", 0x4117eb09u, u"RPC", true},
    {u"RPCCrystalOnKilled", 0xc595ea19u, u"RPC", true},
    {u"CrystalScenery", 0x6cf6651bu, u"Crystal", true},
    {u"RPCCrystalSceneryConstruct", 0x173e99e5u, u"RPC", true},
    {u"CrystalThrown", 0xfe422304u, u"Crystal", true},
    {u"RPCCrystalThrownConstruct", 0xeea3e94eu, u"RPC", true},
    {u"RPCCrystalThrownOnStateChange", 0x9914bb0du, u"RPC", true},
    // game/enemies/bosses/cave: the cave boss
    {u"BossCave", 0x5e01e596u, u"EnemyGroupDamageStage", true},
    {u"RPCBossCaveConstruct", 0x8f142500u, u"RPC", true},
    {u"RPCBossCaveOnHit", 0x48d9789du, u"RPC", true},
    {u"RPCBossCaveOnKilled", 0x8f597f2du, u"RPC", true},
    {nullptr, 0x1e3e9897u, u"BossCave", true}, // BossCaveSpitter
    {nullptr, 0x4dd1473fu, u"RPC", true},      // RPCBossCaveSpitterConstruct
    {u"RPCBossCaveSpitterFire", 0x85c189acu, u"RPC", true},
    {u"RPCBossCaveSpitterOnStateChange", 0xf6b1ca0au, u"RPC", true},
    {u"RPCGameControllerLoadPlanetScenery", 0x59b21420u, u"RPC", true},
    {u"RPCGameControllerSetMusic", 0xd7550a90u, u"RPC", true},
    {u"RPCGameControllerFadeOutMusic", 0xf2b6690cu, u"RPC", true},
    {u"RPCGameControllerShakeCamera", 0xef750d78u, u"RPC", true},
    {u"RPCGameControllerSetCameraZoom", 0x8267a03du, u"RPC", true},
    {u"RPCGameControllerSetCameraHeading", 0x92f8be08u, u"RPC", true},
    {u"RPCGameControllerSyncCameraRail", 0x3b085cb1u, u"RPC", true},
    {u"RPCGameControllerPlaceCameraForWave", 0xef036f4bu, u"RPC", true},
    {u"RPCGameControllerResetTriggers", 0x9e0bf2edu, u"RPC", true},
    // game/projectiles: the projectile base and the streak shots
    {u"Bullet", 0xa276be48u, u"GameObject", true},
    {u"RPCBulletHitTarget", 0x716c4c99u, u"RPC", true},
    {u"RPCBulletHit", 0xe8bf4292u, u"RPC", true},
    {u"RPCBulletSetPlayerOwner", 0x28b4a751u, u"RPC", true},
    {u"BulletFast", 0x60e4b0b6u, u"Bullet", true},
    {u"RPCBulletFastLaunch", 0x73dad4b6u, u"RPC", true},
    {u"RPCBulletFastImpact", 0x6db18bb9u, u"RPC", true},
    {u"BulletCorn", 0x60e346fau, u"BulletFast", true},
    {u"BulletCorn0", 0x7d4c266au, u"BulletCorn", true},
    {u"RPCBulletCornHit", 0x72176084u, u"RPC", true},
    {u"BulletGatling", 0x14543c6eu, u"BulletFast", true},
    {u"BulletGatling1", 0x9edbca5fu, u"BulletGatling", true},
    {u"BulletGatling2", 0x9edbca60u, u"BulletGatling", true},
    {u"BulletHeavyMachineGun", 0xab93db64u, u"BulletFast", true},
    {u"BulletHyperGun", 0xb8c44edau, u"BulletFast", true},
    {u"BulletHyperGun0", 0xd14e2a4au, u"BulletHyperGun", true},
    {u"BulletHyperGun1", 0xd14e2a4bu, u"BulletHyperGun", true},
    {u"BulletMachineGun", 0xf8ee8347u, u"BulletFast", true},
    {u"BulletMachineGun0", 0x16beec57u, u"BulletMachineGun", true},
    {u"BulletMachineGun1", 0x16beec58u, u"BulletMachineGun", true},
    {u"BulletMachineGun2", 0x16beec59u, u"BulletMachineGun", true},
    {u"BulletSatelliteMicrogun", 0xcb987d73u, u"BulletFast", true},
    {u"BulletThickLaser", 0x4f88f772u, u"BulletFast", true},
    {u"RPCBulletGatlingHit", 0x40dddf58u, u"RPC", true},
    {u"RPCBulletHeavyMachineGunHit", 0xe101378eu, u"RPC", true},
    {u"RPCBulletHyperGunHit", 0x561a16e4u, u"RPC", true},
    {u"RPCBulletMachineGunHit", 0x3fab2571u, u"RPC", true},
    {u"RPCBulletSatelliteMicrogunHit", 0x07c6007du, u"RPC", true},
    {u"RPCBulletThickLaserHit", 0x87b8adbcu, u"RPC", true},
    // game/enemies: the enemy framework and damage stages
    {u"Enemy", 0x051ea89eu, u"GameObject", true},
    {u"RPCEnemyConstruct", 0xc0110728u, u"RPC", true},
    {u"RPCEnemyAddDrop", 0x6e8bcd81u, u"RPC", true},
    {u"RPCEnemySetHealth", 0x35bc79c5u, u"RPC", true},
    {u"RPCEnemySetOptional", 0x87689075u, u"RPC", true},
    {u"RPCEnemyOnHitNoDamage", 0x24db3341u, u"RPC", true},
    {u"RPCEnemyOnHit", 0xe0ab86c5u, u"RPC", true},
    {u"RPCEnemySpawnCoronaGlow", 0x98d11ac7u, u"RPC", true},
    {u"RPCEnemyOnKilled", 0xf5aebc55u, u"RPC", true},
    {u"RPCEnemyVanish", 0x059a13ecu, u"RPC", true},
    {u"RPCEnemyFire", 0xb93680e9u, u"RPC", true},
    {u"NavEnemy", 0x3f3f4483u, u"Enemy", true},
    {u"RPCNavEnemyAddMember", 0x58b9b169u, u"RPC", true},
    {u"RPCNavEnemySetIntangible", 0xf87e8771u, u"RPC", true},
    {u"EnemyDamageStage", 0xbecee491u, u"Enemy", true},
    {u"EnemyGroupDamageStage", 0x972b4fdeu, u"Enemy", true},
    {u"RPCEnemyDamageStageOnHit", 0x3a6dc178u, u"RPC", true},
    {u"RPCEnemyGroupDamageStageOnHit", 0x9ba36005u, u"RPC", true},
    // game/level: small world objects
    {u"CoronaGlow", 0x2e25a61bu, u"GameObject", true},
    {u"RPCCoronaGlowSetSize", 0xaf353e87u, u"RPC", true},
    {u"RPCCoronaGlowOnStateChange", 0xfb8965a4u, u"RPC", true},
    {u"FryingPan", 0x6e8c776eu, u"OwnedObject", true},
    {u"RPCFryingPanSetup", 0x98b59164u, u"RPC", true},
    {u"RPCFryingPanSetAngle", 0x24a27866u, u"RPC", true},
    {u"RPCFryingPanOnCrash", 0x79fc6ea1u, u"RPC", true},
    {u"PolypSpawner", 0x40d56fb4u, u"ZeqBase", true},
    {u"RPCPolypSpawnerSetup", 0x9d226f4au, u"RPC", true},
    // game/level/model: the level model
    {nullptr, 0x31f2d51eu, u"Renderable", true},  // EditorObject
    {nullptr, 0x04a77e06u, u"RPC", true},         // RPCEditorObjectConstruct
    {nullptr, 0x1169646au, u"_31f2d51e", true},   // A99Object
    {nullptr, 0xa6361220u, u"_1169646a", true},   // Scenery
    {nullptr, 0xcb01761fu, u"Context", true},     // EditorLevel
    {nullptr, 0x0390b7c7u, u"RPC", true},         // RPCEditorLevelCreateLayers
    {nullptr, 0x9f4a1385u, u"RPC", true},         // RPCEditorLevelCreateDefaultObjects
    {nullptr, 0xcaff5164u, u"Context", true},     // EditorLayer
    {nullptr, 0x1d0b6cbeu, u"_1169646a", true},   // EditorCameraRailNode
    {nullptr, 0x985d135cu, u"ZeqBase", true},     // RailActivation
    {nullptr, 0x06fc5b05u, u"_1169646a", true},   // EditorTriggerPoint
    {nullptr, 0x5bb1cfb9u, u"_1169646a", true},   // EditorZone
    {nullptr, 0x5fa261e5u, u"_1169646a", true},   // EditorCollisionCircle
    // game/level/editor: the level editor's context
    {nullptr, 0xa84115c7u, u"Context", true},     // EditorContext
    {nullptr, 0x378fed7au, u"RPC", true},         // RPCEditorContextShowClassConstructors
    // game/level/navigation and game/level/placements: navigators and enemy placements
    {nullptr, 0x6883c76bu, u"_1169646a", true},   // EditorNavCommand
    {nullptr, 0xfe205112u, u"_1169646a", true},   // EditorNavigator
    {nullptr, 0xca8772c5u, u"_1169646a", true},   // EditorEnemy
    {nullptr, 0x0bd6961au, u"_ca8772c5", true},   // EditorQuoblin
    {nullptr, 0x09b531cdu, u"_0bd6961a", true},   // EditorQuoblinArmored
    {nullptr, 0x09ed8ca2u, u"_0bd6961a", true},   // EditorQuoblinHeavy
    {nullptr, 0x337e32e7u, u"_ca8772c5", true},   // EditorQuobling
    {nullptr, 0xd51b5555u, u"_ca8772c5", true},   // EditorQuoblingScuba
    {nullptr, 0x33977eb1u, u"_ca8772c5", true},   // EditorPlainEnemy
    {nullptr, 0x746e5652u, u"_ca8772c5", true},   // EditorChaingun
    {nullptr, 0x33cc2c92u, u"_ca8772c5", true},   // EditorSpawnerGroup
    {nullptr, 0x6fe094c1u, u"_33cc2c92", true},   // EditorEnemySpawner
    {nullptr, 0x70e976a8u, u"_33cc2c92", true},   // EditorSpawnerN
    {nullptr, 0x8f39bb3cu, u"_33cc2c92", true},   // EditorEnemyGroup
    {nullptr, 0x3433f46au, u"_ca8772c5", true},   // EditorEnemyMixer
    {nullptr, 0xcd9e4d5bu, u"_ca8772c5", true},   // EditorBossCave
    {nullptr, 0x699f5726u, u"_ca8772c5", true},   // EditorBossJellyfish
    // game/level/placements and game/level/navigation: grid placements and the command editors
    {nullptr, 0x5892d74du, u"_ca8772c5", true},   // EditorGrid
    {nullptr, 0xa1c74f44u, u"_6883c76b", true},   // EditorNavAttack
    {nullptr, 0x5a6a459bu, u"_6883c76b", true},   // EditorNavWait
    {nullptr, 0xb96a1935u, u"_6883c76b", true},   // EditorNavOrient
    {nullptr, 0x399fda42u, u"_6883c76b", true},   // EditorNavGlueToGrid
    {nullptr, 0x21c6f9a5u, u"_6883c76b", true},   // EditorNavMove
    {nullptr, 0x8203b826u, u"_21c6f9a5", true},   // EditorNavGotoBezier
    {nullptr, 0x2c385389u, u"_8203b826", true},   // EditorNavGotoBezierSqueeze
    {nullptr, 0xcefcc3b7u, u"_8203b826", true},   // EditorNavGotoBezierPlain
    {nullptr, 0x4c1ed2edu, u"_8203b826", true},   // EditorNavGotoBezierGlue
    {nullptr, 0xcbba10f4u, u"_6883c76b", true},   // EditorNavSetPosition
    {nullptr, 0xf2c720fbu, u"_6883c76b", true},   // EditorNavCameraRelative
    // game/level/curves: level curves, curve skins and curve families
    {nullptr, 0xce35eae6u, u"ZeqBase", true},     // EditorBezierVertex
    {nullptr, 0xad39ac5bu, u"ZeqBase", true},     // EditorBezierSegment
    {nullptr, 0xe7ed8d03u, u"RPC", true},         // RPCEditorBezierSegmentSetup
    {nullptr, 0x111a1415u, u"_1169646a", true},   // EditorBezierPath
    {nullptr, 0xa4326765u, u"_111a1415", true},   // EditorBezierSkin
    {nullptr, 0x3760d00du, u"RPC", true},         // RPCEditorBezierSkinConstruct
    {nullptr, 0xaf2fe7bau, u"_111a1415", true},   // EditorBezierOffsetter
    // game/level/scenery: terrain, decorations, vases, cave plants and rotating quads
    {nullptr, 0xf8c7fdfcu, u"_1169646a", true}, // EditorTerrain
    {nullptr, 0xb35ec0e4u, u"RPC", true},       // RPCEditorTerrainConstruct
    {nullptr, 0xd869aa66u, u"RPC", true},       // RPCEditorTerrainResizeTerrain
    {nullptr, 0x67c6c1c9u, u"_a6361220", true}, // SceneryTerrainDeco
    {nullptr, 0x8da5df7cu, u"_67c6c1c9", true}, // SceneryTerrainDecoWaving
    {nullptr, 0x33e47771u, u"RPC", true},       // RPCSceneryTerrainDecoConstruct
    {nullptr, 0xff07e8a5u, u"_1169646a", true}, // EditorPolypSpawner
    {nullptr, 0xf1d85725u, u"_a6361220", true}, // EditorCavePlant
    {nullptr, 0xa683be95u, u"_a6361220", true}, // RotatingQuad
    {nullptr, 0x5dfb05fcu, u"_a6361220", true}, // SceneryVase
    {nullptr, 0x13f5ee64u, u"RPC", true},       // RPCSceneryVaseConstruct
    // game/level/placements: the level-bound placements
    {nullptr, 0xc3611e4fu, u"_ca8772c5", true}, // EditorJellyfish
    {nullptr, 0xfafc8d09u, u"_1169646a", true}, // EditorCrystal
    {nullptr, 0x9ec1764bu, u"_ca8772c5", true}, // EditorSubmarine
    {nullptr, 0xfffb9c21u, u"_ca8772c5", true}, // EditorThunder
    {nullptr, 0x08973297u, u"_1169646a", true}, // EditorTentacle
    {nullptr, 0xf256d754u, u"_ca8772c5", true}, // EditorUfoPilot2
    {nullptr, 0xe36a09c7u, u"_ca8772c5", true}, // EditorUfoPilot4
    // game/projectiles/pickups: the pickup base
    {u"Collectible", 0xc634e482u, u"GameObject", true},
    {u"RPCCollectibleCollect", 0x1a93cb6du, u"RPC", true},
    {u"RPCCollectibleSetReservedPlayer", 0x8acde0e0u, u"RPC", true},
    // game/projectiles/pickups: the collectibles
    {u"CollectibleCoin", 0xe75df90bu, u"Collectible", true},
    {u"CollectibleFloatingCoin", 0xd8cecbdfu, u"Collectible", true},
    {u"CollectibleFood", 0xe75f9eeau, u"Collectible", true},
    {u"CollectibleGift", 0xe76010acu, u"Collectible", true},
    {u"CollectibleKey", 0x0702f9cbu, u"Collectible", true},
    {u"CollectiblePlant", 0xd4069241u, u"Collectible", true},
    {u"CollectiblePopcorn", 0xf7fd01a3u, u"Collectible", true},
    {u"CollectiblePowerup", 0xf87cd314u, u"Collectible", true},
    {u"RPCCollectibleCoinSpawn", 0x2b311c79u, u"RPC", true},
    {u"RPCCollectibleFoodSpawn", 0x3f3045b8u, u"RPC", true},
    {u"RPCCollectibleGiftSpawn", 0x9aa820bau, u"RPC", true},
    {u"RPCCollectibleFloatingCoinSpawn", 0xbf56e8cdu, u"RPC", true},
    {u"RPCCollectibleKeySpawn", 0xe9ea2c99u, u"RPC", true},
    {u"RPCCollectiblePlantSpawn", 0x514f640fu, u"RPC", true},
    {u"RPCCollectiblePopcornSpawn", 0x5d6cf5f1u, u"RPC", true},
    {u"RPCCollectiblePowerupSpawn", 0x130e5602u, u"RPC", true},
    {u"RPCCollectibleCoinSyncMotion", 0x0bcda603u, u"RPC", true},
    {u"RPCCollectibleFoodSyncMotion", 0xada36ea2u, u"RPC", true},
    {u"RPCCollectibleKeySyncMotion", 0x8355ca23u, u"RPC", true},
    {u"RPCCollectibleCoinCollect", 0xeab21656u, u"RPC", true},
    {u"RPCCollectibleFloatingCoinCollect", 0x1f7c47aau, u"RPC", true},
    {u"RPCCollectibleFoodCollect", 0xfb208b55u, u"RPC", true},
    {u"RPCCollectibleGiftCollect", 0x13fb2ed7u, u"RPC", true},
    {u"RPCCollectibleKeyCollect", 0x3befae76u, u"RPC", true},
    {u"RPCCollectiblePlantCollect", 0x11809b6cu, u"RPC", true},
    {u"RPCCollectiblePopcornCollect", 0x9b4a2dceu, u"RPC", true},
    {u"RPCCollectiblePowerupCollect", 0x3ec3d61fu, u"RPC", true},
    // the satellites' shots and the shockwave
    {u"Shockwave", 0x0e5957ebu, u"GameObject", true},
    {u"RPCShockwaveConstruct", 0xb065c795u, u"RPC", true},
    {u"RPCShockwaveHit", 0xe2c2bb35u, u"RPC", true},
    {u"BulletFlamethrower", 0xb82659f8u, u"Bullet", true},
    {u"BulletFluGlop", 0xe1009a01u, u"Bullet", true},
    {u"BulletRocket", 0x49c615f0u, u"Bullet", true},
    {u"RPCBulletFlamethrowerLaunch", 0x08947c78u, u"RPC", true},
    {u"RPCBulletFlamethrowerSetDamage", 0xa5b08408u, u"RPC", true},
    {u"RPCBulletFluGlopLaunch", 0xac6b0c21u, u"RPC", true},
    {u"RPCBulletRocketLaunch", 0x7bcfaab0u, u"RPC", true},
    {u"RPCBulletRocketHit", 0xa12548fau, u"RPC", true},
    // game/player/weapons: the armed satellites
    {u"ArmedSatellite", 0x8b1a0c10u, u"Satellite", true},
    {u"SatelliteMicrogun", 0xcad4662bu, u"ArmedSatellite", true},
    {u"SatelliteFlamethrower", 0xc8e3bb17u, u"ArmedSatellite", true},
    {u"SatelliteFluGun", 0x80e9e278u, u"ArmedSatellite", true},
    {u"SatelliteRocket", 0x9d14cbcfu, u"ArmedSatellite", true},
    {u"RPCArmedSatelliteFire", 0x6e1942fbu, u"RPC", true},
    {u"RPCArmedSatelliteTriggerDown", 0x31790361u, u"RPC", true},
    {u"RPCArmedSatelliteTriggerUp", 0x682f5eceu, u"RPC", true},
    {u"RPCArmedSatelliteStartFiring", 0xd6fd7a82u, u"RPC", true},
    {u"RPCArmedSatelliteStopFiring", 0x44af23fau, u"RPC", true},
    {u"RPCSatelliteMicrogunFire", 0x286aec76u, u"RPC", true},
    {u"RPCSatelliteMicrogunTriggerDown", 0xffd3d47cu, u"RPC", true},
    {u"RPCSatelliteMicrogunTriggerUp", 0x93dd2d29u, u"RPC", true},
    {u"RPCSatelliteMicrogunStartFiring", 0xa5584b9du, u"RPC", true},
    {u"RPCSatelliteMicrogunStopFiring", 0xe616bdb5u, u"RPC", true},
    {u"RPCSatelliteFlamethrowerFire", 0xfdf591e2u, u"RPC", true},
    {u"RPCSatelliteFlamethrowerTriggerDown", 0x1018a868u, u"RPC", true},
    {u"RPCSatelliteFlamethrowerStartFiring", 0xb59d1f89u, u"RPC", true},
    {u"RPCSatelliteFlamethrowerStopFiring", 0xfddac421u, u"RPC", true},
    {u"RPCSatelliteFluGunFire", 0x4d2de203u, u"RPC", true},
    {u"RPCSatelliteFluGunStartFiring", 0xbcd7e08au, u"RPC", true},
    {u"RPCSatelliteFluGunStopFiring", 0xf650e902u, u"RPC", true},
    {u"RPCSatelliteRocketFire", 0xeccb9edau, u"RPC", true},
    // game/player/weapons: the weapon and satellite bases
    {u"Weapon", 0xd24b958au, u"GameObject", true},
    {u"RPCWeaponSetPlayerOwner", 0x91200a13u, u"RPC", true},
    {u"RPCWeaponFire", 0x31b92475u, u"RPC", true},
    {u"RPCWeaponSetPowerLevel", 0x43c530c0u, u"RPC", true},
    {u"HypergunWeapon", 0xc0b623bcu, u"Weapon", true},
    {u"RPCHypergunWeaponFire", 0xbe1150a7u, u"RPC", true},
    {u"RPCHypergunWeaponSetPowerLevel", 0xce1f3532u, u"RPC", true},
    {u"IonWeapon", 0x8dd93750u, u"Weapon", true},
    {u"RPCIonWeaponFire", 0x2c94131bu, u"RPC", true},
    {u"NeutronWeapon", 0x7ce8a6b5u, u"Weapon", true},
    {u"RPCNeutronWeaponFire", 0x7256e780u, u"RPC", true},
    {u"ContinuousWeapon", 0x87c63f81u, u"Weapon", true},
    {u"RPCContinuousWeaponStartFiring", 0x2ff8da93u, u"RPC", true},
    {u"RPCContinuousWeaponStopFiring", 0xdac645ebu, u"RPC", true},
    {u"Outlet", 0xc0ce317du, u"Bullet", true},
    {u"OutletContinuous", 0x6aa02e74u, u"Outlet", true},
    {u"CrazyBeamOutlet", 0x9a37e1dbu, u"OutletContinuous", true},
    {u"LightningOutlet", 0xc803ed81u, u"OutletContinuous", true},
    {u"PlasmaOutlet", 0xeeb8411bu, u"OutletContinuous", true},
    {u"RPCOutletContinuousAttach", 0x89ca2faeu, u"RPC", true},
    {u"RPCOutletContinuousSetTarget", 0x0223b00cu, u"RPC", true},
    {u"RPCOutletContinuousSetFiring", 0xe20c44e4u, u"RPC", true},
    {u"RPCCrazyBeamOutletHit", 0x0a4116e5u, u"RPC", true},
    {u"RPCLightningOutletHit", 0xfaf048cbu, u"RPC", true},
    {u"RPCPlasmaOutletHit", 0x90832845u, u"RPC", true},
    {u"OutletLaser", 0xe7801554u, u"Outlet", true},
    {u"OutletLaser1", 0xd782c005u, u"OutletLaser", true},
    {u"OutletLaser2", 0xd782c006u, u"OutletLaser", true},
    {u"OutletLaser3", 0xd782c007u, u"OutletLaser", true},
    {u"RPCOutletLaserAttach", 0xe943336eu, u"RPC", true},
    {u"RPCOutletLaserShowBeam", 0x3d961d4fu, u"RPC", true},
    {u"OutletUzi", 0xd1329615u, u"Outlet", true},
    {u"RPCOutletUziAttach", 0x57fc3bafu, u"RPC", true},
    {u"RPCOutletUziShowTracer", 0xdf0fea9cu, u"RPC", true},
    {u"LaserWeapon", 0xc3213081u, u"Weapon", true},
    {u"RPCLaserWeaponFire", 0x3296320cu, u"RPC", true},
    {u"RPCLaserWeaponSetPowerLevel", 0x78dc7837u, u"RPC", true},
    {u"LightningWeapon", 0xd981518eu, u"ContinuousWeapon", true},
    {u"RPCLightningWeaponSetPowerLevel", 0xd333d0e4u, u"RPC", true},
    {u"PlasmaWeapon", 0x0035a528u, u"ContinuousWeapon", true},
    {u"RPCPlasmaWeaponSetPowerLevel", 0x5757d0deu, u"RPC", true},
    {u"PositronWeapon", 0xa9317ee8u, u"ContinuousWeapon", true},
    {u"RPCPositronWeaponSetPowerLevel", 0x6a0057deu, u"RPC", true},
    {u"UziWeapon", 0xa99f7942u, u"Weapon", true},
    {u"RPCUziWeaponFire", 0x64adfe0du, u"RPC", true},
    {u"RPCUziWeaponSetPowerLevel", 0x64845558u, u"RPC", true},
    {u"GatlingWeapon", 0xc8573930u, u"Weapon", true},
    {u"RPCGatlingWeaponFire", 0x1f703f7bu, u"RPC", true},
    {u"ForkWeapon", 0xd10c74dcu, u"Weapon", true},
    {u"RPCForkWeaponFire", 0x4ff3a747u, u"RPC", true},
    {u"RailgunWeapon", 0x1e1c715cu, u"Weapon", true},
    {u"RPCRailgunWeaponFire", 0xc82dada7u, u"RPC", true},
    {u"RPCRailgunWeaponSetPowerLevel", 0xce743232u, u"RPC", true},
    {u"CornWeapon", 0xabdb77bcu, u"Weapon", true},
    {u"RPCCornWeaponFire", 0x2e491a27u, u"RPC", true},
    {u"RPCCornWeaponSetPowerLevel", 0xbd71aeb2u, u"RPC", true},
    {u"SwarmWeapon", 0x0f474bb4u, u"Weapon", true},
    {u"RPCSwarmWeaponFire", 0x0decaebfu, u"RPC", true},
    {u"RPCSwarmWeaponSetPowerLevel", 0x66a1ee4au, u"RPC", true},
    {u"BulletIon", 0x7f0ebe8eu, u"Bullet", true},
    {u"BulletIon1", 0x60e6907fu, u"BulletIon", true},
    {u"RPCBulletIonLaunch", 0x8eeecbeeu, u"RPC", true},
    {u"RPCBulletIonHit", 0xcb9fc2f8u, u"RPC", true},
    {u"BulletNeutron", 0x38972a33u, u"Bullet", true},
    {u"BulletNeutron1", 0x4b7c70c4u, u"BulletNeutron", true},
    {u"BulletNeutron2", 0x4b7c70c5u, u"BulletNeutron", true},
    {u"RPCBulletNeutronLaunch", 0xa78d79d3u, u"RPC", true},
    {u"RPCBulletNeutronHit", 0x9841b2fdu, u"RPC", true},
    {u"BulletFork", 0x60e4ec1au, u"Bullet", true},
    {u"BulletFork1", 0x7d826f8bu, u"BulletFork", true},
    {u"RPCBulletForkLaunch", 0x319b0b1au, u"RPC", true},
    {u"BulletSwarm", 0x7e71c9f2u, u"Bullet", true},
    {u"BulletSwarm0", 0x4cab0862u, u"BulletSwarm", true},
    {u"BulletSwarm1", 0x4cab0863u, u"BulletSwarm", true},
    {u"RPCBulletSwarmLaunch", 0xbe6f1792u, u"RPC", true},
    {u"RPCBulletSwarmAddVertex", 0x57fa39beu, u"RPC", true},
    {u"RPCBulletSwarmImpact", 0xb845ce95u, u"RPC", true},
    {u"RPCBulletSwarmHit", 0xb9a7111cu, u"RPC", true},
    {u"Satellite", 0x1e2638e7u, u"GameObject", true},
    {u"RPCSatelliteSpawn", 0x3dd5de15u, u"RPC", true},
    {u"RPCSatelliteInstallOnDock", 0x8f0c0801u, u"RPC", true},
    {u"RPCSatelliteSetOffset", 0x052a055fu, u"RPC", true},
    {u"RPCSatelliteSetMotion", 0x012a14aeu, u"RPC", true},
    {u"RPCSatelliteExpire", 0xd8822af9u, u"RPC", true},
    // game/enemies/navigation: navigators, navigation commands and path runners
    {u"RPCNavCommandBegin", 0x9cfd2bceu, u"RPC", true},
    {u"RPCNavCommandSetParent", 0x562702dfu, u"RPC", true},
    {u"RPCNavCommandSetDuration", 0x6c24c35bu, u"RPC", true},
    {u"RPCNavCommandSetRamp", 0xee73d925u, u"RPC", true},
    {u"RPCNavCommandSetNavigator", 0x4e17a380u, u"RPC", true},
    {u"RPCNavCommandReset", 0x9e1ee66cu, u"RPC", true},
    {u"RPCNavProgressSetSpeed", 0x08baa67cu, u"RPC", true},
    {u"RPCNavProgressSetEasing", 0xfe5f8da2u, u"RPC", true},
    {u"RPCNavBezierSetMode", 0x724dc91cu, u"RPC", true},
    {u"RPCNavBezierAddCurveVertex", 0x58736f37u, u"RPC", true},
    {u"RPCNavBezierCloseCurve", 0x7e706086u, u"RPC", true},
    {u"RPCNavBezierSetRange", 0xbc59e504u, u"RPC", true},
    {u"NavCommand", 0x75138ce4u, u"ZeqBase", true},
    {u"NavProgress", 0x02129bdau, u"NavCommand", true},
    {u"NavBezier", 0x1f90ef46u, u"NavProgress", true},
    {u"RPCNavGotoSetup", 0x8f6ec874u, u"RPC", true},
    {u"RPCNavArcSetup", 0xa4bf4e71u, u"RPC", true},
    {u"RPCNavCurveSineSetup", 0xf01ec2efu, u"RPC", true},
    {u"RPCNavCurveFollowSetup", 0xe5370f93u, u"RPC", true},
    {u"RPCNavGotoBezierSetOffCenter", 0x0c912c0cu, u"RPC", true},
    {u"RPCNavGotoBezierSetSqueeze", 0x19d23d32u, u"RPC", true},
    {u"NavGoto", 0x5f0309beu, u"NavProgress", true},
    {u"NavArc", 0xbd0f823bu, u"NavBezier", true},
    {u"NavCurveSine", 0x27d0a839u, u"NavBezier", true},
    {u"NavCurveFollow", 0x40b4311du, u"NavBezier", true},
    {u"NavGotoBezier", 0xe47bb6ffu, u"NavBezier", true},
    {u"NavGotoBezierScrolling", 0x1c98048cu, u"NavBezier", true},
    {u"NavGotoBezierGlued", 0xcc52f230u, u"NavBezier", true},
    {u"RPCNavFixedPointSetup", 0x3f793ab5u, u"RPC", true},
    {u"RPCNavWaitSetup", 0xa8856310u, u"RPC", true},
    {u"RPCNavAttackSetup", 0x09f698f3u, u"RPC", true},
    {u"RPCNavSpinSetup", 0xa0702475u, u"RPC", true},
    {u"RPCNavSpinSyncAngle", 0x665d4728u, u"RPC", true},
    {u"NavFixedPoint", 0x2294cf9fu, u"NavCommand", true},
    {u"NavWait", 0x5f0b92dau, u"NavCommand", true},
    {u"NavKill", 0x5f0520b1u, u"NavCommand", true},
    {u"NavAttack", 0x1e47c99du, u"NavCommand", true},
    {u"NavSpin", 0x5f09a11fu, u"NavCommand", true},
    {u"RPCNavOrientSetup", 0x6060e2acu, u"RPC", true},
    {u"RPCNavLevelPointSetup", 0xb24c7dbdu, u"RPC", true},
    {u"NavOrient", 0x3ec5dbb6u, u"NavCommand", true},
    {u"NavLevelPoint", 0xa3080da7u, u"NavCommand", true},
    {u"RPCNavVelocitySetup", 0x543fbfeau, u"RPC", true},
    {u"RPCNavGlueToGridSetup", 0x428991b1u, u"RPC", true},
    {u"RPCNavLissajousSetup", 0x19d85718u, u"RPC", true},
    {u"NavVelocity", 0x9c71a4f4u, u"NavCommand", true},
    {u"NavGlueToGrid", 0x9c17d91bu, u"NavCommand", true},
    {u"NavLissajous", 0x72d9bec2u, u"NavCommand", true},
    {u"RPCNavOnPathSetup", 0xf0e7c685u, u"RPC", true},
    {u"RPCNavOnPathSpacedSetup", 0xd6574b75u, u"RPC", true},
    {u"RPCNavPathSegmentSetup", 0x2122185bu, u"RPC", true},
    {u"RPCNavPathSegmentSetHalfTurn", 0xbe5eadbau, u"RPC", true},
    {u"NavOnPath", 0x3e6fb3efu, u"NavCommand", true},
    {u"NavOnPathSpaced", 0xb586731fu, u"NavOnPath", true},
    {u"NavPathSegment", 0x911c9ce5u, u"NavCommand", true},
    {u"RPCNavigatorSetOwner", 0x7d57dcc7u, u"RPC", true},
    {u"RPCNavigatorAddCommand", 0x02f829d8u, u"RPC", true},
    {u"RPCNavigatorSetLoopMode", 0x6179e85bu, u"RPC", true},
    {u"RPCNavigatorSetOrientation", 0x4c793388u, u"RPC", true},
    {u"RPCNavigatorGotoPoint", 0x34f47033u, u"RPC", true},
    {u"RPCNavigatorClearCommands", 0x4c659ac9u, u"RPC", true},
    {u"RPCNavigatorSetActiveCommand", 0xa0978bb7u, u"RPC", true},
    {u"RPCNavigatorSetPreviousCommand", 0x3ce52558u, u"RPC", true},
    {u"Navigator", 0x7aa0cb6bu, u"ZeqBase", true},
    {u"RPCPathRunnerSetup", 0x3db2a3ddu, u"RPC", true},
    {u"RPCPathRunnerSetLoop", 0x74d49e12u, u"RPC", true},
    {u"RPCPathRunnerAddVertex", 0x266f3c73u, u"RPC", true},
    {u"RPCPathRunnerClosePath", 0x03ca082fu, u"RPC", true},
    {u"PathRunner", 0x81bbb9a7u, u"ZeqBase", true},
    // game/player: the ship, its ring, launcher and super weapons
    {u"PlayerObject", 0x62d4dd84u, u"GameObject", true},
    {u"RPCPlayerObjectSetup", 0xfdfeff1au, u"RPC", true},
    {u"RPCPlayerObjectOnCrash", 0x575821d7u, u"RPC", true},
    {u"RPCPlayerObjectRecoil", 0xbb804d47u, u"RPC", true},
    {u"RPCPlayerObjectSay", 0x34e405d6u, u"RPC", true},
    {u"RPCPlayerObjectSyncPosition", 0x346d003bu, u"RPC", true},
    {u"RPCPlayerObjectOnStateChange", 0x686424edu, u"RPC", true},
    {u"RPCPlayerObjectResetPosition", 0xeac000e1u, u"RPC", true},
    {u"RPCPlayerObjectSetCoolant", 0x79bcfd25u, u"RPC", true},
    {u"RPCPlayerObjectSetOverheated", 0x7de5f6dcu, u"RPC", true},
    {u"RPCPlayerObjectSetWeapon", 0x8eb2479fu, u"RPC", true},
    {u"PlayerRing", 0x42dc1c7du, u"OwnedObject", true},
    {u"RPCPlayerRingSetup", 0x3f903c73u, u"RPC", true},
    {u"SuperLauncherBase", 0xe670aabcu, u"GameObject", true},
    {u"RPCSuperLauncherBaseSetPlayerOwner", 0xfd40f5a5u, u"RPC", true},
    {u"RPCSuperLauncherBaseLaunch", 0x6ec3979cu, u"RPC", true},
    {u"SuperLauncher", 0x52750561u, u"SuperLauncherBase", true},
    {u"RPCSuperLauncherLaunch", 0xda1a7f81u, u"RPC", true},
    {u"SuperMine", 0x5fbd79f8u, u"GameObject", true},
    {u"RPCSuperMineLaunch", 0x641aeed8u, u"RPC", true},
    {u"RPCSuperMineExplode", 0x01ec66aeu, u"RPC", true},
    {u"SuperMissile", 0xe5e2cbc5u, u"GameObject", true},
    {u"RPCSuperMissileLaunch", 0xb614ac45u, u"RPC", true},
    {u"RPCSuperMissileExplode", 0x931dd1bbu, u"RPC", true},
    // game/projectiles: the enemies' shots, arcs, beams and fields
    {u"BulletBolt", 0x60e2b9d9u, u"Bullet", true},
    {u"BulletBoltLayered", 0xea9b639fu, u"BulletBolt", true},
    {u"BulletBolt1", 0x7d39f52au, u"BulletBoltLayered", true},
    {u"BulletBolt2", 0x7d39f52bu, u"BulletBoltLayered", true},
    {u"BulletBolt3", 0x7d39f52cu, u"BulletBolt", true},
    {u"BulletBolt4", 0x7d39f52du, u"BulletBolt", true},
    {u"BulletBolt5", 0x7d39f52eu, u"BulletBolt", true},
    {u"RPCBulletBoltLaunch", 0x4cb1ec19u, u"RPC", true},
    {u"RPCBulletBoltLayeredLaunch", 0x87fc2ebfu, u"RPC", true},
    {u"BulletDroppings", 0x562c6bbeu, u"Bullet", true},
    {u"RPCBulletDroppingsLaunch", 0x93505cdeu, u"RPC", true},
    {u"BulletEnergyBall", 0x993fb90du, u"Bullet", true},
    {u"RPCBulletEnergyBallLaunch", 0xf2493a0du, u"RPC", true},
    {u"BulletGrenade", 0x3aed74feu, u"Bullet", true},
    {u"RPCBulletGrenadeLaunch", 0xf26170deu, u"RPC", true},
    {u"RPCBulletGrenadeBounce", 0xdc0b319fu, u"RPC", true},
    {u"RPCBulletGrenadeExplode", 0x59032974u, u"RPC", true},
    {u"BulletElectricityArc", 0x5d25bcbfu, u"Bullet", true},
    {u"BulletElectricityArcSweeping", 0x52a03881u, u"BulletElectricityArc", true},
    {u"BulletElectricityArc1", 0x01dd54d0u, u"BulletElectricityArc", true},
    {u"BulletElectricityArc5", 0x01dd54d4u, u"BulletElectricityArc", true},
    {u"BulletElectricityArcSweeping1", 0xa6a748d2u, u"BulletElectricityArcSweeping", true},
    {u"RPCBulletElectricityArcLaunch", 0x4efdc5bfu, u"RPC", true},
    {u"RPCBulletElectricityArcSweepingLaunch", 0x37a26001u, u"RPC", true},
    {u"BulletTaper", 0x7e781044u, u"Bullet", true},
    {u"BulletTaperBlue", 0x20f49e2cu, u"BulletTaper", true},
    {u"BulletTaperGold", 0x20f767aau, u"BulletTaper", true},
    {u"BulletTaperPink", 0x20fc3dd6u, u"BulletTaper", true},
    {u"BulletTaperElectro", 0x28fe10b2u, u"BulletTaper", true},
    {u"BulletTaperRings", 0x40a82987u, u"BulletTaper", true},
    {u"RPCBulletTaperLaunch", 0x3fb95364u, u"RPC", true},
    {u"BulletForceField", 0x86453c1bu, u"Bullet", true},
    {u"BulletForceFieldElectro", 0x4236a4a9u, u"BulletForceField", true},
    {u"BulletForceFieldGold", 0x6094a701u, u"BulletForceField", true},
    {u"RPCBulletForceFieldLaunch", 0x11d44f9bu, u"RPC", true},
    {u"BulletTorpedo", 0x1d8f7945u, u"Bullet", true},
    {u"RPCBulletTorpedoLaunch", 0x08dd4e65u, u"RPC", true},
    {u"BulletLaunchQuobling", 0xdb928e24u, u"Bullet", true},
    {u"BulletLaunchQuoblin", 0x0e694a1du, u"Bullet", true},
    {u"RPCBulletLaunchQuoblingLaunch", 0x98bd4ee4u, u"RPC", true},
    {u"RPCBulletLaunchQuoblinLaunch", 0x815b00fdu, u"RPC", true},
    {u"BulletPollen", 0x4520b852u, u"Bullet", true},
    {u"RPCBulletPollenLaunch", 0xe4e70e92u, u"RPC", true},
    {u"BulletRamboKnife", 0x85635566u, u"Bullet", true},
    {u"RPCBulletRamboKnifeLaunch", 0x6cb0f526u, u"RPC", true},
    // game/enemies: the ship's satellite docks
    {u"Dock", 0x00272f21u, u"Renderable", true},
    {u"RPCDockSetup", 0x8fbea5d7u, u"RPC", true},
    {u"RPCDockSetDockedObject", 0xfa3e6333u, u"RPC", true},
    {u"RPCDockSetLocked", 0x983e3d24u, u"RPC", true},
    // game/enemies/formations: anchors, grids, queues, the group killer and the spawner
    {nullptr, 0x051088ccu, u"Enemy", true},    // NavFollower
    {nullptr, 0x65229cc6u, u"Enemy", true},    // GridFormation
    {nullptr, 0xa78b27bcu, u"NavEnemy", true}, // EnemyQueueTimed
    {nullptr, 0x9de66903u, u"NavEnemy", true}, // EnemyQueueKeepN
    {u"NavGroupKiller", 0x5a4dfdf5u, u"NavEnemy", true},
    {nullptr, 0x528b366du, u"NavEnemy", true}, // Spawner
    {u"RPCGridFormationSetLinkedObject", 0x11471434u, u"RPC", true},
    {u"RPCGridFormationSetupFromEditor", 0xf3b92aa6u, u"RPC", true},
    {u"RPCGridFormationSetSize", 0x7434ba21u, u"RPC", true},
    {u"RPCGridFormationSetHeadingAxis", 0xfdf4ec0bu, u"RPC", true},
    {u"RPCGridFormationSetRadial", 0x5159e753u, u"RPC", true},
    {u"RPCGridFormationSetWaveDeformation", 0xae450f71u, u"RPC", true},
    {u"RPCGridFormationSetRipple", 0x51f15f12u, u"RPC", true},
    {u"RPCGridFormationSetEdgeBias", 0xfdae073au, u"RPC", true},
    {u"RPCGridFormationSetBezierAlignment", 0x408ab926u, u"RPC", true},
    {nullptr, 0x9a12b5c6u, u"RPC", true}, // RPCGridFormationSetThicknessProfile
    {nullptr, 0x936a0c1du, u"RPC", true}, // RPCGridFormationSyncKnots
    {nullptr, 0xf4410524u, u"RPC", true}, // RPCEnemyQueueTimedConstruct
    {nullptr, 0x3d31c16du, u"RPC", true}, // RPCEnemyQueueTimedAdd
    {nullptr, 0x2d5d97abu, u"RPC", true}, // RPCEnemyQueueKeepNConstruct
    {nullptr, 0x53e20054u, u"RPC", true}, // RPCEnemyQueueKeepNAdd
    {u"RPCNavGroupKillerConstruct", 0xada0c7ffu, u"RPC", true},
    {nullptr, 0x0b890e15u, u"RPC", true}, // RPCSpawnerConstruct
    {nullptr, 0xfcea08feu, u"RPC", true}, // RPCSpawnerAdd
    {u"RPCSpawnerSetLimits", 0x40653963u, u"RPC", true},
    {u"RPCSpawnerSpawnEffect", 0x48366abbu, u"RPC", true},
    {u"RPCEnemyQueueTimedSetIntangible", 0xba3e70e4u, u"RPC", true},
    {u"RPCEnemyQueueKeepNSetIntangible", 0x9af34a24u, u"RPC", true},
    {u"RPCSpawnerSetIntangible", 0x3305c9ceu, u"RPC", true},
    {u"RPCSpawnerVanish", 0x5b103e6eu, u"RPC", true},
    // game/enemies/creatures: the main creature, its kinds, its young and the egg
    {nullptr, 0x1fba92f5u, u"Enemy", true},      // Quoblin
    {nullptr, 0x9bea861du, u"RPC", true},        // RPCQuoblinConstruct
    {nullptr, 0xe4a5a8ccu, u"RPC", true},        // RPCQuoblinSetBodySkin
    {nullptr, 0xef0ea834u, u"RPC", true},        // RPCQuoblinSetTint
    {nullptr, 0x9b2c9b04u, u"RPC", true},        // RPCQuoblinSetFace
    {nullptr, 0x1ba732ceu, u"RPC", true},        // RPCQuoblinSetLookMode
    {u"RPCQuoblinFire", 0x0cb70ca5u, u"RPC", true},
    {u"RPCQuoblinOnHit", 0xa43d8a01u, u"RPC", true},
    {u"RPCQuoblinOnKilled", 0xe9c6c611u, u"RPC", true},
    {nullptr, 0xd6506f88u, u"_1fba92f5", true},  // QuoblinArmored
    {u"QuoblinArmoredExtra", 0xf654b728u, u"_d6506f88", true},
    {nullptr, 0xd688ca5du, u"_1fba92f5", true},  // QuoblinHeavy
    {u"RPCQuoblinArmoredFire", 0xcd3544cfu, u"RPC", true},
    {u"RPCQuoblinHeavyFire", 0x6192b962u, u"RPC", true},
    {nullptr, 0x04f73d02u, u"Enemy", true},      // Quobling
    {u"QuoblingExtra", 0xeff7aa25u, u"_04f73d02", true},
    {u"QuoblingScuba", 0xf0e97f6fu, u"_04f73d02", true},
    {nullptr, 0x30115b6au, u"RPC", true},        // RPCQuoblingConstruct
    {u"RPCQuoblingOnHit", 0x61cdeaa8u, u"RPC", true},
    {u"RPCQuoblingOnKilled", 0xb256b958u, u"RPC", true},
    {u"RPCQuoblingFire", 0xa5da746cu, u"RPC", true},
    {u"Egg5", 0x002799c8u, u"Bullet", true},
    {u"RPCEgg5Launch", 0x4b5cdb88u, u"RPC", true},
    {u"RPCEgg5Break", 0x56f20ed2u, u"RPC", true},
    // game/enemies/obstacles: the armoured obstacles
    {u"DamageSkinEnemy", 0x86aa4072u, u"EnemyDamageStage", true},
    {nullptr, 0x40e8398eu, u"DamageSkinEnemy", true}, // BarrierSphere
    {u"RPCDamageSkinEnemyConstruct", 0x2e3ddfbcu, u"RPC", true},
    {u"RPCDamageSkinEnemyOnHit", 0xc83b3559u, u"RPC", true},
    {u"RPCDamageSkinEnemyOnKilled", 0x4698d269u, u"RPC", true},
    {u"RPCDamageSkinEnemyVanish", 0xdf1f9500u, u"RPC", true},
    {u"RPCBarrierSphereConstruct", 0xa234fb18u, u"RPC", true},
    {nullptr, 0x2600389cu, u"EnemyDamageStage", true}, // Barrier5
    {u"Barrier5Type0", 0xf8fc47eeu, u"_2600389c", true},
    {u"Barrier5Type1", 0xf8fc47efu, u"_2600389c", true},
    {u"Barrier5Type2", 0xf8fc47f0u, u"_2600389c", true},
    {u"Barrier5Type3", 0xf8fc47f1u, u"_2600389c", true},
    {u"Barrier5Type4", 0xf8fc47f2u, u"_2600389c", true},
    {u"RPCBarrier5Construct", 0xba1f3ec6u, u"RPC", true},
    {u"RPCBarrier5OnHit", 0x69c29f63u, u"RPC", true},
    {u"RPCBarrier5OnKilled", 0x88e57833u, u"RPC", true},
    {u"RPCBarrier5Vanish", 0xb194404au, u"RPC", true},
    {u"RPCBarrier5Type0Construct", 0xc8af3578u, u"RPC", true},
    {u"RPCBarrier5Type1Construct", 0xccb9c699u, u"RPC", true},
    {u"RPCBarrier5Type2Construct", 0xd0c457bau, u"RPC", true},
    {u"RPCBarrier5Type3Construct", 0xd4cee8dbu, u"RPC", true},
    {u"RPCBarrier5Type4Construct", 0xd8d979fcu, u"RPC", true},
    {nullptr, 0x9f0bf06bu, u"EnemyDamageStage", true}, // EggShell
    {nullptr, 0xc7186ff0u, u"_9f0bf06b", true}, // EggShellBonus
    {nullptr, 0x13d4cb93u, u"RPC", true}, // RPCEggShellConstruct
    {nullptr, 0x9603b8edu, u"RPC", true}, // RPCEggShellSetContents
    {u"RPCEggShellSetSpin", 0x7f89f916u, u"RPC", true},
    {u"RPCEggShellOnHit", 0x83426c72u, u"RPC", true},
    {u"RPCEggShellOnKilled", 0x16765ee2u, u"RPC", true},
    {nullptr, 0xded4ece8u, u"EnemyDamageStage", true}, // Safebox
    {u"RPCSafeboxConstruct", 0xc5ef5bf2u, u"RPC", true},
    {u"RPCSafeboxOnHit", 0x7e9b068fu, u"RPC", true},
    {u"RPCSafeboxOnKilled", 0xc7509fdfu, u"RPC", true},
    {nullptr, 0xcd544c45u, u"Enemy", true}, // Portal
    {u"RPCPortalConstruct", 0xe8c80d7cu, u"RPC", true},
    {u"RPCPortalVanish", 0x19629ac0u, u"RPC", true},
    // game/enemies/hazards
    {u"Bomb", 0x002617a0u, u"Enemy", true},
    {u"RPCBombConstruct", 0x8b0a07cau, u"RPC", true},
    {u"RPCBombOnKilled", 0x0b5930b7u, u"RPC", true},
    {u"Feather", 0xff2250ffu, u"Enemy", true},
    {u"FeatherExtra", 0xb90c2d23u, u"Feather", true},
    {u"RPCFeatherLaunch", 0x5a6db9dfu, u"RPC", true},
    {u"RPCFeatherSync", 0x11f72b81u, u"RPC", true},
    {u"RPCFeatherOnHitNoDamage", 0xc6bfee82u, u"RPC", true},
    {u"RPCFeatherOnKilled", 0xf7f02af6u, u"RPC", true},
    {u"Fence", 0x052bf6a1u, u"Enemy", true},
    {u"RPCFenceConstruct", 0x6315c88bu, u"RPC", true},
    {u"RPCFenceHitPlayer", 0x9b97d998u, u"RPC", true},
    {u"RPCFenceOnKilled", 0xfa9f5d58u, u"RPC", true},
    {u"RPCFenceOnStateChange", 0xa5adf0cau, u"RPC", true},
    {u"Chaingun", 0x04d1ee8du, u"Enemy", true},
    {u"RPCChaingunConstruct", 0x1a9f33d7u, u"RPC", true},
    {u"RPCChaingunFireEgg", 0x0694ac6bu, u"RPC", true},
    {u"RPCChaingunOnStateChange", 0x8f542216u, u"RPC", true},
    {u"RPCChaingunOnHit", 0x9b18b3f4u, u"RPC", true},
    {u"RPCChaingunOnKilled", 0x4dc28f24u, u"RPC", true},
    {u"EnergyPull", 0x9ab88327u, u"OwnedObject", true},
    {u"RPCEnergyPullSetup", 0x5ba95d5du, u"RPC", true},
    {u"RPCEnergyPullSetAngle", 0x568eedbfu, u"RPC", true},
    {u"RPCEnergyPullOnCrash", 0xc9131cdau, u"RPC", true},
    // game/enemies/toys: the drifting cob, the corn firework and the football
    {u"CornEnemy", 0x3a420c90u, u"Enemy", true},
    {u"RPCCornEnemyConstruct", 0xca2885dau, u"RPC", true},
    {u"RPCCornEnemyOnHitNoDamage", 0x5716baf3u, u"RPC", true},
    {u"RPCCornEnemyOnKilled", 0x62982cc7u, u"RPC", true},
    {u"RPCCornEnemySetMotion", 0x4c3d1677u, u"RPC", true},
    {u"RPCCornEnemyOverheat", 0x07b0bff3u, u"RPC", true},
    {u"CornFirework", 0xbb07425bu, u"Enemy", true},
    {u"RPCCornFireworkConstruct", 0x2c0c29e5u, u"RPC", true},
    {u"RPCCornFireworkOnKilled", 0x2f41fb72u, u"RPC", true},
    {u"RPCCornFireworkBurst", 0x7daa1f10u, u"RPC", true},
    {u"RPCCornFireworkOnStateChange", 0xdb496f24u, u"RPC", true},
    {u"Football", 0x05d7ad93u, u"Enemy", true},
    {u"RPCFootballConstruct", 0x0bcb399du, u"RPC", true},
    {u"RPCFootballVanish", 0x7fa35281u, u"RPC", true},
    {u"RPCFootballOnStateChange", 0x9ef99adcu, u"RPC", true},
    // game/enemies/astronaut: the astronaut
    {u"Astronaut5", 0xbac37796u, u"EnemyDamageStage", true},
    {u"RPCAstronaut5Construct", 0x60a18c40u, u"RPC", true},
    {u"RPCAstronaut5OnHit", 0x3f553fddu, u"RPC", true},
    {u"RPCAstronaut5OnKilled", 0xa536fe6du, u"RPC", true},
    {u"RPCAstronaut5Fire", 0x6e817701u, u"RPC", true},
    // game/enemies: saucers, their pilots, the sphere ship
    {u"UfoSaucer", 0xf8c5feadu, u"EnemyDamageStage", true},
    {u"RPCUfoSaucerConstruct", 0xfe6f2897u, u"RPC", true},
    {u"RPCUfoSaucerOnHit", 0xe9ac48b4u, u"RPC", true},
    {u"RPCUfoSaucerOnKilled", 0xc906ebe4u, u"RPC", true},
    {u"UfoWreck", 0x26e31346u, u"Enemy", true},
    {u"RPCUfoWreckConstruct", 0x87dbb8b0u, u"RPC", true},
    {u"RPCUfoWreckOnHit", 0x590ab44du, u"RPC", true},
    {u"RPCUfoWreckOnKilled", 0x9ea55cddu, u"RPC", true},
    {nullptr, 0x52967096u, u"Enemy", true}, // UfoPilot
    {nullptr, 0x52b86fcfu, u"Enemy", true}, // UfoPilotZapper
    {u"UfoPilotZapperB", 0x7a3d5bc6u, u"_52b86fcf", true},
    {nullptr, 0xe293ad02u, u"Enemy", true}, // UfoPilotBomber
    {u"RPCUfoPilotConstruct", 0xda21f69cu, u"RPC", true},
    {u"RPCUfoPilotFire", 0x8de2f7ddu, u"RPC", true},
    {nullptr, 0x650252f7u, u"RPC", true}, // RPCUfoPilotZapperConstruct
    {u"RPCUfoPilotZapperOnKilled", 0x0d75da5bu, u"RPC", true},
    {u"RPCUfoPilotZapperFire", 0xeb038befu, u"RPC", true},
    {u"RPCUfoPilotBomberConstruct", 0x24208ad3u, u"RPC", true},
    {u"RPCUfoPilotBomberOnKilled", 0xf8b6f6a0u, u"RPC", true},
    {u"RPCUfoPilotBomberFire", 0xee5f4db4u, u"RPC", true},
    {nullptr, 0xc35603b0u, u"Enemy", true}, // SphereShip
    {nullptr, 0x0e3c2e98u, u"RPC", true}, // RPCSphereShipConstruct
    {u"RPCSphereShipOnHit", 0x1c3ae382u, u"RPC", true},
    {u"RPCSphereShipOnKilled", 0xedb83bf2u, u"RPC", true},
    {u"RPCSphereShipFire", 0xa3beba06u, u"RPC", true},
    // game/enemies/bosses/mothership: the space-ship boss, its three fights and its wreck
    {u"MothershipBackPart", 0xab1dec0bu, u"Renderable", true},
    {u"BossMothership", 0x9744ecdau, u"EnemyGroupDamageStage", true},
    {u"RPCBossMothershipConstruct", 0x4fb74884u, u"RPC", true},
    {u"RPCBossMothershipOnHit", 0xc30f7a21u, u"RPC", true},
    {u"RPCBossMothershipOnKilled", 0x66a44231u, u"RPC", true},
    {u"RPCBossMothershipFire", 0x62fb78c5u, u"RPC", true},
    {u"BossMothershipA", 0x7fe2885bu, u"BossMothership", true},
    {u"BossMothershipB", 0x7fe2885cu, u"BossMothership", true},
    {u"BossMothershipC", 0x7fe2885du, u"BossMothership", true},
    {nullptr, 0xeaab8909u, u"RPC", true}, // RPCBossMothershipAConstruct
    {nullptr, 0x70083e4au, u"RPC", true}, // RPCBossMothershipBConstruct
    {nullptr, 0xf564f38bu, u"RPC", true}, // RPCBossMothershipCConstruct
    {u"RPCBossMothershipAOnKilled", 0x806af352u, u"RPC", true},
    {u"RPCBossMothershipAOnStateChange", 0x5a285304u, u"RPC", true},
    {u"RPCBossMothershipBOnKilled", 0xf4e76453u, u"RPC", true},
    {u"RPCBossMothershipBOnStateChange", 0x95688ca5u, u"RPC", true},
    {u"RPCBossMothershipCOnKilled", 0x6963d554u, u"RPC", true},
    {u"RPCBossMothershipCOnStateChange", 0xd0a8c646u, u"RPC", true},
    {u"BossMothershipWreck", 0x462396f6u, u"BossMothership", true},
    {u"RPCBossMothershipWreckConstruct", 0xa6517540u, u"RPC", true},
    {u"RPCBossMothershipWreckOnStateChange", 0x43aaefffu, u"RPC", true},
    // game/enemies: the soap bubbles
    {u"FoodBubble", 0xc194d034u, u"Enemy", true},
    {u"RPCFoodBubbleConstruct", 0xc2fb769eu, u"RPC", true},
    {u"RPCFoodBubbleOnHitNoDamage", 0x6dbc6db7u, u"RPC", true},
    {u"Bubble", 0xa27118ccu, u"Enemy", true},
    {u"RPCBubbleConstruct", 0x96060fb6u, u"RPC", true},
    {u"RPCBubbleOnHitNoDamage", 0x881dd2cfu, u"RPC", true},
    {u"RPCBubbleOnKilled", 0x49bdeb23u, u"RPC", true},
    {u"RPCBubbleOnStateChange", 0xd873d575u, u"RPC", true},
    // game/enemies/bosses/crab: the crab boss, its arms and claws
    {u"BossCrab5", 0x1e479144u, u"EnemyGroupDamageStage", true},
    {u"RPCBossCrab5Construct", 0x4e10950eu, u"RPC", true},
    {u"RPCBossCrab5OnHit", 0x993411abu, u"RPC", true},
    {u"RPCBossCrab5OnKilled", 0x8d61257bu, u"RPC", true},
    {u"BossCrab5Launcher", 0x499cf796u, u"BossCrab5", true},
    {nullptr, 0x0c3dc6adu, u"RPC", true}, // RPCBossCrab5LauncherConstruct
    {u"RPCBossCrab5LauncherOnStateChange", 0x4ba4375fu, u"RPC", true},
    {u"CrabTentacle5", 0x3e694e3du, u"NavEnemy", true},
    {u"RPCCrabTentacle5Construct", 0xf765c4a7u, u"RPC", true},
    {u"RPCCrabTentacle5SetSegmentSwing", 0x1d40d1a9u, u"RPC", true},
    {u"CrabSegment5", 0x42e17160u, u"Enemy", true},
    {u"CrabSegment5Tentacle", 0x1dc21730u, u"CrabSegment5", true},
    {u"RPCCrabSegment5Construct", 0x2e000e8au, u"RPC", true},
    {u"RPCCrabSegment5TentacleConstruct", 0x2b5ef35au, u"RPC", true},
    {u"RPCCrabSegment5SetSwing", 0x6a9ff379u, u"RPC", true},
    {u"CrabSegment5Launch", 0x32ae5b7bu, u"CrabSegment5", true},
    {u"RPCCrabSegment5LaunchConstruct", 0x291d16c5u, u"RPC", true},
    {u"RPCCrabSegment5LaunchSetCargo", 0xbea1ed58u, u"RPC", true},
    {u"RPCCrabSegment5LaunchSetTarget", 0xba874a33u, u"RPC", true},
    {u"RPCCrabSegment5LaunchLaunch", 0xa766543bu, u"RPC", true},
    {u"RPCCrabSegment5LaunchSetForceLaunch", 0x61e64df6u, u"RPC", true},
    {u"CrabTentacle5Launch", 0xf7b1aa18u, u"CrabTentacle5", true},
    {u"CrabTentacle5LaunchA", 0xede6ed59u, u"CrabTentacle5Launch", true},
    {u"CrabTentacle5LaunchB", 0xede6ed5au, u"CrabTentacle5Launch", true},
    {u"RPCCrabTentacle5LaunchConstruct", 0x49cc2ea2u, u"RPC", true},
    {u"RPCCrabTentacle5LaunchAttack", 0x7e368035u, u"RPC", true},
    {u"RPCCrabTentacle5LaunchOnStateChange", 0x2ec78a61u, u"RPC", true},
    // game/enemies/bosses: the overlord and the elite creature bosses
    {u"BossOverlord", 0xee246304u, u"Enemy", true},
    {u"RPCBossOverlordConstruct", 0x2ce718aeu, u"RPC", true},
    {u"RPCBossOverlordOnHit", 0x5b19c54bu, u"RPC", true},
    {u"RPCBossOverlordOnKilled", 0xa3a5b51bu, u"RPC", true},
    {u"BossOverlordBeam", 0x600c3099u, u"BossOverlord", true},
    {nullptr, 0x625857a3u, u"RPC", true}, // RPCBossOverlordBeamConstruct
    {u"RPCBossOverlordBeamFire", 0x2306c144u, u"RPC", true},
    {u"RPCBossOverlordBeamOnStateChange", 0xfd0b0ca2u, u"RPC", true},
    {u"SpecialForces", 0xc4e22783u, u"Enemy", true},
    {u"RPCSpecialForcesConstruct", 0x54c66cadu, u"RPC", true},
    {u"RPCSpecialForcesOnHit", 0x5e48f1cau, u"RPC", true},
    {u"RPCSpecialForcesOnKilled", 0xa4db053au, u"RPC", true},
    {u"SpecialNeeds", 0xef3c9630u, u"Enemy", true},
    {u"RPCSpecialNeedsConstruct", 0xb5b99d5au, u"RPC", true},
    {u"RPCSpecialNeedsOnHit", 0x28ecd3f7u, u"RPC", true},
    {u"RPCSpecialNeedsOnKilled", 0x0ca45447u, u"RPC", true},
    {u"SpecialForcesArmed", 0x51beea6cu, u"SpecialForces", true},
    {u"SpecialForcesArmedPaired", 0x1f0b8cc1u, u"SpecialForcesArmed", true},
    {nullptr, 0x8b596903u, u"RPC", true}, // RPCSpecialForcesArmedConstruct
    {u"RPCSpecialForcesArmedFire", 0xc1b6b9d7u, u"RPC", true},
    {u"RPCSpecialForcesArmedOnStateChange", 0x1f435a95u, u"RPC", true},
    {u"SpecialNeedsArmed", 0x2f5a8d39u, u"SpecialNeeds", true},
    {u"SpecialNeedsArmedPaired", 0x83bb554eu, u"SpecialNeedsArmed", true},
    {nullptr, 0x08ab2230u, u"RPC", true}, // RPCSpecialNeedsArmedConstruct
    {u"RPCSpecialNeedsArmedFire", 0x22a9ea84u, u"RPC", true},
    {u"RPCSpecialNeedsArmedOnStateChange", 0xf7f09de2u, u"RPC", true},
    // game/enemies/jellyfish and game/enemies/bosses/jellyfish: the jellyfish and their boss
    {u"Jellyfish", 0x6037bdeau, u"Enemy", true},
    {u"JellyfishExtra", 0x209164eeu, u"Jellyfish", true},
    {u"RPCJellyfishConstruct", 0x2dcc5c74u, u"RPC", true},
    {u"RPCJellyfishOnHit", 0xb7581611u, u"RPC", true},
    {u"RPCJellyfishOnKilled", 0xab6e9821u, u"RPC", true},
    {u"BossJellyfish", 0xc9a24c41u, u"NavEnemy", true},
    {u"RPCBossJellyfishConstruct", 0x2dc6c72bu, u"RPC", true},
    {u"RPCBossJellyfishOnHit", 0x0ff3bd48u, u"RPC", true},
    {u"RPCBossJellyfishOnKilled", 0x5ddb07f8u, u"RPC", true},
    {u"BossJellyfishTentacle", 0xbe1c4311u, u"Enemy", true},
    {u"RPCBossJellyfishTentacleConstruct", 0x44a0bcfbu, u"RPC", true},
    {u"RPCBossJellyfishTentacleSetShape", 0x1db3bc53u, u"RPC", true},
    {u"RPCBossJellyfishTentacleZap", 0x7f6367a1u, u"RPC", true},
    {u"BossJellyfishScripted", 0x407c0abfu, u"BossJellyfish", true},
    {u"RPCBossJellyfishScriptedConstruct", 0xd7df0869u, u"RPC", true},
    {u"RPCBossJellyfishScriptedOnStateChange", 0xdaafefa8u, u"RPC", true},
    // game/shell
    {u"ContextManager",              0xb4734c80u, u"Context",    false},
    // game/frontend: menu screens
    {nullptr,                        0x4229753au, u"Context",    true},
    {nullptr,                        0x7ecaa5e7u, u"_4229753a",  true},
    // game/frontend/ingame: the pause menu
    {nullptr,                        0x058a88f5u, u"_7ecaa5e7",  true},
    {nullptr,                        0x02613118u, u"_7ecaa5e7",  true}, // ContextInterlude
    {nullptr,                        0xe78c9a80u, u"RPC",        true}, // its scene call
    // game/session: the in-game background
    {nullptr,                        0x1cef93a5u, u"ContextBlender", true},
    {nullptr,                        0xe7bb8169u, u"RPC",        true},
    {nullptr,                        0xe72e8fb4u, u"RPC",        true},
    {nullptr,                        0x045f26f3u, u"RPC",        true},
    {nullptr,                        0x93eab183u, u"RPC",        true},
    // game/enemies/levelbound: the level's own hazards and the twins of its solid circles
    {nullptr, 0x7eb429beu, u"GameObject", true}, // EnemyTargetArea
    {u"RPCEnemyTargetAreaConstruct", 0x0c268de8u, u"RPC", true},
    {u"Tentacle", 0xed5545d0u, u"Enemy", true},
    {u"RPCTentacleConstruct", 0xec98667au, u"RPC", true},
    {u"RPCTentacleMoveExtension", 0xa139c949u, u"RPC", true},
    {u"RPCTentacleOnHit", 0xda940d17u, u"RPC", true},
    {u"RPCTentacleOnKilled", 0xd03e7967u, u"RPC", true},
    {u"RPCTentacleOnStateChange", 0x4a1bee39u, u"RPC", true},
    {u"Submarine", 0x3b9815e6u, u"Enemy", true},
    {u"RPCSubmarineConstruct", 0x66e56ff0u, u"RPC", true},
    {u"RPCSubmarineOnKilled", 0xdbb52c1du, u"RPC", true},
    {u"RPCSubmarineFire", 0x452c4cb1u, u"RPC", true},
    {u"Thunder", 0x3d37ac3au, u"Enemy", true},
    {u"RPCThunderConstruct", 0xa03b7784u, u"RPC", true},
    {u"RPCThunderOnStateChange", 0x4b947443u, u"RPC", true},
    {u"CavePlant", 0x6e58d17eu, u"EnemyDamageStage", true},
    {u"RPCCavePlantConstruct", 0xcfeeb688u, u"RPC", true},
    {u"RPCCavePlantOnHit", 0x6d588625u, u"RPC", true},
    {u"RPCCavePlantOnKilled", 0xdee3ffb5u, u"RPC", true},
    // game/frontend/ingame: the testers' comment dialog
    {nullptr,                        0x5ceee251u, u"_7ecaa5e7",  true},
};
// clang-format on

// A network role counts calls per class index in arrays of this length and refuses to start when
// the program registers this many classes or more.
constexpr size_t ROLE_CLASS_LIMIT = 1024;

TEST(ClassRegistryTest, HoldsEveryClassTheProgramRegistersUnderItsId)
{
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    for (const ExpectedClass& expected : kRegisteredClasses) {
        UString name = expected.name ? UString(expected.name) : fixedClassIdName(expected.classId);
        SCOPED_TRACE(N(name));
        ClassRecord* record = registry->findClassId(expected.classId);
        ASSERT_NE(record, nullptr) << "class dropped from the link or registered under another id";
        EXPECT_EQ(record->name, name);
        if (expected.name) {
            EXPECT_EQ(record->classId, classIdOf(expected.name)) << "named classes use the name hash";
        }
        if (expected.parent) {
            ASSERT_NE(record->parent, nullptr);
            EXPECT_EQ(record->parent->name, expected.parent);
        } else {
            EXPECT_EQ(record->parent, nullptr);
        }
        EXPECT_EQ(record->hasFactory(), expected.bFactory);
    }
}

TEST(ClassRegistryTest, RegistersNothingElseAndNoIdOrNameTwice)
{
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    std::set<uint32_t> ids;
    std::set<UString> names;
    for (ClassRecord* r = registry->firstRecord; r; r = r->next) {
        EXPECT_TRUE(ids.insert(r->classId).second) << "class id used twice: " << N(r->name);
        EXPECT_TRUE(names.insert(r->name).second) << "class name used twice: " << N(r->name);
    }
    EXPECT_EQ(static_cast<size_t>(registry->countRegistered()), std::size(kRegisteredClasses))
        << "every registered class needs its row, and test-only classes stay out of the program";
    EXPECT_LT(static_cast<size_t>(registry->countRegistered()), ROLE_CLASS_LIMIT);

    registry->sortClasses();
    EXPECT_FALSE(registry->bBadClasses);
    EXPECT_EQ(registry->classArray.size(), std::size(kRegisteredClasses));
    for (size_t i = 0; i + 1 < registry->classArray.size(); ++i)
        EXPECT_LT(registry->classArray[i]->name, registry->classArray[i + 1]->name);
}

TEST(ClassRegistryTest, EveryClassReadsInLogsUnderItsNameInTheCode)
{
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    for (ClassRecord* r = registry->firstRecord; r; r = r->next) {
        const UString readable = r->getReadableName();
        SCOPED_TRACE(N(r->name));
        ASSERT_FALSE(readable.empty());
        EXPECT_NE(readable[0], u'_') << "a fixed id shows instead of the class's name";
        if (r->name[0] != u'_') {
            EXPECT_EQ(readable, r->name);
        }
    }
    EXPECT_EQ(registry->findClassId(0x02468b57u)->getReadableName(), u"RPCZeqBaseAddChild");
}

} // namespace
