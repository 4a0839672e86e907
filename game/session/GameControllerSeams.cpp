// What the game controller asks of the campaign, camera, music, scenery and awards code, and of
// the ships and the front end's interludes. Until that code is in, these keep the flow going and
// change nothing else; each owner replaces its defaults here with its own definitions.
#include "game/session/GameController.h"

#include "engine/core/stream/ObjectPacket.h"

void GameController::setCameraZoom(float, float) {}

void GameController::setCameraHeading(float angle, float)
{
    headingTarget = angle;
}

void GameController::loadPlanetScenery() {}

void GameController::placeCameraForWave(int32_t, double) {}

void GameController::setMusic(int32_t newMusic)
{
    music = newMusic;
}

void GameController::fadeOutMusic(float) {}

void GameController::tickCameraRail(double, double) {}

bool GameController::cameraRailPastWave() const
{
    return true;
}

void GameController::awardVictory() {}

void GameController::recordWaveResults() {}

void GameController::saveProgress() {}

void GameController::finalizeGame(bool) {}

void GameController::serializeSaveState(int32_t, ObjectPacket&) {}

void GameController::setStarfieldSpeed(float, bool) {}

void GameController::showInterlude(int32_t) {}

int32_t GameController::shipWeaponPower(PlayerInfo*) const
{
    return 0;
}

void GameController::shipSay(PlayerInfo*, const UString&, double) {}
