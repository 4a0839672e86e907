// "Bow Tie": six fixed curves cross the view like a bow tie, from beyond the left edge to beyond
// the right. Three trains follow one another, each twelve groups of three creatures 0.25 s apart
// riding alternate curves once from end to end; a creature that reaches the far end is gone. On
// its repeat the field is wider and the young creatures are armored ones.
#pragma once

#include "game/waves/WaveWiderOnRepeat.h"

class WaveBowKnot : public WaveWiderOnRepeat
{
    ZEQ_DECLARE_CLASS();

public:
    WaveBowKnot();

    void local_createWave() override;
};
