// The animated number, the angle wrap and the scalar interpolation curve.
#include "engine/media/animation/InterpolatedValue.h"

#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/animation/Easing.h"

#include <algorithm>
#include <cmath>

// Moves a number between two ends along an easing curve, wrapping it when it is an angle. moveTo
// and setValue set the ends and reset progress; tick then advances progress and derives value
// through interpolate. A new move starts at the current value, so interrupting one causes no jump.
float wrapAngle(float x)
{
    float r = std::fmod(x, TWO_PI_FLOAT);
    // fmod keeps the sign of x: -1 stays -1 and becomes about 5.28 here.
    if (x < 0.0f) r += TWO_PI_FLOAT;
    return r;
}

InterpolatedValue::InterpolatedValue(float rate_, int32_t type_, bool bWrap)
    : rate(rate_), type(type_), bWrapAngle(bWrap)
{
}

float InterpolatedValue::interpolate(int32_t type, float from, float to, float t)
{
    double f = 0.0;
    bool bWide = false;
    if (!interpolationFactor(type, t, f, bWide)) ZEQ_ERROR(u"Unknown InterpolatedValue type (%d)", type);
    // The factor for this type is t, so without this return the value would move linearly.
    if (type == INTERPOLATE_HOLD) return from;
    // The difference is still taken in single precision; only the product and the sum are wide.
    if (bWide) return static_cast<float>(static_cast<double>(from) + static_cast<double>(to - from) * f);
    return from + (to - from) * static_cast<float>(f);
}

void InterpolatedValue::tick(double time, double dt)
{
    progress = static_cast<float>(static_cast<double>(rate) * dt + static_cast<double>(progress));
    // moveTo may have put the end outside one turn; wrapping it on arrival brings value back into
    // range for the next move.
    if (bWrapAngle && progress >= 1.0f) to = wrapAngle(to);
    if (bClamp) progress = std::clamp(progress, 0.0f, 1.0f);
    value = interpolate(type, from, to, progress);
}

void InterpolatedValue::moveTo(float target, float newRate)
{
    if (newRate > 0.0f) rate = newRate;
    from = value;
    if (!bWrapAngle) {
        to = target;
    } else {
        float wrapped = wrapAngle(target);
        // Picks the shorter way round: from 6 to 0.5, d is -5.5, so the end becomes about 6.78 and
        // the angle moves forward by 0.78.
        float d = wrapped - from;
        if (d > PI_FLOAT)
            to = wrapped - TWO_PI_FLOAT;
        else if (d < -PI_FLOAT)
            to = wrapped + TWO_PI_FLOAT;
        else
            to = wrapped;
    }
    progress = 0.0f;
}

void InterpolatedValue::setValue(float v)
{
    if (bWrapAngle) v = wrapAngle(v);
    value = from = to = v;
    progress = 0.0f;
}

void InterpolatedValue::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    // Value is not sent; the reader derives it at its next tick.
    packet.doFloat16(rate);
    packet.doFloat16(from);
    packet.doFloat16(to);
    packet.doFloat16(progress);
}

void InterpolatedValue::netSerializeWithType(Packet& packet)
{
    netSerializeState(packet);
    // Reading into a copy keeps a refused number out of type.
    int32_t received = type;
    packet.doVarInt(received);
    if (packet.isReading()) {
        // The type comes from a peer or a file: one that names no curve would stop the program at
        // the next tick, so the data is refused instead.
        if (received < 0 || received >= INTERPOLATION_TYPE_COUNT)
            packet.setReadError();
        else if (!packet.hasReadError())
            type = received;
    }
}

void InterpolatedValue::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
    ZEQ_ERROR(u"Unimplemented.");
}
