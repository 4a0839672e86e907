// The classes game/level registers: the world objects and their circles, and the level model,
// editor, placements, curves and scenery, as rows of the class registry's expected table.
#pragma once

#include "ClassRegistryRows.h"

namespace classregistrytest
{

// clang-format off
inline constexpr ExpectedClass kLevelClasses[] = {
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
};
// clang-format on

} // namespace classregistrytest
