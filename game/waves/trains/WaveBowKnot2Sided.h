// "Tying Shoelaces": two mirrored fans of six curves lace through the view, one entering beyond
// the right edge, the other beyond the left. Three trains follow one another, each eight groups
// 0.75 s apart with three heavy and three young creatures spread over both fans; every creature
// rides its curve once, from start to end, and is gone at the far end.
#pragma once

#include "game/waves/Wave.h"

class WaveBowKnot2Sided : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveBowKnot2Sided();

    void local_createWave() override;
};
