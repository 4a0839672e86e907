// Decoration strips laid along an edge of a terrain (grass, rocks, seaweed): a textured grid that
// follows the terrain's profile from a start point chosen by the decoration's anchor, and a kind
// that sways like seaweed. They build their strip after loading and die with their terrain.
//
// Record after EditorObject's: "pTerrain", "pSkinRefQuad" (a resource), "skinNudge",
// "skinNudgeAbs", "skinTexScale" (x and y each), "zSlantLeaf", "zSlantRoot", "skinFlags",
// "skinStartingSegmentX", "skinSegmentsX", "skinSegmentsY", "anchorPosition" (x, y) and the
// construct call with its arguments (terrain, image, segments, flags).
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/V3.h"
#include "game/effects/TerrainDecoSkin.h"
#include "game/level/model/Scenery.h"

#include <cstdint>

class EditorTerrain;
class Quad;
class SceneryTerrainDeco;

// The construct call of the level editor. A peer never sends it: one that arrives is refused.
class RPCSceneryTerrainDecoConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSceneryTerrainDecoConstruct(SceneryTerrainDeco* deco = nullptr, EditorTerrain* terrain = nullptr,
                                   Quad* image = nullptr, int32_t segments = 0, int32_t flags = 0);
    void serialize(Packet& packet) override;
    void addArgumentsTo(PropertyContainer* container) override;
    void execute() override;

    // Cleared when that terrain dies.
    ObjectRef terrain;
    Quad* image;
    int32_t segments;
    int32_t flags;
};

class SceneryTerrainDeco : public Scenery
{
    ZEQ_DECLARE_CLASS();

public:
    // The strip's grid needs two knots each way.
    static constexpr int32_t MIN_SEGMENTS = 2;
    // Columns and rows beyond these are refused by the level check.
    static constexpr int32_t MAX_SEGMENTS = 4096;

    SceneryTerrainDeco();

    void addPropertiesTo(PropertyContainer* container) override;
    // A strip skin of its own.
    void netPostReplicate() override;
    // The strip laid out.
    void netPostReplicateTree() override;
    // The start point from the anchor, the strip, and the place on the terrain's edge.
    void refresh() override;
    // Moves the anchor along the terrain, not the object.
    void moveBy(float dx, float dy, float dz) override;
    // In the editing view: the anchor's mark.
    void render() override;
    // The editing view's keys of a decoration (Ctrl+T, Z, X, C, W, S, Q, A); true when one acted.
    bool onDecorationKey();
    // The terrain's death (its reference cleared) ends the decoration.
    bool onEvent(ObjectEvent* event) override;
    // Columns or rows below 2 (raised to 2) warn; counts beyond MAX_SEGMENTS and a missing terrain
    // are errors.
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    // The construct call's body; the image must be set and the segments above 0.
    void local_construct(EditorTerrain* terrain, Quad* image, int32_t segments, int32_t flags);

    EditorTerrain* terrain() const;
    TerrainDecoSkin* strip() const;

    ObjectRef pTerrain{this};
    Quad* pSkinRefQuad = nullptr;
    V3 skinNudge;
    V3 skinNudgeAbs;
    V3 skinTexScale{1.0f, 1.0f, 1.0f};
    float zSlantLeaf = 0.0f;
    float zSlantRoot = 0.0f;
    int32_t skinFlags = 0;
    int32_t skinStartingSegmentX = 0;
    int32_t skinSegmentsX = 0;
    int32_t skinSegmentsY = 0;
    V3 anchorPosition;
    RPCSceneryTerrainDecoConstruct constructCall;

protected:
    // What the strip reads, brought up to date from the record.
    void updateSource();

    TerrainDecoSource source;
};

// A decoration that sways: its rest grid is frozen after each layout, and every frame on a peer
// that shows the world (at a detail level above 0, while visible) a wave runs along it.
class SceneryTerrainDecoWaving : public SceneryTerrainDeco
{
    ZEQ_DECLARE_CLASS();

public:
    void tick(double time, double dt) override;
    void netPostReplicateTree() override;
    void refresh() override;

    // The wave at `time` applied to the rest grid.
    void wave(double time);
};
