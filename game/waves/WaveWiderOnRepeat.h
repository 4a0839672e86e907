// The start that six wave classes share: on a class's second use in the campaign the field of view
// widens (zoom 1.25), so the repeated formation, which grows with the repeat index, still fits.
// The classes derive from this in the code only; their registry parent stays `Wave`, and each
// still declares its own Start call class.
#pragma once

#include "game/waves/Wave.h"

class WaveWiderOnRepeat : public Wave
{
public:
    static constexpr float REPEAT_ZOOM = 1.25f;

    // The base's start, then the zoom the controller reads right after it.
    void local_start() override
    {
        Wave::local_start();
        zoom = repeatIndex > 0 ? REPEAT_ZOOM : 1.0f;
    }
};
