// The drawers of the generated textures, one per family of the manifest. A drawer paints one
// frame of a sheet into the frame's own box (the context is translated and clipped to it), from
// the manifest entry's palette and variant; frames of one sheet differ by their index.
#pragma once

#include "Canvas.h"

#include "tools/common/Manifest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

struct Frame {
    cairo_t* cr;
    double w, h; // the frame's box, from (0, 0)
    int index;   // 0 .. count - 1
    int count;
    const ManifestEntry& entry;
    art::Colour c1, c2; // "colour" and "colour2"
    std::string variant;
    uint32_t seed; // differs between textures and frames

    // 0 at the first frame, 1 at the last.
    double t() const { return count > 1 ? double(index) / double(count - 1) : 0.0; }
};

using FamilyDrawer = void (*)(const Frame&);

// The drawer of a family; null for a family kz5content does not draw.
FamilyDrawer familyDrawer(const std::string& family);

void drawGlow(const Frame& f);
void drawRing(const Frame& f);
void drawPuff(const Frame& f);
void drawStreak(const Frame& f);
void drawBolt(const Frame& f);
void drawOrb(const Frame& f);
void drawBeam(const Frame& f);
void drawCreature(const Frame& f);
// The big creatures' and bosses' parts of the creature family; false for other variants.
bool drawBossPart(const Frame& f);
// The jellyfish, the jellyfish boss's bell and its tentacles (ArtJellyfish.cpp); false for other
// variants.
bool drawJellyfish(const Frame& f);
void drawShip(const Frame& f);
// The space-ship boss's front and back (ArtMothership.cpp).
void drawMothership(const Frame& f);
// The crystal's stages and the cave boss (ArtCave.cpp).
void drawCave(const Frame& f);
// Saucers and their pilots, the sphere ship and the soap bubble.
void drawSaucers(const Frame& f);
void drawMachine(const Frame& f);
// The armoured obstacles: barrier sphere, barriers and their lights, safe, egg shell.
void drawObstacle(const Frame& f);
// The bomb and the boss's large feather (ArtHazards.cpp).
void drawHazard(const Frame& f);
void drawPickup(const Frame& f);
void drawToy(const Frame& f);
void drawDebris(const Frame& f);
void drawPlant(const Frame& f);
void drawTerrain(const Frame& f);
void drawBackdrop(const Frame& f);
void drawGui(const Frame& f);
void drawHud(const Frame& f);
void drawIcon(const Frame& f);
void drawFlags(const Frame& f);
void drawLogo(const Frame& f);
// The unlockables' card pictures (ArtPictures.cpp), one frame per unlockable.
void drawPicture(const Frame& f);

// Shared shapes of the drawers.
namespace art
{
constexpr double PI = 3.14159265358979323846;
Colour mix(Colour a, Colour b, double t);
Colour lighter(Colour c, double amount); // towards white
Colour darker(Colour c, double amount);  // towards black
Colour withAlpha(Colour c, double alpha);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Fills the current path with a radial highlight from the upper left: light, base, shadow.
void shadedFill(cairo_t* cr, double cx, double cy, double r, Colour base);
void outline(cairo_t* cr, Colour c, double width);
// shadedFill, then the same path outlined.
void shadedFillOutlined(cairo_t* cr, double cx, double cy, double r, Colour base, Colour line, double width);
// A round eye looking towards (lookX, lookY) in -1..1; `open` 0 closes it into a line.
void eye(cairo_t* cr, double x, double y, double r, double lookX, double lookY, double open);
// A star of `points` spikes between the radii.
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double angle);
// Paints the frame from a per-pixel colour function (u, v in 0..1), for smooth fields that
// paths and gradients cannot draw.
template <typename F> void paintPixels(const Frame& f, F colourAt)
{
    const int w = int(f.w), h = int(f.h);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const Colour c = colourAt((x + 0.5) / w, (y + 0.5) / h);
            auto channel = [&](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * c.a * 255)); };
            row[x] = uint32_t(std::lround(std::clamp(c.a, 0.0, 1.0) * 255)) << 24 | channel(c.r) << 16 |
                     channel(c.g) << 8 | channel(c.b);
        }
    }
    cairo_surface_mark_dirty(s);
    cairo_set_source_surface(f.cr, s, 0, 0);
    cairo_paint(f.cr);
    cairo_surface_destroy(s);
}
} // namespace art
