// Effect groups with three layers drawn in order (a smoke layer under a fire layer), and the
// graphics detail level that thins out optional effect pieces. A spawner that is given target
// layers puts its pieces there, and into its own layer of that number where a target is null.
#pragma once

#include "engine/media/effects/EffectGroup.h"

// One layer: a group that stays, empty or not, as long as its layered group; spawners keep
// pointers to it while pieces come and go.
class EffectLayer : public EffectGroup
{
public:
    void tick(double time, double dt) override { ZeqBase::tick(time, dt); }
};

class LayeredEffectGroup : public ZeqBase
{
public:
    // The three layers are its first children, in order.
    LayeredEffectGroup();

    // Dead once the three layers are empty and no other child (a piece kept beside the layers)
    // is left.
    void tick(double time, double dt) override;

    // Layer 1 to 3: the given target, or this group's own layer where the target is null.
    EffectGroup* targetLayer(int number, EffectGroup* target) const;

    EffectLayer* layer1;
    EffectLayer* layer2;
    EffectLayer* layer3;
};

// The configured graphics detail level (0 lowest, 1, 2); 2 where no game object exists.
int32_t effectDetailLevel();
