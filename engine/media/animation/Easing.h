// The numbered interpolation curves every animated value moves along, in their vector form, and
// the cubic Bezier point built from it. The numbers are stored in objects and sent to peers, so
// they never change; the arithmetic of each curve is fixed too, so that peers agree bit for bit.
// The scalar form is InterpolatedValue::interpolate.
#pragma once

#include "engine/core/text/V3.h"

#include <cstdint>

// The single-precision angles the curves are built from.
inline constexpr float PI_FLOAT = 3.14159274f;
inline constexpr float HALF_PI_FLOAT = 1.57079637f;
inline constexpr float THREE_HALF_PI_FLOAT = 4.71238899f;
inline constexpr float TWO_PI_FLOAT = 6.28318548f;

// Interpolation types (32-bit signed on the wire and in objects).
enum InterpolationType : int32_t {
    INTERPOLATE_HOLD = 0, // scalar: stays at `from`; vector: linear
    INTERPOLATE_LINEAR = 1,
    INTERPOLATE_ACCELERATE = 2,      // t²
    INTERPOLATE_DECELERATE = 3,      // 1 − (1 − t)²
    INTERPOLATE_SINE_OUT = 4,        // decelerating quarter sine
    INTERPOLATE_SINE_IN = 5,         // accelerating quarter sine
    INTERPOLATE_SINE_IN_OUT = 6,     // slow start and end
    INTERPOLATE_THERE_BACK_SINE = 7, // reaches `to` at 0.5 and returns
    INTERPOLATE_THERE_BACK_LINEAR = 8,
    INTERPOLATE_THERE_BACK_PARABOLA = 9,
    INTERPOLATE_RUSH_1 = 10, // 10–13: fast at both ends, slow in the middle, growing strength
    INTERPOLATE_RUSH_4 = 13,
    INTERPOLATE_EASE_1 = 14, // 14–17: slow at both ends, fast in the middle, growing strength
    INTERPOLATE_EASE_4 = 17,
    INTERPOLATION_TYPE_COUNT = 18,
};

// The shape factor f(t) of a curve, so that the result is from + (to − from) × f(t); type 0 gives
// t (its vector meaning). Returns false for a type outside 0 to 17. `bWide` tells whether the
// scalar form does the product and the sum in double precision (types 6 and 10 to 17); for the
// other types f was computed in single precision and converts back to float exactly.
bool interpolationFactor(int32_t type, float t, double& f, bool& bWide);

// t is clamped to [0, 1] first; each component follows the curve, the factor rounded to single
// precision. An unknown type moves linearly.
V3 easeInterpolate(const V3& from, const V3& to, float t, int32_t type);

// The cubic Bezier curve with control points P0, P0 + T0, P1 − T1, P1, evaluated by repeated
// linear interpolation (so t is clamped to [0, 1]).
V3 bezierInterpolate(const V3& p0, const V3& t0, const V3& p1, const V3& t1, float t);
