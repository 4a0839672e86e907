// The bubble of the bubble chains: it hangs on an object (and optionally a second one), takes
// over its anchor's intangibility, wobbles with a wet sound when shot but never takes damage, and
// blinks by its times (visible, then hidden and unhittable). When a link dies the server pops it
// and credits a random player's ship.
//
// Construct call, after the target: anchor and second object (object references), then size,
// start delay, visible time and hidden time as 16-bit floats.
// State after the enemy's: state and pending state (signed variable-length integers), time in
// state (16-bit float), anchor and second object (object references), whether a second was given
// (a bit), visible time, hidden time and base scale (16-bit floats).
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "game/enemies/Enemy.h"

class Bubble : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t STATE_VISIBLE = 0;
    static constexpr int32_t STATE_HIDDEN = 1;
    // The circle's radius as a share of the skin's width.
    static constexpr float CIRCLE_SHARE = 0.45f;

    Bubble();

    // Sender (every peer runs the body).
    void construct(ZeqBase* anchor, ZeqBase* second, float size, float startDelay, float visible, float hidden);

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void local_onStateChange() override;
    void local_onHitNoDamage(GameObject* attacker, const V3& at) override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;

    using Enemy::local_construct;
    virtual void local_construct(ZeqBase* anchor, ZeqBase* second, float size, float startDelay, float visible,
                                 float hidden);

    // Whether the links it needs still hold.
    bool linksHold() const { return anchorLink.isSet() && (!bNeedsSecond || secondLink.isSet()); }

    ObjectRef anchorLink{this};
    ObjectRef secondLink{this};
    bool bNeedsSecond = false;
    InterpolatedValue wobble;
    double visibleTime = 0.0;
    double hiddenTime = 0.0;
    float baseScale = 0.0f;

private:
    // Server side: the pop when a link has died, credited to a random player's ship (none while
    // that player has no ship).
    void popForLostLink();
};
