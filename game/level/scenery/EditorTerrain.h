// A band of ground or rock in a level: a top and a bottom edge sampled at evenly spaced points
// along x, centred on the object's origin. It stays in the level's terrain list during play: the
// server crashes the ships into the pieces used for collisions, and the terrain decorations lay
// their strips along its edges.
//
// Record after EditorObject's: "segments" and "segmentWidth" (read-only), the six arrays of
// `segments` elements ("heights[0]", "heights[1]", "normals[0]", "normals[1]", "headings[0]",
// "headings[1]"; the count is "segments", the arrays carry none of their own), "totalWidth",
// "totalHeight", "bUseForCollisions", the construct call and the resize call with its two ints.
#pragma once

#include "engine/core/stream/RPC.h"
#include "engine/core/text/V3.h"
#include "game/effects/TerrainDecoSkin.h"
#include "game/level/model/A99Object.h"
#include "game/level/model/CollisionTerrain.h"

#include <cstdint>

class EditorTerrain;

// The resize call: (segments, segmentWidth) on every peer. Only the level editor sends it: one
// that arrives from a peer is refused, as it would allocate whatever size the sender names.
class RPCEditorTerrainResizeTerrain : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEditorTerrainResizeTerrain(EditorTerrain* terrain = nullptr, int32_t n = 0, int32_t width = 0);
    void serialize(Packet& packet) override;
    void addArgumentsTo(PropertyContainer* container) override;
    void execute() override;

    int32_t segments;
    int32_t segmentWidth;
};

class EditorTerrain : public A99Object, public DecoTerrain, public CollisionTerrain
{
    ZEQ_DECLARE_CLASS();

public:
    // The editing view files the class in the level's terrainList.
    void setHomeList(EditorLevel* level) override;
    static constexpr int32_t EDGE_TOP = 0;
    static constexpr int32_t EDGE_BOTTOM = 1;
    // setHeights: keep that edge's height.
    static constexpr float KEEP_HEIGHT = -9999.0f;
    // The default terrain of the construct call.
    static constexpr int32_t DEFAULT_SEGMENTS = 256;
    static constexpr int32_t DEFAULT_SEGMENT_WIDTH = 32;
    // The most points a resize makes.
    static constexpr int32_t MAX_SEGMENTS = 1 << 20;

    EditorTerrain();
    ~EditorTerrain() override;

    void addPropertiesTo(PropertyContainer* container) override;
    void netPostReplicate() override;
    // Strictly between the two edges, in the terrain's x range; never for fewer than two points
    // or a spacing that is not above 0.
    bool isPointInside(const V3& worldPoint) override;
    // A place, turn or scale that the inside test could not undo (a scale of 0, no number).
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    // The default terrain: 256 points 32 apart, the top a cosine between 100 and 700, bottom 0.
    void local_construct() override;
    // New arrays for n points w apart, the first min(old, new) points keeping their values, the
    // new ones top 256 and bottom 0; totalHeight stays.
    void resizeTerrain(int32_t n, int32_t w);
    // KEEP_HEIGHT keeps an edge; the bottom never rises above the top. The index is clamped.
    void setHeights(float top, float bottom, int32_t index);
    // (x, height, 0) of a point of an edge, in local coordinates; the index is clamped.
    V3 getPoint(int32_t edge, int32_t index) const;

    // In the editing view: the outline, and on the edited terrain every point marked, red inside
    // its edge's selection.
    void render() override;
    // In the editing view: A paints the top edge along the pointer's way, Z the bottom one, D only
    // selects on both; Shift+D clears the selections; S smooths them (Ctrl+S everything first).
    bool onEvent(ObjectEvent* event) override;
    // Heights along the pointer's way from `from` to `to` (level points) on the edges asked for,
    // each edge's selection growing over the indices passed; paint false only selects.
    void paint(const V3& from, const V3& to, bool bTop, bool bBottom, bool bPaint);
    // Each selected point (but the ends) takes the mean of its neighbours; the selections then grow
    // by one at both ends.
    void smooth();
    bool isSelected(int32_t edge, int32_t index) const
    {
        return selectionStart[edge] <= index && index <= selectionEnd[edge];
    }
    void clearSelections();

    // DecoTerrain.
    int32_t sampleCount() const override { return segments; }
    int32_t sampleSpacing() const override { return segmentWidth; }
    float height(int32_t edge, int32_t sample) const override;
    V3 normal(int32_t edge, int32_t sample) const override;
    float width() const override { return totalWidth; }
    V3 worldToLocal(const V3& world) const override;

    // CollisionTerrain.
    bool blocksPoint(const V3& levelPoint) override { return bUseForCollisions && isPointInside(levelPoint); }

    int32_t segments = 0;
    int32_t segmentWidth = 0;
    float* heights[2] = {};
    V3* normals[2] = {};
    float* headings[2] = {};
    float totalWidth = 0.0f;
    float totalHeight = 0.0f;
    bool bUseForCollisions = true;
    // The resize call's arguments as the record carries them.
    RPCEditorTerrainResizeTerrain resizeCall;
    // The editing view's selections of the two edges, inclusive; start above end is empty. An empty
    // selection stays empty however far it grows.
    static constexpr int32_t NO_SELECTION = 1 << 29;
    int32_t selectionStart[2] = {NO_SELECTION, NO_SELECTION};
    int32_t selectionEnd[2] = {-NO_SELECTION, -NO_SELECTION};

private:
    // A point of the level in the terrain's space; false when the transform has no inverse.
    bool toLocal(const V3& world, V3& local) const;
    void freeArrays();
    int32_t clampIndex(int32_t index) const;
    void updateNormal(int32_t index);
};
