// "Raise the Curtain": twelve fixed curves run from just above the top middle outwards, six to each
// side, fanning down to a circle around the centre. Three stages follow one another; in each, eight
// rows pour down the curves half a second apart, every row on every other curve of both sides, so
// the rows interleave like the halves of a curtain drawn apart. The first use sends young and grown
// creatures; the second heavy and armoured ones, in a wider view.
#pragma once

#include "game/waves/WaveWiderOnRepeat.h"

class WaveSplitCurtains : public WaveWiderOnRepeat
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t CURVES_PER_SIDE = 6;
    static constexpr int32_t STAGE_COUNT = 3;
    static constexpr int32_t ROWS_PER_STAGE = 8;

    WaveSplitCurtains();

    void local_createWave() override;
};
