// What the game controller asks of the ships and the front end's interludes. Until that code is
// in, these keep the flow going and change nothing else; each owner replaces its default here
// with its own definition.
#include "game/session/GameController.h"

#include "engine/core/object/StateBase.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameHelpers.h"

void GameController::showInterlude(int32_t)
{
    // Until the interlude screen exists, the rings that closed over the last planet open again at
    // once, as they do when an in-game screen is shown.
    if (ClientScope scope; scope.runs()) openTransitionRings();
}

int32_t GameController::shipWeaponPower(PlayerInfo* player) const
{
    auto* ship = player ? dynamic_cast<PlayerObject*>(player->ship.get()) : nullptr;
    return ship ? ship->getWeaponLevel() : 0;
}

void GameController::shipSay(PlayerInfo* player, const UString& text, double duration)
{
    if (auto* ship = player ? dynamic_cast<PlayerObject*>(player->ship.get()) : nullptr)
        ship->say(0, text, static_cast<float>(duration));
}
