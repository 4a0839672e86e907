// "Popcorn": three groups of corn cobs (3, 4 and 5) enter from both sides one group at a time while
// a sun of two coronas rises behind them; once the field is clear the sun sets, and the wave ends
// a second later. The wave runs a state script of its own: 0 before the formation exists, 1 sun
// rising and fight, 2 sun setting, 3 done.
//
// State after the wave's: the state and the pending state as variable-length integers, the time in
// the state as a 16-bit float.
#pragma once

#include "game/waves/Wave.h"

class Renderable;

class WaveCornSun : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { STATE_NEW = 0, STATE_RISING = 1, STATE_SETTING = 2, STATE_DONE = 3 };
    // Seconds from the setting sun to the end of the wave.
    static constexpr double SET_SECONDS = 1.0;

    WaveCornSun();
    // The coronas leave with their layer's next pass.
    ~WaveCornSun() override;

    // The state part and children; the server sees the field clear, the other peers move the sun.
    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    // The base's (the wave becomes current), then the coronas on the peers that draw, once.
    void netPostReplicate() override;
    // Only once the sun has set, and the field is clear.
    bool isFinished() override;
    void local_onStateChange() override;
    void local_createWave() override;

    // How far the sun is up, 0 to 1, for the state and the time in it.
    float sunFactor() const;
    Renderable* getCorona(int32_t index) const;

    // Local decorations of the drawing peers: never registered, never replicated.
    ObjectRef corona1{this};
    ObjectRef corona2{this};
};
