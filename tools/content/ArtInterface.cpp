// The interface: nine-patch frames whose middle rows and columns are uniform (so they stretch
// cleanly), bars, the HUD pieces, editor and debug icons, medals, language flags and the logos.
#include "Families.h"

#include <algorithm>
#include <cmath>

using namespace art;

namespace
{

// A bevelled frame filling the box: rim, inner fill, and a highlight for frame 1. Colours
// change only across the rim, so stretching the middle keeps it clean. A see-through fill lets
// the backdrop show a little; text on an opaque one reads the same over any backdrop.
void frameBox(cairo_t* cr, double w, double h, double radius, double rim, Colour fill, Colour edge, bool highlight,
              double fillAlpha = 0.92)
{
    roundedRect(cr, 1, 1, w - 2, h - 2, radius);
    setColour(cr, highlight ? lighter(edge, 0.3) : edge);
    cairo_fill(cr);
    roundedRect(cr, 1 + rim, 1 + rim, w - 2 - 2 * rim, h - 2 - 2 * rim, std::max(1.0, radius - rim));
    setColour(cr, highlight ? lighter(fill, 0.25) : withAlpha(fill, fillAlpha));
    cairo_fill(cr);
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, radius);
    setColour(cr, withAlpha(lighter(edge, 0.6), 0.8));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void text(cairo_t* cr, const char* s, double x, double y, double size, Colour c, bool centred = true)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    cairo_move_to(cr, centred ? x - e.width / 2 - e.x_bearing : x, y - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, s);
    setColour(cr, c);
}

} // namespace

