// The interpolation curves and the Bezier point. Every operation keeps the precision the curve's
// definition gives: single precision unless noted, the sine of a single-precision argument taken
// in double precision and rounded to single.
#include "engine/media/animation/Easing.h"

#include <algorithm>
#include <cmath>

namespace
{

// Maps a progress t to a shape factor by curve number and applies it to vectors.
// interpolationFactor selects the curve and reports the precision its scalar form needs;
// easeInterpolate clamps t and moves each component by the rounded factor; bezierInterpolate
// chains six linear calls of it.
float sineOf(float argument)
{
    return static_cast<float>(std::sin(static_cast<double>(argument)));
}

// n / (8π) with the single-precision π, in double precision.
double rushAmplitude(int n)
{
    // The slope of the curves using this is 1 ± (n / 4) cos(2πt), so at n = 4 it touches 0 but the
    // motion never runs backwards.
    return static_cast<double>(n) / (8.0 * static_cast<double>(PI_FLOAT));
}

} // namespace

bool interpolationFactor(int32_t type, float t, double& f, bool& bWide)
{
    bWide = false;
    float g;
    switch (type) {
    case 0:
    case 1:
        g = t;
        break;
    case 2:
        g = t * t;
        break;
    case 3: {
        float u = 1.0f - t;
        g = 1.0f - u * u;
        break;
    }
    case 4:
        g = sineOf(t * HALF_PI_FLOAT);
        break;
    case 5:
        // The phase runs the sine from -1 up to 0, so the sum goes from 0 to 1.
        g = 1.0f + sineOf(t * HALF_PI_FLOAT + THREE_HALF_PI_FLOAT);
        break;
    case 6:
        bWide = true;
        f = 0.5 + 0.5 * static_cast<double>(sineOf(t * PI_FLOAT + THREE_HALF_PI_FLOAT));
        return true;
    case 7:
        g = sineOf(t * PI_FLOAT);
        break;
    case 8:
        g = t < 0.5f ? 2.0f * t : 2.0f * (1.0f - t);
        break;
    case 9: {
        // Folds t around 0.5: both 0.25 and 0.75 give u = 0.5 and a factor of 0.75, with the peak
        // of 1 at t = 0.5.
        float u = t < 0.5f ? 1.0f - 2.0f * t : 1.0f - 2.0f * (1.0f - t);
        g = 1.0f - u * u;
        break;
    }
    case 10:
    case 11:
    case 12:
    case 13:
        bWide = true;
        // Type 13 has n = 4, an amplitude of about 0.159: t = 0.25 gives about 0.409, ahead of
        // linear.
        f = static_cast<double>(t) + rushAmplitude(type - 9) * static_cast<double>(sineOf(t * TWO_PI_FLOAT));
        return true;
    case 14:
    case 15:
    case 16:
    case 17:
        bWide = true;
        // The added half turn flips the sine's sign, so type 17 at t = 0.25 gives about 0.091,
        // behind linear.
        f = static_cast<double>(t) +
            rushAmplitude(type - 13) * static_cast<double>(sineOf(t * TWO_PI_FLOAT + PI_FLOAT));
        return true;
    default:
        return false;
    }
    f = static_cast<double>(g);
    return true;
}

V3 easeInterpolate(const V3& from, const V3& to, float t, int32_t type)
{
    t = std::clamp(t, 0.0f, 1.0f);
    double wide = t;
    bool bWide = false;
    if (!interpolationFactor(type, t, wide, bWide)) wide = t;
    float f = static_cast<float>(wide);
    return V3(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, from.z + (to.z - from.z) * f);
}

V3 bezierInterpolate(const V3& p0, const V3& t0, const V3& p1, const V3& t1, float t)
{
    V3 a = p0;
    V3 b(p0.x + t0.x, p0.y + t0.y, p0.z + t0.z);
    V3 c(p1.x - t1.x, p1.y - t1.y, p1.z - t1.z);
    V3 d = p1;
    // Four points shrink to three, two and one: at t = 0.5, coordinates 0, 0, 8, 8 become 0, 4, 8,
    // then 2, 6, then 4.
    V3 e = easeInterpolate(a, b, t, INTERPOLATE_LINEAR);
    V3 f = easeInterpolate(b, c, t, INTERPOLATE_LINEAR);
    V3 g = easeInterpolate(c, d, t, INTERPOLATE_LINEAR);
    V3 h = easeInterpolate(e, f, t, INTERPOLATE_LINEAR);
    V3 i = easeInterpolate(f, g, t, INTERPOLATE_LINEAR);
    return easeInterpolate(h, i, t, INTERPOLATE_LINEAR);
}
