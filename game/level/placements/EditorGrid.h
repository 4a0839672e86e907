// The placement of a grid formation: a lattice of knots that other placements' enemies hold on to
// (their glue-to-grid commands), in rows and columns or as a ring, that can bend in a travelling
// wave and a ripple. Fired, it makes a runtime GridFormation in the controller's back layer (beside
// the path runners), which copies this placement's settings from the loaded level by the
// placement's editorObjectUID; the placement files them there under its UID first. With the
// editor-view debug bit it draws a preview of the same lattice: lines between neighbouring knots
// and a point on each.
//
// Its record after EditorEnemy's, in order (the "(half)" ones travel as 16-bit floats):
//   knotsX, knotsY, gridWidth, gridHeight, bColumnMajorHeadings, bInvertHeadings, bRadialGrid,
//   radialGridRadiusInner, radialGridRadiusOuter,
//   postEffectWaveLocal_: bEnable, timeFactor (half double), phase, amplitude, cycles1, cycles2
//     (half), intensityTL, intensityTR, intensityBL, intensityBR (each "x" and "y", half),
//   postEffectRippleLocal_: bEnable, timeFactor (half double), center ("x" and "y", half), phase,
//     amplitude, waveLength, decayDistance (half), bPositiveOnly,
//   thicknessOffCenter_: bEnable, factor (half),
//   thicknessBulge_: bEnable, leftValue, rightValue, sineAmplitude (half),
//   deformBezierAlignment (half).
#pragma once

#include "engine/media/graphics/VertexBuffer.h"
#include "game/effects/MeshSkin.h"
#include "game/level/EditorGridSettings.h"
#include "game/level/placements/EditorEnemy.h"

#include <cstdint>

class EditorGrid : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    // The knot counts a grid may have each way; the preview raises fewer to the least (and the
    // property with it), and a level with more is refused.
    static constexpr int32_t MIN_KNOTS = 2;
    static constexpr int32_t MAX_KNOTS = 64;

    EditorGrid();
    // The preview shows the deformations at the phases the properties hold.
    void tick(double time, double dt) override;
    // The placement; then, with the editor-view debug bit, the preview's links and knots.
    void render() override;
    // Rebuilds the preview from the record read and files the settings in the level.
    void netPostReplicate() override;
    // The transform, then the preview, and the settings filed again.
    void refresh() override;
    void addPropertiesTo(PropertyContainer* container) override;

    // The controller's back layer, where path runners live too.
    ZeqBase* getSpawnedObjectList() override;
    // The runtime grid: created, registered, constructed, published, then told to copy this
    // placement's settings (filed in the loaded level first); recorded under the sequence.
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
    // Knot counts above the most a grid may have.
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    // Rebuilds the preview mesh from the properties (raising knot counts below 2 to 2 in them).
    void updatePreview();
    // A preview knot (both indices clamped to the grid) in the level, through this placement's
    // transform.
    V3 getPreviewKnot(int32_t column, int32_t row);
    // The lines (4 vertices a knot) and points (1 a knot) the debug view draws, in the level.
    void buildPreviewLines(std::vector<Vertex>& lines, std::vector<Vertex>& points);
    // Files the current settings under this placement's UID in the level that holds it (else the
    // controller's level), where the runtime grid's copy looks them up.
    void publishSettings() const;

    // The property values: the runtime grid's settings as this placement holds them.
    EditorGridSettings values;
    float previewWavePhase = 0.0f;
    float previewRipplePhase = 0.0f;
    // Calculates the preview's knots; never drawn as a mesh.
    MeshSkin previewMesh;

private:
    VertexBuffer previewLines;
};
