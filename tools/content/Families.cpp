// The family table and the shapes the drawers share.
#include "Families.h"

#include <algorithm>
#include <cmath>
#include <map>

// Finds the function that paints a family by its name, and builds the colours and shapes those
// functions share. The table is built on the first call; an unlisted name gives null, which
// imageFromManifest turns into an error. ellipse and star only lay down a path that the caller
// must still fill or stroke, while shadedFill, outline and shadedFillOutlined use up the current
// path and leave it empty. eye combines these into a finished drawing.
FamilyDrawer familyDrawer(const std::string& family)
{
    static const std::map<std::string, FamilyDrawer> drawers = {
        {"glow", drawGlow},         {"ring", drawRing},       {"puff", drawPuff},         {"streak", drawStreak},
        {"bolt", drawBolt},         {"orb", drawOrb},         {"beam", drawBeam},         {"creature", drawCreature},
        {"ship", drawShip},         {"machine", drawMachine}, {"pickup", drawPickup},     {"debris", drawDebris},
        {"plant", drawPlant},       {"terrain", drawTerrain}, {"backdrop", drawBackdrop}, {"gui", drawGui},
        {"hud", drawHud},           {"icon", drawIcon},       {"flags", drawFlags},       {"logo", drawLogo},
        {"obstacle", drawObstacle}, {"hazard", drawHazard},   {"toy", drawToy},           {"saucers", drawSaucers},
        {"cave", drawCave},         {"picture", drawPicture},
    };
    auto it = drawers.find(family);
    return it == drawers.end() ? nullptr : it->second;
}

namespace art
{

Colour mix(Colour a, Colour b, double t)
{
    // t is not clamped here; lighter and darker clamp their amount before calling.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour lighter(Colour c, double amount)
{
    // The white target carries c's own alpha, so only the colour moves: a channel of 0.5 lightened
    // by 0.55 becomes 0.775.
    return mix(c, {1, 1, 1, c.a}, std::clamp(amount, 0.0, 1.0));
}

Colour darker(Colour c, double amount)
{
    return mix(c, {0, 0, 0, c.a}, std::clamp(amount, 0.0, 1.0));
}

Colour withAlpha(Colour c, double alpha)
{
    return {c.r, c.g, c.b, alpha};
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A zero radius would make the matrix non-invertible and put the context into an error state,
    // hence the floor.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    // Without a new sub-path, cairo would join an earlier current point to the arc's start with a
    // line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    // The path survives the restore, so a later stroke has an even width instead of the ellipse's
    // stretched one.
    cairo_restore(cr);
}

void shadedFill(cairo_t* cr, double cx, double cy, double r, Colour base)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r * 1.1);
    addStop(p, 0, lighter(base, 0.55));
    addStop(p, 0.45, base);
    addStop(p, 1, darker(base, 0.45));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_new_path(cr);
}

void shadedFillOutlined(cairo_t* cr, double cx, double cy, double r, Colour base, Colour line, double width)
{
    // shadedFill clears the path, so a copy is kept for the outline.
    cairo_path_t* path = cairo_copy_path(cr);
    shadedFill(cr, cx, cy, r, base);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
    outline(cr, line, width);
}

void outline(cairo_t* cr, Colour c, double width)
{
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void eye(cairo_t* cr, double x, double y, double r, double lookX, double lookY, double open)
{
    // Nearly closed eyes become a single sagging lid line.
    if (open <= 0.05) {
        cairo_move_to(cr, x - r, y);
        cairo_curve_to(cr, x - r * 0.4, y + r * 0.35, x + r * 0.4, y + r * 0.35, x + r, y);
        outline(cr, rgb(0x101010), std::max(1.0, r * 0.18));
        return;
    }
    ellipse(cr, x, y, r, r * open);
    setColour(cr, rgb(0xFFFFFF));
    cairo_fill_preserve(cr);
    outline(cr, rgb(0x101010), std::max(1.0, r * 0.12));
    // At r = 10 and lookX = 1 the pupil's centre moves 4 right and its edge reaches 8.5, still
    // inside the white.
    ellipse(cr, x + lookX * r * 0.4, y + lookY * r * 0.4, r * 0.45, r * 0.45 * open);
    setColour(cr, rgb(0x101010));
    cairo_fill(cr);
    ellipse(cr, x + lookX * r * 0.4 - r * 0.15, y + lookY * r * 0.4 - r * 0.15, r * 0.14, r * 0.14);
    setColour(cr, rgb(0xFFFFFF));
    cairo_fill(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double angle)
{
    cairo_new_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Five points give ten corners 36 degrees apart, alternating outer and inner, with the
        // first spike at angle.
        const double a = angle + PI * i / points;
        const double d = i % 2 ? inner : outer;
        cairo_line_to(cr, cx + std::cos(a) * d, cy + std::sin(a) * d);
    }
    cairo_close_path(cr);
}

} // namespace art