void drawGui(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h;
    const std::string& v = f.variant;
    const bool hi = f.index == 1;
    if (v == "minimal") {
        // The tool-style frames: 0 inactive (dim), 1 normal, 2 focused (bright). Square edges
        // MINIMAL_BORDER texels wide inside the nine-patch corners, a flat fill, so they stretch to
        // any row without seams.
        static constexpr double MINIMAL_BORDER = 3;
        static const double EDGE_LEVEL[] = {0.45, 0.8, 1.0};
        static const double FILL_LEVEL[] = {0.12, 0.2, 0.32};
        static const double FILL_ALPHA[] = {0.55, 0.8, 0.9};
        const int k = std::clamp(f.index, 0, 2);
        const Colour edge = mix(rgb(0x000000), f.c2, EDGE_LEVEL[k]);
        cairo_rectangle(cr, 0, 0, w, h);
        setColour(cr, mix(edge, rgb(0x000000), 0.25));
        cairo_fill(cr);
        cairo_rectangle(cr, 1, 1, w - 2, h - 2);
        setColour(cr, edge);
        cairo_fill(cr);
        // A shadow line just inside the edge, still within the corners, sets the edge off.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, MINIMAL_BORDER, MINIMAL_BORDER, w - 2 * MINIMAL_BORDER, h - 2 * MINIMAL_BORDER);
        setColour(cr, withAlpha(mix(rgb(0x000000), f.c1, FILL_LEVEL[k] * 0.5), 1.0));
        cairo_fill(cr);
        cairo_rectangle(cr, MINIMAL_BORDER + 1, MINIMAL_BORDER + 1, w - 2 * MINIMAL_BORDER - 2,
                        h - 2 * MINIMAL_BORDER - 2);
        setColour(cr, withAlpha(mix(rgb(0x000000), f.c1, FILL_LEVEL[k]), FILL_ALPHA[k]));
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        return;
    }
    if (v == "button" || v == "editbox" || v == "panel" || v == "swatch" || v == "scoreboard") {
        const double radius = v == "swatch" ? 6 : std::min(h * 0.45, 20.0);
        const double rim = 4;
        Colour fill = f.c1, edge = f.c2;
        if (v == "panel" && f.index == 2) fill = darker(f.c1, 0.4), edge = darker(f.c2, 0.3);
        if (v == "editbox") fill = darker(f.c1, 0.3);
        // The panel's frame 1 is a card for texts in the captions' blue: as dark inside as the
        // plain panel, set apart by a brighter rim.
        const bool card = v == "panel" && f.index == 1;
        if (card) edge = lighter(f.c2, 0.3);
        // A button's caption lies on its middle: an opaque fill, and a gloss that ends above it. The
        // scoreboard is stretched to its rows, its title on the top one: it has no gloss.
        const bool button = v == "button";
        const bool lit = hi && !card;
        frameBox(cr, w, h, radius, rim, fill, lit && v != "panel" ? lighter(edge, 0.2) : edge, lit,
                 button ? 1.0 : 0.92);
        if (button) { // a glossy band along the top, uniform along x
            const double bottom = h * 0.3;
            cairo_pattern_t* p = cairo_pattern_create_linear(0, rim, 0, bottom);
            addStop(p, 0, rgb(0xFFFFFF, 0.25));
            addStop(p, 1, rgb(0xFFFFFF, 0.0));
            cairo_save(cr);
            roundedRect(cr, 1 + rim, 1 + rim, w - 2 - 2 * rim, h - 2 - 2 * rim, std::max(1.0, radius - rim));
            cairo_clip(cr);
            cairo_rectangle(cr, 1 + rim, 1 + rim, w - 2 - 2 * rim, bottom - 1 - rim);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_restore(cr);
            cairo_pattern_destroy(p);
        }
        return;
    }
    if (v == "speech") {
        roundedRect(cr, 2, 2, w - 4, h * 0.72, 18);
        cairo_move_to(cr, w * 0.25, h * 0.7);
        cairo_line_to(cr, w * 0.18, h - 2);
        cairo_line_to(cr, w * 0.42, h * 0.7);
        setColour(cr, f.c1);
        cairo_fill_preserve(cr);
        outline(cr, f.c2, 2.5);
        return;
    }
    if (v == "hbar" || v == "vbar" || v == "heat") {
        // Frame 0 the trough, later frames the fill (the heat gauge: one fill per heat level).
        const bool fillFrame = v == "heat" || f.index >= 1;
        const Colour c = v == "heat" ? mix(f.c1, f.c2, f.t()) : f.c2;
        roundedRect(cr, 1, 1, w - 2, h - 2, std::min(w, h) * 0.35);
        if (!fillFrame) {
            setColour(cr, withAlpha(f.c1, 0.9));
            cairo_fill_preserve(cr);
            outline(cr, lighter(f.c1, 0.5), 1.5);
            return;
        }
        cairo_pattern_t* p =
            v == "vbar" ? cairo_pattern_create_linear(0, 0, w, 0) : cairo_pattern_create_linear(0, 0, 0, h);
        addStop(p, 0, lighter(c, 0.5));
        addStop(p, 0.5, c);
        addStop(p, 1, darker(c, 0.4));
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        return;
    }
    if (v == "dock") { // a docking bay outline: frame 0 free, frame 1 chosen
        const Colour c = hi ? f.c2 : f.c1;
        cairo_set_line_width(cr, 3);
        cairo_set_dash(cr, (const double[]){8, 5}, 2, f.index * 3);
        cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2 - 4, 0, 2 * PI);
        setColour(cr, c);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        glow(cr, w / 2, h / 2, std::min(w, h) * 0.3, withAlpha(c, 0.5), withAlpha(c, 0.15), 0.5);
        return;
    }
    if (v == "dashed") {
        for (double x = 0; x < w; x += 16) {
            roundedRect(cr, x + 2, h * 0.3, 10, h * 0.4, 2);
            setColour(cr, f.c1);
            cairo_fill(cr);
        }
        return;
    }
    if (v == "touch") { // touch buttons: a round pad, arrows, fire, missile, special
        const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 3;
        ellipse(cr, cx, cy, r, r);
        setColour(cr, withAlpha(f.c2, 0.35));
        cairo_fill_preserve(cr);
        outline(cr, withAlpha(f.c1, 0.8), 2.5);
        cairo_new_path(cr);
        if (f.index <= 1) {
            for (int i = 0; i < 4; ++i) {
                const double a = i * PI / 2;
                cairo_move_to(cr, cx + std::cos(a) * r * 0.75, cy + std::sin(a) * r * 0.75);
                cairo_line_to(cr, cx + std::cos(a + 0.3) * r * 0.45, cy + std::sin(a + 0.3) * r * 0.45);
                cairo_line_to(cr, cx + std::cos(a - 0.3) * r * 0.45, cy + std::sin(a - 0.3) * r * 0.45);
                cairo_close_path(cr);
            }
        } else {
            star(cr, cx, cy, r * 0.6, r * 0.25, 3 + f.index, -PI / 2);
        }
        setColour(cr, f.c1);
        cairo_fill(cr);
        return;
    }
    frameBox(cr, w, h, 6, 3, f.c1, f.c2, hi);
}

