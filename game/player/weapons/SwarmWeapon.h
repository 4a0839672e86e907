// The swarm weapon: volleys of four shots that wander along curved paths, their turns drawn from
// the shared generator so every peer builds the same paths. The level quickens the rhythm and
// cools the shots; from level 20 the stronger shot flies.
#pragma once

#include "game/player/weapons/Weapon.h"

class SwarmWeapon : public Weapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 8;
    static constexpr float SHOT_SPEED = 1000.0f;

    SwarmWeapon();

    // The weapon's state, then the rhythm (fire interval, start delay) as raw 32-bit floats, so a
    // peer that joins later fires at the current level's rate.
    void netSerializeState(Packet& packet) override;
    void setPowerLevel(int32_t level) override;
    void local_fire(const V3& at, float angle) override;
};

KZ5_DECLARE_WEAPON_CALL(RPCSwarmWeaponFire, RPCWeaponFire);
KZ5_DECLARE_WEAPON_CALL(RPCSwarmWeaponSetPowerLevel, RPCWeaponSetPowerLevel);
