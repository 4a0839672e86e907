// The vertices of one piece of geometry, twice: an array the owner edits and a device buffer
// the device draws from. The owner fills the array, uploads it and draws any run of it as one
// of six primitive kinds; the draw's tint travels as the texture factor taken from vertex 0.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/media/graphics/Vertex.h"

class Texture;

class VertexBuffer : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // Primitive kinds of draw.
    enum { POINT_LIST = 0, LINE_LIST = 1, LINE_STRIP = 2, TRIANGLE_LIST = 3, TRIANGLE_STRIP = 4, TRIANGLE_FAN = 5 };

    explicit VertexBuffer(int32_t count = 0);
    ~VertexBuffer() override;

    // A new count discards both contents; the owner fills the array and uploads it.
    void setNumVertices(int32_t count);
    void createDXobject();
    void upload();
    // Colour of vertex 0, or of every vertex (then uploaded).
    void setColor(uint32_t color, bool all);
    // A negative count draws up to the last vertex.
    void draw(Texture* texture, int kind, int32_t firstVertex, int32_t count);

    Vertex* vertices = nullptr;
    int32_t numVertices = 0;
    GfxVertexBuffer* dxVBuffer = nullptr;

private:
    void releaseDXobject();
};

// One-colour overlays drawn through a temporary buffer with the identity world transform.
void drawFilledRect(const FloatRect& rect, uint32_t color);
void drawRectOutline(const FloatRect& rect, uint32_t color);
// colorB 0 stands for colorA.
void drawLine(float x0, float y0, float x1, float y1, uint32_t colorA, uint32_t colorB = 0);
