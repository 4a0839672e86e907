// The flying saucer the pilots sit in: a two-stage enemy whose animated body is drawn over the
// pilot's cockpit, wobbling about its navigator's heading and humming with a looping engine. At
// half health the cockpit cracks (the damaged skin, a burst of glass and a shatter), the wobble
// grows and the engine coughs; shots that do not kill ricochet. A dead saucer leaves a falling
// wreck, which the server creates and queues into the world. The pilot classes give it the two
// cockpit skins and its health; nothing makes a plain saucer, but a peer can build one.
//
// Construct call: the target only. State: the staged enemy's (its full health as the last field).
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/effects/LoopingSound.h"
#include "game/enemies/EnemyDamageStage.h"

class Skin;
class Texture;

class UfoSaucer : public EnemyDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float CIRCLE_RADIUS = 25.0f;
    static constexpr float WRECK_SPEED = 100.0f;
    // Body animation cycles per second.
    static constexpr float BODY_RATE = 8.0f;
    // Wobble amplitude (radians) intact and damaged, and its angular rate.
    static constexpr float WOBBLE_INTACT = 0.02f;
    static constexpr float WOBBLE_DAMAGED = 0.08f;
    static constexpr float WOBBLE_RATE = 32.0f;
    // Where the cockpit sits in the saucer's own frame: the glass bursts from here and the pilot
    // escapes from a little below.
    static constexpr float GLASS_Y = 30.0f;

    UfoSaucer();
    // Its engine fades out over a quarter second.
    ~UfoSaucer() override;

    // Sender (every peer runs the body).
    void construct();

    void local_construct() override;
    void tick(double time, double dt) override;
    // The cockpit, then the body over it.
    void render() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    void updateDamageStageSkin() override;
    void onDamageStageChanged() override;
    ClassRecord* callClass(EnemyCall call) const override;

    // Cockpit of stage 0 (intact) and stage 1 (damaged).
    Skin* stageSkins[2] = {};
    Texture* saucerFrames;
    LoopingSound engineSound;
    Renderable saucerSprite;
    float saucerPhase;

protected:
    // The pilots' construct bodies: the saucer's, then the staged health on every peer.
    void constructWithHealth(int32_t fullHealth);
};

namespace saucer
{
// The frame of an animation of `count` frames at a phase in [0, 1): trunc(count x phase), at most
// the last.
int32_t loopFrame(int32_t count, float phase);
// The phase moved on by rate x dt, kept in [0, 1).
float advancePhase(float phase, float rate, double dt);
} // namespace saucer
