// A crystal the cave boss drives out of a point along its own axis: after a start delay it thrusts
// from one crystal length (times its scale) behind the target to the target (state 1), holds
// there (2), pulls back (3) and goes (4). The server times the states; every peer flies it from
// the same values, so a late joiner continues where the others are.
//
// Construct call: target x, y as 16-bit floats (depth 0 on arrival), axis angle and scale as
// 16-bit floats, colour as a raw 32-bit value, start delay, thrust, hold and retract times as
// 16-bit floats. State after the crystal's: state and pending state as variable-length integers,
// time in state, target x and y as 16-bit floats, axis angle and scale as 32-bit floats, colour as
// a raw 32-bit value, the three times as 16-bit floats.
#pragma once

#include "game/enemies/crystals/Crystal.h"

class CrystalThrown : public Crystal
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { WAITING = 0, THRUST = 1, HOLD = 2, RETRACT = 3, GONE = 4 };

    // Counts in no statistics; each broken stage and the kill are worth one point.
    CrystalThrown();

    // Sender.
    void construct(const V3& target, float angle, float axisScale, uint32_t colour, double startDelay, double thrust,
                   double hold, double retract);

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void local_onStateChange() override;
    ClassRecord* callClass(EnemyCall call) const override;
    virtual void local_construct(const V3& target, float angle, float axisScale, uint32_t colour, double startDelay,
                                 double thrust, double hold, double retract);

    // Where the thrust starts: one scaled crystal length behind the target along the axis.
    V3 startPoint() const;
    // Time in state over a duration, in [0, 1]; a duration that is not above 0 is over at once.
    float progressOver(double duration) const;

    float crystalLength = 0.0f;
    V3 targetPosition;
    float axisScale = 1.0f;
    float axisAngle = 0.0f;
    double thrustTime = 0.0;
    double holdTime = 0.0;
    double retractTime = 0.0;

private:
    using Crystal::local_construct;
    void applyPlacement();
};
