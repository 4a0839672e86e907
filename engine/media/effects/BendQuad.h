// A textured strip curled along a circular arc, for limbs and tentacles. It maps points between
// the straight and the bent shape (and the shape before this frame's first change of bend), so
// that hit tests and attached parts follow the curl. The end at x = −width/2 stays where the
// straight strip has it; the strip curls towards +y for a positive bend, with its length kept.
#pragma once

#include "engine/media/images/Quad.h"

#include <cstdint>

class BendQuad : public Quad
{
public:
    BendQuad();

    // The far corner for the owner's bounding radius; covers a curl of up to half a turn.
    V3 getCenter() override;
    V3 deformPoint(const V3& p) override;
    V3 undeformPoint(const V3& p) override;
    // With the bend and radius from before this frame's first change, whenever they were saved.
    V3 deformPointPrevious(const V3& p) override;
    // As undeformPoint unless the bend changed in the current engine frame.
    V3 undeformPointPrevious(const V3& p) override;
    // Size and texture coordinates of every vertex pair from the texture rectangle; nothing
    // without a texture.
    void fitSizeToTexture() override;
    // 2 × segments white vertices, then fitted to the texture.
    virtual void resetStrip();
    // Positions of every pair for the current bend, then uploaded.
    virtual void buildBentStrip();

    // A magnitude below 0.001 counts as straight. The first change in a frame keeps the old bend.
    void setBend(float angle);
    // The origin becomes the bent position of the keypad anchor point (5 and 0: the centre).
    void setOriginAnchor(int anchor);

    int32_t segments = 2;
    float bend = 0.0f;
    float radius = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    bool bVertical = false; // the texture's V axis runs along the strip
    int32_t lastBendFrame = -1;
    float prevBend = 0.0f;
    float prevRadius = 0.0f;

private:
    V3 deformWith(const V3& p, float withBend, float withRadius) const;
    V3 undeformWith(const V3& p, float withBend, float withRadius) const;
};
