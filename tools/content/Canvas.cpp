// Cairo surfaces for generated art and their conversion into engine images.
#include "Canvas.h"

#include "engine/media/images/MemoryImageFile.h"

#include <vector>

// Pairs a Cairo ARGB32 surface with one context drawing on it, owned together and released
// together. Callers paint through the context, then copy the result out as an engine image or
// write it as a PNG, and neither step changes the surface. The helpers in namespace art hold no
// state of their own and work on whatever context or pattern they are given.
Canvas::Canvas(int width, int height) : w(width), h(height)
{
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    context = cairo_create(surface);
    cairo_set_antialias(context, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas()
{
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

std::unique_ptr<MemoryImageFile> Canvas::toImage() const
{
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    auto image = std::make_unique<MemoryImageFile>(w, h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint32_t out = 0;
            // Zero alpha would divide by zero below; such a pixel stays 0, which marks it as empty
            // for the bleeding passes.
            if (a != 0) {
                out = a << 24;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t c = (p >> shift) & 0xFF;
                    // Undoes the premultiplication, with a / 2 added to round to nearest: c = 64
                    // at a = 128 gives 16384 / 128 = 128. The cap at 255 keeps a channel from
                    // spilling into the next one.
                    out |= std::min<uint32_t>(255, (c * 255 + a / 2) / a) << shift;
                }
            }
            image->pixel(x, y) = out;
        }
    }
    // Two passes of bleeding: a transparent pixel takes the mean colour of its coloured neighbours.
    for (int pass = 0; pass < 2; ++pass) {
        // Results go into a copy while neighbours are read from the image, so colour spreads
        // exactly one pixel per pass, whatever the scan order.
        std::vector<uint32_t> next(image->pImageData, image->pImageData + size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // A pixel coloured in the first pass is no longer 0, so the second pass keeps it
                // and uses it as a source.
                if (image->pixel(x, y) != 0) continue;
                uint32_t sum[3] = {0, 0, 0}, count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        const uint32_t q = image->pixel(nx, ny);
                        // Opaque black still counts as a neighbour because its alpha is not 0.
                        if ((q & 0x00FFFFFF) == 0 && (q >> 24) == 0) continue;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += (q >> (8 * c)) & 0xFF;
                        ++count;
                    }
                }
                if (count == 0) continue;
                uint32_t colour = 0;
                for (int c = 0; c < 3; ++c)
                    colour |= ((sum[c] + count / 2) / count) << (8 * c);
                next[size_t(y) * size_t(w) + size_t(x)] = colour; // alpha stays 0
            }
        }
        std::copy(next.begin(), next.end(), image->pImageData);
    }
    return image;
}

bool Canvas::writePng(const std::string& path) const
{
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

namespace art
{

Colour rgb(uint32_t hex, double alpha)
{
    // The top byte of hex is ignored; opacity comes from alpha alone.
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

void setColour(cairo_t* cr, Colour c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void addStop(cairo_pattern_t* pattern, double offset, Colour c)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    const double pi = 3.14159265358979323846;
    // Without a new sub-path, Cairo would draw a line from the current point to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -pi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, pi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, pi / 2, pi);
    cairo_arc(cr, x + radius, y + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// The circle is added to the current path, so anything already in that path is filled with the
// gradient too.
void glow(cairo_t* cr, double cx, double cy, double radius, Colour centre, Colour middle, double middleAt)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    addStop(p, 0, centre);
    addStop(p, middleAt, middle);
    // Keeps the middle colour and drops only its alpha, so the rim doesn't darken as it fades.
    addStop(p, 1, {middle.r, middle.g, middle.b, 0});
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, radius, 0, 2 * 3.14159265358979323846);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

} // namespace art
