// An electric beam stretched between two other objects, its endpoints. It switches on and off on
// a fixed cycle: while off, a warning beam shows in the last second before it switches on; while
// on, an arc spans the gap, hums, and every ship the beam crosses takes heavy damage each server
// tick (a swept ray, so a ship cannot slip through between two ticks). It has no circle of its
// own and cannot be shot: it dies the server tick after either endpoint has gone.
//
// Construct call, after the target:  endpoint A, endpoint B (object references), then endpoint
//                                    inset, on time, off time, start delay, scale as 16-bit floats.
// Hit-player call:                   the ship's circle (object reference), x, y as 16-bit floats.
// State after the enemy's:           state and pending state as variable-length integers, time
//                                    in state, then endpoints A and B (object references), inset,
//                                    on time and off time as 16-bit floats.
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/enemies/Enemy.h"

#include <memory>

class CollisionCircle;
class ElectricityArcSkin;
class LoopingSound;
class ScrollingBeam;

class Fence : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { OFF = 0, ON = 1 };
    // What a ship in the beam takes each server tick.
    static constexpr int32_t BEAM_DAMAGE = 1000;
    static constexpr int32_t BEAM_DAMAGE_KIND = 4;

    Fence();
    ~Fence() override;

    using Enemy::construct;
    // Senders (every peer runs the bodies).
    void construct(GameObject* a, GameObject* b, float inset, float size, double on, double off, double startDelay);
    void hitPlayer(CollisionCircle* circle, const V3& at);

    using Enemy::local_construct;
    virtual void local_construct(GameObject* a, GameObject* b, float inset, float size, double on, double off,
                                 double startDelay);
    void local_hitPlayer(CollisionCircle* circle, const V3& at);
    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void local_onStateChange() override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;

    ElectricityArcSkin* arcSkin() const;
    // The far end of the beam.
    V3 beamEnd() const;
    bool isHumming() const;

    double warnTime = 1.0;
    ObjectRef endpointA{this};
    ObjectRef endpointB{this};
    Renderable endpointSpriteA;
    Renderable endpointSpriteB;
    // Null when the content lacks the warning's picture.
    std::unique_ptr<ScrollingBeam> warningBeam;
    float beamLength = 0.0f;
    // Seconds until the warning beam shows.
    double warnCountdown = 0.0;
    std::unique_ptr<LoopingSound> humSound;
    float endpointInset = 0.0f;
    double onTime = 0.0;
    double offTime = 0.0;

private:
    // The ships' circles the beam crosses this tick, each hit once.
    void hitShipsInBeam();
};
