// The look of a renderable: a shape in the owner's local space with a size, a centre, an origin
// (the point placed at the owner's position) and a vertex buffer, plus what the owner needs of
// it: drawing, hit tests, its extent and the mapping of points through any deformation.
// Quads and the other concrete skins derive from it.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "platform/GfxMath.h"

class Renderable;

class Skin : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    Skin() = default;

    // Subtracts the origin from the matrix's translation row.
    virtual void applyOrigin(Matrix& m);
    // Centred on the local origin: −width/2 ≤ x < width/2 and −height/2 ≤ y < height/2.
    virtual bool isPointInside(float x, float y);
    virtual void render(Renderable* owner) {}
    // The far corner of the extent: center + (width/2, height/2, 0).
    virtual V3 getCenter();
    virtual V3 deformPoint(const V3& p) { return p; }
    virtual V3 undeformPoint(const V3& p) { return p; }
    virtual V3 deformPointPrevious(const V3& p) { return p; }
    virtual V3 undeformPointPrevious(const V3& p) { return p; }

    // origin = center + the keypad anchor's offset (7 top left … 3 bottom right; 0 and 5 centre).
    void setOriginAnchor(int anchor);

    V3 origin;
    V3 center;
    VertexBuffer vertexBuffer;
    float width = 0.0f;
    float height = 0.0f;
};
