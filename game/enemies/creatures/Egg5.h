// The egg that creatures, turrets and bosses drop on the ships: an ownerless shot that flies
// straight at a constant speed on every peer from one launch call. The server alone decides how
// it ends: out of view (silently), below the break line near the bottom of the screen (the
// clients show the splat and hear the crack), or on the first ship it touches (one damage).
//
// Launch call, after the target:  x, y, angle, speed, size as 16-bit floats, bFirstFrame as a bit.
// Break call: the target only; sent to the clients.
// State after the world object's: velocity x and y as 16-bit floats (its z is always 0).
#pragma once

#include "game/projectiles/Bullet.h"

class Texture;

class Egg5 : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    Egg5();

    // The creators' pattern, run by every peer in a body they all run (or by the server alone):
    // a new egg, registered, launched, post-replicated and filed in the shot layer.
    static Egg5* drop(const V3& at, float angle, float speed, float size, bool bFirstFrame);

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    void launch(const V3& at, float angle, float speed, float size, bool bFirstFrame);
    virtual void local_launch(const V3& at, float angle, float speed, float size, bool bFirstFrame);
    // Clients only.
    void local_break();

    // Where the egg breaks: the bottom of the visible area, raised by 12.5 units for each of the
    // camera's depth over half the screen width (25 units in normal play), plus the egg's margin.
    float breakLine() const;

    V3 velocity;
    // Eggs break at slightly different heights: -16 to 0 units.
    float breakMargin;
    Texture* sizes;
};
