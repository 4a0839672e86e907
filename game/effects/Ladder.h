// A scene prop of the story scenes: a textured ladder laid along a path, the texture's rungs
// repeating every texture width along it.
#pragma once

#include "engine/media/graphics/Renderable.h"

class MeshPath;
class Quad;

class Ladder : public Renderable
{
public:
    // Owns a quad on the "ladder" texture (a quad without a texture when the content lacks it).
    Ladder();

    // Pairs of vertices every 12 units up to `length` (negative counts as 0), two beyond it that
    // repeat the end point with growing u, drawn as one triangle strip.
    void layoutAlongPath(const MeshPath& path, float length);
    Quad* quad() const;
};
