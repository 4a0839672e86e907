// A texture laid along a strip of segments: tapered from one end to the other, or closed into a
// ring. Vertex pair i is vertices 2i and 2i + 1; the strip draws as one triangle strip.
#pragma once

#include "engine/media/images/Quad.h"

#include <cstdint>

class StripQuad : public Quad
{
public:
    // 2 × segments vertices (at least two segments).
    explicit StripQuad(int32_t segments = 2);

    // The quad's texture and rectangle, every pair white with the top edge on its first vertex.
    void copySkin(Quad* quad);
    // A strip `length` long from the right end (x = +length/2) to the left end, its width changing
    // linearly from `rightWidth` to `leftWidth`.
    void layoutTapered(float length, float leftWidth, float rightWidth);
    // A ring: the quad's texture with u spread over `uSpan` around the ring. The vertex buffer
    // becomes 2 × segments + 2 vertices, the last pair closing the ring on the first.
    void setupFromSkin(float uSpan, Quad* quad);
    // Pair i at angle i / segments of a turn, its first vertex at radius a and its second at b.
    void bendIntoRing(float radiusA, float radiusB);

    int32_t segments;

private:
    void ensureRingVertices();
};
