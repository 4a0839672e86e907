// "Visitors From Another Dimension": sixteen spawners, one every 3 s, cross the screen along
// random, roughly horizontal chords in alternating directions; each drops four enemies on its
// way: a young creature, two egg shells that each hold a heavy creature, and another young one.
#pragma once

#include "engine/core/text/V3.h"
#include "engine/media/graphics/Vertex.h"
#include "game/waves/Wave.h"

class WaveSpawnerCrossing : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    // A chord: a point at `distance` from the centre in the direction `angle`, and the two points
    // where the line through it at right angles to that direction leaves the rectangle (`ahead`
    // a quarter turn counter-clockwise from the angle, `behind` a quarter turn clockwise).
    struct Chord {
        V3 ahead;
        V3 behind;
    };
    static Chord chord(float angle, float distance, const FloatRect& frame);

    WaveSpawnerCrossing();

    void local_createWave() override;
};
