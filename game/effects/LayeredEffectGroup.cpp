// Layered effect groups and the detail level.
#include "game/effects/LayeredEffectGroup.h"

#include "game/shell/Global.h"

// Keeps three effect layers as children and ends the group once they are empty and no other live
// child remains. targetLayer hands out a layer, and tick checks the layers after updating them.
LayeredEffectGroup::LayeredEffectGroup()
    : layer1(new EffectLayer()), layer2(new EffectLayer()), layer3(new EffectLayer())
{
    addChild(layer1);
    addChild(layer2);
    addChild(layer3);
}

void LayeredEffectGroup::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    for (BasicLink* child = firstChild; child; child = child->next) {
        if (child->bDead) continue;
        bool bLayer = child == layer1 || child == layer2 || child == layer3;
        // The cast runs just for the three layers; another live child keeps the group going by
        // itself.
        if (!bLayer || hasLiveChild(static_cast<ZeqBase*>(child))) return;
    }
    bDead = true;
}

EffectGroup* LayeredEffectGroup::targetLayer(int number, EffectGroup* target) const
{
    if (target) return target;
    return number == 1 ? layer1 : number == 2 ? layer2 : layer3;
}

int32_t effectDetailLevel()
{
    return global ? global->configuration.detail : 2;
}
