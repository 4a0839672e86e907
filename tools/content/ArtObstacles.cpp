// The armoured obstacles, drawn at the size of their collision circles (two pixels a world unit):
// the barrier sphere cracking in three stages, the five barrier kinds with pylons at their ends
// where their circles lie, the strip of damage lights, the safe breaking open in four stages and
// the egg shell cracking in four. Damage builds up: each frame keeps the cracks, dents and scorch
// marks of the frames before it.
#include "Families.h"

#include <algorithm>
#include <cmath>

using namespace art;

namespace
{

// A crack from (x, y) heading `a`: `steps` jagged steps of `length` pixels. The path is left for
// the caller to stroke (or drop, so that a frame with fewer cracks draws the same numbers).
void crackPath(cairo_t* cr, Random& random, double x, double y, double a, int steps, double length)
{
    cairo_move_to(cr, x, y);
    for (int i = 0; i < steps; ++i) {
        a += (random.next() - 0.5) * 1.3;
        x += std::cos(a) * length;
        y += std::sin(a) * length;
        cairo_line_to(cr, x, y);
    }
}

// Strokes the path as a dark crack with a lit fissure inside it.
void strokeCrack(cairo_t* cr, Colour dark, Colour fissure, double width)
{
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, dark);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
    setColour(cr, fissure);
    cairo_set_line_width(cr, width * 0.35);
    cairo_stroke(cr);
}

