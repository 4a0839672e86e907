// An animated number: it moves from a start to a target along one of the interpolation curves, its
// progress growing by a rate per second. Game objects, cameras and effects embed it, tick it and
// read `value`; its progress and end points travel with the owner's state so that every peer
// animates alike. As an angle it takes the shorter way round.
#pragma once

#include "engine/core/object/ZeqBase.h"

#include <cstdint>

// The single-precision remainder of x by 2π, plus 2π when x is negative: a value in [0, 2π].
float wrapAngle(float x);

class InterpolatedValue : public ZeqBase
{
public:
    explicit InterpolatedValue(float rate = 1.0f, int32_t type = 1, bool bWrap = false);

    // The progress grows by rate × dt (clamped when bClamp); value follows the curve. A wrapping
    // value's target is brought back into [0, 2π] once the move is complete. Children are not ticked.
    void tick(double time, double dt) override;
    // The state of the children, then rate, from, to and progress as 16-bit floats. The receiver
    // recomputes value at its next tick.
    void netSerializeState(Packet& packet) override;
    // Not supported: these objects travel only through their state.
    void addPropertiesTo(PropertyContainer* container) override;
    // The state, then the type as a signed variable-length integer. A received type that names no
    // curve is rejected (the packet's read error) and the old type kept.
    virtual void netSerializeWithType(Packet& packet);

    // Starts a move from the current value; a rate above 0 replaces the rate. A wrapping value
    // aims at whichever copy of the wrapped target is within half a turn.
    void moveTo(float target, float newRate);
    // Jumps to v (wrapped first for an angle) and stays there.
    void setValue(float v);

    // The scalar curve: from + (to − from) × f(t), t used as given (the linear types extrapolate).
    // Type 0 stays at from. A type outside 0 to 17 is fatal.
    static float interpolate(int32_t type, float from, float to, float t);

    float value = 0.0f;
    float rate;
    int32_t type;
    bool bClamp = true;
    bool bWrapAngle;
    float from = 0.0f;
    float to = 0.0f;
    float progress = 0.0f;
};