// The counter corner's icons, left of the numbers: lives (a ship), missiles (a rocket), the
// weapon's power (a bolt) and food (an apple), each in its own colour so they tell apart at a glance.
void hudCounterIcon(cairo_t* cr, int kind, double cx, double cy, double r)
{
    cairo_new_path(cr);
    switch (kind) {
    case 0:
        cairo_move_to(cr, cx, cy - r), cairo_line_to(cr, cx + r * 0.8, cy + r);
        cairo_line_to(cr, cx, cy + r * 0.5), cairo_line_to(cr, cx - r * 0.8, cy + r);
        cairo_close_path(cr);
        setColour(cr, rgb(0xFF6060));
        break;
    case 1:
        roundedRect(cr, cx - r * 0.3, cy - r, r * 0.6, r * 1.6, r * 0.3);
        cairo_move_to(cr, cx - r * 0.3, cy + r * 0.2), cairo_line_to(cr, cx - r * 0.7, cy + r);
        cairo_line_to(cr, cx + r * 0.7, cy + r), cairo_line_to(cr, cx + r * 0.3, cy + r * 0.2);
        cairo_close_path(cr);
        setColour(cr, rgb(0xFFA030));
        break;
    case 2:
        cairo_move_to(cr, cx + r * 0.3, cy - r), cairo_line_to(cr, cx - r * 0.6, cy + r * 0.15);
        cairo_line_to(cr, cx - r * 0.05, cy + r * 0.15), cairo_line_to(cr, cx - r * 0.3, cy + r);
        cairo_line_to(cr, cx + r * 0.6, cy - r * 0.15), cairo_line_to(cr, cx + r * 0.05, cy - r * 0.15);
        cairo_close_path(cr);
        setColour(cr, rgb(0xFFE040));
        break;
    default:
        ellipse(cr, cx, cy + r * 0.15, r * 0.85, r * 0.8);
        setColour(cr, rgb(0x60E060));
        cairo_fill(cr);
        ellipse(cr, cx + r * 0.3, cy - r * 0.75, r * 0.35, r * 0.18);
        setColour(cr, rgb(0x208020));
        break;
    }
    cairo_fill_preserve(cr);
    outline(cr, rgb(0x000000, 0.6), 1.5);
}

void drawHud(const Frame& f)
{
    // Five pieces, two pixels to a screen unit: 0 the score corner hanging from the top edge (the
    // score's well from the screen edge to 177 units in, wide enough for 999,999,999, and the heat
    // gauge's slot 182 to 317 units in), 1 and 2 the counter corners on the bottom edge (1 from the
    // left edge, 2 to the right one; each reaches 66 units beyond the screen and carries the four
    // counters' icons), 3 the bonus tag (its square end at the screen edge, room for a caption and
    // its points side by side), 4 the progress gauge's plate on the bottom edge (the bar's slot on
    // the left, the percentage's well on the right).
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h;
    cairo_new_path(cr);
    switch (f.index) {
    case 0:
        cairo_move_to(cr, 1, 1), cairo_line_to(cr, w - 1, 1), cairo_line_to(cr, w - h * 0.6, h - 1);
        cairo_line_to(cr, 1, h - 1);
        break;
    case 1:
        cairo_move_to(cr, 1, h - 1), cairo_line_to(cr, 1, 1), cairo_line_to(cr, w - h * 0.8, 1);
        cairo_line_to(cr, w - 1, h - 1);
        break;
    case 2:
        cairo_move_to(cr, 1, h - 1), cairo_line_to(cr, h * 0.8, 1), cairo_line_to(cr, w - 1, 1);
        cairo_line_to(cr, w - 1, h - 1);
        break;
    case 3: {
        const double r = h * 0.3;
        cairo_move_to(cr, 0, h * 0.2), cairo_line_to(cr, w - 1 - r, h * 0.2);
        cairo_arc(cr, w - 1 - r, h * 0.5, r, -PI / 2, PI / 2);
        cairo_line_to(cr, 0, h * 0.8);
        break;
    }
    default:
        cairo_move_to(cr, 1, h - 1), cairo_line_to(cr, h * 0.8, 1), cairo_line_to(cr, w - h * 0.8, 1);
        cairo_line_to(cr, w - 1, h - 1);
    }
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    addStop(p, 0, withAlpha(lighter(f.c1, 0.3), 0.85));
    addStop(p, 1, withAlpha(darker(f.c1, 0.4), 0.85));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    outline(cr, f.c2, 2);
    switch (f.index) {
    case 0: // the score's well and the heat gauge's slot, both centred 16 units below the top
        roundedRect(cr, 6, 10, 348, 44, 10);
        setColour(cr, withAlpha(darker(f.c1, 0.7), 0.8));
        cairo_fill(cr);
        roundedRect(cr, 364, 18, 270, 28, 8);
        setColour(cr, withAlpha(darker(f.c1, 0.8), 0.9));
        cairo_fill_preserve(cr);
        outline(cr, withAlpha(f.c2, 0.6), 1.5);
        break;
    case 1:
    case 2: { // the icons stand 12 units before each number, 14 units above the bottom edge
        const double first = f.index == 1 ? 160.0 : w - 432.0;
        for (int i = 0; i < 4; ++i)
            hudCounterIcon(cr, i, first + 80.0 * i, h - 28.0, 11.0);
        break;
    }
    case 3: // indicator lights at the round end, past the end of the points
        for (int i = 0; i < 3; ++i) {
            ellipse(cr, w - 26 + 8 * i, h * 0.5, 3, 3);
            setColour(cr, withAlpha(f.c2, 0.5 + 0.2 * i));
            cairo_fill(cr);
        }
        break;
    default: // the bar's slot and the percentage's well, both centred 14 units above the bottom
        roundedRect(cr, 20, h - 46, 264, 36, 8);
        setColour(cr, withAlpha(darker(f.c1, 0.8), 0.9));
        cairo_fill_preserve(cr);
        outline(cr, withAlpha(f.c2, 0.6), 1.5);
        roundedRect(cr, 292, h - 50, w - 312, 44, 10);
        setColour(cr, withAlpha(darker(f.c1, 0.7), 0.9));
        cairo_fill(cr);
    }
}

