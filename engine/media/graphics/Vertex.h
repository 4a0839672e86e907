// The one vertex layout of all drawing: position, 32-bit ARGB colour, one texture coordinate
// pair; and the world-space rectangle of the debug and editor overlays.
//
//  offset  size  field
//       0     4  x (float)
//       4     4  y (float)
//       8     4  z (float)
//      12     4  colour, 0xAARRGGBB
//      16     4  u (float)
//      20     4  v (float)
#pragma once

#include "platform/GfxDevice.h"

#include <cstdint>

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(Vertex) == 24);

// The device's vertex format for Vertex.
constexpr uint32_t D3DFVF_ZEQVERTEX = GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1;

// World units; top is the larger y in the y-up world.
struct FloatRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};
