// The skin of an image cut into tile textures: a grid of quads, one per tile that the skin's
// rectangle touches, laid side by side in one vertex buffer and drawn as one skin. To its owner
// it is the quad it replaces: same size, origin and hit test. Not a registered class.
#pragma once

#include "engine/media/images/Skin.h"

#include <vector>

class Quad;

class TiledSkin : public Skin
{
public:
    TiledSkin() = default;
    // Frees the grid only: the quads belong to their tile textures.
    ~TiledSkin() override = default;

    // Every cell, in index order, with its own tile texture; all tinted by the owner's colour.
    void render(Renderable* owner) override;
    // Size from row 0's widths and column 0's heights; cells laid out from the top left, each with
    // its quad's texture coordinates; then uploaded.
    void layout();

    int32_t columns = 0;
    int32_t rows = 0;
    int32_t count = 0;
    std::vector<Quad*> tiles; // row by row: index = row × columns + column
};
