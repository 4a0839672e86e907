// The hazards the waves and bosses throw among the creatures: the bomb with its burning fuse and
// the boss's large feather. Each is drawn to fit its collision circles: the frame's centre is the
// object's origin, a game unit two pixels (the archive's art is drawn at twice the screen's
// resolution), x to the right and y up in the game (down in the image).
#include "Families.h"

#include <algorithm>
#include <cmath>

using namespace art;

namespace
{

constexpr double PIXELS_PER_UNIT = 2.0;

// The bomb: a round body of this radius about this centre, and the fuse's burning end, all in
// units from the frame's centre (y up), where the game shows the fuse's glints.
constexpr double BOMB_BODY_RADIUS = 18.0;
constexpr double BOMB_BODY_X = -2.0;
constexpr double BOMB_BODY_Y = -2.0;
constexpr double FUSE_END_X = 20.0;
constexpr double FUSE_END_Y = 5.0;

// The feather lies along x: its quill from the root (left) to the tip (right), the vane above and
// below it, lifted a little (units from the frame's centre, y up).
constexpr double QUILL_ROOT_X = -72.0;
constexpr double QUILL_TIP_X = 92.0;
constexpr double QUILL_Y = 8.0;
constexpr double VANE_ABOVE = 30.0;
constexpr double VANE_BELOW = 26.0;

void drawBomb(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cx = f.w / 2, cy = f.h / 2;
    // Game units (y up) to the image.
    const double u = PIXELS_PER_UNIT;
    auto px = [&](double x) { return cx + x * u; };
    auto py = [&](double y) { return cy - y * u; };
    const double bx = px(BOMB_BODY_X), by = py(BOMB_BODY_Y), r = BOMB_BODY_RADIUS * u;
    ellipse(cr, bx, by, r, r);
    shadedFillOutlined(cr, bx, by, r, f.c1, darker(f.c1, 0.6), 1.2 * u);
    // The cap the fuse leaves from, on the upper right of the body.
    const double capAngle = -PI / 4;
    const double capX = bx + std::cos(capAngle) * r * 0.9, capY = by + std::sin(capAngle) * r * 0.9;
    cairo_save(cr);
    cairo_translate(cr, capX, capY);
    cairo_rotate(cr, capAngle + PI / 2);
    cairo_rectangle(cr, -5 * u, -4 * u, 10 * u, 6 * u);
    setColour(cr, rgb(0x808088));
    cairo_fill(cr);
    cairo_restore(cr);
    // The fuse curls from the cap to its burning end.
    const double ex = px(FUSE_END_X), ey = py(FUSE_END_Y);
    cairo_move_to(cr, capX + 2 * u, capY - 2 * u);
    cairo_curve_to(cr, capX + 6 * u, capY - 8 * u, ex - 6 * u, ey - 6 * u, ex, ey);
    setColour(cr, rgb(0xC0A080));
    cairo_set_line_width(cr, 2.0 * u);
    cairo_stroke(cr);
    glow(cr, ex, ey, 6.0 * u, rgb(0xFFFFFF), withAlpha(f.c2, 0.8), 0.4);
}

void drawFeatherLarge(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cx = f.w / 2, cy = f.h / 2;
    const double u = PIXELS_PER_UNIT;
    const double x0 = cx + QUILL_ROOT_X * u, x1 = cx + QUILL_TIP_X * u, y = cy - QUILL_Y * u;
    const double above = VANE_ABOVE * u, below = VANE_BELOW * u;
    const double len = x1 - x0;
    // The vane: widest a third of the way from the root, narrowing to the tip.
    auto vanePath = [&] {
        cairo_move_to(cr, x0 + len * 0.08, y);
        cairo_curve_to(cr, x0 + len * 0.2, y - above, x0 + len * 0.7, y - above * 0.9, x1, y);
        cairo_curve_to(cr, x0 + len * 0.7, y + below * 0.9, x0 + len * 0.25, y + below, x0 + len * 0.08, y);
        cairo_close_path(cr);
    };
    vanePath();
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y - above, 0, y + below);
    addStop(p, 0, f.c1);
    addStop(p, 0.5, lighter(f.c2, 0.3));
    addStop(p, 1, f.c1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Barbs across the vane, slanting towards the tip.
    cairo_save(cr);
    vanePath();
    cairo_clip(cr);
    setColour(cr, withAlpha(darker(f.c2, 0.3), 0.6));
    cairo_set_line_width(cr, 1.0 * u);
    for (int i = 1; i < 14; ++i) {
        const double bx = x0 + len * (0.1 + 0.06 * i);
        const double reach = std::sin(PI * std::min(1.0, (bx - x0) / len * 1.05)) * 0.85;
        cairo_move_to(cr, bx, y);
        cairo_line_to(cr, bx + 10 * u, y - above * reach);
        cairo_move_to(cr, bx, y);
        cairo_line_to(cr, bx + 10 * u, y + below * reach);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    // The quill, from the root to the tip.
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x1, y);
    setColour(cr, darker(f.c2, 0.4));
    cairo_set_line_width(cr, 2.0 * u);
    cairo_stroke(cr);
}

} // namespace

void drawHazard(const Frame& f)
{
    if (f.variant == "bomb") {
        drawBomb(f);
        return;
    }
    drawFeatherLarge(f);
}
