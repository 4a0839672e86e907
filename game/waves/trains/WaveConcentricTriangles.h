// "Concentric Triangles": six closed, soft-cornered triangles of growing size share one centre a
// little above the middle of the view, each pointing down. Creatures fly in from beyond the upper
// corners, join the triangles and circle on them for the rest of the wave: the inner ones sparsely
// manned, the outer densely, neighbours turning opposite ways.
#pragma once

#include "game/waves/Wave.h"

class WaveConcentricTriangles : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveConcentricTriangles();

    void local_createWave() override;
};
