// The warning beam and the electro beam laid along a path.
#include "game/effects/HazardBeams.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Quad.h"
#include "game/effects/LayeredEffectGroup.h"
#include "game/effects/MeshSkin.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <numbers>

namespace
{

V3 startOf(const MeshPath& path)
{
    // pointAt needs somewhere to write the heading; only the point is used.
    float heading = 0.0f;
    return path.pointAt(0.0f, heading);
}

} // namespace

// The path's length is kept because tick sets the tiling again and the path itself is not stored.
WarningBeam::WarningBeam(const MeshPath& path) : tileLength(path.length())
{
    auto* skin = new MeshSkin;
    skin->init(32, 2);
    // A missing skin, or one that is not a Quad, gives null here, and the mesh is then laid out
    // without a source.
    if (auto* frame = dynamic_cast<Quad*>(findOptionalSkin(u"warningBeam:0")))
        skin->setSourceQuad(frame, false, false, false);
    skin->layoutAlongPath(path);
    skin->updateVertexBuffer();
    pSkin = skin;
    bOwnsSkin = true;
    position = startOf(path);
    color = 0xff00ffffu;
    updateXform();
}

MeshSkin* WarningBeam::mesh() const
{
    return static_cast<MeshSkin*>(pSkin);
}

void WarningBeam::tick(double time, double dt)
{
    Renderable::tick(time, dt);
    elapsed += dt;
    // The texture offset slides from 0 to −0.25 over the beam's one second; after 0.4 s it is
    // −0.1.
    mesh()->setTextureTiling(static_cast<float>(-elapsed * 0.25), 0.0f, tileLength, -1.0f, false);
    mesh()->updateVertexBuffer();
    if (elapsed > 1.0) bDead = true;
}

ElectroBeam::ElectroBeam(const MeshPath& path)
{
    auto* skin = new MeshSkin;
    skin->init(16, effectDetailLevel() != 0 ? 3 : 2);
    if (auto* frame = dynamic_cast<Quad*>(findOptionalSkin(u"electroBeam1:3")))
        skin->setSourceQuad(frame, false, false, false);
    // A random texture offset makes beams on the same path look different.
    skin->setTextureTiling(gameRandom.getF(), 0.0f, path.length(), -1.0f, false);
    for (size_t i = 0; i < skin->thicknessTop.size(); ++i) {
        // Each column is 0.5 to 1.5 times as thick, with one factor for both sides so that the
        // band stays even about the path. The factors are set before the layout.
        const float factor = 0.5f + gameRandom.getF();
        skin->thicknessTop[i] = factor;
        if (i < skin->thicknessBottom.size()) skin->thicknessBottom[i] = factor;
    }
    skin->layoutAlongPath(path);
    // The finished shape is kept as the base for the waves that tick applies.
    skin->freezeGrid();
    pSkin = skin;
    bOwnsSkin = true;
    position = startOf(path);
    updateXform();
}

MeshSkin* ElectroBeam::mesh() const
{
    return static_cast<MeshSkin*>(pSkin);
}

uint8_t ElectroBeam::alphaAt(double s)
{
    // The beam holds its brightness at first and drops late: s = 0.5 gives 191. The clamp keeps
    // the value within a byte for any s.
    return static_cast<uint8_t>(std::clamp(255.0 - 255.0 * s * s, 0.0, 255.0));
}

void ElectroBeam::tick(double time, double dt)
{
    Renderable::tick(time, dt);
    constexpr float FREQUENCY = 8.0f * std::numbers::pi_v<float>;
    // Returning to the frozen shape first keeps each wave from adding to the one before.
    mesh()->unfreezeGrid();
    mesh()->applyWave(static_cast<float>(time), 5.0f, FREQUENCY, FREQUENCY, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f,
                      0.0f);
    mesh()->updateVertexBuffer();
    const double s = timeInState;
    if (s > 1.0) {
        bDead = true;
        return;
    }
    // Only the alpha byte is replaced, so the beam's tint is kept.
    color = (color & 0x00ffffffu) | (static_cast<uint32_t>(alphaAt(s)) << 24);
}
