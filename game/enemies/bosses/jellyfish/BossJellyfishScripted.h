// The jellyfish boss the players fight: a BossJellyfish with four tentacles and a nine-state loop
// of about 34.5 s that runs until it dies. It rises from below (1), lifts its tentacles (2) and
// fires four volleys from their tips (3), swims up out of view (4), sends a school of eight small
// jellyfish across the screen while it sweeps across itself (5), comes back from the right (6),
// fans its tentacles out (7), fires eight scattered volleys (8) and swims up again (9). The level's
// jellyfish-boss placement creates it.
//
// Construct call: the target only. State after the enemy's: the tentacle container's reference,
// state and pending state as variable-length integers, the time in state as a 16-bit float, the
// four tentacles' references, the volley count as a variable-length integer.
#pragma once

#include "game/enemies/bosses/jellyfish/BossJellyfish.h"

class BossJellyfishTentacle;

class BossJellyfishScripted : public BossJellyfish
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t {
        RISE = 1,
        LIFT = 2,
        VOLLEYS = 3,
        LEAVE = 4,
        SCHOOL = 5,
        RETURN = 6,
        SPREAD = 7,
        BARRAGE = 8,
        LEAVE_AGAIN = 9,
    };
    static constexpr int32_t MAX_HEALTH = 120000;
    static constexpr int32_t TENTACLES = 4;
    static constexpr int32_t VOLLEYS_LIFTED = 4;
    static constexpr int32_t VOLLEYS_SPREAD = 8;
    static constexpr int32_t SCHOOL_SIZE = 8;

    // Takes the hold and entry points from the visible area of this moment.
    BossJellyfishScripted();
    int32_t fullHealth() const override { return MAX_HEALTH; }

    // Sender (every peer runs the body).
    void construct();

    void netSerializeState(Packet& packet) override;
    void local_onStateChange() override;
    void local_construct() override;
    ClassRecord* callClass(EnemyCall call) const override;

    BossJellyfishTentacle* tentacle(int32_t i) const;

    // Where the boss hovers for its second attack and for its first.
    V3 holdPoint;
    V3 entryPoint;
    ObjectRef tentacles[TENTACLES] = {ObjectRef{this}, ObjectRef{this}, ObjectRef{this}, ObjectRef{this}};
    int32_t volleyCount = 0;

private:
    // Back to state 0 at once, then to the current state after `delay`: the state runs again.
    void repeatAfter(double delay);
    // A path on the boss's own navigator taking 1 / rate seconds; easing 0 leaves the path's own.
    void path(const V3& from, const V3& fromTangent, const V3& to, const V3& toTangent, float rate, int32_t easing,
              bool bLeaveRamp);
    // Three seconds of a slow figure around where the boss stands.
    void hover();
    // Every tentacle's shape, in the order 0, 2, 3, 1.
    void shapeAll(const V3 (&roots)[TENTACLES], const float (&angles)[TENTACLES]);
    void restShape();
    // Server: one bolt from every tentacle's tip, in the order 0, 2, 3, 1.
    void volley(int32_t spread);
    void enginePitch(float factor);
    // A queue that lets eight one-point jellyfish across the screen at shared random heights.
    void releaseSchool();
};