void drawIcon(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
    const std::string& v = f.variant;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (v == "medal") {
        // Five medals in three grades each (bronze, silver, gold by difficulty), then spares.
        static const uint32_t grade[3] = {0xC07838, 0xC8D0D8, 0xFFD040};
        static const uint32_t ribbon[8] = {0xD02030, 0x2050D0, 0x20A040, 0x8030C0,
                                           0xE08020, 0x20B0C0, 0xE040A0, 0x606060};
        const Colour metal = rgb(grade[f.index % 3]);
        const Colour band = rgb(ribbon[(f.index / 3) % 8]);
        cairo_move_to(cr, cx - r * 0.45, 1);
        cairo_line_to(cr, cx + r * 0.45, 1);
        cairo_line_to(cr, cx + r * 0.2, cy);
        cairo_line_to(cr, cx - r * 0.2, cy);
        cairo_close_path(cr);
        setColour(cr, band);
        cairo_fill(cr);
        const int points = 5 + (f.index / 3) % 4;
        star(cr, cx, cy + r * 0.25, r * 0.7, r * 0.5, points * 2, -PI / 2);
        shadedFillOutlined(cr, cx, cy + r * 0.25, r * 0.7, metal, darker(metal, 0.5), 1.5);
        ellipse(cr, cx, cy + r * 0.25, r * 0.35, r * 0.35);
        shadedFill(cr, cx, cy + r * 0.25, r * 0.35, lighter(metal, 0.2));
        return;
    }
    if (v == "editor" || v == "symbols") {
        // A set of distinct pictograms: the frame number picks the shape and its turn.
        const int shape = f.index % 9;
        const Colour c = mix(f.c1, rgb(0xFFFFFF), (f.index / 9) * 0.3);
        roundedRect(cr, 1, 1, w - 2, h - 2, 4);
        setColour(cr, rgb(0x202838, 0.85));
        cairo_fill(cr);
        cairo_set_line_width(cr, 2);
        setColour(cr, c);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, (f.index / 9) * PI / 4);
        switch (shape) {
        case 0:
            cairo_arc(cr, 0, 0, r * 0.6, 0, 2 * PI), cairo_stroke(cr);
            break;
        case 1:
            cairo_rectangle(cr, -r * 0.5, -r * 0.5, r, r), cairo_stroke(cr);
            break;
        case 2:
            star(cr, 0, 0, r * 0.7, r * 0.3, 5, -PI / 2), cairo_fill(cr);
            break;
        case 3:
            cairo_move_to(cr, -r * 0.6, 0), cairo_line_to(cr, r * 0.6, 0), cairo_move_to(cr, r * 0.3, -r * 0.3),
                cairo_line_to(cr, r * 0.6, 0), cairo_line_to(cr, r * 0.3, r * 0.3), cairo_stroke(cr);
            break;
        case 4:
            cairo_move_to(cr, -r * 0.6, r * 0.5), cairo_curve_to(cr, -r * 0.2, -r, r * 0.2, r, r * 0.6, -r * 0.5),
                cairo_stroke(cr);
            break;
        case 5:
            for (int i = 0; i < 3; ++i)
                ellipse(cr, (i - 1) * r * 0.45, 0, r * 0.15, r * 0.15);
            cairo_fill(cr);
            break;
        case 6:
            cairo_move_to(cr, 0, -r * 0.6), cairo_line_to(cr, r * 0.6, r * 0.5), cairo_line_to(cr, -r * 0.6, r * 0.5),
                cairo_close_path(cr), cairo_stroke(cr);
            break;
        case 7:
            cairo_move_to(cr, -r * 0.5, -r * 0.5), cairo_line_to(cr, r * 0.5, r * 0.5),
                cairo_move_to(cr, r * 0.5, -r * 0.5), cairo_line_to(cr, -r * 0.5, r * 0.5), cairo_stroke(cr);
            break;
        default:
            for (int i = 0; i < 6; ++i)
                cairo_move_to(cr, 0, 0),
                    cairo_line_to(cr, std::cos(i * PI / 3) * r * 0.6, std::sin(i * PI / 3) * r * 0.6);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        return;
    }
    if (v == "marker") {
        cairo_move_to(cr, cx, h - 2);
        cairo_curve_to(cr, cx - r, cy, cx - r * 0.8, 2, cx, 2);
        cairo_curve_to(cr, cx + r * 0.8, 2, cx + r, cy, cx, h - 2);
        shadedFill(cr, cx, cy, r, f.c1);
        ellipse(cr, cx, cy * 0.7, r * 0.25, r * 0.25);
        setColour(cr, rgb(0x404040));
        cairo_fill(cr);
        return;
    }
    // Line icons: debug circle and group, the editor's ring and cross, the network predictor
    // and the crosshair. White-ish so the game can tint them.
    cairo_set_line_width(cr, std::max(1.5, r * 0.08));
    setColour(cr, f.c1);
    if (v == "circle" || v == "ring") {
        cairo_arc(cr, cx, cy, r, 0, 2 * PI);
        cairo_stroke(cr);
        if (v == "circle") cairo_move_to(cr, cx, cy), cairo_line_to(cr, cx + r, cy), cairo_stroke(cr);
    } else if (v == "group") {
        for (int i = 0; i < 3; ++i)
            cairo_new_sub_path(cr),
                cairo_arc(cr, cx + (i - 1) * r * 0.45, cy + (i == 1 ? -r * 0.3 : r * 0.2), r * 0.4, 0, 2 * PI);
        cairo_stroke(cr);
    } else if (v == "cross") {
        cairo_move_to(cr, 3, 3), cairo_line_to(cr, w - 3, h - 3), cairo_move_to(cr, w - 3, 3),
            cairo_line_to(cr, 3, h - 3);
        cairo_stroke(cr);
    } else if (v == "predictor") {
        cairo_move_to(cr, 3, cy), cairo_line_to(cr, w - 6, cy), cairo_stroke(cr);
        cairo_move_to(cr, w - 2, cy), cairo_line_to(cr, w - 10, cy - 6), cairo_line_to(cr, w - 10, cy + 6),
            cairo_close_path(cr);
        cairo_fill(cr);
    } else {
        cairo_arc(cr, cx, cy, r * 0.7, 0, 2 * PI);
        cairo_stroke(cr);
        for (int i = 0; i < 4; ++i) {
            const double a = i * PI / 2;
            cairo_move_to(cr, cx + std::cos(a) * r * 0.35, cy + std::sin(a) * r * 0.35);
            cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
        }
        cairo_stroke(cr);
    }
}

