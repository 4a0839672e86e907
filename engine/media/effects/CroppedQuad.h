// A quad that shows only part of another quad, for bars that fill up: edges are cut off by world
// units of the source, and the texture coordinates follow the cut.
#pragma once

#include "engine/media/images/Quad.h"

class CroppedQuad : public Quad
{
public:
    CroppedQuad() = default;

    // Takes the source's texture and rectangle and anchors at the middle of the right edge.
    void setSource(Quad* quad);
    // Cuts from the left and from the right, each at most the source's width (a cut past the
    // other edge leaves nothing to see).
    void cropX(float cutLeft, float cutRight);
    void cropY(float cutTop, float cutBottom);

    Quad* pSource = nullptr; // not owned
};
