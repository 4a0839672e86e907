// Score and status pop-ups: a text label without a shadow that drifts at a constant velocity,
// centred on its position with the baseline there, and fades out over the last quarter second
// of its lifetime before its parent removes it.
#pragma once

#include "engine/media/fonts/TextLabel.h"

class FloatingText : public TextLabel
{
public:
    // `velocity` in units per second; `lifetime` in seconds, the fade-out included.
    FloatingText(FontQuad* font, const V3& position, const UString& text, UColor colour, const V3& velocity,
                 double lifetime);

    // The label's timing and fade, then the drift, then a new transform for the moved text.
    void tick(double time, double dt) override;

    static constexpr double FADE_OUT_TIME = 0.25;
    static constexpr TextAlignFlags ALIGN_FLAGS = TEXT_BASELINE | TEXT_CENTER_X;

    V3 velocity;
};
