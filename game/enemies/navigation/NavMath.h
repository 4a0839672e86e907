// Small vector and angle helpers of the navigation code, and the wire forms its calls and states
// share: points travel as x and y 16-bit floats (z reads back as 0), interpolation types as signed
// variable-length integers that a reader accepts only when they name a curve.
#pragma once

#include "engine/core/stream/Packet.h"
#include "engine/core/text/V3.h"
#include "engine/media/animation/Easing.h"

#include <cmath>
#include <cstdint>

namespace nav
{

inline V3 add(const V3& a, const V3& b)
{
    return V3(a.x + b.x, a.y + b.y, a.z + b.z);
}

inline V3 sub(const V3& a, const V3& b)
{
    return V3(a.x - b.x, a.y - b.y, a.z - b.z);
}

inline V3 scaled(const V3& a, float s)
{
    return V3(a.x * s, a.y * s, a.z * s);
}

inline float length(const V3& a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// The remainder by 2π, plus 2π when negative.
inline float reduceAngle(float a)
{
    float r = std::fmod(a, TWO_PI_FLOAT);
    if (a < 0.0f) r += TWO_PI_FLOAT;
    return r;
}

// A rate of progress per second from an amount over a length. A length of 0 gives an unbounded rate
// that stays a finite number (so that progress never becomes NaN, even on a frame of no time):
// such a move ends on its first tick.
inline float rateOver(float amount, float over)
{
    constexpr float UNBOUNDED = 1.0e30f;
    if (over != 0.0f && std::isfinite(amount / over)) return amount / over;
    if (amount > 0.0f) return UNBOUNDED;
    if (amount < 0.0f) return -UNBOUNDED;
    return 0.0f;
}

inline void doPoint(Packet& packet, V3& v)
{
    packet.doFloat16(v.x);
    packet.doFloat16(v.y);
    if (packet.isReading()) v.z = 0.0f;
}

inline void doSeconds(Packet& packet, double& seconds)
{
    float value = static_cast<float>(seconds);
    packet.doFloat16(value);
    if (packet.isReading()) seconds = value;
}

// An interpolation type, 0 to 17; any other received value is damaged data.
inline void doInterpolationType(Packet& packet, int32_t& type)
{
    int32_t value = type;
    packet.doVarInt(value);
    if (packet.isReading()) {
        if (value < 0 || value >= INTERPOLATION_TYPE_COUNT)
            packet.setReadError();
        else
            type = value;
    }
}

// A curve evaluation style, 0 to 2; any other received value is damaged data.
inline void doCurveStyle(Packet& packet, int32_t& style)
{
    int32_t value = style;
    packet.doVarInt(value);
    if (packet.isReading()) {
        if (value < 0 || value > 2)
            packet.setReadError();
        else
            style = value;
    }
}

} // namespace nav
