// An angle between two ends that its owner evaluates at a progress of its own (the heading of a
// formation member, for example). Setting the ends either takes the shorter way round or keeps a
// continuously turning angle continuous.
#pragma once

#include "engine/core/object/ZeqBase.h"

#include <cstdint>

class InterpolatedAngle : public ZeqBase
{
public:
    InterpolatedAngle() = default;

    // With bWrap both ends are wrapped and the start moved by a turn so that they differ by at
    // most half a turn. Without it each end is moved by whole turns to within half a turn of the
    // end it replaces.
    void setAngles(float newStart, float newEnd, bool bWrap);
    // The wrapped angle at t along the curve (t clamped to [0, 1] when bClamp is set).
    float getAngle(float t) const;

    // The state of the children, then start and end as 16-bit floats.
    void netSerializeState(Packet& packet) override;
    // Not supported: these objects travel only through their state.
    void addPropertiesTo(PropertyContainer* container) override;

    int32_t type = 1;
    bool bClamp = true;
    float start = 0.0f;
    float end = 0.0f;
};
