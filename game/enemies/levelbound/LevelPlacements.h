// What the level's own hazards read of the placements that put them into play: the tentacle,
// the submarine, the thunder and the cave plant each find their placement in the loaded level
// by its editorObjectUID (which is all that travels), keep it in an ObjectRef and read its
// values while they live. The level's editor objects implement these views.
//
// A UID that names no fitting placement (another version of the level, a damaged peer) and a
// placement whose values would hang the game are refused with a log line: the server then
// removes the hazard, a client keeps its copy inert until the server's removal arrives.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"
#include "game/effects/MeshSkin.h"

#include <cstdint>
#include <functional>

class BezierPath;
class EditorObject;
class Quad;

// A camera-rail distance at which a placement acts; a blocked one never does.
struct RailMark {
    float activationLength = 0.0f;
    bool bBlocked = false;
    // Whether the rail, at `railDistance`, has gone past the mark.
    bool passedBy(float railDistance) const { return !bBlocked && railDistance > activationLength; }
};

// The tentacle's placement: where it hides, the curve it grows along (relative to that point),
// its look and how it moves.
struct TentacleSettings {
    // The texture; its width (its height when turned) is the body's length in skin units.
    Quad* pRefQuad = nullptr;
    float overallScaling = 1.0f;
    RailMark appearRail;
    RailMark disappearRail;
    float movementSpeed = 512.0f;
    float movementAcceleration = 512.0f;
    float recoverSpeedFraction = 0.125f;
    double painPause = 1.0;
    float minimumExtension = 0.0f;
    float painRetraction = 50.0f;
    bool bTexFlipHorizontal = false;
    bool bTexFlipVertical = false;
    bool bTexRotate90 = false;
};

class TentaclePlacement
{
public:
    virtual ~TentaclePlacement() = default;
    virtual TentacleSettings tentacleSettings() const = 0;
    // Fills the runtime curve with the placement's own, starting at the placement; false when the
    // placement has no curve.
    virtual bool fillTentaclePath(BezierPath& path) const = 0;
};

class SubmarinePlacement
{
public:
    virtual ~SubmarinePlacement() = default;
    // "bFlipHorizonal": the submarine is drawn mirrored.
    virtual bool isFlippedHorizontally() const = 0;
};

// The thunder's placement copies its curve into the strike before it constructs it.
class ThunderPlacement
{
public:
    virtual ~ThunderPlacement() = default;
    virtual bool fillThunderPath(BezierPath& path) const = 0;
};

// The drawn cave plant the bloom grows on (one of the layers' scenery).
class CavePlantPlacement
{
public:
    virtual ~CavePlantPlacement() = default;
    // The tip of the stem in level space; the origin without a stem.
    virtual V3 getTipPosition() const = 0;
    // The heading of the stem's curve at its end; 0 without a stem.
    virtual float getEndHeading() const = 0;
    virtual float getOverallScaling() const = 0;
    virtual UColor getFruitColor() const = 0;
};

namespace levelbound
{

// Where a hazard's placement lives in the loaded level.
enum class PlacementList { MISC, SCENERY, COLLISION };

// The editor object with that UID in the list of the current world's loaded level, when `fits`
// takes it; otherwise none, and the line "Cannot find editor UID %d" is logged.
EditorObject* findPlacement(PlacementList list, int32_t uid, const std::function<bool(EditorObject*)>& fits);
template <class View> EditorObject* findPlacement(PlacementList list, int32_t uid)
{
    return findPlacement(list, uid, [](EditorObject* o) { return dynamic_cast<View*>(o) != nullptr; });
}

// A placement refused for its values: "Level error: %s %d: %s" (class, UID, what is wrong).
void logLevelError(const char16_t* what, int32_t uid, const UString& reason);

// A point of the level where the play area shows it: minus the level camera's travel (x and y).
V3 inPlay(const V3& levelPoint);

// A runtime curve as the mesh layouts read it, extrapolated beyond both ends.
class CurveOnMesh : public MeshPath
{
public:
    explicit CurveOnMesh(const BezierPath& p) : path(p) {}
    V3 pointAt(float distance, float& heading) const override;
    float length() const override;
    const BezierPath& path;
};

} // namespace levelbound
