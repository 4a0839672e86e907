// The vase of the cave levels: a bendable mesh through which convulsions travel from the base to
// the tip, as if polyps were pushed out of it (the level's polyp spawners start them). The
// convulsions are local to each peer that shows the world.
//
// Record after EditorObject's: "pRefQuad" (a resource, "velmorans:0" by default),
// "bMirrorSkin", "baseBendAngle" (radians).
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "game/effects/MeshSkin.h"
#include "game/level/model/Scenery.h"

#include <cstdint>

class Quad;

// One swelling travelling along the vase: it ends when its progress passes 1.
class VaseConvulsion : public ZeqBase
{
public:
    double timeFactor = 0.0;
    float intensity = 0.0f;
    float progress = 0.0f;
};

class SceneryVase : public Scenery
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t KNOTS_X = 16;
    static constexpr int32_t KNOTS_Y = 4;
    static constexpr int32_t KNOTS_X_LOW = 8;
    static constexpr int32_t KNOTS_Y_LOW = 2;

    SceneryVase();

    void addPropertiesTo(PropertyContainer* container) override;
    // Advances the convulsions, drops the finished ones and bends the mesh.
    void tick(double time, double dt) override;
    // A mesh of its own: 16 x 4 knots, 8 x 2 at the lowest detail level.
    void netPostReplicate() override;
    void refresh() override;

    // Appends a convulsion at progress 0.
    void addConvulsion(float intensity, float timeFactor);
    int32_t convulsionCount() const;
    // The swellings of the live convulsions laid on the mesh, then the arc of baseBendAngle.
    void bend();
    // The construct call's body: the image.
    void local_construct(Quad* image);

    MeshSkin* mesh() const;

    // In the editing view: dragging with B held bends the vase by the angle the pointer swept
    // around it.
    bool onEvent(ObjectEvent* event) override;
    // The picker fills the reference image.
    Skin** getSkin(const ClassRecord*& resourceClass) override;

    Quad* pRefQuad = nullptr;
    bool bMirrorSkin = false;
    float baseBendAngle = 0.0f;
    ZeqBase convulsions;
};
