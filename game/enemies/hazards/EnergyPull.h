// A player's arc of energy that circles the ship at a set radius and angular speed, sits among
// the players' circles, and goes when it touches an enemy. Nothing in the game makes one yet; it
// is a registered class, so one that arrives by class id works. The server keeps it hidden but
// still orbits, collides and now and then tells the clients its angle.
//
// Setup call, after the target:  owner (object reference), orbit radius, angular speed, angle
//                                offset as 16-bit floats.
// Set-angle call (clients only): the orbit angle as a 16-bit float.
// State after the world object's: angular speed, orbit angle, angle offset, orbit radius as
//                                16-bit floats.
#pragma once

#include "game/level/GameObject.h"

class BendQuad;

class EnergyPull : public OwnedObject
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float CIRCLE_RADIUS = 32.0f;
    // The send ticks between two angle calls.
    static constexpr int32_t ANGLE_SYNC_TICKS = 100;

    EnergyPull();

    // Senders.
    void setup(PlayerInfo* owner, float radius, float speed, float offset);
    void setAngle(float angle);

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void local_onCrash(CollisionCircle* ownCircle, CollisionCircle* otherCircle) override;
    virtual void local_setup(PlayerInfo* owner, float radius, float speed, float offset);
    void local_setAngle(float angle);

    // The angle kept in [0, 2 pi).
    static float wrapOrbitAngle(float angle);
    // The bend that lays the skin on the orbit: its length over the radius; none for a radius of 0
    // or less.
    float orbitBend() const;
    BendQuad* bendSkin() const;

    float orbitRadius = 0.0f;
    float angularSpeed = 0.0f;
    float angleOffset = 0.0f;
    float orbitAngle = 0.0f;

private:
    void bendOntoOrbit();
};
