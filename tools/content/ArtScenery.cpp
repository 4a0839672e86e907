// Scenery: rock and cave textures, trims and planet backdrops. Everything that repeats is made
// from noise that wraps at the image's edges, so the textures tile without seams.
#include "Families.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace art;

namespace
{

// Value noise on a `cells` × `cells` lattice that wraps, summed over octaves; 0..1.
class WrapNoise
{
public:
    WrapNoise(uint32_t seed, int cells) : n(cells), values(size_t(cells) * size_t(cells) * 16)
    {
        Random random(seed);
        for (double& v : values)
            v = random.next();
    }
    // u, v in 0..1 across the tile.
    double at(double u, double v, int octaves = 4) const
    {
        double sum = 0, amplitude = 0.5, total = 0;
        int cells = n;
        for (int o = 0; o < octaves && cells <= n * 4; ++o) {
            sum += amplitude * lattice(u * cells, v * cells, cells, o);
            total += amplitude;
            amplitude *= 0.5;
            cells *= 2;
        }
        return sum / total;
    }

private:
    double lattice(double x, double y, int cells, int octave) const
    {
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        double fx = x - x0, fy = y - y0;
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        auto value = [&](int i, int j) {
            i = ((i % cells) + cells) % cells;
            j = ((j % cells) + cells) % cells;
            return values[(size_t(octave) * 7919u + size_t(j) * size_t(cells) + size_t(i)) % values.size()];
        };
        const double a = value(x0, y0) + (value(x0 + 1, y0) - value(x0, y0)) * fx;
        const double b = value(x0, y0 + 1) + (value(x0 + 1, y0 + 1) - value(x0, y0 + 1)) * fx;
        return a + (b - a) * fy;
    }

    int n;
    std::vector<double> values;
};

// Stars scattered over the tile; each also drawn shifted by the tile size so the edges wrap.
void stars(const Frame& f, int count, double maxRadius, Colour c)
{
    Random random(f.seed ^ 0x57A5);
    for (int i = 0; i < count; ++i) {
        const double x = random.next() * f.w, y = random.next() * f.h;
        const double r = 0.6 + maxRadius * std::pow(random.next(), 4);
        const Colour tint = mix(c, rgb(random.next() < 0.5 ? 0xA0C0FF : 0xFFE0B0), 0.4 * random.next());
        for (double dx : {-f.w, 0.0, f.w})
            for (double dy : {-f.h, 0.0, f.h})
                if (x + dx > -8 && x + dx < f.w + 8 && y + dy > -8 && y + dy < f.h + 8)
                    glow(f.cr, x + dx, y + dy, r * 2, tint, withAlpha(tint, 0.3), 0.35);
    }
}

} // namespace

void drawTerrain(const Frame& f)
{
    const std::string& v = f.variant;
    WrapNoise noise(f.seed, 6);
    if (v == "trim") {
        // A ragged edge along the top that repeats sideways: solid below, lumps above.
        paintPixels(f, [&](double u, double y) {
            const double edge = 0.25 + 0.35 * noise.at(u, 0.5, 3);
            if (y < edge) return Colour{0, 0, 0, 0};
            const double n = noise.at(u, y, 4);
            Colour c = mix(f.c2, f.c1, n);
            if (y < edge + 0.08) c = lighter(c, 0.35 * (1 - (y - edge) / 0.08));
            return c;
        });
        return;
    }
    paintPixels(f, [&](double u, double y) {
        const double n = noise.at(u, y, 5);
        // Veins: where the noise crosses a level, darker lines like cracks or strata.
        const double vein = std::abs(noise.at(u * 1.0, y, 2) - 0.5);
        Colour c = mix(f.c2, f.c1, std::clamp((n - 0.25) * 1.8, 0.0, 1.0));
        if (vein < 0.02) c = darker(c, 0.45);
        if (v == "seabed") c = mix(c, rgb(0x40A0A0), 0.15 * noise.at(u, y, 1));
        if (v == "cave") c = mix(c, rgb(0x201810), 0.3 * (1 - n));
        return c;
    });
}

