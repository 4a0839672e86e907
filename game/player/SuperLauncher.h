// The launcher of a ship's super weapon: a fresh press of the player's super-weapon control while
// the ship is active spends one missile and launches a super missile, or a mine bomb once the
// player has unlocked it. Owned, ticked and drawn by the ship; it has no picture of its own.
#pragma once

#include "game/level/GameObject.h"

class SuperLauncherBase : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    void tick(double time, double dt) override;
    // Sends the owner call.
    virtual void setPlayerOwner(PlayerInfo* player);
    // Runs on every peer; the heading is not used.
    virtual void launch(const V3& at, float heading) {}

    void sendLaunch(const V3& at, float heading);
};

class SuperLauncher : public SuperLauncherBase
{
    ZEQ_DECLARE_CLASS();

public:
    void launch(const V3& at, float heading) override;
};
