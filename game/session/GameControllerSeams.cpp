// What the game controller asks of the ships and of the front end's interlude. The interlude comes
// through the root object's interlude factory, which the game's global object fills with the front
// end's interlude screen; a program or test bench without the front end leaves it empty, and the
// flow then goes on without a scene.
#include "game/session/GameController.h"

#include "engine/core/object/StateBase.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameHelpers.h"
#include "game/session/MyRootObject.h"

void GameController::showInterlude(int32_t scene)
{
    if (!MyRootObject::interludeFactory) {
        // Without the front end's interlude, the rings that closed over the last planet open again
        // at once, as they do when an in-game screen is shown.
        if (ClientScope scope; scope.runs()) openTransitionRings();
        return;
    }
    ServerScope scope;
    MyRootObject* root = MyRootObject::current();
    if (!scope.runs() || !root) return;
    // A planet outside the campaign shows the star map.
    if (scene != ENDING_INTERLUDE && (scene < 1 || scene > NUMPLANETS)) scene = 0;
    ZeqBase* interlude = MyRootObject::interludeFactory(scene);
    if (!interlude) return;
    // A peer that is a client too builds its scene now; the others when the interlude arrives.
    interlude->netCallPostReplicate();
    interlude->netCallPostReplicateTree();
    root->setOverlay(interlude);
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
