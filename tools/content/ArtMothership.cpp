// The space-ship boss's two sprites, drawn in the boss's own frame (two pixels a unit, the origin in
// the middle of the frame): the front is a domed hull whose lower edge is the arc of the boss's
// circle (radius 700 centred 600 above the origin), with two glowing eye ports like the creatures
// it carries, gull wings under it holding the eight launch tubes at the points the game fires
// from, and the cannon in the middle; the back, drawn beneath the shots, spreads the great armoured
// wings behind the hull and the engines' glow above it.
#include "Families.h"

#include <cmath>

using namespace art;

namespace
{

// The boss's own units: the circle of the hull's edge, the tube mouths and the cannon's mouth.
constexpr double CIRCLE_Y = 600.0;
constexpr double CIRCLE_R = 700.0;
constexpr double TUBE_X[4] = {165.0, 214.0, 263.0, 312.0};
constexpr double TUBE_Y[4] = {-210.0, -193.0, -176.0, -160.0};
constexpr double MOUTH_Y = -190.0;
// The top of the dome.
constexpr double DOME_TOP = 235.0;

struct Frame2D {
    double cx, cy;
    // A point of the boss's frame (y up) in the frame's pixels (y down).
    double px(double x) const { return cx + 2.0 * x; }
    double py(double y) const { return cy - 2.0 * y; }
};

// The arc's height at x.
double arcY(double x)
{
    return CIRCLE_Y - std::sqrt(CIRCLE_R * CIRCLE_R - x * x);
}

// The hull: the arc below, the dome above, from x = -w to w.
void hullPath(cairo_t* cr, const Frame2D& p, double w)
{
    cairo_new_path(cr);
    cairo_move_to(cr, p.px(-w), p.py(arcY(-w)));
    for (int i = 1; i <= 64; ++i) {
        const double x = -w + 2.0 * w * i / 64.0;
        cairo_line_to(cr, p.px(x), p.py(arcY(x)));
    }
    cairo_curve_to(cr, p.px(w + 10), p.py(120), p.px(w * 0.55), p.py(DOME_TOP), p.px(0), p.py(DOME_TOP));
    cairo_curve_to(cr, p.px(-w * 0.55), p.py(DOME_TOP), p.px(-w - 10), p.py(120), p.px(-w), p.py(arcY(-w)));
    cairo_close_path(cr);
}

// One gull wing under the hull (s = -1 left, 1 right), its lower edge along the tube mouths.
void wingPath(cairo_t* cr, const Frame2D& p, double s)
{
    cairo_new_path(cr);
    cairo_move_to(cr, p.px(s * 95), p.py(arcY(95) + 4));
    cairo_line_to(cr, p.px(s * 140), p.py(TUBE_Y[0] + 18));
    cairo_line_to(cr, p.px(s * (TUBE_X[0] - 10)), p.py(TUBE_Y[0] + 22));
    cairo_line_to(cr, p.px(s * (TUBE_X[3] + 22)), p.py(TUBE_Y[3] + 24));
    cairo_line_to(cr, p.px(s * 345), p.py(arcY(345) - 6));
    cairo_close_path(cr);
}

void drawFront(const Frame& f, const Frame2D& p)
{
    cairo_t* cr = f.cr;
    const Colour steel = f.c1, glowColour = f.c2, dark = darker(f.c1, 0.6);
    // The wings first: the hull overlaps their roots.
    for (double s : {-1.0, 1.0}) {
        wingPath(cr, p, s);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, p.py(0), 0, p.py(-220));
        addStop(g, 0, darker(steel, 0.15));
        addStop(g, 1, darker(steel, 0.45));
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        outline(cr, dark, 3);
        // Ribs from the hull to each tube.
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(cr, p.px(s * (TUBE_X[i] - 20)), p.py(arcY(TUBE_X[i]) - 4));
            cairo_line_to(cr, p.px(s * TUBE_X[i]), p.py(TUBE_Y[i] + 30));
        }
        setColour(cr, darker(steel, 0.3));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        // The tubes: short barrels pointing down, their mouths at the launch points.
        for (int i = 0; i < 4; ++i) {
            const double x = s * TUBE_X[i], y = TUBE_Y[i];
            roundedRect(cr, p.px(x - 13), p.py(y + 42), 52, 84, 10);
            cairo_pattern_t* b = cairo_pattern_create_linear(p.px(x - 13), 0, p.px(x + 13), 0);
            addStop(b, 0, darker(steel, 0.5));
            addStop(b, 0.4, lighter(steel, 0.35));
            addStop(b, 1, darker(steel, 0.6));
            cairo_set_source(cr, b);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(b);
            outline(cr, dark, 2);
            ellipse(cr, p.px(x), p.py(y), 30, 12);
            setColour(cr, rgb(0x101418));
            cairo_fill_preserve(cr);
            outline(cr, glowColour, 3);
        }
    }
    // The cannon under the middle of the hull, its mouth glowing.
    roundedRect(cr, p.px(-24), p.py(arcY(0) + 6), 96, 2 * (arcY(0) + 6 - MOUTH_Y), 14);
    cairo_pattern_t* barrel = cairo_pattern_create_linear(p.px(-24), 0, p.px(24), 0);
    addStop(barrel, 0, darker(steel, 0.55));
    addStop(barrel, 0.45, lighter(steel, 0.4));
    addStop(barrel, 1, darker(steel, 0.6));
    cairo_set_source(cr, barrel);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(barrel);
    outline(cr, dark, 3);
    for (double y : {-130.0, -160.0}) {
        cairo_rectangle(cr, p.px(-27), p.py(y) - 5, 108, 10);
        setColour(cr, darker(steel, 0.35));
        cairo_fill(cr);
    }
    ellipse(cr, p.px(0), p.py(MOUTH_Y), 40, 14);
    setColour(cr, rgb(0x101418));
    cairo_fill_preserve(cr);
    outline(cr, rgb(0xFEA85D), 4);
    glow(cr, p.px(0), p.py(MOUTH_Y - 12), 44, withAlpha(rgb(0xFEA85D), 0.8), withAlpha(rgb(0xF34E42), 0.3), 0.5);

    // The hull.
    hullPath(cr, p, 350);
    cairo_pattern_t* hull = cairo_pattern_create_radial(p.px(-90), p.py(150), 40, p.px(0), p.py(80), 760);
    addStop(hull, 0, lighter(steel, 0.45));
    addStop(hull, 0.45, steel);
    addStop(hull, 1, darker(steel, 0.55));
    cairo_set_source(cr, hull);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(hull);
    outline(cr, dark, 4);
    // Armour bands following the arc, and plates between them.
    cairo_save(cr);
    hullPath(cr, p, 350);
    cairo_clip(cr);
    for (double up : {40.0, 110.0, 180.0}) {
        cairo_new_path(cr);
        for (int i = 0; i <= 64; ++i) {
            const double x = -350 + 700.0 * i / 64.0;
            const double y = arcY(x) + up;
            if (i == 0)
                cairo_move_to(cr, p.px(x), p.py(y));
            else
                cairo_line_to(cr, p.px(x), p.py(y));
        }
        setColour(cr, darker(steel, 0.35));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }
    for (int i = -5; i <= 5; ++i) {
        const double x = i * 62.0;
        cairo_move_to(cr, p.px(x), p.py(arcY(x) + 40));
        cairo_line_to(cr, p.px(x * 1.05), p.py(arcY(x) + 110));
    }
    setColour(cr, darker(steel, 0.25));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Lit windows in the upper bands.
    Random random(f.seed);
    for (int i = 0; i < 60; ++i) {
        const double x = -320 + 640 * random.next();
        const double y = arcY(x) + 120 + (DOME_TOP - 150 - arcY(x)) * random.next();
        cairo_rectangle(cr, p.px(x), p.py(y), 10, 5);
        setColour(cr, withAlpha(lighter(glowColour, 0.3), 0.45 + 0.5 * random.next()));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // The rim along the circle: the edge that shots strike.
    cairo_new_path(cr);
    for (int i = 0; i <= 64; ++i) {
        const double x = -350 + 700.0 * i / 64.0;
        if (i == 0)
            cairo_move_to(cr, p.px(x), p.py(arcY(x) + 3));
        else
            cairo_line_to(cr, p.px(x), p.py(arcY(x) + 3));
    }
    setColour(cr, lighter(steel, 0.55));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // Two eye ports, like the faces of the creatures it carries, looking down at the ships.
    for (double s : {-1.0, 1.0}) {
        const double ex = s * 115, ey = -20;
        ellipse(cr, p.px(ex), p.py(ey), 78, 62);
        setColour(cr, darker(steel, 0.7));
        cairo_fill(cr);
        glow(cr, p.px(ex), p.py(ey), 86, withAlpha(lighter(glowColour, 0.5), 0.95), withAlpha(glowColour, 0.6), 0.6);
        ellipse(cr, p.px(ex), p.py(ey - 12), 26, 24);
        setColour(cr, rgb(0x081010));
        cairo_fill(cr);
        // A heavy brow over each port.
        cairo_move_to(cr, p.px(ex - s * 60), p.py(ey + 30));
        cairo_line_to(cr, p.px(ex + s * 55), p.py(ey + 55));
        setColour(cr, dark);
        cairo_set_line_width(cr, 12);
        cairo_stroke(cr);
    }
}

