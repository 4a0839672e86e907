// A pollen ball spat by a cave boss: it swells from nothing while it glides, easing out, to a point
// a given distance away, sways sideways, sinks steadily and turns slowly. Harmless while it swells;
// its path is the same on every peer (the shared generator shapes the sway).
#pragma once

#include "game/projectiles/Bullet.h"

class BulletPollen : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletPollen();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    void launch(const V3& at, float angle, float distance);
    virtual void local_launch(const V3& at, float angle, float distance);

    // Where the pollen is `elapsed` seconds after its launch, and its swelling then (0 to 1).
    V3 placeAt(double time, float* swelling) const;

    V3 start;
    V3 end;
    double duration = 1.0;
    double swayFrequency = 0.0;
    double swayPhase = 0.0;
    double elapsed = 0.0;
    float spin;
};
