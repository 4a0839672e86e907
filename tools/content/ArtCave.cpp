// The cave's pictures, drawn in the game's own units about each frame's origin (two pixels a unit,
// y up), so that they lie over the circles the game attaches: the crystal's seven frames from its
// base (the origin, at the left edge) along its axis, one glassy piece over each of its circles
// (81, -3) r 40 ... (356, -3) r 20, frame k without the k pieces nearest the tip; and the cave
// boss, a rock-skinned slug whose round body covers its circle (35, 0) r 80 and whose head lobe
// covers (-65, 40) r 50, with the origin in the middle of the frame.
#include "CreatureShapes.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

using namespace art;

namespace
{

// The crystal's pieces: the circle each one covers, base first.
struct Piece {
    double x, y, r;
};
constexpr Piece PIECES[7] = {{81, -3, 40},  {146, -13, 38}, {199, -17, 38}, {228, 23, 34},
                             {265, -4, 51}, {319, -5, 31},  {356, -3, 20}};

// The boss's circles.
constexpr double BODY_X = 35.0, BODY_Y = 0.0, BODY_R = 80.0;
constexpr double HEAD_X = -65.0, HEAD_Y = 40.0, HEAD_R = 50.0;

// Units about the frame's origin (the manifest's "origins" moves it; dx pixels left, dy up).
struct Units {
    double ox, oy;
    explicit Units(const Frame& f)
    {
        ox = f.w / 2;
        oy = f.h / 2;
        std::istringstream items(f.entry.text("origins"));
        for (std::string item; std::getline(items, item, ';');) {
            int index = 0, dx = 0, dy = 0;
            if (std::sscanf(item.c_str(), "%d:%d,%d", &index, &dx, &dy) == 3 && index == f.index) {
                ox -= dx;
                oy -= dy;
            }
        }
    }
    double x(double u) const { return ox + 2 * u; }
    double y(double u) const { return oy - 2 * u; }
};

// One glassy piece: a long hexagonal prism pointing along the axis (a sharp point at the tip).
void crystalPiece(cairo_t* cr, const Units& u, const Piece& p, bool tip, Colour light, Colour deep)
{
    const double half = p.r * 1.15, thick = p.r * 0.95;
    cairo_new_path(cr);
    cairo_move_to(cr, u.x(p.x - half), u.y(p.y + thick * 0.55));
    cairo_line_to(cr, u.x(p.x - half * 0.55), u.y(p.y + thick));
    cairo_line_to(cr, u.x(p.x + half * (tip ? 0.2 : 0.6)), u.y(p.y + thick * 0.9));
    cairo_line_to(cr, u.x(p.x + half * (tip ? 1.35 : 1.1)), u.y(p.y));
    cairo_line_to(cr, u.x(p.x + half * (tip ? 0.2 : 0.6)), u.y(p.y - thick * 0.9));
    cairo_line_to(cr, u.x(p.x - half * 0.55), u.y(p.y - thick));
    cairo_line_to(cr, u.x(p.x - half), u.y(p.y - thick * 0.55));
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(u.x(p.x), u.y(p.y + thick), u.x(p.x), u.y(p.y - thick));
    addStop(g, 0, withAlpha(lighter(light, 0.6), 0.95));
    addStop(g, 0.45, withAlpha(light, 0.9));
    addStop(g, 1, withAlpha(deep, 0.95));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    outline(cr, withAlpha(lighter(light, 0.8), 0.9), 2);
    // The facet edge along the prism and a glint.
    cairo_move_to(cr, u.x(p.x - half * 0.8), u.y(p.y + thick * 0.25));
    cairo_line_to(cr, u.x(p.x + half * 0.9), u.y(p.y + thick * 0.1));
    outline(cr, withAlpha(rgb(0xFFFFFF), 0.7), 2);
    glow(cr, u.x(p.x - half * 0.3), u.y(p.y + thick * 0.5), p.r * 0.5, rgb(0xFFFFFF, 0.9), rgb(0xFFFFFF, 0.2), 0.4);
}

void drawCrystal(const Frame& f)
{
    cairo_t* cr = f.cr;
    const Units u(f);
    const int left = 7 - f.index;
    // Back to front from the tip, so each piece overlaps the one beyond it.
    for (int i = left - 1; i >= 0; --i)
        crystalPiece(cr, u, PIECES[i], i == 6, f.c1, f.c2);
    // The rock it grows from, at the origin.
    art::Random random(0xC4A5 + uint32_t(f.index));
    creature::blob(cr, u.x(22), u.y(0), 2 * 26, 2 * 40, random, 5);
    shadedFillOutlined(cr, u.x(22), u.y(0), 2 * 40, rgb(0x605048), rgb(0x302820), 2);
}

void drawCaveBoss(const Frame& f)
{
    cairo_t* cr = f.cr;
    const Units u(f);
    const Colour skin = f.c1, glowColour = f.c2, ink = darker(f.c1, 0.6);
    // The neck joins the head lobe to the body.
    cairo_new_path(cr);
    cairo_move_to(cr, u.x(HEAD_X + 10), u.y(HEAD_Y + HEAD_R * 0.8));
    cairo_curve_to(cr, u.x(-20), u.y(70), u.x(0), u.y(60), u.x(BODY_X - 40), u.y(BODY_Y + 60));
    cairo_line_to(cr, u.x(BODY_X - 50), u.y(BODY_Y - 40));
    cairo_curve_to(cr, u.x(-30), u.y(0), u.x(-50), u.y(5), u.x(HEAD_X + 20), u.y(HEAD_Y - HEAD_R * 0.8));
    cairo_close_path(cr);
    setColour(cr, darker(skin, 0.1));
    cairo_fill(cr);
    // Body and head, each a little beyond its circle.
    art::Random random(0xCA7E);
    for (const auto& part : {std::array<double, 3>{BODY_X, BODY_Y, BODY_R + 8}, {HEAD_X, HEAD_Y, HEAD_R + 6}}) {
        creature::blob(cr, u.x(part[0]), u.y(part[1]), 2 * part[2], 2 * part[2] * 0.96, random, 9);
        cairo_path_t* outlinePath = cairo_copy_path(cr);
        shadedFill(cr, u.x(part[0]), u.y(part[1]), 2 * part[2], skin);
        cairo_save(cr);
        cairo_append_path(cr, outlinePath);
        cairo_clip(cr);
        // Rock scales over the skin.
        for (int i = 0; i < 14; ++i) {
            const double a = 2 * PI * random.next(), d = part[2] * 0.8 * random.next();
            creature::blob(cr, u.x(part[0] + std::cos(a) * d), u.y(part[1] + std::sin(a) * d), part[2] * 0.3,
                           part[2] * 0.22, random, 3);
            setColour(cr, darker(skin, 0.35));
            cairo_fill(cr);
        }
        cairo_restore(cr);
        cairo_append_path(cr, outlinePath);
        cairo_path_destroy(outlinePath);
        outline(cr, ink, 3);
    }
    // Glowing pores along the body that the pollen comes out of.
    for (int i = 0; i < 5; ++i) {
        const double a = -PI * (0.2 + 0.15 * i);
        glow(cr, u.x(BODY_X + std::cos(a) * BODY_R * 0.75), u.y(BODY_Y + std::sin(a) * BODY_R * 0.75), 14,
             lighter(glowColour, 0.5), withAlpha(glowColour, 0.6), 0.4);
    }
    // The head's eye and its wide mouth.
    eye(cr, u.x(HEAD_X - 8), u.y(HEAD_Y + 12), 2 * 16, -0.6, 0.2, 1);
    cairo_new_path(cr);
    cairo_arc(cr, u.x(HEAD_X - 5), u.y(HEAD_Y - 18), 2 * 22, 0.15 * PI, 0.85 * PI);
    cairo_close_path(cr);
    setColour(cr, rgb(0x200800));
    cairo_fill(cr);
}

} // namespace

void drawCave(const Frame& f)
{
    if (f.variant == "crystal")
        drawCrystal(f);
    else
        drawCaveBoss(f);
}
