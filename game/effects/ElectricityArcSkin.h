// A band of texture between two points that writhes like an electric discharge: arc shots,
// fences, lightning and plasma beams. A strip of up to 32 knots; each knot turns on a small circle
// of its own (or not, by style), and the movement follows a sine envelope along the band so that
// both ends stay pinned. The owner sets the length whenever the endpoints move and ticks the skin
// every frame; it places and turns the renderable so that the band spans its two endpoints.
#pragma once

#include "engine/media/images/Quad.h"

enum ArcStyle : int32_t {
    ARC_RANDOM = 0,   // random phases and speeds in either direction
    ARC_ROTATING = 1, // phases spread evenly along the band, all turning together
    ARC_FLAT = 2,     // no movement: a straight band
};

class ElectricityArcSkin : public Quad
{
public:
    static constexpr int MAXKNOTS = 32;

    // More than MAXKNOTS knots is fatal; fewer than two count as two.
    ElectricityArcSkin(int32_t style, int32_t numKnots);

    // The source's texture, pixel rectangle and height; the knots are reset with its uv range.
    void setSourceSkin(Quad* source);
    // Lays the knots from +length/2 (knot 0) to −length/2; the texture repeats once per source
    // width. `amplitudeFactor` scales the writhing, `sagFactor` the sag of the middle.
    void setLength(float length, float amplitudeFactor, float sagFactor);
    // Stands in for the quad's fitting: every knot's two vertices and its phase start afresh.
    void fitSizeToTexture() override;
    void resetKnots();
    // Advances the phases and rebuilds and uploads the vertices.
    void tick(double time, double dt) override;

    // The envelope value of knot k: sin(π k / (n − 1)).
    float envelope(int k) const;

    float taper = 0.0f;
    float heightScale = 1.0f;
    float uScroll = 0.0f;
    int32_t style;
    Quad* source = nullptr; // not owned
    int32_t numKnots;
    float baseY[MAXKNOTS] = {};
    float knotX[MAXKNOTS] = {};
    float knotU[MAXKNOTS] = {};
    float amplitude[MAXKNOTS] = {};
    float phase[MAXKNOTS] = {};
    float phaseRate[MAXKNOTS] = {};
};
