// The opening and closing of the standing beams and fields.
#include "game/projectiles/BeamLife.h"

#include "game/effects/LoopingSound.h"

#include <algorithm>

namespace beamlife
{

// Derives a beam's size from its progress with a quadratic ease, and stops its sound as the
// closing begins.
float eased(float full, float progress, double fade, bool* bOpen)
{
    const float f = static_cast<float>(fade);
    *bOpen = false;
    // With a fade of 0, a progress from 0 to 1 enters neither ramp, so nothing is divided by zero.
    if (f > progress) {
        const float m = std::clamp(progress / f, 0.0f, 1.0f);
        // For full 10, fade 0.2 and progress 0.1, m is 0.5 and the result 7.5; at progress 0.9 the
        // closing gives 2.5.
        return full * (1.0f - (1.0f - m) * (1.0f - m));
    }
    if (progress > 1.0f - f) {
        const float m = std::clamp((progress - (1.0f - f)) / f, 0.0f, 1.0f);
        return full - full * (1.0f - (1.0f - m) * (1.0f - m));
    }
    *bOpen = true;
    return full;
}

void fadeOutOnClosing(LoopingSound& loop, float before, float after, double rate, double fade)
{
    const float closing = 1.0f - static_cast<float>(fade);
    // True for one step of a rising progress: with fade 0.2, 0.79 to 0.81 crosses 0.8 and the next
    // step does not.
    if (!(before < closing && closing <= after) || !loop.isPlaying()) return;
    loop.stop(rate > 0.0 ? fade / rate : 0.0);
}

} // namespace beamlife
