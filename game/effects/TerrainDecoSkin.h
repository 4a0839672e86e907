// A strip of scenery along the edge of a level's terrain (grass, rocks, ice, growths): a mesh
// whose columns stand on consecutive terrain samples and whose rows run from a root on the surface
// to a leaf away from it. Built once by `rebuild`; drawn only over the columns in view.
#pragma once

#include "engine/core/text/V3.h"
#include "game/effects/MeshSkin.h"

#include <cstdint>

class Quad;

// What the decoration reads of the terrain piece it dresses.
class DecoTerrain
{
public:
    virtual ~DecoTerrain() = default;
    virtual int32_t sampleCount() const = 0;
    // Units along x between samples.
    virtual int32_t sampleSpacing() const = 0;
    // Edge 0 or 1.
    virtual float height(int32_t edge, int32_t sample) const = 0;
    virtual V3 normal(int32_t edge, int32_t sample) const = 0;
    virtual float width() const = 0;
    virtual V3 worldToLocal(const V3& world) const = 0;
};

// The decoration's settings that the skin reads; the level's scenery decoration provides them.
struct TerrainDecoSource {
    enum Flags : uint32_t {
        OTHER_SIDE = 0x1,
        SECOND_EDGE = 0x2,
        STRAIGHT_UP = 0x4,
        TAPER_IN = 0x8,
        TAPER_OUT = 0x10,
        FADE_IN = 0x20,
        FADE_OUT = 0x40,
        TERRAIN_THICKNESS = 0x80,
        PARTIAL_V = 0x100,
        ABSOLUTE_U = 0x200,
        CURL = 0x400,
        FLIP_V = 0x800,
        SWAP_UV = 0x1000,
    };

    const DecoTerrain* pTerrain = nullptr;
    Quad* pSkinRefQuad = nullptr;
    uint32_t skinFlags = 0;
    int32_t skinStartingSegmentX = 0;
    int32_t skinSegmentsX = 2;
    int32_t skinSegmentsY = 2;
    V3 skinNudge;
    V3 skinNudgeAbs;
    V3 skinTexScale{1.0f, 1.0f, 1.0f};
    float zSlantLeaf = 0.0f;
    float zSlantRoot = 0.0f;
    // The level editor is open and not playing the level: depths stay as the normals give them
    // and the rows do not curl.
    bool bEditing = false;
};

class TerrainDecoSkin : public MeshSkin
{
public:
    explicit TerrainDecoSkin(const TerrainDecoSource* owner) : deco(owner) {}

    // Lays the whole mesh out from the settings and the terrain.
    void rebuild();
    // The owner's colour tints it; only the columns near the view are drawn.
    void render(Renderable* owner) override;

    // The weight of column i of n under the flags (tapers and fades).
    static float columnWeight(uint32_t flags, int32_t i, int32_t n);
    // The columns to draw for four view corners in the terrain's local space; false when none.
    bool visibleColumns(const V3 corners[4], int32_t* first, int32_t* last) const;

    const TerrainDecoSource* deco;
};
