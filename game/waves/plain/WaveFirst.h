// The campaign's first wave, "First Impressions": three square grids of creatures (2 x 2, 3 x 3,
// 4 x 4), one out at a time. Each row flies in from above, one creature after the other, swings
// onto its knot and rides the rippling grid; the young hold the border knots, grown creatures the
// inner ones. The next grid is let out once the one before is gone.
#pragma once

#include "game/waves/Wave.h"

class WaveFirst : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveFirst();

    void local_createWave() override;
};
