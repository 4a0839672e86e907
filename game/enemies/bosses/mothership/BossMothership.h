// The space-ship boss: a huge battleship that stands at one edge of the play area facing inward,
// with a rear sprite of its own in the rear effect list, one large circle whose lower arc is the
// hull's edge, eight launch tubes on its wings and a cannon in the middle. Every attack goes
// through one fire call that every peer runs (BossMothershipFire.cpp). Its variants add the state
// scripts; its wreck is built on it too.
//
// Construct call: the target only.
// Fire call, after the target:   x, y, depth as 16-bit floats, the kind as a variable-length integer.
// State after the staged enemy's: the back part, the heading as a 32-bit float, volleyCounter,
//                                 sideX and sideY as variable-length integers (each -1, 0 or 1),
//                                 the 16 aim offsets as 32-bit floats (a late joiner aims exactly
//                                 as the others).
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/effects/LoopingSound.h"
#include "game/enemies/EnemyDamageStage.h"

class GameController;

// The rear sprite: drawn beneath the shots, following the boss.
class MothershipBackPart : public Renderable
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float SCALE = 2.0f;

    MothershipBackPart();
};

class BossMothership : public EnemyGroupDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    enum FireKind : int32_t {
        FIRE_CHARGE = 0,
        FIRE_CANNON = 1,
        FIRE_FEATHERS = 2,
        FIRE_EGG_PAIR = 3,
        FIRE_BOLT_FAN = 4,
        FIRE_SMALL_CREATURES = 5,
        FIRE_ARMOURED_CREATURES = 6,
        FIRE_STAGGERED_WARNINGS = 7,
        FIRE_TAPER_PAIR = 8,
        FIRE_WARNINGS = 9,
        FIRE_TAPER_BARRAGE = 10,
        FIRE_ENERGY_BALL = 11,
    };
    static constexpr int32_t TUBES_PER_SIDE = 4;
    static constexpr int32_t AIM_OFFSETS = 16;
    // The collision circle in the boss's own units: its lower arc is the hull's edge.
    static constexpr float CIRCLE_RADIUS = 700.0f;
    static constexpr float CIRCLE_Y = 600.0f;
    // The aimed energy ball: at most this far off the firing line (pi / 8 radians), and its size.
    static constexpr float BALL_REACH = 0.39269908f;
    static constexpr float BALL_SCALE = 4.0f;

    BossMothership();
    // The back part goes with the boss (the server marks it), and the engine fades out.
    ~BossMothership() override;

    // Senders (every peer runs the bodies).
    void construct();
    void fire(const V3& at, int32_t kind) override;

    void local_construct() override;
    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    // Every shot in the shot list goes with the boss.
    void local_onKilled(GameObject* killer) override;
    // The attack routine; a kind outside 0-11 does nothing.
    void local_fire(const V3& at, int32_t kind) override;
    // The stage explosion.
    void onDamageStageChanged() override;
    ClassRecord* callClass(EnemyCall call) const override;

    // A point of the boss's own frame (an offset from its skin's origin) in the world.
    V3 bossPoint(float x, float y);
    // Launch tube i (0-3) of side 0 (negative x) or 1 in the boss's own frame.
    static V3 tubeOffset(int32_t side, int32_t i);
    // Down the boss's firing line: its heading - pi/2.
    float firingAngle() const { return headingOffset - HALF_PI; }
    // The heading that faces inward from the edge (sideX, sideY).
    static float headingForSide(int32_t x, int32_t y);
    // The mathematical remainder of n by 4 (0-3 for negative n too).
    static int32_t tubePair(int32_t n);
    MothershipBackPart* backPart() const { return backPartLink.as<MothershipBackPart>(); }

    static constexpr float HALF_PI = 1.57079632679f;

    float aimOffsets[AIM_OFFSETS] = {};
    int32_t volleyCounter = 0;
    int32_t sideX = 0;
    int32_t sideY = 0;
    LoopingSound engineSound;
    bool engineLoud = false;
    ObjectRef backPartLink{this};
    // Game seconds since the construct call, for the state line (the server's count).
    double age = 0.0;

protected:
    static GameController* gameController();
    // Half the visible width and height in world units.
    static float halfWidth();
    static float halfHeight();
    // A boss blast: smoke, sparks and (with debris) flying metal at a point, into the local or the
    // rear effect list; size factor b, time factor c, direction a, in the wreck's colours or the
    // stage explosion's.
    void blast(const V3& at, float b, float c, float a, bool bRear, bool bStageColours);
};
