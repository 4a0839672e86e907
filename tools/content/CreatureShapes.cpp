// Shapes that the creature drawers share: lumpy bodies, faces, tentacles and limbs.
#include "CreatureShapes.h"

#include <algorithm>
#include <cmath>

using namespace art;

namespace creature
{

// A wobbly blob body around (cx, cy).
void blob(cairo_t* cr, double cx, double cy, double rx, double ry, Random& random, int lumps)
{
    cairo_new_path(cr);
    const int n = 48;
    double phase[4];
    for (double& p : phase)
        p = random.next() * 2 * PI;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * PI * i / n;
        const double k = 1 + 0.06 * std::sin(lumps * a + phase[0]) + 0.03 * std::sin((lumps + 3) * a + phase[1]);
        cairo_line_to(cr, cx + std::cos(a) * rx * k, cy + std::sin(a) * ry * k);
    }
    cairo_close_path(cr);
}

// The face of the small creatures: two eyes (blinking on the last frame), a mouth.
void face(cairo_t* cr, double cx, double cy, double r, int index, int count, Colour mouth)
{
    const double open = (count > 2 && index == count - 1) ? 0.0 : 1.0;
    const double look = count > 1 ? (index % 2 ? 0.4 : -0.3) : 0.0;
    eye(cr, cx - r * 0.38, cy - r * 0.15, r * 0.3, look, 0.2, open);
    eye(cr, cx + r * 0.38, cy - r * 0.15, r * 0.3, look, 0.2, open);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + r * 0.25, r * 0.3, 0.15 * PI, 0.85 * PI);
    cairo_set_line_width(cr, r * 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, mouth);
    cairo_stroke(cr);
}

// A face looking along (lx, ly), a unit direction in picture coordinates.
void lookingFace(cairo_t* cr, double cx, double cy, double r, double lx, double ly, Colour mouth)
{
    eye(cr, cx - r * 0.38, cy - r * 0.15, r * 0.3, lx, ly, 1);
    eye(cr, cx + r * 0.38, cy - r * 0.15, r * 0.3, lx, ly, 1);
    cairo_new_path(cr);
    cairo_arc(cr, cx + lx * r * 0.1, cy + r * 0.25 + ly * r * 0.05, r * 0.3, 0.15 * PI, 0.85 * PI);
    cairo_set_line_width(cr, r * 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, mouth);
    cairo_stroke(cr);
}

void tentacleStrip(cairo_t* cr, double w, double h, double phase, Colour c1, Colour c2)
{
    // Drawn along x from a thick root (left) to a thin tip (right), waving with the phase.
    const int n = 40;
    cairo_new_path(cr);
    for (int i = 0; i <= n; ++i) {
        const double s = double(i) / n, x = 2 + s * (w - 4);
        const double y = h / 2 + std::sin(s * 2 * PI + phase) * h * 0.18 * s;
        cairo_line_to(cr, x, y - (1 - s * 0.85) * h * 0.3);
    }
    for (int i = n; i >= 0; --i) {
        const double s = double(i) / n, x = 2 + s * (w - 4);
        const double y = h / 2 + std::sin(s * 2 * PI + phase) * h * 0.18 * s;
        cairo_line_to(cr, x, y + (1 - s * 0.85) * h * 0.3);
    }
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    addStop(p, 0, lighter(c1, 0.3));
    addStop(p, 0.5, c1);
    addStop(p, 1, darker(c1, 0.4));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Suckers along the underside.
    for (int i = 1; i < 9; ++i) {
        const double s = i / 10.0, x = 2 + s * (w - 4);
        const double y = h / 2 + std::sin(s * 2 * PI + phase) * h * 0.18 * s + (1 - s * 0.85) * h * 0.15;
        ellipse(cr, x, y, h * 0.06 * (1 - s * 0.7), h * 0.05 * (1 - s * 0.7));
        setColour(cr, c2);
        cairo_fill(cr);
    }
}

void limb(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Colour c, Colour joint)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width);
    setColour(cr, darker(c, 0.4));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width * 0.75);
    setColour(cr, c);
    cairo_stroke(cr);
    ellipse(cr, x1, y1, width * 0.55, width * 0.55);
    setColour(cr, joint);
    cairo_fill(cr);
}

} // namespace creature
