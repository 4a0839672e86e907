// The shape of a tentacle's mesh: columns every 24 units (32 at the lowest detail), the texture
// repeated along the length at the tentacle's scale, full thickness up to the last 256 units,
// then a taper to a point, with a bulge in the middle. The tentacle's placement shapes its
// preview with it and the tentacle its body.
#pragma once

class MeshSkin;
class Quad;

// Knot spacing and rows by detail level.
constexpr float TENTACLE_KNOT_SPACING = 24.0f;
constexpr float TENTACLE_KNOT_SPACING_LOW = 32.0f;
// The length over which the tip tapers.
constexpr float TENTACLE_TAPER_LENGTH = 256.0f;
// The most columns a tentacle's mesh gets, whatever its length.
constexpr int TENTACLE_MAX_COLUMNS = 1024;

// `quad` may be null (no texture: plain white in the quad's place).
void initTentacleSkin(MeshSkin& mesh, Quad* quad, float length, float scale, bool flipHorizontal, bool flipVertical,
                      bool rotate90);
