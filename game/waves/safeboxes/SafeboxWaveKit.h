// What the safebox and spawner waves share: the rectangle their members come from (the view grown
// on every side by a margin of 50 units times the wave's own zoom, so that a point on its rim is
// just out of sight; a member starts where a ray through its place leaves it), and a spawner's
// delays as its construct call carries them.
#pragma once

#include "engine/core/stream/Packet.h"
#include "engine/media/graphics/Vertex.h"
#include "game/waves/WaveBuild.h"

namespace wavebuild
{

constexpr float ENTRY_MARGIN = 50.0f;

// The rectangle for the current view, in single precision: left and right are -/+ the half
// visible width plus the margin, top and bottom +/- the half visible height plus it.
inline FloatRect entryRectangle(float waveZoom)
{
    const float m = ENTRY_MARGIN * waveZoom;
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    FloatRect r;
    r.left = -hw - m;
    r.top = hh + m;
    r.right = hw + m;
    r.bottom = -hh - m;
    return r;
}

// A delay rounded to the 16-bit float a spawner's construct call carries, so that a peer that runs
// the call itself waits exactly as one that received it.
inline double carriedDelay(float seconds)
{
    return static_cast<double>(Packet::halfToFloat(Packet::floatToHalf(seconds)));
}

} // namespace wavebuild
