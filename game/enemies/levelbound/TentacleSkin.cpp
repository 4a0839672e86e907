// The tentacle mesh's columns, texture tiling and taper.
#include "game/enemies/levelbound/TentacleSkin.h"

#include "engine/media/images/Quad.h"
#include "game/effects/MeshSkin.h"
#include "game/projectiles/Bullet.h"

#include <algorithm>
#include <cmath>

void initTentacleSkin(MeshSkin& mesh, Quad* quad, float length, float scale, bool flipHorizontal, bool flipVertical,
                      bool rotate90)
{
    const bool bLow = gameDetailLevel() == 0;
    const float spacing = bLow ? TENTACLE_KNOT_SPACING_LOW : TENTACLE_KNOT_SPACING;
    const float count = length / spacing;
    // A length that is no number gives the fewest columns; a huge one the most.
    const int columns =
        count >= float(TENTACLE_MAX_COLUMNS) ? TENTACLE_MAX_COLUMNS : std::max(count >= 0.0f ? int(count) : 0, 2);
    mesh.init(columns, bLow ? 2 : 3);
    if (quad)
        mesh.setSourceQuad(quad, flipHorizontal, flipVertical, rotate90);
    else
        mesh.setPlainSize(length, 32.0f);
    const float quadLength = quad ? (rotate90 ? quad->height : quad->width) : length;
    if (quadLength > 0.0f && scale != 0.0f)
        mesh.setTextureTiling(-(length / quadLength) / scale, 0.0f, length / scale, -1.0f, rotate90);
    // Full thickness, then 1 - u^2 over the columns of the last 256 units down to 0 at the tip.
    const float k = TENTACLE_TAPER_LENGTH / spacing;
    const float start = float(columns - 1) - k;
    for (int i = 0; i < columns; ++i) {
        const float u = std::clamp((float(i) - start) / k, 0.0f, 1.0f);
        mesh.thicknessTop[size_t(i)] = scale * (1.0f - u * u);
        mesh.thicknessBottom[size_t(i)] = scale * (1.0f - u * u);
    }
    mesh.applyThicknessProfile(0.75f, 1.0f, 0.5f);
}
