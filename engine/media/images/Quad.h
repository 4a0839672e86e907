// The common skin: a textured rectangle of four vertices showing a rectangle of a texture. Art is
// drawn at twice the virtual screen's resolution, so a quad fitted to its texture rectangle is
// half that rectangle's pixel size in world units.
#pragma once

#include "engine/media/graphics/PixelRect.h"
#include "engine/media/images/Skin.h"

class Texture;

class Quad : public Skin
{
    ZEQ_DECLARE_CLASS();

public:
    // A texture rectangle; v grows downwards in the image.
    struct UV {
        float uLeft = 0.0f;
        float vTop = 0.0f;
        float uRight = 1.0f;
        float vBottom = 1.0f;
    };
    struct UVOffset {
        float x = 0.0f;
        float y = 0.0f;
    };

    // Four vertices, filled by the first setSize.
    Quad();

    // Tints vertex 0 with the owner's colour and draws the strip with the texture.
    void render(Renderable* owner) override;
    // setSize((uRight − uLeft) × halfWidth, |vTop − vBottom| × halfHeight) of the texture.
    virtual void fitSizeToTexture();

    // Stores the size and writes and uploads the four vertices (see the texture-space mode).
    void setSize(float w, float h);
    // The rectangle in texture pixels of the full-size image; coordinates follow, then the size.
    void setSourceRect(const PixelRect& rect);

    // Texture coordinates follow the vertex positions (one world unit spans two texels), so a
    // larger quad shows more of a repeating texture instead of stretching it.
    bool bTextureSpaceUV = false;
    UVOffset uvOffset;
    Texture* texture = nullptr; // not owned
    UV uv;
    PixelRect sourceRect;
};
