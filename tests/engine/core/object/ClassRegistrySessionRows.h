// The classes game/session, game/shell and game/frontend register: the root object, the game
// controller, the screens and the in-game background, as rows of the class registry's expected
// table.
#pragma once

#include "ClassRegistryRows.h"

namespace classregistrytest
{

// clang-format off
inline constexpr ExpectedClass kSessionClasses[] = {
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
    {u"RPCGameControllerLoadPlanetScenery", 0x59b21420u, u"RPC", true},
    {u"RPCGameControllerSetMusic", 0xd7550a90u, u"RPC", true},
    {u"RPCGameControllerFadeOutMusic", 0xf2b6690cu, u"RPC", true},
    {u"RPCGameControllerShakeCamera", 0xef750d78u, u"RPC", true},
    {u"RPCGameControllerSetCameraZoom", 0x8267a03du, u"RPC", true},
    {u"RPCGameControllerSetCameraHeading", 0x92f8be08u, u"RPC", true},
    {u"RPCGameControllerSyncCameraRail", 0x3b085cb1u, u"RPC", true},
    {u"RPCGameControllerPlaceCameraForWave", 0xef036f4bu, u"RPC", true},
    {u"RPCGameControllerResetTriggers", 0x9e0bf2edu, u"RPC", true},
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
    // game/frontend/ingame: the testers' comment dialog
    {nullptr,                        0x5ceee251u, u"_7ecaa5e7",  true},
};
// clang-format on

} // namespace classregistrytest
