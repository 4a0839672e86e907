// "Cardinality of Four": four formations one after the other, each from another point of the
// compass. States 1 to 4 each turn the camera to a new heading and build one formation of 24
// creatures in four rows on every peer; the server moves on to the next state when everything of
// the formation is gone, and the wave may end in state 5.
//
// State after the wave's: state and pending state as variable-length integers, time in state as a
// 16-bit float.
#pragma once

#include "game/waves/Wave.h"

class Wave4CardinalDirections : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { NOT_BUILT = 0, FIRST_FORMATION = 1, LAST_FORMATION = 4, ALL_GONE = 5 };

    Wave4CardinalDirections();

    // The state part and children, then on the server the next state once the enemy layer is empty.
    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    // Only after the last formation.
    bool isFinished() override;
    // States 1 to 4 build their formation on every peer and log it.
    void local_onStateChange() override;
    // The first formation's state, at once.
    void local_createWave() override;
    // Each formation is logged as its state builds it.
    bool logsFormationAtBuild() const override { return false; }

    // The camera heading of a formation's state (1 to 4).
    static float headingOf(int32_t formationState);

private:
    void buildFormation(int32_t formationState);
};
