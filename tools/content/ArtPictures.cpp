// The pictures of the unlockables' cards: one frame per unlockable, in the unlockables' own order,
// each a motif on a dark medallion so that it reads on the card's light panel. The ship pictures
// share one top-down fighter whose parts can be painted apart.
#include "Families.h"

#include <algorithm>
#include <cmath>

using namespace art;

namespace
{

// `hull` colours both the fuselage and the main wings, while `wing` colours only the small tail
// wing, so a change of `wing` leaves the big wings as they were.
struct ShipPaint {
    // The rare paint jobs and plainShip() fill these by position, so the order hull, pods, wing,
    // canopy must stay as it is; swapping two would compile and silently recolour ships.
    Colour hull, pods, wing, canopy;
};

// A top-down fighter pointing up, `s` the half of its length.
void fighter(cairo_t* cr, double cx, double cy, double s, const ShipPaint& p)
{
    // Shared by the main wings and the fuselage. Pods and tail wing darken their own colours
    // instead, so a part painted apart takes its outline with it.
    const Colour line = darker(p.hull, 0.6);
    // Wings.
    cairo_new_path(cr);
    // Both wings are one six-cornered shape running straight through the middle. The parts are
    // painted from back to front, and the fuselage drawn later hides the join.
    cairo_move_to(cr, cx, cy - s * 0.2);
    cairo_line_to(cr, cx + s * 0.85, cy + s * 0.45);
    cairo_line_to(cr, cx + s * 0.85, cy + s * 0.62);
    cairo_line_to(cr, cx, cy + s * 0.4);
    cairo_line_to(cr, cx - s * 0.85, cy + s * 0.62);
    cairo_line_to(cr, cx - s * 0.85, cy + s * 0.45);
    cairo_close_path(cr);
    shadedFillOutlined(cr, cx, cy, s, p.hull, line, 1.5);
    // Tail wing.
    cairo_new_path(cr);
    // The apex at 0.45 s lies under the fuselage, which ends at 0.8 s; the tail runs on to 0.95 s,
    // so its sides and rear edge stay visible.
    cairo_move_to(cr, cx, cy + s * 0.45);
    cairo_line_to(cr, cx + s * 0.4, cy + s * 0.95);
    cairo_line_to(cr, cx - s * 0.4, cy + s * 0.95);
    cairo_close_path(cr);
    shadedFillOutlined(cr, cx, cy + s * 0.7, s * 0.5, p.wing, darker(p.wing, 0.6), 1.5);
    // Pods at the wing tips.
    for (double side : {-1.0, 1.0}) {
        // The pod is 0.2 s wide and centred on the wing tip at 0.85 s, which makes the whole ship
        // 0.95 s to either side. It runs from 0.1 s to 0.7 s and so covers the tip's edge, at 0.45
        // s to 0.62 s.
        roundedRect(cr, cx + side * s * 0.85 - s * 0.1, cy + s * 0.1, s * 0.2, s * 0.6, s * 0.08);
        shadedFillOutlined(cr, cx + side * s * 0.85, cy + s * 0.4, s * 0.3, p.pods, darker(p.pods, 0.6), 1.2);
    }
    // Fuselage and canopy.
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - s);
    cairo_curve_to(cr, cx + s * 0.22, cy - s * 0.6, cx + s * 0.2, cy + s * 0.5, cx + s * 0.12, cy + s * 0.8);
    cairo_line_to(cr, cx - s * 0.12, cy + s * 0.8);
    // The right side's curve mirrored and run backwards, from tail to nose, so its control points
    // come in the opposite order. Change both curves together or the fuselage turns lopsided.
    cairo_curve_to(cr, cx - s * 0.2, cy + s * 0.5, cx - s * 0.22, cy - s * 0.6, cx, cy - s);
    cairo_close_path(cr);
    shadedFillOutlined(cr, cx, cy, s * 0.5, p.hull, line, 1.5);
    ellipse(cr, cx, cy - s * 0.35, s * 0.08, s * 0.2);
    shadedFill(cr, cx, cy - s * 0.35, s * 0.2, p.canopy);
}

// Returned by value, so the part-painted pictures can recolour their copy without touching the
// ships of other frames.
ShipPaint plainShip()
{
    return {rgb(0xA8B0C0), rgb(0x8890A0), rgb(0x98A0B0), rgb(0x60C0FF)};
}

