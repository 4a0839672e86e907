// The ring wipe.
#include "game/frontend/gui/TransitionRings.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/shell/Global.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Covers the screen with black rings that widen from their middle radii until they meet. tick
// moves the coverage toward its target, and render walks the rings outward, starting each a little
// later than the one inside it. One vertex strip serves every band and fringe, so each shape must
// be filled, uploaded and drawn before the next.
constexpr int SEGMENTS = 32;
// An inner and an outer vertex for each segment boundary, with the first pair repeated to close
// the ring.
constexpr int STRIP_VERTICES = 2 * (SEGMENTS + 1);

// Visits each ring as (index, middle radius, half-width) while its inner edge is within reach.
template <class F> void forEachRing(float reach, F&& visit)
{
    // Each ring is half as wide again as the last and starts where it ended: 0 to 20, 20 to 50, 50
    // to 95.
    float w = 20.0f, h = 10.0f, c = 10.0f;
    for (int m = 0; c - h <= reach; ++m) {
        visit(m, c, h);
        w *= 1.5f;
        const float next = w / 2.0f;
        // Needs the old half-width, so h is replaced only afterwards.
        c = h + c + next;
        h = next;
    }
}

void fillStrip(VertexBuffer& strip, float innerRadius, uint32_t innerColour, float outerRadius, uint32_t outerColour)
{
    for (int k = 0; k <= SEGMENTS; ++k) {
        // The modulo gives the last pair exactly the first pair's angle, so rounding leaves no gap
        // at the seam.
        const float a = float(k % SEGMENTS) / float(SEGMENTS) * 2.0f * std::numbers::pi_v<float>;
        const float dx = std::cos(a), dy = std::sin(a);
        strip.vertices[2 * k] = {innerRadius * dx, innerRadius * dy, 0.0f, innerColour, 0.0f, 0.0f};
        strip.vertices[2 * k + 1] = {outerRadius * dx, outerRadius * dy, 0.0f, outerColour, 0.0f, 0.0f};
    }
    strip.upload();
}
} // namespace

TransitionRings::TransitionRings() : strip(new VertexBuffer(STRIP_VERTICES))
{
    bSkipVisibility = true;
}

TransitionRings::~TransitionRings()
{
    delete strip;
}

std::vector<float> TransitionRings::ringEdges(float reach)
{
    std::vector<float> edges;
    forEachRing(reach, [&](int, float c, float h) {
        // Neighbours share an edge, so only the first ring adds its inner one.
        if (edges.empty()) edges.push_back(c - h);
        edges.push_back(c + h);
    });
    return edges;
}

float TransitionRings::screenReach(int width, int height)
{
    const float hw = float(width / 2), hh = float(height / 2);
    // A screen of 800 by 600 gives 500.
    return std::sqrt(hw * hw + hh * hh);
}

void TransitionRings::tick(double time, double dt)
{
    // A full wipe takes a third of a second. The min and max below land exactly on the target,
    // which the test for zero coverage in render depends on.
    const float step = 3.0f * float(dt);
    if (coverage < targetCoverage)
        coverage = std::min(coverage + step, targetCoverage);
    else if (coverage > targetCoverage)
        coverage = std::max(coverage - step, targetCoverage);
}

void TransitionRings::render()
{
    if (coverage == 0.0f) return;
    ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    if (!g || !g->dxDevice) return;
    const float reach = screenReach(g->screenWidth, g->screenHeight);
    Renderable::render();
    GfxDevice* d = g->dxDevice;
    d->setTransform(GFXTS_WORLD, &xform);
    // The bands and their soft edges take their colours from the vertices.
    d->setTextureStageState(0, GFXTSS_COLORARG2, GFXTA_DIFFUSE);
    d->setTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_DIFFUSE);
    d->setTextureStageState(0, GFXTSS_COLOROP, GFXTOP_SELECTARG2);
    d->setTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_SELECTARG2);
    const bool bFringes = global && global->configuration.detail >= 1;
    forEachRing(reach, [&](int m, float c, float h) {
        const float s = float(m) * 0.1f;
        // Ring m waits until coverage passes m tenths. For coverage up to 1 this also keeps the
        // divisor below above zero.
        if (coverage <= s) return;
        // The half-width grows from 0 to h: at coverage 0.5, ring 2 has 0.375 of its 22.5, about
        // 8.4. At coverage 1 it fills its whole span.
        const float r = (coverage - s) / (1.0f - s) * (2.0f * h) * 0.5f;
        const float inner = c - r, outer = c + r;
        // Each fringe reaches a quarter of the band's width beyond it, fading to clear: a band
        // from 64 to 80 gets fringes out to 60 and 84.
        const float softInner = outer - 1.25f * (outer - inner);
        const float softOuter = inner + 1.25f * (outer - inner);
        fillStrip(*strip, inner, 0xff000000u, outer, 0xff000000u);
        // The band is opaque and needs no blending; the fringes do, so it is switched back on
        // before they are drawn.
        d->setRenderState(GFXRS_ALPHABLENDENABLE, 0);
        strip->draw(nullptr, VertexBuffer::TRIANGLE_STRIP, 0, -1);
        d->setRenderState(GFXRS_ALPHABLENDENABLE, 1);
        if (!bFringes) return;
        fillStrip(*strip, softInner, 0x00000000u, inner, 0xff000000u);
        strip->draw(nullptr, VertexBuffer::TRIANGLE_STRIP, 0, -1);
        fillStrip(*strip, outer, 0xff000000u, softOuter, 0x00000000u);
        strip->draw(nullptr, VertexBuffer::TRIANGLE_STRIP, 0, -1);
    });
    // Puts the stage arguments back, so that later drawing does not take its colours from
    // vertices.
    d->setTextureStageState(0, GFXTSS_COLORARG2, GFXTA_TFACTOR);
    d->setTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_TFACTOR);
    setupColorStages();
}