// The sphere: 46 px across its middle (its circle is 22 units); the circle lies 4 units below the
// sprite's origin, so the ball is drawn that much lower in its frame.
void drawSphere(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double r = f.w * 46.0 / 112.0;
    const double cx = f.w / 2, cy = f.h / 2 + f.h * 8.0 / 112.0;
    ellipse(cr, cx, cy, r, r);
    shadedFillOutlined(cr, cx, cy, r, f.c1, darker(f.c1, 0.65), 2);
    cairo_save(cr);
    ellipse(cr, cx, cy, r, r);
    cairo_clip(cr);
    // Armour seams, and the energy that shows through the equator.
    for (double k : {0.45, 0.85}) {
        ellipse(cr, cx, cy, r * k, r);
        setColour(cr, withAlpha(darker(f.c1, 0.55), 0.8));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    ellipse(cr, cx, cy, r * 1.02, r * 0.32);
    setColour(cr, withAlpha(f.c2, 0.85));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Cracks: none intact, four, then eight with a hole where the plating has burst.
    Random random(0x5A17);
    const int shown = f.index * 4;
    for (int i = 0; i < 8; ++i) {
        const double a = random.next() * 2 * PI;
        const double d = r * (0.2 + 0.6 * random.next());
        crackPath(cr, random, cx + std::cos(a) * d, cy + std::sin(a) * d, a + PI * (random.next() - 0.5), 5, r * 0.16);
        if (i < shown)
            strokeCrack(cr, darker(f.c1, 0.85), lighter(f.c2, 0.3), 3);
        else
            cairo_new_path(cr);
    }
    if (f.index == f.count - 1 && f.count > 1) {
        star(cr, cx + r * 0.25, cy + r * 0.2, r * 0.3, r * 0.16, 7, 0.4);
        setColour(cr, rgb(0x101418));
        cairo_fill(cr);
        glow(cr, cx + r * 0.25, cy + r * 0.2, r * 0.2, lighter(f.c2, 0.5), withAlpha(f.c2, 0.5), 0.4);
    }
    cairo_restore(cr);
    glow(cr, cx - r * 0.4, cy - r * 0.45, r * 0.22, rgb(0xFFFFFF, 0.85), rgb(0xFFFFFF, 0.2), 0.4);
}

// A barrier kind: its hub and pylon radii and the hub's height above the middle, in world units,
// as its circles have them, and the colour of its field (cool for the light kinds, hot for the
// toughest).
struct BarrierShape {
    double hubRadius, hubY, pylonRadius;
    uint32_t field;
    bool bArmoured;
};
const BarrierShape BARRIER_SHAPES[5] = {
    {12, 2, 12, 0x40A0FF, false}, {16, 2, 12, 0x40E0C0, false}, {16, 2, 12, 0xB060FF, true},
    {12, 0, 12, 0x60FF80, false}, {20, 0, 16, 0xFF6040, true},
};

// The barriers: 88 units across, the pylons 22 units either side of the middle.
void drawBarrier(const Frame& f)
{
    cairo_t* cr = f.cr;
    const BarrierShape& s = BARRIER_SHAPES[std::clamp(f.index, 0, 4)];
    const double u = f.w / 88.0;
    const double cx = f.w / 2, cy = f.h / 2;
    const double pylonX = 22 * u, hubY = cy - s.hubY * u;
    const Colour field = rgb(s.field);
    const Colour metal = s.bArmoured ? darker(f.c1, 0.25) : f.c1;
    // The field between the pylons, brightest along its middle.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - 9 * u, 0, cy + 9 * u);
    addStop(p, 0, withAlpha(field, 0));
    addStop(p, 0.5, withAlpha(lighter(field, 0.5), 0.9));
    addStop(p, 1, withAlpha(field, 0));
    cairo_rectangle(cr, cx - pylonX, cy - 9 * u, 2 * pylonX, 18 * u);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The girder through the hub, and the dark slot the lights sit in.
    roundedRect(cr, cx - pylonX, cy - 2.5 * u, 2 * pylonX, 5 * u, 2 * u);
    setColour(cr, darker(metal, 0.35));
    cairo_fill(cr);
    for (double side : {-1.0, 1.0}) {
        const double x = cx + side * pylonX;
        ellipse(cr, x, cy, s.pylonRadius * u, s.pylonRadius * u);
        shadedFillOutlined(cr, x, cy, s.pylonRadius * u, metal, darker(metal, 0.7), 2);
        if (s.bArmoured) {
            ellipse(cr, x, cy, s.pylonRadius * u * 0.75, s.pylonRadius * u * 0.75);
            outline(cr, lighter(metal, 0.4), 2);
        }
        glow(cr, x, cy, s.pylonRadius * u * 0.45, rgb(0xFFFFFF), withAlpha(field, 0.8), 0.4);
    }
    ellipse(cr, cx, hubY, s.hubRadius * u, s.hubRadius * u);
    shadedFillOutlined(cr, cx, hubY, s.hubRadius * u, metal, darker(metal, 0.7), 2);
    if (s.bArmoured)
        for (int i = 0; i < 8; ++i) {
            const double a = i * PI / 4;
            ellipse(cr, cx + std::cos(a) * s.hubRadius * u * 0.8, hubY + std::sin(a) * s.hubRadius * u * 0.8, 1.8, 1.8);
            setColour(cr, rgb(0xE0E0E0));
            cairo_fill(cr);
        }
    const double slot = (f.index < 3 ? 15 : 20) * u;
    roundedRect(cr, cx - slot, cy - 4 * u, 2 * slot, 8 * u, 3 * u);
    setColour(cr, rgb(0x14181C));
    cairo_fill(cr);
}

// The lights: five in a housing, one fewer lit at each stage. They are drawn white; the game tints
// them green, yellow or red.
void drawLeds(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cy = f.h / 2;
    roundedRect(cr, 0.5, 0.5, f.w - 1, f.h - 1, f.h * 0.4);
    setColour(cr, rgb(0x303438));
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
        const double x = f.w * (0.1 + 0.2 * i);
        ellipse(cr, x, cy, f.h * 0.34, f.h * 0.34);
        if (i < f.count - f.index)
            shadedFill(cr, x, cy, f.h * 0.34, f.c1);
        else
            setColour(cr, rgb(0x505458)), cairo_fill(cr);
    }
}