// A heart of half width r.
void heart(cairo_t* cr, double cx, double cy, double r)
{
    // Only builds the path; the caller fills it. Starting afresh drops whatever path was pending,
    // so each heart must be filled before the next one is begun.
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy + r * 0.9);
    // The control points reach out to 1.3 r, but the curve stays inside them and the sides bulge
    // to about 0.83 r. The notch lies at 0.45 r above the centre and the tip at 0.9 r below.
    cairo_curve_to(cr, cx - r * 1.3, cy, cx - r * 0.9, cy - r * 1.1, cx, cy - r * 0.45);
    cairo_curve_to(cr, cx + r * 0.9, cy - r * 1.1, cx + r * 1.3, cy, cx, cy + r * 0.9);
    cairo_close_path(cr);
}

// A bold red stroke across the motif: the thing is taken away.
void crossOut(cairo_t* cr, double cx, double cy, double r)
{
    // The round cap stays set on the context after the return. Both pictures that use this stroke
    // draw it last, which also keeps it on top of the motif.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - r, cy - r);
    cairo_line_to(cr, cx + r, cy + r);
    outline(cr, rgb(0x400808), r * 0.32);
    // The same line again, narrower: 0.32 r of dark under 0.22 r of red leaves a dark border of
    // 0.05 r on each side.
    cairo_move_to(cr, cx - r, cy - r);
    cairo_line_to(cr, cx + r, cy + r);
    outline(cr, rgb(0xF03030), r * 0.22);
}

// A power-up capsule lying across.
void capsule(cairo_t* cr, double cx, double cy, double r, Colour c)
{
    // The corner radius is half the height of 0.9 r, so the ends come out as full half circles.
    roundedRect(cr, cx - r, cy - r * 0.45, 2 * r, r * 0.9, r * 0.45);
    shadedFillOutlined(cr, cx, cy, r, c, darker(c, 0.55), 1.5);
    cairo_move_to(cr, cx, cy - r * 0.45);
    cairo_line_to(cr, cx, cy + r * 0.45);
    outline(cr, darker(c, 0.55), 1.5);
}

// A missile pointing up-right.
void missile(cairo_t* cr, double cx, double cy, double r)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The missile is drawn upright about the origin and turned here. With y growing downwards a
    // positive angle turns clockwise, so up becomes up-right.
    cairo_rotate(cr, PI / 4);
    // The flame comes before the body, whose lower end at 0.8 r then covers the upper part of the
    // glow centred at 1.1 r.
    glow(cr, 0, r * 1.1, r * 0.5, rgb(0xFFE080), rgb(0xFF6020, 0.5), 0.4);
    roundedRect(cr, -r * 0.2, -r * 0.9, r * 0.4, r * 1.7, r * 0.2);
    shadedFillOutlined(cr, 0, 0, r, rgb(0xD0D4DC), rgb(0x505860), 1.5);
    cairo_move_to(cr, -r * 0.2, -r * 0.55);
    cairo_line_to(cr, r * 0.2, -r * 0.55);
    outline(cr, rgb(0xE03030), r * 0.12);
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, side * r * 0.2, r * 0.45);
        cairo_line_to(cr, side * r * 0.5, r * 0.85);
        cairo_line_to(cr, side * r * 0.2, r * 0.75);
        cairo_close_path(cr);
        setColour(cr, rgb(0xE03030));
        cairo_fill(cr);
    }
    // Undoes the shift and the turn; without it the food drawn after the missile would be placed
    // in the missile's tilted coordinates.
    cairo_restore(cr);
}

// The digit one as a stroke.
void one(cairo_t* cr, double x, double y, double h, Colour c)
{
    // (x, y) is the middle of the stem and `h` its length. The round caps of the wider stroke add
    // 0.14 h at each end, so the digit stands about 1.28 h tall.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, x - h * 0.2, y - h * 0.3);
    cairo_line_to(cr, x, y - h * 0.5);
    cairo_line_to(cr, x, y + h * 0.5);
    outline(cr, darker(c, 0.7), h * 0.28);
    cairo_move_to(cr, x - h * 0.2, y - h * 0.3);
    cairo_line_to(cr, x, y - h * 0.5);
    cairo_line_to(cr, x, y + h * 0.5);
    outline(cr, c, h * 0.16);
}

} // namespace

