// The tentacle's placement: where it hides, the level curve it grows along, its texture and how
// it moves, and the rail distances at which it comes and goes. The tentacle reads all of it
// through TentaclePlacement while it lives. The placement shows a preview of the body along its
// curve, a mesh of its own (so its record names no skin).
//
// Record after EditorObject's: "pRefQuad", "pBezier", "appearRail", "disappearRail",
// "movementSpeed", "movementAcceleration", "recoverSpeedFraction", "painPause",
// "overallScaling", "minimumExtension", "painRetraction", "bTexFlipHorizontal",
// "bTexFlipVertical", "bTexRotate90".
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/enemies/levelbound/LevelPlacements.h"
#include "game/level/model/A99Object.h"
#include "game/level/model/EditorCameraRailNode.h"

class EditorBezierPath;
class MeshSkin;
class Quad;

class EditorTentacle : public A99Object, public TentaclePlacement
{
    ZEQ_DECLARE_CLASS();

public:
    EditorTentacle();

    void addPropertiesTo(PropertyContainer* container) override;
    // Drawn dark and half see-through.
    void render() override;
    // In the editing view: A and B set where it comes and goes to the rail point nearest to the
    // pointer; Ctrl+L makes the curve under the pointer its own.
    bool onEvent(ObjectEvent* event) override;
    // The picker fills the reference image.
    Skin** getSkin(const ClassRecord*& resourceClass) override;
    // The editing view's drawing after the placement's own.
    void drawEditingLinks();
    // A new, empty preview mesh.
    void netPostReplicate() override;
    // minimumExtension cut back to the curve's length; the preview.
    void netPostReplicateTree() override;
    void refresh() override;
    // The tentacle, bound to this placement; a placement without a curve is our own fault (the
    // level check refuses what would fire one).
    ZeqBase* spawnInGameObject(int32_t& spawnSequence) override;
    // The game controller's enemy layer.
    ZeqBase* getSpawnedObjectList() override;
    bool canSpawn() const override { return true; }
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    // The body along the curve (straight at the texture's length without one).
    void updatePreviewSkin();

    // TentaclePlacement.
    TentacleSettings tentacleSettings() const override;
    bool fillTentaclePath(BezierPath& path) const override;

    EditorBezierPath* path() const;
    MeshSkin* preview() const;

    Quad* pRefQuad = nullptr;
    ObjectRef pBezier{this};
    RailActivation appearRail;
    RailActivation disappearRail;
    float movementSpeed = 512.0f;
    float movementAcceleration = 512.0f;
    float recoverSpeedFraction = 0.125f;
    double painPause = 1.0;
    float overallScaling = 1.0f;
    float minimumExtension = 0.0f;
    float painRetraction = 50.0f;
    bool bTexFlipHorizontal = false;
    bool bTexFlipVertical = false;
    bool bTexRotate90 = false;
};
