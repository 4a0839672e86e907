// The angle between two ends.
#include "engine/media/animation/InterpolatedAngle.h"

#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/animation/InterpolatedValue.h"

#include <algorithm>
#include <cmath>

namespace
{

// Moves `angle` by whole turns to within half a turn of `near`, a turn at a time as the angle
// normally is a turn or two away. An end that is far off (or not a number) would take that
// forever: it first jumps by the whole number of turns, and the stepping is bounded.
float nearestTurn(float angle, float near)
{
    float diff = angle - near;
    if (!std::isfinite(diff)) return angle;
    if (std::fabs(diff) > 64.0f * TWO_PI_FLOAT) angle -= std::round(diff / TWO_PI_FLOAT) * TWO_PI_FLOAT;
    for (int i = 0; i < 128 && angle - near > PI_FLOAT; ++i)
        angle -= TWO_PI_FLOAT;
    for (int i = 0; i < 128 && angle - near < -PI_FLOAT; ++i)
        angle += TWO_PI_FLOAT;
    return angle;
}

} // namespace

void InterpolatedAngle::setAngles(float newStart, float newEnd, bool bWrap)
{
    if (bWrap) {
        newStart = wrapAngle(newStart);
        newEnd = wrapAngle(newEnd);
        if (newEnd - newStart > PI_FLOAT)
            newStart += TWO_PI_FLOAT;
        else if (newStart - newEnd > PI_FLOAT)
            newStart -= TWO_PI_FLOAT;
    } else {
        newStart = nearestTurn(newStart, start);
        newEnd = nearestTurn(newEnd, end);
    }
    start = newStart;
    end = newEnd;
}

float InterpolatedAngle::getAngle(float t) const
{
    if (bClamp) t = std::clamp(t, 0.0f, 1.0f);
    return wrapAngle(InterpolatedValue::interpolate(type, start, end, t));
}

void InterpolatedAngle::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    packet.doFloat16(start);
    packet.doFloat16(end);
}

void InterpolatedAngle::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
    ZEQ_ERROR(u"Unimplemented.");
}
