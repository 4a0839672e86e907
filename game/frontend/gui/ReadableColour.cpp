// Colours lifted until they read on their background.
#include "game/frontend/gui/ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr UColor OPAQUE_WHITE = 0xffffffffu;
constexpr int LIFT_STEPS = 64;

double linearChannel(UColor colour, int shift)
{
    const double s = double((colour >> shift) & 0xffu) / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// Red, green and blue, opaque, each as f(channel).
template <class F> UColor eachChannel(UColor colour, F&& f)
{
    UColor out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const double c = std::clamp(f(double((colour >> shift) & 0xffu)), 0.0, 255.0);
        out |= UColor(std::lround(c)) << shift;
    }
    return out;
}

// Step `step` of 2 * LIFT_STEPS: the first half brightens the colour to its brightest shade of the
// same hue (the largest channel at full), the second mixes that shade with white.
UColor lifted(UColor colour, int step)
{
    const UColor r = (colour >> 16) & 0xffu, g = (colour >> 8) & 0xffu, b = colour & 0xffu;
    const double top = double(std::max({r, g, b}));
    if (step <= LIFT_STEPS) {
        if (top <= 0.0) return eachChannel(colour, [](double c) { return c; });
        const double scale = 1.0 + (255.0 / top - 1.0) * step / LIFT_STEPS;
        return eachChannel(colour, [&](double c) { return c * scale; });
    }
    const double t = double(step - LIFT_STEPS) / LIFT_STEPS;
    const UColor shade = lifted(colour, LIFT_STEPS);
    return eachChannel(shade, [&](double c) { return c + (255.0 - c) * t; });
}
} // namespace

double relativeLuminance(UColor colour)
{
    return 0.2126 * linearChannel(colour, 16) + 0.7152 * linearChannel(colour, 8) + 0.0722 * linearChannel(colour, 0);
}

double contrastRatio(UColor a, UColor b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

UColor liftedToContrast(UColor colour, UColor background, double ratio)
{
    for (int step = 0; step <= 2 * LIFT_STEPS; ++step) {
        const UColor candidate = lifted(colour, step);
        if (contrastRatio(candidate, background) >= ratio) return candidate;
    }
    return OPAQUE_WHITE;
}
