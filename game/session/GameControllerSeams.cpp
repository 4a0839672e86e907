// What the game controller asks of the ships and the front end's interludes. Until that code is
// in, these keep the flow going and change nothing else; each owner replaces its default here
// with its own definition.
#include "game/session/GameController.h"

bool GameController::cameraRailPastWave() const
{
    return true;
}

void GameController::setStarfieldSpeed(float, bool) {}

void GameController::showInterlude(int32_t) {}

int32_t GameController::shipWeaponPower(PlayerInfo*) const
{
    return 0;
}

void GameController::shipSay(PlayerInfo*, const UString&, double) {}
