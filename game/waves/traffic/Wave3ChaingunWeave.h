// "Weaving Through Traffic": three chainguns drop in and stop in a row across the upper screen,
// while five waves of young creatures, one wave at a time, stream across along four weaving paths
// that cross between the guns, by turns left to right and back; a creature that reaches the end
// of its path is gone.
#pragma once

#include "game/waves/Wave.h"

class Wave3ChaingunWeave : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    Wave3ChaingunWeave();

    void local_createWave() override;
};
