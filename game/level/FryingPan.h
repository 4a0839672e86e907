// A pan that circles its player's ship at a fixed radius, spinning through a ping-pong animation,
// and disappears when it crashes into an enemy circle (the enemy gets nothing from it). Whoever
// creates one (by its class id) sends its setup.
#pragma once

#include "game/level/GameObject.h"

#include <vector>

class Skin;

class FryingPan : public OwnedObject
{
    ZEQ_DECLARE_CLASS();

public:
    FryingPan();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void local_onCrash(CollisionCircle* ownCircle, CollisionCircle* otherCircle) override;
    virtual void local_setup(PlayerInfo* player, float radius, float speed, float offset);
    void local_setAngle(float angle) { orbitAngle = angle; }

    // Senders (every peer).
    void setup(PlayerInfo* player, float radius, float speed, float offset);
    void sendAngle();

    // The ping-pong frame for an animation phase in [0, 1): first to last and back once a period.
    static int32_t animationFrame(float phase, int32_t frameCount);
    // The angle kept in [0, 2 pi).
    static float wrapOrbitAngle(float angle);

    // The frames of the "fryingPan" sheet that the content holds.
    std::vector<Skin*> animationSheet;
    float animationPhase;
    float orbitRadius = 0.0f;
    float orbitSpeed = 0.0f;
    float orbitOffset = 0.0f;
    float orbitAngle = 0.0f;
};
