// Symbol pictures in unit coordinates (0 to 1 across and down the box), rendered with Cairo into
// an 8-bit alpha surface.
#include "Icons.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fontsheets
{

namespace
{

using Drawing = std::function<void(cairo_t*)>;

// Each call makes its own surface and context, so a drawing may leave its transform, line cap or
// fill rule changed without affecting the next picture. The scale set before `draw` applies to
// line widths too: at size 20 a width of 0.1 is 2 texels.
Coverage render(int size, const Drawing& draw)
{
    Coverage out(size, size);
    // Returning here keeps the row copy below from indexing an empty vector.
    if (size <= 0) return out;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size, size);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    draw(cr);
    // Cairo must finish pending drawing before its pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo may pad its rows, while Coverage rows are packed, so each row is copied on its own.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size; ++y)
        std::memcpy(&out.alpha[size_t(y) * size_t(size)], data + ptrdiff_t(y) * stride, size_t(size));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

IconPainter painter(Drawing draw)
{
    // The drawing is captured by value because the painter is called after the function that built
    // it has returned.
    return [draw](int size) { return render(size, draw); };
}

// Filling clears the path, so a drawing can call this repeatedly without shapes joining up.
void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points)
{
    bool first = true;
    for (auto [x, y] : points) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Strokes an open path. Under the round caps `render` sets, each end reaches half the width past
// its point, so end points need that much room inside the box.
void line(cairo_t* cr, double width, std::initializer_list<std::pair<double, double>> points)
{
    bool first = true;
    for (auto [x, y] : points) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// An arrow along the direction (dx, dy) through the middle of the box.
Drawing arrow(double dx, double dy)
{
    return [dx, dy](cairo_t* cr) {
        // Moving the origin to the centre first makes the rotation turn about the middle. As y
        // runs down, (0, -1) gives -90 degrees and points up.
        cairo_translate(cr, 0.5, 0.5);
        cairo_rotate(cr, std::atan2(dy, dx));
        // The shaft's round cap ends at 0.1 + 0.08 = 0.18, inside the head that starts at 0.02, so
        // no gap shows.
        line(cr, 0.16, {{-0.38, 0.0}, {0.1, 0.0}});
        polygon(cr, {{0.44, 0.0}, {0.02, -0.34}, {0.02, 0.34}});
    };
}

Drawing triangle(bool bRight)
{
    return [bRight](cairo_t* cr) {
        if (bRight)
            polygon(cr, {{0.8, 0.5}, {0.25, 0.15}, {0.25, 0.85}});
        else
            polygon(cr, {{0.2, 0.5}, {0.75, 0.15}, {0.75, 0.85}});
    };
}

Drawing ringed(bool bRight)
{
    return [bRight](cairo_t* cr) {
        // The ring's outer edge lies at 0.42 + 0.05 = 0.47 from the centre, which leaves 0.03 to
        // the box's edge.
        cairo_arc(cr, 0.5, 0.5, 0.42, 0, 2 * M_PI);
        cairo_set_line_width(cr, 0.1);
        cairo_stroke(cr);
        if (bRight)
            polygon(cr, {{0.74, 0.5}, {0.38, 0.27}, {0.38, 0.73}});
        else
            polygon(cr, {{0.26, 0.5}, {0.62, 0.27}, {0.62, 0.73}});
    };
}

Drawing padlock(bool bClosed)
{
    return [bClosed](cairo_t* cr) {
        cairo_rectangle(cr, 0.14, 0.46, 0.72, 0.5);
        cairo_fill(cr);
        // The shackle: over the body when closed, swung up and aside when open.
        const double x = bClosed ? 0.5 : 0.64, y = bClosed ? 0.44 : 0.34;
        cairo_new_sub_path(cr);
        // With y running down, the angles from pi to 2 pi trace the upper half of the circle.
        cairo_arc(cr, x, y, 0.22, M_PI, 2 * M_PI);
        cairo_set_line_width(cr, 0.11);
        // Flat ends also apply to both legs below. Open, the left leg stops at 0.4, clear of the
        // body's top at 0.46; a round cap would reach 0.455 and nearly close that gap.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_stroke(cr);
        line(cr, 0.11, {{x - 0.22, y}, {x - 0.22, bClosed ? 0.5 : 0.4}});
        line(cr, 0.11, {{x + 0.22, y}, {x + 0.22, 0.5}});
    };
}

// Ten corners 36 degrees apart, alternating between tips and notches and starting at the top. The
// centre sits at 0.54 because the lower tips reach down less than the top one reaches up: the star
// spans about 0.06 to 0.93.
void star(cairo_t* cr)
{
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 ? 0.2 : 0.48;
        const double x = 0.5 + radius * std::cos(angle), y = 0.54 + radius * std::sin(angle);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void key(cairo_t* cr)
{
    cairo_arc(cr, 0.27, 0.5, 0.2, 0, 2 * M_PI);
    cairo_arc_negative(cr, 0.27, 0.5, 0.09, 2 * M_PI, 0);
    // Even-odd leaves the inner circle empty as the key's hole. The rule stays in force for the
    // next fill, where overlaps would cancel out, so the teeth start at 0.56, exactly where the
    // shaft ends.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    // The shaft begins inside the ring's edge at 0.47; it is solid there only because the ring was
    // filled separately.
    cairo_rectangle(cr, 0.44, 0.44, 0.52, 0.12);
    cairo_rectangle(cr, 0.72, 0.56, 0.08, 0.16);
    cairo_rectangle(cr, 0.86, 0.56, 0.08, 0.22);
    cairo_fill(cr);
}

void ship(cairo_t* cr)
{
    polygon(cr, {{0.95, 0.5}, {0.35, 0.28}, {0.08, 0.08}, {0.2, 0.5}, {0.08, 0.92}, {0.35, 0.72}});
}

} // namespace

IconPainter guiSymbol(int code, bool bTiny)
{
    if (bTiny && (code == 1 || code == 2)) {
        // The edit cursor blinks between a bar and nothing of the same width.
        const bool bBar = code == 1;
        return [bBar](int size) {
            // Unlike the square pictures, this one is narrow. The width is rounded down to even,
            // at least 2, to fill whole raw pixels: size 12 gives 2, size 30 gives 5 and then 4.
            Coverage c(std::max(2, size / 6) & ~1, size);
            if (bBar) std::fill(c.alpha.begin(), c.alpha.end(), uint8_t(255));
            return c;
        };
    }
    switch (code) {
    case 1:
        return painter([](cairo_t* cr) { line(cr, 0.17, {{0.12, 0.55}, {0.4, 0.84}, {0.9, 0.16}}); });
    case 2:
        return painter([](cairo_t* cr) {
            line(cr, 0.17, {{0.18, 0.18}, {0.82, 0.82}});
            line(cr, 0.17, {{0.82, 0.18}, {0.18, 0.82}});
        });
    case 3:
        return painter(arrow(-1, 0));
    case 4:
        return painter(arrow(1, 0));
    case 5:
        return painter(arrow(0, -1));
    case 6:
        return painter(arrow(0, 1));
    case 7:
        return painter(triangle(false));
    case 8:
        return painter(triangle(true));
    case 9:
        return painter(ringed(false));
    case 10:
        return painter(ringed(true));
    case 11:
        return painter([](cairo_t* cr) {
            cairo_arc(cr, 0.5, 0.55, 0.2, 0, 2 * M_PI);
            cairo_fill(cr);
        });
    case 12:
        return painter(star);
    case 13:
        return painter(padlock(false));
    case 14:
        return painter(padlock(true));
    case 15:
        return painter(key);
    case 16:
        return painter(ship);
    default:
        // An unknown code yields an empty picture of the full box size, so callers always get a
        // painter they can call.
        return painter([](cairo_t*) {});
    }
}

IconPainter editorSymbol(int index)
{
    switch (index) {
    case 0: // group: a folder
        return painter([](cairo_t* cr) {
            polygon(cr, {{0.06, 0.22}, {0.4, 0.22}, {0.5, 0.34}, {0.94, 0.34}, {0.94, 0.86}, {0.06, 0.86}});
        });
    case 1: // sub-object: a square inside a square
        return painter([](cairo_t* cr) {
            cairo_rectangle(cr, 0.1, 0.1, 0.8, 0.8);
            cairo_set_line_width(cr, 0.1);
            // Mitred joins keep the corners sharp, in place of the round ones set by `render`.
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            cairo_stroke(cr);
            cairo_rectangle(cr, 0.35, 0.35, 0.3, 0.3);
            cairo_fill(cr);
        });
    case 2: // remote call: a lightning bolt
        return painter([](cairo_t* cr) {
            polygon(cr, {{0.6, 0.02}, {0.18, 0.56}, {0.46, 0.56}, {0.36, 0.98}, {0.82, 0.4}, {0.54, 0.4}});
        });
    case 3: // bit flags: four squares, two of them set
        return painter([](cairo_t* cr) {
            cairo_set_line_width(cr, 0.08);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            for (int i = 0; i < 4; ++i) {
                // Column from `i % 2`, row from `i / 2`; the step of 0.46 is the 0.38 square plus
                // a 0.08 gap. Index 3 lands at (0.54, 0.54), so the filled squares 0 and 3 form a
                // diagonal.
                const double x = 0.08 + (i % 2) * 0.46, y = 0.08 + (i / 2) * 0.46;
                cairo_rectangle(cr, x, y, 0.38, 0.38);
                if (i == 0 || i == 3)
                    cairo_fill(cr);
                else
                    cairo_stroke(cr);
            }
        });
    default:
        return painter([](cairo_t*) {});
    }
}

} // namespace fontsheets
