// The ladder's strip along its path.
#include "game/effects/Ladder.h"

#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "game/effects/MeshSkin.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Builds a textured strip that follows a path. The constructor makes the quad and takes its
// texture; layoutAlongPath then fills the quad's vertex buffer and uploads it, so it has to run
// again whenever the path or the length changes.
Ladder::Ladder()
{
    auto* skin = new Quad;
    if (Texture* texture = findOptionalTexture(u"ladder")) {
        skin->texture = texture;
        skin->fitSizeToTexture();
    }
    pSkin = skin;
    bOwnsSkin = true;
}

// The cast is unchecked and relies on pSkin staying the Quad made by the constructor.
Quad* Ladder::quad() const
{
    return static_cast<Quad*>(pSkin);
}

void Ladder::layoutAlongPath(const MeshPath& path, float length)
{
    length = std::max(length, 0.0f);
    Quad* skin = quad();
    Texture* texture = skin->texture;
    const Skin* first = texture && !texture->skins.empty() ? texture->skins[0] : nullptr;
    const float frameHeight = first ? first->height : 0.0f;
    const float h = frameHeight / 2.0f;
    const float textureWidth = texture && texture->halfWidth > 0 ? static_cast<float>(texture->halfWidth) : 1.0f;
    const float textureHeight = texture && texture->halfHeight > 0 ? static_cast<float>(texture->halfHeight) : 1.0f;
    // The last pair lies past the end so that the strip reaches it: a length of 30 gives 4 pairs,
    // at 0, 12, 24 and 36, the last placed at 30 but with the u of 36.
    const int32_t n = static_cast<int32_t>(length / 12.0f + 2.0f);
    VertexBuffer& buffer = skin->vertexBuffer;
    buffer.setNumVertices(2 * n);
    constexpr float QUARTER = std::numbers::pi_v<float> / 2.0f;
    for (int32_t i = 0; i < 2 * n; ++i) {
        const float d = static_cast<float>(i / 2) * 12.0f;
        float heading = 0.0f;
        const V3 p = path.pointAt(std::min(d, length), heading);
        const float a = heading + ((i % 2 == 0) ? QUARTER : -QUARTER);
        Vertex& v = buffer.vertices[i];
        v.x = p.x + h * std::cos(a);
        v.y = p.y + h * std::sin(a);
        v.z = p.z;
        v.color = 0xffffffffu;
        v.u = d / textureWidth;
        v.v = (i % 2 == 0) ? 0.0f : frameHeight / textureHeight;
    }
    buffer.upload();
}