void drawBack(const Frame& f, const Frame2D& p)
{
    cairo_t* cr = f.cr;
    const Colour steel = f.c1, fire = f.c2, dark = darker(f.c1, 0.6);
    // The engines' glow above the dome.
    for (double x : {-200.0, -70.0, 70.0, 200.0})
        glow(cr, p.px(x), p.py(215), 120, withAlpha(rgb(0xFFF0C0), 0.9), withAlpha(fire, 0.55), 0.35);
    // The great wings behind the hull: armoured feathers fanning out and up on each side.
    for (double s : {-1.0, 1.0}) {
        for (int k = 0; k < 5; ++k) {
            const double a = (0.15 + 0.16 * k) * PI;
            const double root = 120.0, len = 300.0 - 18.0 * k;
            const double rx = s * root, ry = 40.0;
            const double tx = rx + s * std::cos(a) * len, ty = ry + std::sin(a) * len * 0.75;
            const double nx = -std::sin(a) * 22.0, ny = std::cos(a) * 22.0;
            cairo_new_path(cr);
            cairo_move_to(cr, p.px(rx + s * nx), p.py(ry + ny));
            cairo_line_to(cr, p.px(tx + s * nx * 0.6), p.py(ty + ny * 0.6));
            cairo_line_to(cr, p.px(tx + s * std::cos(a) * 30.0), p.py(ty + std::sin(a) * 22.0));
            cairo_line_to(cr, p.px(tx - s * nx * 0.6), p.py(ty - ny * 0.6));
            cairo_line_to(cr, p.px(rx - s * nx), p.py(ry - ny));
            cairo_close_path(cr);
            cairo_pattern_t* g = cairo_pattern_create_linear(p.px(rx), p.py(ry), p.px(tx), p.py(ty));
            addStop(g, 0, darker(steel, 0.4));
            addStop(g, 1, lighter(steel, 0.2 + 0.05 * k));
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            outline(cr, dark, 3);
            // A warning stripe near each tip.
            ellipse(cr, p.px(tx - s * std::cos(a) * 20.0), p.py(ty - std::sin(a) * 15.0), 12, 12);
            setColour(cr, withAlpha(fire, 0.9));
            cairo_fill(cr);
        }
    }
    // The hull's back, a little wider than the front's, dark.
    hullPath(cr, p, 348);
    cairo_pattern_t* hull = cairo_pattern_create_linear(0, p.py(DOME_TOP), 0, p.py(-100));
    addStop(hull, 0, darker(steel, 0.2));
    addStop(hull, 1, darker(steel, 0.65));
    cairo_set_source(cr, hull);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(hull);
    outline(cr, dark, 4);
    // Exhaust ports along the dome.
    for (double x : {-200.0, -70.0, 70.0, 200.0}) {
        ellipse(cr, p.px(x), p.py(190), 36, 16);
        setColour(cr, rgb(0x201010));
        cairo_fill_preserve(cr);
        outline(cr, fire, 3);
    }
}

} // namespace

void drawMothership(const Frame& f)
{
    const Frame2D p{f.w / 2, f.h / 2};
    if (f.variant == "motherback")
        drawBack(f, p);
    else
        drawFront(f, p);
}
