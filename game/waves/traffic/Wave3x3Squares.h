// "Three by Three": ten small swaying squares of nine creatures leave a timed queue one at a time,
// every one to three seconds. Each drops from above the screen to a random point of the middle
// band, hovers a second and flies off sideways, by turns to the left and to the right, and is
// gone beyond the edge. The middle column of every square is armoured.
#pragma once

#include "game/waves/Wave.h"

class Wave3x3Squares : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    Wave3x3Squares();

    void local_createWave() override;
};
