// Soft glows: a textured disc whose rim wobbles (the skin), the sprite that spins and animates
// it (collectibles, satellites, coronas behind creatures), and a small sun with such a halo
// behind it (energy balls).
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/images/Quad.h"

// A fan of 64 rim points round a centre, the source frame's image mapped onto it. The disc spans
// half the frame's width and height; two cosine waves ripple the rim as the phase grows.
class WobbleDiscSkin : public Quad
{
public:
    WobbleDiscSkin();

    // Texture and uv from the source; the rim starts collapsed onto the centre.
    void setSource(Quad* source);
    // Rim point k at angle a: radius factor 1 + 0.25 cos(5a + phase) + 0.125 cos(16a + phase).
    void animate(float phase);
    // The owner's colour tints the centre; drawn as one fan.
    void render(Renderable* owner) override;

    int32_t rimCount = 64;
    int32_t radiusX = 0; // a quarter of the frame's pixel width, rounded toward zero
    int32_t radiusY = 0;
};

class GlowSprite : public Renderable
{
public:
    // Owns a wobble disc on `source`. Shows nothing before its first tick.
    GlowSprite(float spinRate, double phaseRate, Quad* source);

    // Animates with phase phaseRate × time; a spin rate other than 0 turns the sprite.
    void tick(double time, double dt) override;

    WobbleDiscSkin* disc() const { return static_cast<WobbleDiscSkin*>(pSkin); }

    double phaseRate;
    float spinRate;
};

class SunGlow : public Renderable
{
public:
    // "sun:0" at the position, with the halo centred on it.
    SunGlow(const V3& position, UColor sunColour, Quad* haloSource, float haloScale, UColor haloColour, float sunScale);

    // The halo ticks and follows the sun's world transform.
    void tick(double time, double dt) override;
    // The halo, then the sun over it.
    void render() override;

    GlowSprite halo;
};
