// The life shared by the enemies' standing beams and fields: a progress from 0 to 1 at a rate,
// an eased opening over the first `fade` of it, full strength, an eased closing over the last,
// and a looping sound that fades out as the closing begins.
#pragma once

class LoopingSound;

namespace beamlife
{

// The opening law applied to a full value (an aperture or a radius) at a progress; `bOpen` tells
// the fully open middle.
float eased(float full, float progress, double fade, bool* bOpen);

// Fades the sound out over fade / rate seconds (at once for 0) when the progress crosses 1 - fade
// between `before` and `after`.
void fadeOutOnClosing(LoopingSound& loop, float before, float after, double rate, double fade);

} // namespace beamlife
