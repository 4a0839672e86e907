// "Pulsating Grid": one large grid fills the view and ripples outwards from its centre while the
// camera turns slowly and without end. Every knot but those near the centre is fed by a queue of
// its own: a member flies in from beyond the edge, a quarter turn round from its knot, and when it
// dies the next of that knot's members comes. The corners are fed with bombs. A small safe strip
// marks the centre at the start. On its repeat the grid is larger, each knot holds three members
// and the field is seen wider.
#pragma once

#include "game/waves/Wave.h"

class Wave360GridRipple : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    Wave360GridRipple();

    // On the server: every half second a new camera heading target, one turn every 16 s.
    void tick(double time, double dt) override;
    // Widens the field on the repeat and marks the safe centre.
    void local_start() override;
    void local_createWave() override;

    // Kept by the server only, never replicated.
    double headingTimer = 0.0;
    double headingInterval = 0.5;
    double elapsedTime = 0.0;
};
