// "Flower Power": three flowers drift about the upper part of the screen, at the left, in the
// middle and at the right. Their petals are small creatures running round one shared closed path
// of twelve points (alternately 100 and 50 units from the centre), sixteen to a ring and one ring
// at a time; their centres are taken by grown creatures, one after another.
#pragma once

#include "game/waves/Wave.h"

class WaveFlowers : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveFlowers();

    void local_createWave() override;
};