void drawPicture(const Frame& f)
{
    cairo_t* cr = f.cr;
    // The 3 pixels keep the rim inside the frame, since half of a stroke falls outside its path. A
    // frame of 64 by 64 gives r = 29.
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 3;
    // The medallion.
    ellipse(cr, cx, cy, r, r);
    // The inner circle sits 0.3 r above the centre, so the light patch lies high on the disc as if
    // lit from above.
    cairo_pattern_t* disc = cairo_pattern_create_radial(cx, cy - r * 0.3, r * 0.1, cx, cy, r);
    addStop(disc, 0, rgb(0x243868));
    addStop(disc, 1, rgb(0x0A1228));
    cairo_set_source(cr, disc);
    // Keeps the circle as the current path, so that the rim below can follow it.
    cairo_fill_preserve(cr);
    // Drops only this function's reference; the context holds its own for as long as the pattern
    // is its source.
    cairo_pattern_destroy(disc);
    outline(cr, f.c2, 3.0);
    ellipse(cr, cx, cy, r - 4, r - 4);
    outline(cr, withAlpha(f.c1, 0.5), 1.0);

    // A square reaching m to each side has its corners at about 0.88 r, so a motif kept within it
    // stays on the medallion.
    const double m = r * 0.62; // the motif's size
    const Colour gold = rgb(0xFFD040), silver = rgb(0xD8DCE4), green = rgb(0x40D060), red = rgb(0xE03030);
    // The case numbers are the frame indices. Inserting a picture shifts those after it, and the
    // grouped cases 8 to 11 and 19 to 21 also test f.index inside, so those tests must move along
    // with their labels.
    switch (f.index) {
    case 0: // the hardest difficulty: a big gold star between two small ones
        star(cr, cx, cy + m * 0.1, m * 0.9, m * 0.38, 5, -PI / 2);
        shadedFillOutlined(cr, cx, cy, m, gold, darker(gold, 0.5), 2.0);
        for (double side : {-1.0, 1.0}) {
            star(cr, cx + side * m * 0.95, cy - m * 0.6, m * 0.3, m * 0.13, 5, -PI / 2);
            shadedFillOutlined(cr, cx + side * m, cy - m * 0.6, m * 0.3, gold, darker(gold, 0.5), 1.2);
        }
        break;
    case 1: // damage shown: a creature under a hit, its bar half red
        ellipse(cr, cx, cy + m * 0.25, m * 0.6, m * 0.5);
        shadedFillOutlined(cr, cx, cy + m * 0.25, m * 0.6, green, darker(green, 0.6), 1.5);
        eye(cr, cx - m * 0.22, cy + m * 0.15, m * 0.16, 0, 0, 1);
        eye(cr, cx + m * 0.22, cy + m * 0.15, m * 0.16, 0, 0, 1);
        star(cr, cx + m * 0.45, cy - m * 0.05, m * 0.35, m * 0.15, 7, 0.3);
        shadedFill(cr, cx + m * 0.45, cy - m * 0.05, m * 0.35, rgb(0xFF8020));
        roundedRect(cr, cx - m * 0.7, cy - m * 0.75, m * 1.4, m * 0.22, m * 0.08);
        setColour(cr, red);
        cairo_fill(cr);
        // Laid over the full red bar from the same left edge: 0.75 of 1.4 leaves a little under
        // half of the red showing on the right.
        roundedRect(cr, cx - m * 0.7, cy - m * 0.75, m * 0.75, m * 0.22, m * 0.08);
        setColour(cr, green);
        cairo_fill(cr);
        break;
    case 2: // points shown: a gold coin with a plus
        ellipse(cr, cx, cy, m * 0.8, m * 0.8);
        shadedFillOutlined(cr, cx, cy, m * 0.8, gold, darker(gold, 0.5), 2.0);
        cairo_move_to(cr, cx - m * 0.4, cy);
        cairo_line_to(cr, cx + m * 0.4, cy);
        // Moving without drawing starts a second line in the same path, so one stroke paints both
        // arms of the plus.
        cairo_move_to(cr, cx, cy - m * 0.4);
        cairo_line_to(cr, cx, cy + m * 0.4);
        outline(cr, darker(gold, 0.55), m * 0.2);
        break;
    case 3: // progress shown: a bar two thirds full
        for (int i = 0; i < 3; ++i) {
            roundedRect(cr, cx - m * 0.8, cy - m * 0.55 + i * m * 0.42, m * 1.6, m * 0.26, m * 0.1);
            setColour(cr, rgb(0x304060));
            cairo_fill(cr);
            // The fills shrink down the rows to 0.9, 0.65 and 0.4 of the track, while the colour
            // goes from green through an even mix to gold.
            roundedRect(cr, cx - m * 0.8, cy - m * 0.55 + i * m * 0.42, m * 1.6 * (0.9 - 0.25 * i), m * 0.26, m * 0.1);
            setColour(cr, mix(green, gold, i * 0.5));
            cairo_fill(cr);
        }
        break;
    case 4: // the fork weapon
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = -1; i <= 1; ++i) {
            cairo_move_to(cr, cx + i * m * 0.28, cy - m * 0.9);
            cairo_line_to(cr, cx + i * m * 0.28, cy - m * 0.2);
        }
        outline(cr, silver, m * 0.14);
        // Painted after the tines, which end at 0.2 m above the centre, so that it hides their
        // lower ends; the handle overlaps it in turn.
        roundedRect(cr, cx - m * 0.4, cy - m * 0.3, m * 0.8, m * 0.3, m * 0.15);
        shadedFill(cr, cx, cy - m * 0.15, m * 0.4, silver);
        roundedRect(cr, cx - m * 0.1, cy - m * 0.05, m * 0.2, m * 1.0, m * 0.1);
        shadedFillOutlined(cr, cx, cy + m * 0.4, m * 0.5, silver, rgb(0x606870), 1.2);
        break;
    case 5: // mine bombs
        for (int i = 0; i < 8; ++i) {
            const double a = i * PI / 4;
            // The spikes start at 0.5 m, inside the ball of 0.6 m painted over them, so no gap
            // shows where they meet.
            cairo_move_to(cr, cx + std::cos(a) * m * 0.5, cy + std::sin(a) * m * 0.5);
            cairo_line_to(cr, cx + std::cos(a) * m * 0.85, cy + std::sin(a) * m * 0.85);
        }
        outline(cr, rgb(0x808890), m * 0.12);
        ellipse(cr, cx, cy, m * 0.6, m * 0.6);
        shadedFillOutlined(cr, cx, cy, m * 0.6, rgb(0x505860), rgb(0x202428), 1.5);
        glow(cr, cx, cy, m * 0.3, rgb(0xFFA0A0), withAlpha(red, 0.8), 0.4);
        break;
    case 6: // the plasma rifle's shot
        glow(cr, cx - m * 0.3, cy + m * 0.3, m * 0.9, rgb(0xA060FF, 0.5), rgb(0x6020C0, 0.2), 0.5);
        glow(cr, cx + m * 0.15, cy - m * 0.15, m * 0.55, rgb(0xFFFFFF), rgb(0xC080FF, 0.8), 0.35);
        break;
    case 7: // the chaingun's barrels
        glow(cr, cx, cy - m * 0.85, m * 0.45, rgb(0xFFF0C0), rgb(0xFF9020, 0.6), 0.3);
        for (int i = -1; i <= 1; ++i) {
            roundedRect(cr, cx + i * m * 0.3 - m * 0.11, cy - m * 0.75, m * 0.22, m * 1.2, m * 0.06);
            shadedFillOutlined(cr, cx + i * m * 0.3, cy, m * 0.5, rgb(0x9098A8), rgb(0x303438), 1.2);
        }
        // Spans 0.2 m to 0.55 m below the centre and so covers the barrels' lower ends at 0.45 m.
        roundedRect(cr, cx - m * 0.55, cy + m * 0.2, m * 1.1, m * 0.35, m * 0.1);
        shadedFillOutlined(cr, cx, cy + m * 0.35, m * 0.6, rgb(0x606870), rgb(0x202428), 1.2);
        break;
    case 8:
    case 9:
    case 10:
    case 11: { // the extra docks: the ship with the new dock marked
        fighter(cr, cx, cy, m * 0.85, plainShip());
        // Even indices mark the left side and odd ones the right; 8 and 9 lie by the wings, 10 and
        // 11 at the rear. Index 10 gives side -1 and rear true, so the mark sits 0.45 m left of
        // and 0.85 m below the centre.
        const double side = (f.index == 8 || f.index == 10) ? -1.0 : 1.0;
        const bool rear = f.index >= 10;
        const double dx = cx + side * m * (rear ? 0.45 : 0.95), dy = cy + m * (rear ? 0.85 : 0.2);
        ellipse(cr, dx, dy, m * 0.22, m * 0.22);
        setColour(cr, withAlpha(gold, 0.35));
        cairo_fill_preserve(cr);
        outline(cr, gold, 2.5);
        break;
    }
    case 12: // satellites from the first wave
        fighter(cr, cx, cy + m * 0.2, m * 0.55, plainShip());
        for (int i = 0; i < 3; ++i) {
            // The middle satellite is straight ahead of the ship and the others 0.9 radians (about
            // 52 degrees) to either side, all 0.8 m from the ship's own centre, which is shifted
            // down by 0.2 m.
            const double a = -PI / 2 + (i - 1) * 0.9;
            const double sx = cx + std::cos(a) * m * 0.8, sy = cy + m * 0.2 + std::sin(a) * m * 0.8;
            ellipse(cr, sx, sy, m * 0.16, m * 0.16);
            shadedFillOutlined(cr, sx, sy, m * 0.16, rgb(0x60C0FF), rgb(0x204060), 1.2);
        }
        break;
    case 13: // weapons from the first wave
        capsule(cr, cx, cy - m * 0.5, m * 0.45, rgb(0xFF6040));
        // Half as long as its distance from its twin's centre, so the two lower capsules meet end
        // to end in the middle.
        capsule(cr, cx - m * 0.45, cy + m * 0.35, m * 0.45, rgb(0x40C0FF));
        capsule(cr, cx + m * 0.45, cy + m * 0.35, m * 0.45, rgb(0x60E060));
        break;
    case 14: { // underwear
        cairo_new_path(cr);
        cairo_move_to(cr, cx - m * 0.85, cy - m * 0.55);
        cairo_line_to(cr, cx + m * 0.85, cy - m * 0.55);
        cairo_line_to(cr, cx + m * 0.75, cy + m * 0.45);
        cairo_curve_to(cr, cx + m * 0.4, cy + m * 0.5, cx + m * 0.15, cy + m * 0.2, cx, cy + m * 0.05);
        cairo_curve_to(cr, cx - m * 0.15, cy + m * 0.2, cx - m * 0.4, cy + m * 0.5, cx - m * 0.75, cy + m * 0.45);
        cairo_close_path(cr);
        shadedFillOutlined(cr, cx, cy, m, rgb(0xF8F8FF), rgb(0x606070), 1.5);
        roundedRect(cr, cx - m * 0.85, cy - m * 0.6, m * 1.7, m * 0.2, m * 0.06);
        setColour(cr, rgb(0x4080E0));
        cairo_fill(cr);
        for (int i = 0; i < 3; ++i) {
            // i % 2 is 1 only for the middle heart, which hangs 0.2 m lower than its neighbours.
            heart(cr, cx + (i - 1) * m * 0.45, cy - m * 0.15 + (i % 2) * m * 0.2, m * 0.13);
            setColour(cr, red);
            cairo_fill(cr);
        }
        break;
    }
    case 15: // the destruction gauge
        // An arc is joined by a line to any current point, so the path is cleared first. From PI
        // to 2 PI it passes over the top, as angles run clockwise here.
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy + m * 0.35, m * 0.85, PI, 2 * PI);
        cairo_set_line_width(cr, m * 0.22);
        {
            // The braces end this variable's scope before the next case label; C++ does not allow
            // a jump to a label past an initialised variable still in scope.
            cairo_pattern_t* scale = cairo_pattern_create_linear(cx - m, 0, cx + m, 0);
            addStop(scale, 0, green);
            addStop(scale, 0.5, gold);
            addStop(scale, 1, red);
            cairo_set_source(cr, scale);
            cairo_stroke(cr);
            cairo_pattern_destroy(scale);
        }
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, cx, cy + m * 0.35);
        // The tip is about 0.78 m from the hub and just enters the band, whose inner edge is at
        // 0.74 m. It stands three quarters along the gradient, between gold and red.
        cairo_line_to(cr, cx + m * 0.5, cy - m * 0.25);
        outline(cr, silver, m * 0.1);
        ellipse(cr, cx, cy + m * 0.35, m * 0.12, m * 0.12);
        setColour(cr, silver);
        cairo_fill(cr);
        break;
    case 16: // the rare paint jobs: black, white and gold
        fighter(cr, cx, cy, m, {rgb(0x202024), rgb(0x303036), rgb(0x18181C), rgb(0xC02020)});
        break;
    case 17:
        fighter(cr, cx, cy, m, {rgb(0xF4F4F8), rgb(0xE0E0E8), rgb(0xFFFFFF), rgb(0x60C0FF)});
        break;
    case 18:
        fighter(cr, cx, cy, m, {gold, rgb(0xE0A820), rgb(0xFFE070), rgb(0x60C0FF)});
        break;
    case 19:
    case 20:
    case 21: { // a part painted: fuselage, pods or tail wing
        ShipPaint paint = plainShip();
        const Colour chosen = f.index == 19 ? rgb(0xE04040) : f.index == 20 ? rgb(0x40B0F0) : rgb(0x50D050);
        (f.index == 19 ? paint.hull : f.index == 20 ? paint.pods : paint.wing) = chosen;
        fighter(cr, cx, cy, m, paint);
        break;
    }
    case 22: // the paint's intensity: three swatches from faint to full
        fighter(cr, cx, cy - m * 0.2, m * 0.6, plainShip());
        for (int i = 0; i < 3; ++i) {
            roundedRect(cr, cx + (i - 1) * m * 0.6 - m * 0.22, cy + m * 0.55, m * 0.44, m * 0.36, m * 0.08);
            // The shares of red are 0.3, 0.65 and 1, so the last swatch is the pure colour.
            setColour(cr, mix(rgb(0x808890), rgb(0xE04040), 0.3 + 0.35 * i));
            cairo_fill_preserve(cr);
            outline(cr, rgb(0x202428), 1.0);
        }
        break;
    case 23: // shininess: the ship with a glint
        fighter(cr, cx, cy, m, plainShip());
        // An inner radius a fifth of the outer one makes the four points thin enough to read as a
        // sparkle.
        star(cr, cx + m * 0.45, cy - m * 0.5, m * 0.4, m * 0.08, 4, 0);
        setColour(cr, rgb(0xFFFFFF));
        cairo_fill(cr);
        break;
    case 24: // one life
        heart(cr, cx, cy, m * 0.8);
        shadedFillOutlined(cr, cx, cy, m * 0.8, red, darker(red, 0.6), 2.0);
        one(cr, cx, cy - m * 0.05, m * 0.7, rgb(0xFFFFFF));
        break;
    case 25: // no extra lives
        heart(cr, cx, cy, m * 0.8);
        shadedFillOutlined(cr, cx, cy, m * 0.8, red, darker(red, 0.6), 2.0);
        crossOut(cr, cx, cy, m * 0.75);
        break;
    case 26: // missiles cost twice the food
        missile(cr, cx - m * 0.2, cy + m * 0.1, m * 0.7);
        for (int i = 0; i < 2; ++i) {
            ellipse(cr, cx + m * 0.55, cy - m * 0.55 + i * m * 0.45, m * 0.17, m * 0.17);
            shadedFillOutlined(cr, cx + m * 0.55, cy - m * 0.55 + i * m * 0.45, m * 0.17, green, darker(green, 0.6),
                               1.0);
        }
        break;
    case 27: // no power-ups
        capsule(cr, cx, cy, m * 0.7, rgb(0xFF6040));
        crossOut(cr, cx, cy, m * 0.75);
        break;
    // An index without a picture of its own still gets a visible motif, a plain star in the
    // frame's first colour.
    default:
        star(cr, cx, cy, m * 0.6, m * 0.25, 5, -PI / 2);
        shadedFill(cr, cx, cy, m * 0.6, f.c1);
        break;
    }
}
