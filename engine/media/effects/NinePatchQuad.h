// A framed texture stretched to any size while its border keeps its size: the corners stay as
// they are, the edges stretch along one axis and the centre along both. For panels and speech
// bubbles. Three triangle strips of 8 vertices (top, middle and bottom bands).
#pragma once

#include "engine/media/images/Skin.h"

#include <cstdint>

class Quad;

class NinePatchQuad : public Skin
{
public:
    // Frames the source quad's texture rectangle; no border until setInsets.
    explicit NinePatchQuad(Quad* source);

    // Tinted with the owner's colour; without a top and bottom border only the middle band.
    void render(Renderable* owner) override;
    // The size of the source's texture rectangle.
    virtual void fitSizeToTexture();

    // Border widths in world units (two image pixels each), then fitted to the texture.
    void setInsets(int32_t left, int32_t top, int32_t bottom, int32_t right);
    // A height of 0 or less keeps the source's height.
    void setSize(float w, float h);

    Quad* pSource; // not owned
    float innerU0 = 0.0f;
    float innerV0 = 0.0f;
    float innerU1 = 0.0f;
    float innerV1 = 0.0f;
    int32_t insetLeft = 0;
    int32_t insetTop = 0;
    int32_t insetBottom = 0;
    int32_t insetRight = 0;
};
