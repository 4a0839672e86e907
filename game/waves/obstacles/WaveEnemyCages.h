// "Caged Animals": cages drift in from above the screen, two out at a time, and wander about its
// upper part until they are destroyed. A cage is a grid seven knots across whose border carries a
// barrier on every other knot, with young creatures inside and grown ones down its middle column.
// The repeat has one cage more, taller cages of armoured barriers, and a wider field.
#pragma once

#include "game/waves/WaveWiderOnRepeat.h"

class WaveEnemyCages : public WaveWiderOnRepeat
{
    ZEQ_DECLARE_CLASS();

public:
    WaveEnemyCages();

    void local_createWave() override;
};
