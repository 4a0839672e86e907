// The jellyfish and the jellyfish boss, drawn for the meshes that carry them. The small jellyfish's
// bell (frame 0) grows forward from its rim at the left edge, its dome pointing right, and its
// tentacle curtain (frame 1) hangs from the right edge and trails left. The boss's bell is drawn in
// its own frame (two pixels a unit, the origin in the middle of the frame): the dome over its circle
// of 90 at (-10, 0), the rim at the left where the tentacles hang, and the glowing lure, its weak
// spot, over the small circle at (98, 8). A boss tentacle runs from a thick root (left) to a thin
// tip with a red stinger (right), where its bolts leave.
#include "Families.h"

#include <cmath>

using namespace art;

namespace
{

// The boss's own units: the bell's circle, the lure's and the rim.
constexpr double BELL_X = -10.0;
constexpr double BELL_R = 90.0;
constexpr double LURE_X = 98.0;
constexpr double LURE_Y = 8.0;
constexpr double LURE_R = 20.0;
constexpr double RIM_X = -96.0;

struct BossFrame {
    double cx, cy;
    double px(double x) const { return cx + 2.0 * x; }
    double py(double y) const { return cy - 2.0 * y; }
};

// A dome from the rim at x0 to its apex at x1, half-height ry, its rim scalloped in n lobes.
void bellPath(cairo_t* cr, double x0, double x1, double cy, double ry, int lobes)
{
    cairo_new_path(cr);
    const int n = 48;
    for (int i = 0; i <= n; ++i) {
        const double a = -PI / 2 + PI * i / n;
        const double bulge = 1.0 + 0.06 * std::sin(2 * a);
        cairo_line_to(cr, x0 + (x1 - x0) * std::cos(a) * bulge, cy + ry * std::sin(a));
    }
    // The rim, lobe by lobe, back up the left side.
    const double lobe = 2 * ry / lobes;
    for (int i = 0; i < lobes; ++i) {
        const double y = cy + ry - lobe * i;
        cairo_curve_to(cr, x0 - lobe * 0.45, y, x0 - lobe * 0.45, y - lobe, x0, y - lobe);
    }
    cairo_close_path(cr);
}

void fillBell(cairo_t* cr, double x0, double x1, double cy, double ry, Colour c1, Colour c2)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(x0 + (x1 - x0) * 0.35, cy - ry * 0.25, ry * 0.1, x0, cy,
                                                     std::max(x1 - x0, ry) * 1.05);
    addStop(p, 0, withAlpha(lighter(c1, 0.6), 0.95));
    addStop(p, 0.55, withAlpha(c1, 0.8));
    addStop(p, 1, withAlpha(c2, 0.65));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// The four gonads under the dome, the jellyfish's mark.
void innerClover(cairo_t* cr, double cx, double cy, double r, Colour c)
{
    for (int i = 0; i < 4; ++i) {
        const double a = PI / 4 + i * PI / 2;
        ellipse(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55, r * 0.42, r * 0.3);
        setColour(cr, withAlpha(c, 0.55));
        cairo_fill_preserve(cr);
        outline(cr, withAlpha(darker(c, 0.3), 0.7), 1.5);
    }
}

// A wavy strand from (x0, y) leftwards to x1, thinning from width w0.
void strand(cairo_t* cr, double x0, double x1, double y, double w0, double phase, double wave, Colour c)
{
    const int n = 32;
    cairo_new_path(cr);
    for (int i = 0; i <= n; ++i) {
        const double s = double(i) / n;
        const double x = x0 + (x1 - x0) * s;
        cairo_line_to(cr, x, y + std::sin(s * 3 * PI + phase) * wave * s - w0 * (1 - 0.8 * s) / 2);
    }
    for (int i = n; i >= 0; --i) {
        const double s = double(i) / n;
        const double x = x0 + (x1 - x0) * s;
        cairo_line_to(cr, x, y + std::sin(s * 3 * PI + phase) * wave * s + w0 * (1 - 0.8 * s) / 2);
    }
    cairo_close_path(cr);
    setColour(cr, c);
    cairo_fill(cr);
}

void drawSmallBell(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cy = f.h / 2, ry = f.h * 0.44, x0 = f.w * 0.06, x1 = f.w * 0.97;
    bellPath(cr, x0, x1, cy, ry, 6);
    fillBell(cr, x0, x1, cy, ry, f.c1, f.c2);
    outline(cr, withAlpha(lighter(f.c1, 0.7), 0.95), 2.5);
    innerClover(cr, x0 + (x1 - x0) * 0.45, cy, ry * 0.45, f.c2);
    // Radial canals from the rim to the apex, and glowing spots on the dome.
    for (int i = 1; i < 6; ++i) {
        const double a = -PI / 2 + PI * i / 6;
        cairo_move_to(cr, x0 + 4, cy + ry * std::sin(a) * 0.9);
        cairo_line_to(cr, x0 + (x1 - x0) * std::cos(a) * 0.9, cy + ry * std::sin(a) * 0.9);
    }
    outline(cr, withAlpha(lighter(f.c1, 0.5), 0.5), 1.5);
    Random random(f.seed);
    for (int i = 0; i < 5; ++i)
        glow(cr, x0 + (0.3 + 0.5 * random.next()) * (x1 - x0), cy + (random.next() - 0.5) * ry * 1.2, ry * 0.1,
             rgb(0xFFFFFF), withAlpha(f.c1, 0.5), 0.4);
}

void drawSmallCurtain(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cy = f.h / 2, top = f.h * 0.1, bottom = f.h * 0.9;
    // Thin stinging threads over the whole height, then four frilly mouth arms in the middle.
    for (int i = 0; i < 9; ++i) {
        const double y = top + (bottom - top) * i / 8;
        strand(cr, f.w - 2, f.w * (0.05 + 0.1 * (i % 3)), y, f.h * 0.03, i * 1.1, f.h * 0.06,
               withAlpha(lighter(f.c1, 0.2), 0.55));
    }
    for (int i = 0; i < 4; ++i) {
        const double y = cy + (i - 1.5) * f.h * 0.1;
        strand(cr, f.w - 2, f.w * 0.25, y, f.h * 0.09, i * 1.7, f.h * 0.05, withAlpha(f.c2, 0.7));
    }
}

void drawBossBell(const Frame& f)
{
    cairo_t* cr = f.cr;
    const BossFrame p{f.w / 2, f.h / 2};
    const double x0 = p.px(RIM_X), x1 = p.px(BELL_X + BELL_R), cy = p.py(0), ry = 2 * (BELL_R + 4);
    // Short frills under the rim, then the dome over them.
    for (int i = 0; i < 7; ++i) {
        const double y = p.py(-80 + 160.0 * i / 6);
        strand(cr, x0 + 6, p.px(-118), y, 10, i * 0.9, 6, withAlpha(f.c2, 0.6));
    }
    bellPath(cr, x0, x1, cy, ry, 9);
    fillBell(cr, x0, x1, cy, ry, f.c1, f.c2);
    outline(cr, withAlpha(lighter(f.c1, 0.7), 0.95), 4);
    innerClover(cr, p.px(-30), cy, 2 * 48, f.c2);
    // Canals from the rim to the dome's edge.
    for (int i = 1; i < 10; ++i) {
        const double a = -PI / 2 + PI * i / 10;
        cairo_move_to(cr, x0 + 8, cy + ry * std::sin(a) * 0.92);
        cairo_line_to(cr, x0 + (x1 - x0) * std::cos(a) * 0.92, cy + ry * std::sin(a) * 0.92);
    }
    outline(cr, withAlpha(lighter(f.c1, 0.5), 0.45), 2);
    // Two angry eyes at the front of the dome.
    eye(cr, p.px(30), p.py(38), 2 * 11, 1, 0.3, 0.8);
    eye(cr, p.px(30), p.py(-38), 2 * 11, 1, -0.3, 0.8);
    // The lure on its stalk: the weak spot, glowing so that it draws the eye (and the shots).
    cairo_move_to(cr, p.px(BELL_X + BELL_R - 6), p.py(2));
    cairo_curve_to(cr, p.px(86), p.py(0), p.px(88), p.py(LURE_Y), p.px(LURE_X - LURE_R + 4), p.py(LURE_Y));
    outline(cr, withAlpha(darker(f.c2, 0.2), 0.9), 6);
    glow(cr, p.px(LURE_X), p.py(LURE_Y), 2 * LURE_R * 1.1, rgb(0xFFFFE0), rgb(0xFFE040, 0.8), 0.5);
    ellipse(cr, p.px(LURE_X), p.py(LURE_Y), 2 * LURE_R * 0.6, 2 * LURE_R * 0.6);
    setColour(cr, rgb(0xFFF080, 0.9));
    cairo_fill_preserve(cr);
    outline(cr, rgb(0xC08000), 3);
}

void drawBossArm(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cy = f.h / 2;
    // The arm: thick and translucent at the root, banded, narrowing to the stinger.
    cairo_new_path(cr);
    const int n = 40;
    auto half = [&](double s) { return f.h * (0.42 - 0.3 * s); };
    for (int i = 0; i <= n; ++i) {
        const double s = double(i) / n;
        cairo_line_to(cr, 2 + s * (f.w - 20), cy - half(s));
    }
    for (int i = n; i >= 0; --i) {
        const double s = double(i) / n;
        cairo_line_to(cr, 2 + s * (f.w - 20), cy + half(s));
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, f.h);
    addStop(g, 0, withAlpha(lighter(f.c1, 0.4), 0.8));
    addStop(g, 0.5, withAlpha(f.c1, 0.9));
    addStop(g, 1, withAlpha(darker(f.c1, 0.4), 0.8));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    outline(cr, withAlpha(f.c2, 0.9), 2);
    for (int i = 1; i < 10; ++i) {
        const double s = i / 10.0, x = 2 + s * (f.w - 20);
        cairo_move_to(cr, x, cy - half(s));
        cairo_line_to(cr, x + 4, cy + half(s));
    }
    outline(cr, withAlpha(f.c2, 0.6), 2);
    // The stinger.
    glow(cr, f.w - 12, cy, f.h * 0.3, rgb(0xFFFFFF), rgb(0xFF2020, 0.8), 0.4);
    ellipse(cr, f.w - 12, cy, f.h * 0.12, f.h * 0.09);
    setColour(cr, rgb(0xFF3030));
    cairo_fill(cr);
}

} // namespace

bool drawJellyfish(const Frame& f)
{
    if (f.variant == "jelly") {
        if (f.index == 0)
            drawSmallBell(f);
        else
            drawSmallCurtain(f);
        return true;
    }
    if (f.variant == "jellyboss") {
        drawBossBell(f);
        return true;
    }
    if (f.variant == "jellyarm") {
        drawBossArm(f);
        return true;
    }
    return false;
}
