// "Black Hole Skipping": three black holes (four on the repeat, seen from further off) drift about
// the upper part of the screen; squads of ten come out of the first hole one squad at a time and
// skip from hole to hole for ever, appearing at one and gliding to the next. The last squad of the
// repeat is a squad of bomber saucers.
#pragma once

#include "game/waves/WaveWiderOnRepeat.h"

class WaveBlackHoles : public WaveWiderOnRepeat
{
    ZEQ_DECLARE_CLASS();

public:
    // How many holes, and with them squads, the wave builds for its repeat index.
    static int32_t holeCount(int32_t repeatIndex) { return repeatIndex != 0 ? 4 : 3; }

    WaveBlackHoles();

    void local_createWave() override;
};
