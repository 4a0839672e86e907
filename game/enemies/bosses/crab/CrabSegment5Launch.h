// The claw at the tip of a launching crab arm: a segment that carries one piece of cargo, an
// energy ball, in front of it and shoots it off once its target player's ship enters a narrow
// cone ahead of the cargo, or when its arm forces the shot. The arm loads it, aims it and forces
// it through calls; the server alone makes the aim test and decides the launch. The cargo is
// drawn at full size although the claw hangs in a scaled frame.
//
// Construct call:  as the segments' (CrabSegment5.h).
// Set-cargo call:  the cargo type as a variable-length integer (0 none, 1 an energy ball; any
//                  other arrives as 0, with a log line).
// Set-target call: the player's record as an object reference.
// Launch call:     x, y, heading as 16-bit floats (the depth is not sent).
// Force call:      one bit.
// State after the segment's: the target (object reference), the cargo type as a variable-length
//                  integer, bForceLaunch as a bit.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/media/graphics/Renderable.h"
#include "game/enemies/bosses/crab/CrabSegment5.h"

class PlayerInfo;

class CrabSegment5Launch : public CrabSegment5
{
    ZEQ_DECLARE_CLASS();

public:
    enum Cargo : int32_t { CARGO_NONE = 0, CARGO_ENERGY_BALL = 1 };
    static constexpr float CIRCLE_RADIUS = 24.0f;
    static constexpr float CIRCLE_X = -38.0f;
    static constexpr float CIRCLE_Y = -2.0f;
    // Where the cargo sits in the claw's frame, turned a quarter turn clockwise.
    static constexpr float CARGO_X = 55.0f;
    // The energy ball: speed (units a second), scale and tint.
    static constexpr float BALL_SPEED = 256.0f;
    static constexpr float BALL_SCALE = 0.35f;
    static constexpr uint32_t BALL_COLOUR = 0xFFFFFFFFu;
    // The debug view's cone length in units.
    static constexpr float CONE_LENGTH = 1024.0f;

    CrabSegment5Launch();
    ~CrabSegment5Launch() override;

    using CrabSegment5::construct;
    // Senders (every peer runs the bodies).
    void construct(const V3& at, float segmentScale, float frameScale, bool bMirror);
    void setCargo(int32_t type);
    void setTarget(PlayerInfo* player);
    void launch(const V3& at, float angle);
    void setForceLaunch(bool value);

    void local_construct(const V3& at, float segmentScale, float frameScale, bool bMirror) override;
    void local_setCargo(int32_t type);
    void local_setTarget(PlayerInfo* player);
    void local_launch(const V3& at, float angle);
    void local_setForceLaunch(bool value) { bForceLaunch = value; }
    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    virtual void updateCargoSkin();

    // The cargo's direction in the world: the claw's axis turned a quarter turn clockwise
    // (anticlockwise on a mirrored arm).
    float cargoHeading();
    // The cargo's place in the world.
    V3 cargoOrigin() { return cargoSprite.local2world(V3()); }
    PlayerInfo* getTarget() const;

    float aimAperture;
    Renderable cargoSprite;
    int32_t cargoType = CARGO_NONE;
    ObjectRef target{this};
    bool bForceLaunch = false;

private:
    // Server: whether the target's ship is in the cone now; false while the player has no ship
    // or the ship no primary circle.
    bool targetInCone(const V3& origin, float heading);
    void renderAimCone();
};
