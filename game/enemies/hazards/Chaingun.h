// A turret: a base with a spinning barrel that picks a player, turns towards that player's ship
// over a set time, fires a burst of eggs along its heading, and starts again. A gauge on its body
// empties as it takes damage. Its script runs on every peer from the state changes the server
// times: 1 aim (the target drawn from the shared generator), 2 one shot, 3 the pause between the
// shots of a burst. It moves only as its navigator carries it.
//
// Construct call, after the target:  initial delay, acquire-target delay, inter-burst delay as
//                                    16-bit floats, burst count as a variable-length integer,
//                                    initial heading as a 16-bit float.
// Fire-egg call:                     muzzle x, y and heading as 16-bit floats.
// State after the enemy's:           state and pending state as variable-length integers, time
//                                    in state as a 16-bit float, the target (object reference),
//                                    the heading (its animated value's state), the two delays as
//                                    16-bit floats, shots per burst, shots in burst and full health
//                                    as variable-length integers.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/effects/CroppedQuad.h"
#include "engine/media/graphics/Renderable.h"
#include "game/enemies/Enemy.h"

class Texture;

class Chaingun : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { WAITING = 0, AIM = 1, FIRE = 2, NEXT_SHOT = 3 };
    static constexpr float EGG_SPEED = 200.0f;

    Chaingun();

    using Enemy::construct;
    // Senders (every peer runs the bodies).
    void construct(double initialDelay, double acquireDelay, double burstDelay, int32_t burstCount,
                   float initialHeading);
    void fireEgg(const V3& muzzle, float angle);

    using Enemy::local_construct;
    virtual void local_construct(double initialDelay, double acquireDelay, double burstDelay, int32_t burstCount,
                                 float initialHeading);
    void local_fireEgg(const V3& muzzle, float angle);
    void netPostReplicate() override;
    void local_onStateChange() override;
    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;

    // The part of the gauge's height the damage has cut away: 0 at full health, 1 at none.
    float gaugeCut() const;

    Texture* barrelSkins;
    Renderable barrel;
    CroppedQuad gaugeQuad;
    Renderable gauge;
    Renderable muzzleFlash;
    InterpolatedValue flashValue{10.0f, 2, false};
    InterpolatedValue recoilValue{2.0f, 2, false};
    float barrelPhase = 0.0f;
    // The player aimed at.
    ObjectRef target{this};
    InterpolatedValue heading{999.0f, 6, true};
    double acquireTargetDelay = 0.0;
    double interBurstDelay = 0.0;
    // The shots of a burst are the enemy's shotsPerBurst (the turret has no timed fire).
    int32_t shotsInBurst = 0;
    int32_t fullHealth = 0;

private:
    // Turns the heading onto the target's ship, when the target has one.
    void followTarget();
};
