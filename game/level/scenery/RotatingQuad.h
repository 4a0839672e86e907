// An image of the level's layers drawn as a disc whose rim wobbles, turning at its own rate.
// Not drawn at the lowest detail level.
//
// Record after EditorObject's: "pRefQuad" (a resource, "velmorans:0" by default),
// "rotationRate" (radians per second), "timeFactor" (the wobble's phase per second).
#pragma once

#include "game/level/model/Scenery.h"

#include <cstdint>

class Quad;
class WobbleDiscSkin;

class RotatingQuad : public Scenery
{
    ZEQ_DECLARE_CLASS();

public:
    RotatingQuad();

    void addPropertiesTo(PropertyContainer* container) override;
    // While visible: the wobble at timeFactor x time, and the turn.
    void tick(double time, double dt) override;
    // Only at a detail level above 0.
    void render() override;
    // The picker fills the reference image.
    Skin** getSkin(const ClassRecord*& resourceClass) override;
    // A wobble disc of its own on the image.
    void netPostReplicate() override;
    void refresh() override;

    WobbleDiscSkin* disc() const;

    Quad* pRefQuad = nullptr;
    float rotationRate = 0.0f;
    double timeFactor = 1.0;
};