// The safe: a door 80 units square (its circle's width), dented and scorched more at each stage,
// until the door is sprung and the light of what it holds shines out.
void drawSafe(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
    const double x0 = w * 0.08, y0 = h * 0.08, side = w * 0.84;
    const bool bSprung = f.index == f.count - 1 && f.count > 1;
    if (bSprung) glow(cr, cx, cy, r, rgb(0xFFFFFF), withAlpha(f.c2, 0.6), 0.3);
    roundedRect(cr, x0, y0, side, side, side * 0.12);
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x0, y0 + side);
    addStop(p, 0, lighter(f.c1, 0.35));
    addStop(p, 1, darker(f.c1, 0.35));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    outline(cr, darker(f.c1, 0.7), 2.5);
    // The door, its hinges on the left.
    const double d = side * 0.1;
    roundedRect(cr, x0 + d, y0 + d, side - 2 * d, side - 2 * d, side * 0.06);
    outline(cr, darker(f.c1, 0.5), 2);
    for (double y : {y0 + side * 0.25, y0 + side * 0.75}) {
        cairo_rectangle(cr, x0 - 2, y - 8, 10, 16);
        setColour(cr, darker(f.c1, 0.4));
        cairo_fill(cr);
    }
    // Scorch marks and dents, more at every stage.
    Random random(0x5AFE);
    for (int i = 0; i < 9; ++i) {
        const double x = x0 + d + random.next() * (side - 2 * d);
        const double y = y0 + d + random.next() * (side - 2 * d);
        const double size = side * (0.05 + 0.06 * random.next());
        if (i >= 3 * f.index) continue;
        glow(cr, x, y, size * 1.8, rgb(0x181410, 0.8), rgb(0x302820, 0.3), 0.4);
        ellipse(cr, x, y, size, size * 0.7);
        setColour(cr, darker(f.c1, 0.5));
        cairo_fill_preserve(cr);
        outline(cr, lighter(f.c1, 0.4), 1.2);
    }
    // The dial, knocked askew once the door is damaged, and the handle.
    const double turn = f.index * 0.5;
    ellipse(cr, cx, cy, r * 0.3, r * 0.3);
    shadedFill(cr, cx, cy, r * 0.3, f.c2);
    for (int i = 0; i < 8; ++i) {
        const double a = turn + i * PI / 4;
        cairo_move_to(cr, cx + std::cos(a) * r * 0.18, cy + std::sin(a) * r * 0.18);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.28, cy + std::sin(a) * r * 0.28);
    }
    setColour(cr, darker(f.c2, 0.6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, w * 0.78, cy);
    cairo_rotate(cr, f.index >= 2 ? 0.5 : 0.0);
    cairo_rectangle(cr, -w * 0.03, -h * 0.15, w * 0.06, h * 0.3);
    setColour(cr, f.c2);
    cairo_fill(cr);
    cairo_restore(cr);
    // Cracks across the door from the third stage on.
    Random cracks(0xC4AC);
    for (int i = 0; i < 3; ++i) {
        const double a = cracks.next() * 2 * PI;
        crackPath(cr, cracks, cx + std::cos(a) * r * 0.35, cy + std::sin(a) * r * 0.35, a, 5, r * 0.12);
        if (f.index >= 2)
            strokeCrack(cr, rgb(0x101010), withAlpha(f.c2, 0.9), 3);
        else
            cairo_new_path(cr);
    }
    // Sprung: light pours from the gap along the door's edge.
    if (bSprung) {
        cairo_rectangle(cr, x0 + side - d - 6, y0 + d, 8, side - 2 * d);
        setColour(cr, lighter(f.c2, 0.6));
        cairo_fill(cr);
        glow(cr, x0 + side - d, cy, side * 0.3, rgb(0xFFFFFF, 0.9), withAlpha(f.c2, 0.4), 0.3);
    }
}

// The egg shell: 80 units wide (its circle's width) and taller, cracking from the first hit and
// burst open at the last stage.
void drawShell(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cx = f.w / 2, cy = f.h / 2, rx = f.w * 0.36, ry = f.h * 0.47;
    ellipse(cr, cx, cy, rx, ry);
    shadedFillOutlined(cr, cx, cy, std::max(rx, ry), f.c1, f.c2, 2);
    cairo_save(cr);
    ellipse(cr, cx, cy, rx, ry);
    cairo_clip(cr);
    Random random(0xE66);
    for (int i = 0; i < 9; ++i) {
        const double a = random.next() * 2 * PI;
        crackPath(cr, random, cx + std::cos(a) * rx, cy + std::sin(a) * ry, a + PI + (random.next() - 0.5), 6,
                  rx * 0.14);
        if (i < 3 * f.index)
            strokeCrack(cr, darker(f.c2, 0.45), darker(f.c2, 0.75), 3);
        else
            cairo_new_path(cr);
    }
    if (f.index == f.count - 1 && f.count > 2) {
        star(cr, cx - rx * 0.1, cy - ry * 0.15, rx * 0.42, rx * 0.22, 8, 0.2);
        setColour(cr, rgb(0x2A2010));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace

void drawObstacle(const Frame& f)
{
    if (f.variant == "sphere")
        drawSphere(f);
    else if (f.variant == "barrier")
        drawBarrier(f);
    else if (f.variant == "leds")
        drawLeds(f);
    else if (f.variant == "safe")
        drawSafe(f);
    else
        drawShell(f);
}