void drawBackdrop(const Frame& f)
{
    const std::string& v = f.variant;
    cairo_t* cr = f.cr;
    WrapNoise noise(f.seed, 4);
    if (v == "stars") {
        // The tile repeats across the whole screen: any cloud or lattice of noise in it would line
        // up with its copies into a grid. An even deep blue with a fine dust of faint stars instead.
        cairo_rectangle(cr, 0, 0, f.w, f.h);
        setColour(cr, mix(rgb(0x02030A), f.c2, 0.13));
        cairo_fill(cr);
        Random dust(f.seed ^ 0xD057);
        for (int i = 0; i < 1800; ++i) {
            const double x = dust.next() * f.w, y = dust.next() * f.h, r = 0.4 + 0.5 * dust.next();
            for (double dx : {-f.w, 0.0, f.w})
                for (double dy : {-f.h, 0.0, f.h})
                    if (x + dx > -1 && x + dx < f.w + 1 && y + dy > -1 && y + dy < f.h + 1)
                        ellipse(cr, x + dx, y + dy, r, r);
            setColour(cr, withAlpha(mix(f.c2, f.c1, 0.5), 0.12 + 0.2 * dust.next()));
            cairo_fill(cr);
        }
        stars(f, 260, 2.2, f.c1);
        return;
    }
    if (v == "hyperspace") {
        cairo_rectangle(cr, 0, 0, f.w, f.h);
        setColour(cr, rgb(0x000008));
        cairo_fill(cr);
        // Streaks spread evenly down the tile, so that no band of the repeated tile is emptier.
        Random random(f.seed);
        constexpr int STREAKS = 220;
        for (int i = 0; i < STREAKS; ++i) {
            const double y = (i + random.next()) / STREAKS * (f.h - 3), x = random.next() * f.w;
            const double len = 20 + random.next() * 140;
            cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + len, 0);
            addStop(p, 0, withAlpha(f.c1, 0));
            addStop(p, 1, withAlpha(mix(f.c1, f.c2, random.next()), 0.9));
            const double thickness = 1 + random.next() * 1.5;
            // A streak that runs off the right edge goes on at the left, fading in the same way.
            for (double dx : {-f.w, 0.0}) {
                cairo_save(cr);
                cairo_translate(cr, dx, 0);
                cairo_rectangle(cr, x, y, len, thickness);
                cairo_set_source(cr, p);
                cairo_fill(cr);
                cairo_restore(cr);
            }
            cairo_pattern_destroy(p);
        }
        return;
    }
    if (v == "galaxy") {
        // The star map's whole backdrop, wider than the screen: a tilted spiral whose arms reach
        // every place of the route, dust and stars thinning outwards, and everything fading to
        // black well inside the picture's edges, so that no edge of it ever shows.
        const double cx = f.w / 2, cy = f.h / 2;
        const double rx = f.w * 0.4, ry = f.h * 0.42;
        // 0 at the picture's edges, 1 from a tenth of its size inwards.
        auto fade = [](double t) {
            const double s = std::clamp(std::min(t, 1 - t) / 0.1, 0.0, 1.0);
            return s * s * (3 - 2 * s);
        };
        auto edgeFade = [&](double u, double y) { return fade(u) * fade(y); };
        auto discAt = [&](double u, double y, double& a) {
            const double dx = (u - 0.5) * f.w / rx, dy = (y - 0.5) * f.h / ry;
            a = std::atan2(dy, dx);
            return std::sqrt(dx * dx + dy * dy);
        };
        paintPixels(f, [&](double u, double y) {
            double a = 0;
            const double d = discAt(u, y, a);
            const double dust = noise.at(u, y, 5);
            const double twist = 0.6 * (noise.at(u, y, 2) - 0.5);
            const double arm = std::pow(0.5 + 0.5 * std::cos(2 * a - 7 * d + twist), 1.5);
            const double disc = std::exp(-1.6 * d * d);
            const double light = disc * (0.3 + 0.7 * arm) * (0.55 + 0.6 * dust);
            const double haze = 0.08 * std::exp(-0.6 * d * d) * noise.at(u, y, 3);
            const Colour c = mix(f.c1, f.c2, std::clamp(d * 0.9, 0.0, 1.0));
            const double k = edgeFade(u, y);
            return Colour{k * (c.r * light + 0.4 * haze), k * (c.g * light + 0.3 * haze), k * (c.b * light + haze), 1};
        });
        Random random(f.seed ^ 0x57A5);
        for (int i = 0; i < 900; ++i) {
            const double u = random.next(), y = random.next();
            double a = 0;
            const double d = discAt(u, y, a);
            // More stars in the disc; none in the faded rim.
            const double strength = edgeFade(u, y) * (0.35 + 0.65 * std::exp(-d * d));
            const double r = 0.7 + 2.2 * std::pow(random.next(), 5);
            const Colour tint = mix(rgb(0xFFFFFF), rgb(random.next() < 0.5 ? 0xA0C0FF : 0xFFE0B0), 0.5 * random.next());
            if (strength > 0.02)
                glow(cr, u * f.w, y * f.h, r * 2, withAlpha(tint, strength), withAlpha(tint, 0.3 * strength), 0.35);
        }
        glow(cr, cx, cy, f.h * 0.16, rgb(0xFFF8E0), rgb(0xFFE0A0, 0.35), 0.3);
        return;
    }
    if (v == "worldmap") {
        paintPixels(f, [&](double u, double y) {
            const double land = noise.at(u, y, 5) - 0.1 * std::pow(std::abs(y - 0.5) * 2, 3);
            const double lat = std::abs(y - 0.5) * 2;
            if (lat > 0.88) return rgb(0xF0F8FF);
            if (land > 0.52) return mix(f.c2, rgb(0xB0A060), std::clamp((land - 0.52) * 4, 0.0, 1.0));
            return mix(darker(f.c1, 0.4), f.c1, std::clamp(land * 1.6, 0.0, 1.0));
        });
        cairo_set_line_width(cr, 1);
        setColour(cr, rgb(0xFFFFFF, 0.18));
        for (int i = 1; i < 12; ++i) {
            cairo_move_to(cr, f.w * i / 12, 0);
            cairo_line_to(cr, f.w * i / 12, f.h);
        }
        for (int i = 1; i < 6; ++i) {
            cairo_move_to(cr, 0, f.h * i / 6);
            cairo_line_to(cr, f.w, f.h * i / 6);
        }
        cairo_stroke(cr);
        return;
    }
    if (v == "underwater") {
        paintPixels(f, [&](double u, double y) {
            const double n = noise.at(u, y, 4);
            const Colour depth = mix(f.c2, f.c1, y);
            const double ray = std::pow(std::max(0.0, std::sin((u * 6 + y * 0.8) * PI)), 12) * (1 - y) * 0.35;
            return lighter(mix(depth, darker(depth, 0.3), n * 0.5), ray);
        });
        return;
    }
    if (v == "storm") {
        paintPixels(f, [&](double u, double y) {
            const double n = noise.at(u, y, 6);
            return mix(f.c1, f.c2, std::clamp((n - 0.3) * 2.2, 0.0, 1.0));
        });
        return;
    }
    if (v == "rain") {
        Random random(f.seed);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 160; ++i) {
            const double x = random.next() * f.w, y = random.next() * f.h, len = 10 + random.next() * 18;
            for (double dx : {-f.w, 0.0, f.w})
                for (double dy : {-f.h, 0.0, f.h}) {
                    cairo_move_to(cr, x + dx, y + dy);
                    cairo_line_to(cr, x + dx - len * 0.3, y + dy + len);
                }
            setColour(cr, withAlpha(mix(f.c1, f.c2, random.next()), 0.3 + 0.4 * random.next()));
            cairo_set_line_width(cr, 1 + random.next());
            cairo_stroke(cr);
        }
        return;
    }
    // Caustics: bright ridges where the wrapped noise crosses its middle, clear elsewhere.
    paintPixels(f, [&](double u, double y) {
        const double n = noise.at(u, y, 4);
        const double ridge = std::max(0.0, 1 - std::abs(n - 0.5) * 14);
        return withAlpha(mix(f.c1, f.c2, ridge), ridge * 0.85);
    });
}
