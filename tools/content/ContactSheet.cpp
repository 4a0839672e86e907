// The contact sheet of the drawn images.
#include "ContactSheet.h"

#include <algorithm>

// Lays images out on one surface whose size is fixed here from the announced number of images.
// Each add takes the next cell, left to right and then down, and write saves the whole sheet.
// Images added beyond the last row fall outside the surface and don't show.
ContactSheet::ContactSheet(int images)
{
    // Rounds up: 15 images give (15 + 13) / 14 = 2 rows.
    const int rows = std::max(1, (images + COLUMNS - 1) / COLUMNS);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, COLUMNS * CELL, rows * (CELL + LABEL));
    cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
    cairo_paint(cr);
}

ContactSheet::~ContactSheet()
{
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void ContactSheet::add(const std::string& label, const Canvas& image)
{
    const double x = (next % COLUMNS) * CELL, y = (next / COLUMNS) * (CELL + LABEL);
    ++next;
    // A checkerboard shows what is transparent.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            // Eight squares of 17 fill the 136 pixels inside the cell's margin.
            const double shade = (i + j) % 2 ? 0.32 : 0.24;
            cairo_set_source_rgb(cr, shade, shade, shade);
            cairo_rectangle(cr, x + 4 + i * 17, y + 4 + j * 17, 17, 17);
            cairo_fill(cr);
        }
    // Shrinks but never enlarges: a 272 pixel wide image gets 136 / 272 = 0.5.
    const double scale = std::min(1.0, double(CELL - 8) / std::max(image.width(), image.height()));
    cairo_save(cr);
    cairo_rectangle(cr, x + 4, y + 4, CELL - 8, CELL - 8);
    cairo_clip(cr);
    cairo_translate(cr, x + 4, y + 4);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, cairo_get_target(image.cr()), 0, 0);
    cairo_paint(cr);
    // Drops the clip and scale, which would otherwise hide the label.
    cairo_restore(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_move_to(cr, x + 4, y + CELL + 10);
    cairo_show_text(cr, label.substr(0, 24).c_str());
}

bool ContactSheet::write(const std::string& path) const
{
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}
