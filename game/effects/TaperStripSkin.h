// A straight grid strip whose width changes linearly from its near end (x = +length/2) to its far
// end (x = −length/2): the taper beams. Each row of the grid draws as one triangle strip; the
// texture either stretches over the length or keeps its proportions as the strip narrows.
#pragma once

#include "engine/media/graphics/Vertex.h"
#include "engine/media/images/Quad.h"

#include <vector>

class TaperStripSkin : public Quad
{
public:
    // At least one column and one row.
    TaperStripSkin(int columns, int rows);

    // The source's texture and pixel rectangle; v runs down the rows, every knot white.
    void setSourceSkin(Quad* source);
    // Size (length, the larger width); column i at s = i / columns lies at x = length/2 − length s
    // with width wNear + (wFar − wNear) s, centred on y = 0.
    void setShape(float length, float widthAtFarEnd, float widthAtNearEnd);
    // The owner's colour tints the first vertex; every row is one strip.
    void render(Renderable* owner) override;

    Vertex& knot(int row, int column) { return grid[static_cast<size_t>(row * (columns + 1) + column)]; }

    // The texture runs on from column to column in proportion to the local width.
    bool uRunning = false;
    std::vector<Vertex> grid; // (rows + 1) × (columns + 1), row by row
    int columns;
    int rows;
    float sourceHeight = 0.0f;
};