void drawFlags(const Frame& f)
{
    // Thirteen made-up flags, one per language, each followed by its overlay (a glossy frame that
    // highlights the chosen flag). Each flag has its own colours and layout.
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h;
    const int flag = f.index / 2;
    if (f.index % 2 == 1) {
        roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 5);
        setColour(cr, rgb(0xFFE060));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        addStop(p, 0, rgb(0xFFFFFF, 0.45));
        addStop(p, 0.5, rgb(0xFFFFFF, 0.0));
        roundedRect(cr, 3, 3, w - 6, h * 0.5, 4);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        return;
    }
    static const uint32_t palette[13][3] = {
        {0x1F3A93, 0xFFFFFF, 0xD0202A}, {0x2050C0, 0xFFFFFF, 0xE03030}, {0x202020, 0xD02020, 0xF0C020},
        {0x20A050, 0xFFFFFF, 0xD03030}, {0xC02020, 0xF0C020, 0xC02020}, {0xFFFFFF, 0x2050C0, 0xD02020},
        {0xFFFFFF, 0x2060D0, 0x2060D0}, {0x2070D0, 0xFFFFFF, 0x2070D0}, {0xFFFFFF, 0xD02040, 0xD02040},
        {0x2040A0, 0xF0D020, 0xC02030}, {0x208040, 0xF0C020, 0xD02020}, {0xFFFFFF, 0xD02030, 0xFFFFFF},
        {0xFFFFFF, 0x2050B0, 0xD02030}};
    const uint32_t* c = palette[flag % 13];
    cairo_save(cr);
    roundedRect(cr, 3, 4, w - 6, h - 8, 3);
    cairo_clip(cr);
    const double x0 = 3, y0 = 4, fw = w - 6, fh = h - 8;
    switch (flag % 4) {
    case 0: // three horizontal bands
        for (int i = 0; i < 3; ++i)
            cairo_rectangle(cr, x0, y0 + fh * i / 3, fw, fh / 3 + 1), setColour(cr, rgb(c[i])), cairo_fill(cr);
        break;
    case 1: // three vertical bands
        for (int i = 0; i < 3; ++i)
            cairo_rectangle(cr, x0 + fw * i / 3, y0, fw / 3 + 1, fh), setColour(cr, rgb(c[i])), cairo_fill(cr);
        break;
    case 2: // a cross
        cairo_rectangle(cr, x0, y0, fw, fh), setColour(cr, rgb(c[0])), cairo_fill(cr);
        cairo_rectangle(cr, x0 + fw * 0.3, y0, fw * 0.14, fh), cairo_rectangle(cr, x0, y0 + fh * 0.43, fw, fh * 0.14);
        setColour(cr, rgb(c[1])), cairo_fill(cr);
        break;
    default: // a disc or star on a field
        cairo_rectangle(cr, x0, y0, fw, fh), setColour(cr, rgb(c[0])), cairo_fill(cr);
        star(cr, x0 + fw / 2, y0 + fh / 2, fh * 0.35, fh * 0.15, 4 + flag % 5, -PI / 2);
        setColour(cr, rgb(c[1])), cairo_fill(cr);
    }
    // A small emblem in the corner so that flags sharing a layout still differ.
    ellipse(cr, x0 + 8 + (flag % 3) * 3, y0 + 8, 4, 4);
    setColour(cr, rgb(c[(flag + 1) % 3] ^ 0x404040));
    cairo_fill(cr);
    cairo_restore(cr);
    roundedRect(cr, 3, 4, w - 6, h - 8, 3);
    outline(cr, rgb(0x202020, 0.8), 1);
}

void drawLogo(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h;
    if (f.variant == "maker") {
        // The maker's emblem: a faceted gem over the name.
        star(cr, w / 2, h * 0.38, h * 0.3, h * 0.16, 6, -PI / 2);
        shadedFillOutlined(cr, w / 2, h * 0.38, h * 0.3, f.c2, f.c1, 3);
        text(cr, "VELMORAN", w / 2, h * 0.82, h * 0.16, f.c1);
        cairo_fill(cr);
        return;
    }
    // The game's title: big letters with a gradient, an outline and a swoosh behind them.
    cairo_move_to(cr, w * 0.05, h * 0.75);
    cairo_curve_to(cr, w * 0.3, h * 0.1, w * 0.7, h * 0.95, w * 0.95, h * 0.25);
    cairo_set_line_width(cr, h * 0.08);
    setColour(cr, withAlpha(f.c2, 0.7));
    cairo_stroke(cr);
    text(cr, "KZ5", w / 2, h * 0.5, h * 0.6, f.c1);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, h * 0.2, 0, h * 0.8);
    addStop(p, 0, lighter(f.c1, 0.6));
    addStop(p, 0.5, f.c1);
    addStop(p, 1, f.c2);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    outline(cr, rgb(0x101020), 4);
}
