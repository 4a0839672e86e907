// Wobbling discs, glow sprites and the small sun.
#include "game/effects/GlowSprite.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/images/Texture.h"

#include <cmath>

WobbleDiscSkin::WobbleDiscSkin()
{
    // One centre, the rim points and a last vertex that repeats the first rim point to close the
    // fan.
    vertexBuffer.setNumVertices(rimCount + 2);
}

void WobbleDiscSkin::setSource(Quad* source)
{
    ZEQ_ASSERT(source != nullptr && source->texture != nullptr);
    texture = source->texture;
    fitSizeToTexture();
    setSourceRect(source->sourceRect);
    // The radius is a quarter of the frame in whole pixels: a width of 130 gives 32.
    radiusX = (sourceRect.right - sourceRect.left) / 4;
    radiusY = (sourceRect.bottom - sourceRect.top) / 4;
    float cu = (uv.uLeft + uv.uRight) / 2.0f, cv = (uv.vTop + uv.vBottom) / 2.0f;
    float hu = (uv.uRight - uv.uLeft) / 2.0f, hv = (uv.vBottom - uv.vTop) / 2.0f;
    Vertex* v = vertexBuffer.vertices;
    v[0] = Vertex{0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, cu, cv};
    for (int k = 1; k <= rimCount; ++k) {
        float a = static_cast<float>(k - 1) / static_cast<float>(rimCount) * TWO_PI_FLOAT;
        // The rim's texture points lie on the ellipse inscribed in the frame, so its corners are
        // not shown. They stay fixed while animate moves the positions, and the image stretches
        // with the rim.
        v[k] = Vertex{0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, cu + hu * std::cos(a), cv + hv * std::sin(a)};
    }
    v[rimCount + 1] = v[0];
    vertexBuffer.upload();
}

void WobbleDiscSkin::animate(float phase)
{
    Vertex* v = vertexBuffer.vertices;
    for (int k = 1; k <= rimCount; ++k) {
        float a = static_cast<float>(k - 1) / static_cast<float>(rimCount) * TWO_PI_FLOAT;
        // The multipliers 5 and 16 are whole numbers, so the ripple meets itself without a step
        // after a full turn. The factor stays within 0.625 and 1.375: a radius of 32 varies
        // between 20 and 44 at most.
        float f = 1.0f + 0.25f * std::cos(5.0f * a + phase) + 0.125f * std::cos(16.0f * a + phase);
        v[k].x = static_cast<float>(radiusX) * f * std::cos(a);
        v[k].y = static_cast<float>(radiusY) * f * std::sin(a);
        v[k].z = 0.0f;
    }
    // This has to follow the loop, since the closing vertex must match the first rim point's new
    // position.
    v[rimCount + 1] = v[1];
    vertexBuffer.upload();
}

void WobbleDiscSkin::render(Renderable* owner)
{
    vertexBuffer.setColor(owner->color, false);
    vertexBuffer.draw(texture, VertexBuffer::TRIANGLE_FAN, 0, rimCount + 2);
}

GlowSprite::GlowSprite(float spinRate_, double phaseRate_, Quad* source) : phaseRate(phaseRate_), spinRate(spinRate_)
{
    // Each sprite needs its own disc because animate rewrites the vertices in place.
    auto* skin = new WobbleDiscSkin();
    skin->setSource(source);
    bOwnsSkin = true;
    setSkin(skin);
}

void GlowSprite::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    // The phase comes from the global time rather than the sprite's age, so sprites with the same
    // phaseRate ripple in step.
    disc()->animate(static_cast<float>(phaseRate * time));
    if (spinRate != 0.0f) {
        rotation.z = static_cast<float>(static_cast<double>(rotation.z) + static_cast<double>(spinRate) * dt);
        updateXform();
    }
}

SunGlow::SunGlow(const V3& position_, UColor sunColour, Quad* haloSource, float haloScale, UColor haloColour,
                 float sunScale)
    : halo(0.0f, 1.0, haloSource)
{
    V3 s(sunScale, sunScale, 1.0f);
    setPlacement(findEffectSkin(u"sun:0"), &position_, nullptr, &s, nullptr, nullptr);
    color = sunColour;
    halo.color = haloColour;
    V3 hs(haloScale, haloScale, 1.0f);
    // The halo is placed in the sun skin's own coordinates, because tick puts the sun's transform
    // on top. "sun:0" must therefore exist before its centre is read.
    V3 centre = pSkin->center;
    halo.setPlacement(nullptr, &centre, nullptr, &hs, nullptr, nullptr);
}

void SunGlow::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    // The halo is a member, not a child, so it is ticked here; its matrix is handed over
    // afterwards and follows the sun's current transform.
    halo.tick(time, dt);
    halo.setPostMatrix(xform);
}

void SunGlow::render()
{
    halo.render();
    Renderable::render();
}
