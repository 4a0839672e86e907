// "Heavy Metal": an invisible carrier glides down from above the view with two turrets side by
// side; around each turret three rings of barrier segments fly in from beyond the side edges,
// close into shields and turn slowly, neighbouring rings the other way. Only the turrets hold the
// wave: the segments are optional and go when both turrets are down.
#pragma once

#include "game/waves/Wave.h"

class Wave2Chainguns : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    Wave2Chainguns();

    void local_createWave() override;
};
