// Light and energy: flares and coronas, rings, smoke and fire puffs, spark streaks, shots coloured
// by their weapon, and the beam strips that tile along their length. Mostly soft gradients over
// transparency, so that additive drawing in the game makes them glow.
#include "Families.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace art;

namespace
{

// A spindle of light through (cx, cy) along `angle`.
void ray(cairo_t* cr, double cx, double cy, double length, double width, double angle, Colour c)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, length, width);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    addStop(p, 0, c);
    addStop(p, 1, withAlpha(c, 0));
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// A soft capsule along x from x0 to x1 at height y, fading at its rim.
void capsule(cairo_t* cr, double x0, double x1, double y, double r, Colour core, Colour rim)
{
    cairo_save(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y - r, 0, y + r);
    addStop(p, 0, withAlpha(rim, 0));
    addStop(p, 0.3, rim);
    addStop(p, 0.5, core);
    addStop(p, 0.7, rim);
    addStop(p, 1, withAlpha(rim, 0));
    cairo_new_path(cr);
    cairo_arc(cr, x1 - r, y, r, -PI / 2, PI / 2);
    cairo_arc(cr, x0 + r, y, r, PI / 2, 3 * PI / 2);
    cairo_close_path(cr);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

} // namespace

void drawGlow(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cx = f.w / 2, cy = f.h / 2, r = std::min(f.w, f.h) / 2 - 0.5;
    const int rays = int(f.entry.number("rays", 0));
    Random random(f.seed);
    if (f.variant == "corona" || f.variant == "sun") {
        glow(cr, cx, cy, r, withAlpha(f.c1, 0.9), withAlpha(f.c2, 0.35), 0.35);
        for (int i = 0; i < rays; ++i) {
            const double a = 2 * PI * (i + random.next() * 0.5) / rays;
            ray(cr, cx, cy, r * (0.6 + 0.4 * random.next()), r * 0.05, a, withAlpha(f.c1, 0.5));
        }
        glow(cr, cx, cy, r * (f.variant == "sun" ? 0.45 : 0.25), f.c1, withAlpha(f.c1, 0.9), 0.7);
    } else if (f.variant == "twirl") {
        for (int arm = 0; arm < 5; ++arm) {
            cairo_new_path(cr);
            for (double s = 0; s <= 1.0; s += 0.02) {
                const double a = arm * 2 * PI / 5 + s * 3.5;
                cairo_line_to(cr, cx + std::cos(a) * r * s, cy + std::sin(a) * r * s);
            }
            cairo_set_line_width(cr, r * 0.12);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            setColour(cr, withAlpha(mix(f.c1, f.c2, arm / 4.0), 0.55));
            cairo_stroke(cr);
        }
        glow(cr, cx, cy, r * 0.5, f.c1, withAlpha(f.c2, 0.4), 0.4);
    } else if (f.variant == "star" || f.variant == "flash") {
        const double grow = 0.7 + 0.3 * (f.index + 1) / f.count;
        glow(cr, cx, cy, r * grow, withAlpha(f.c1, 0.8), withAlpha(f.c2, 0.25), 0.3);
        const int n = rays > 0 ? rays : 4;
        for (int i = 0; i < n; ++i)
            ray(cr, cx, cy, r * grow, r * 0.08, PI * i / n + f.index * 0.3, f.c1);
        glow(cr, cx, cy, r * 0.2, f.c1, f.c1, 0.6);
    } else if (f.variant == "muzzle") {
        for (int i = 0; i < 5; ++i)
            ray(cr, f.w * 0.2, cy, f.w * (0.8 - 0.1 * std::abs(i - 2)), f.h * 0.12, (i - 2) * 0.35,
                withAlpha(f.c2, 0.8));
        glow(cr, f.w * 0.2, cy, f.h * 0.45, f.c1, withAlpha(f.c2, 0.6), 0.5);
    } else if (f.variant == "exhaust") {
        // The engine flame: its nozzle is the frame's centre (the origin the game places at the
        // engine) and the plume streams out to the left edge, which faces away from the ship. A
        // white-hot core fades smoothly along the plume and out to its sides, so no edge of the
        // frame or of a shape shows; frame 1 is the wider, fainter glow around it.
        const bool halo = f.index == 1;
        const double root = halo ? 0.62 : 0.38, narrowing = halo ? 0.35 : 0.5, strength = halo ? 0.55 : 1.0;
        const double reach = (f.w / 2 - 1) / f.w; // nozzle to the left edge, in frame widths
        const double capLength = 0.16;            // the rounded cap in front of the nozzle
        paintPixels(f, [&](double u, double v) {
            const double along = (0.5 - u) / reach; // 0 at the nozzle, 1 at the left edge
            const double across = (v - 0.5) * 2;    // -1 .. 1 over the frame's height
            double fade, width = root;
            if (along >= 0) {
                // Bright most of the way (the hull hides the part nearest the nozzle), then a
                // smooth fade to nothing at the edge.
                const double t = std::clamp((along - 0.6) / 0.4, 0.0, 1.0);
                fade = 1 - t * t * (3 - 2 * t);
                width = root * (1 - narrowing * std::min(along, 1.0));
            } else {
                fade = std::exp(-2.8 * std::pow(-along * reach / capLength, 2));
            }
            const double spread = std::exp(-2.8 * std::pow(across / width, 2));
            const double core = halo ? 0.0 : std::exp(-std::pow(across / (0.35 * width), 2)) * std::pow(fade, 1.5);
            return withAlpha(mix(mix(rgb(0xFFFFFF), f.c2, halo ? 0.25 : 0.35), rgb(0xFFFFFF), core),
                             std::clamp(strength * fade * spread, 0.0, 1.0));
        });
    } else if (f.variant == "exhaustpuff") {
        // A puff of the exhaust trail: round, soft and faint, a little brighter in its middle.
        paintPixels(f, [&](double u, double v) {
            const double d2 = (std::pow(u - 0.5, 2) + std::pow(v - 0.5, 2)) * 4;
            const double fall = 0.55 * std::exp(-4 * d2) * std::clamp((1 - d2) * 4, 0.0, 1.0);
            return withAlpha(mix(mix(rgb(0xFFFFFF), f.c2, 0.3), f.c1, std::exp(-10 * d2)), fall);
        });
    } else if (f.variant == "vent") {
        for (int i = 0; i < 7; ++i)
            glow(cr, cx + (random.next() - 0.5) * r, cy + (random.next() - 0.5) * r, r * (0.35 + 0.3 * random.next()),
                 withAlpha(f.c1, 0.5), withAlpha(f.c2, 0.25), 0.4);
    } else { // "blur" and plain glows: frame 0 hard-edged disc, frame 1 soft halo
        if (f.index == 0) {
            ellipse(cr, cx, cy, r * 0.8, r * 0.8);
            cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r * 0.6, cx, cy, r * 0.8);
            addStop(p, 0, f.c1);
            addStop(p, 1, withAlpha(f.c1, 0));
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        } else {
            glow(cr, cx, cy, r, withAlpha(f.c1, 0.9), withAlpha(f.c1, 0.35), 0.5);
        }
    }
}

void drawRing(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cx = f.w / 2, cy = f.h / 2, r = std::min(f.w, f.h) / 2 - 1;
    if (f.variant == "portal") {
        for (int i = 0; i < 6; ++i) {
            cairo_new_path(cr);
            for (double s = 0; s <= 1.0; s += 0.02) {
                const double a = i * PI / 3 + s * 4;
                const double d = r * (1 - s * 0.85);
                cairo_line_to(cr, cx + std::cos(a) * d, cy + std::sin(a) * d);
            }
            cairo_set_line_width(cr, r * 0.08);
            setColour(cr, withAlpha(mix(f.c1, f.c2, i / 5.0), 0.7));
            cairo_stroke(cr);
        }
        glow(cr, cx, cy, r * 0.45, f.c1, withAlpha(f.c2, 0.7), 0.3);
        return;
    }
    // The other rings are never drawn as pictures: the game lays them as a strip around a circle,
    // the picture's width repeating along the circumference (so it fills the 256 texels the
    // device gives it) and its height spanning the band from the outer edge (top) to the inner
    // one. So each is the band's cross-section, the same in every column, clear at the top and
    // bottom rows so that the band's edges are soft.
    struct Bump {
        double at, half, alpha; // centre and half width in heights, peak alpha
    };
    std::vector<Bump> bumps;
    if (f.variant == "thin") {
        bumps = {{0.5, 0.1, 1.0}, {0.5, 0.42, 0.3}};
    } else if (f.variant == "thick") {
        bumps = {{0.5, 0.44, 1.0}};
    } else if (f.variant == "double") {
        bumps = {{0.3, 0.18, 1.0}, {0.72, 0.14, 0.7}};
    } else { // soft
        bumps = {{0.5, 0.46, 0.9}};
    }
    paintPixels(f, [&](double, double v) {
        double a = 0;
        for (const Bump& b : bumps) {
            const double d = std::abs(v - b.at) / b.half;
            if (d < 1) a = std::max(a, b.alpha * std::pow(std::cos(d * PI / 2), 2));
        }
        return withAlpha(f.c1, a);
    });
}

void drawPuff(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double t = f.t(), cx = f.w / 2, cy = f.h / 2, r0 = std::min(f.w, f.h) / 2;
    Random random(0x50FF ^ uint32_t(f.entry.line));
    const double radius = r0 * (0.35 + 0.55 * std::sqrt(t));
    const double fade = 1 - 0.8 * t;
    for (int i = 0; i < 9; ++i) {
        const double a = 2 * PI * (i + random.next() * 0.6) / 9;
        const double d = radius * (0.25 + 0.3 * random.next());
        const double pr = radius * (0.4 + 0.2 * random.next());
        const double px = cx + std::cos(a) * d, py = cy + std::sin(a) * d;
        cairo_pattern_t* p = cairo_pattern_create_radial(px - pr * 0.3, py - pr * 0.3, 0, px, py, pr);
        addStop(p, 0, withAlpha(lighter(f.c1, 0.3), 0.8 * fade));
        addStop(p, 0.6, withAlpha(f.c2, 0.55 * fade));
        addStop(p, 1, withAlpha(f.c2, 0));
        cairo_set_source(cr, p);
        cairo_arc(cr, px, py, pr, 0, 2 * PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

void drawStreak(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cy = f.h / 2;
    if (f.variant == "pull" && f.index == 1) {
        glow(cr, f.w - f.h, cy, f.h / 2 - 0.5, f.c1, withAlpha(f.c2, 0.6), 0.4);
        return;
    }
    // Streak frames differ in length and heat: the later ones are shorter and redder.
    const double head = f.w * (0.95 - 0.15 * f.index);
    const Colour body = mix(f.c1, f.c2, 0.3 + 0.2 * f.index);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, head, 0);
    addStop(p, 0, withAlpha(body, 0));
    addStop(p, 0.7, withAlpha(body, 0.8));
    addStop(p, 1, f.c1);
    cairo_set_source(cr, p);
    cairo_move_to(cr, 1, cy);
    cairo_curve_to(cr, head * 0.4, cy - f.h * 0.1, head * 0.8, cy - f.h * 0.4, head - f.h * 0.4, cy - f.h * 0.4);
    cairo_arc(cr, head - f.h * 0.4, cy, f.h * 0.4, -PI / 2, PI / 2);
    cairo_curve_to(cr, head * 0.8, cy + f.h * 0.4, head * 0.4, cy + f.h * 0.1, 1, cy);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void drawBolt(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cy = f.h / 2, w = f.w, h = f.h;
    const double pulse = 1.0 - 0.15 * (f.index % 2);
    if (f.variant == "torpedo" && f.index < f.count - 1) {
        // The propeller's turn, seen from the side: the blade's height swings with the frame; the
        // sheet's last frame is the hull.
        const double phase = PI * double(f.index) / double(f.count - 1);
        const double blade = h * 0.42 * (0.35 + 0.65 * std::fabs(std::cos(phase)));
        cairo_save(cr);
        cairo_translate(cr, w / 2, cy);
        cairo_scale(cr, w * 0.12, blade);
        cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
        cairo_restore(cr);
        setColour(cr, lighter(f.c1, 0.3));
        cairo_fill_preserve(cr);
        outline(cr, darker(f.c1, 0.7), 1);
        cairo_arc(cr, w / 2, cy, h * 0.1, 0, 2 * PI);
        setColour(cr, f.c2);
        cairo_fill(cr);
        return;
    }
    if (f.variant == "missile" || f.variant == "rocket" || f.variant == "torpedo") {
        // A body with fins and a nose cone, pointing right; rockets flicker their flame.
        const double bodyH = h * 0.32;
        const double flame = w * (0.22 + 0.06 * (f.index % 3));
        glow(cr, w * 0.18, cy, flame, withAlpha(lighter(f.c2, 0.6), 0.9), withAlpha(f.c2, 0.5), 0.35);
        cairo_new_path(cr);
        cairo_move_to(cr, w * 0.2, cy - bodyH / 2);
        cairo_line_to(cr, w * 0.78, cy - bodyH / 2);
        cairo_curve_to(cr, w * 0.9, cy - bodyH / 2, w * 0.97, cy - 1, w * 0.98, cy);
        cairo_curve_to(cr, w * 0.97, cy + 1, w * 0.9, cy + bodyH / 2, w * 0.78, cy + bodyH / 2);
        cairo_line_to(cr, w * 0.2, cy + bodyH / 2);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - bodyH / 2, 0, cy + bodyH / 2);
        addStop(p, 0, lighter(f.c1, 0.5));
        addStop(p, 0.5, f.c1);
        addStop(p, 1, darker(f.c1, 0.5));
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        outline(cr, darker(f.c1, 0.7), 1);
        for (int s : {-1, 1}) {
            cairo_move_to(cr, w * 0.22, cy + s * bodyH / 2);
            cairo_line_to(cr, w * 0.2, cy + s * h * 0.45);
            cairo_line_to(cr, w * 0.36, cy + s * bodyH / 2);
            cairo_close_path(cr);
            setColour(cr, f.variant == "torpedo" ? darker(f.c1, 0.3) : f.c2);
            cairo_fill(cr);
        }
        cairo_rectangle(cr, w * 0.6, cy - bodyH / 2, w * 0.05, bodyH);
        setColour(cr, f.c2);
        cairo_fill(cr);
        return;
    }
    if (f.variant == "fork") {
        for (int s : {-1, 0, 1}) {
            cairo_move_to(cr, w * 0.1, cy);
            cairo_curve_to(cr, w * 0.4, cy, w * 0.6, cy + s * h * 0.3, w * 0.95,
                           cy + s * h * 0.3 * (1 + 0.2 * f.index));
        }
        cairo_set_line_width(cr, h * 0.22);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        setColour(cr, withAlpha(f.c2, 0.6));
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, h * 0.08);
        setColour(cr, f.c1);
        cairo_stroke(cr);
        return;
    }
    const double r = h * (f.variant == "back" ? 0.45 : 0.3) * pulse;
    capsule(cr, w * 0.04, w * 0.96, cy, std::min(r, h / 2 - 0.5), f.c1, withAlpha(f.c2, 0.85));
    // A hot head at the front (right) end.
    glow(cr, w * 0.96 - r, cy, r * 1.1, f.c1, withAlpha(lighter(f.c2, 0.3), 0.7), 0.5);
}

void drawOrb(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cx = f.w / 2, cy = f.h / 2, r = std::min(f.w, f.h) / 2 - 1;
    Random random(f.seed);
    if (f.variant == "goo") {
        cairo_new_path(cr);
        for (int i = 0; i < 10; ++i) {
            const double a = 2 * PI * i / 10, d = r * (0.62 + 0.25 * random.next());
            cairo_line_to(cr, cx + std::cos(a) * d, cy + std::sin(a) * d);
        }
        cairo_close_path(cr);
        shadedFill(cr, cx, cy, r, f.c2);
        glow(cr, cx - r * 0.25, cy - r * 0.3, r * 0.3, withAlpha(f.c1, 0.9), withAlpha(f.c1, 0.2), 0.5);
        return;
    }
    if (f.variant == "spiky") {
        star(cr, cx, cy, r, r * 0.55, 9, f.index * 0.3);
        shadedFill(cr, cx, cy, r, f.c1);
        ellipse(cr, cx, cy, r * 0.35, r * 0.35);
        setColour(cr, f.c2);
        cairo_fill(cr);
        return;
    }
    const double pulse = 0.8 + 0.2 * std::cos(f.index * 2.0);
    glow(cr, cx, cy, r, withAlpha(f.c1, 0.9), withAlpha(f.c2, 0.5), 0.4);
    // Orbiting sparks make the frames differ.
    for (int i = 0; i < 3; ++i) {
        const double a = f.index * 1.3 + i * 2 * PI / 3;
        glow(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55, r * 0.22, f.c1, withAlpha(f.c2, 0.6), 0.4);
    }
    glow(cr, cx, cy, r * 0.4 * pulse, f.c1, f.c1, 0.7);
}

void drawBeam(const Frame& f)
{
    // Beams are strips drawn along x that repeat seamlessly: every wave fits the width whole.
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cy = h / 2;
    Random random(f.seed);
    if (f.variant == "hazard" || f.variant == "warning") {
        cairo_rectangle(cr, 0, h * 0.15, w, h * 0.7);
        setColour(cr, f.variant == "hazard" ? f.c1 : withAlpha(f.c1, 0.6));
        cairo_fill(cr);
        // A whole number of stripes across the width, so that the strip repeats seamlessly.
        const double step = w / std::max(1.0, std::round(w / (h * 1.4))) / 2;
        for (double x = -4 * step; x < w + 2 * step; x += step * 2) {
            cairo_move_to(cr, x, h * 0.85);
            cairo_line_to(cr, x + step, h * 0.85);
            cairo_line_to(cr, x + step + h * 0.7, h * 0.15);
            cairo_line_to(cr, x + h * 0.7, h * 0.15);
            cairo_close_path(cr);
        }
        setColour(cr, f.variant == "hazard" ? f.c2 : withAlpha(f.c2, 0.8));
        cairo_fill(cr);
        for (double y : {h * 0.15, h * 0.85}) {
            cairo_rectangle(cr, 0, y - 1.5, w, 3);
            setColour(cr, darker(f.c1, 0.5));
            cairo_fill(cr);
        }
        return;
    }
    if (f.variant == "lightning" || f.variant == "electric" || f.variant == "crazy") {
        cairo_pattern_t* haze = cairo_pattern_create_linear(0, 0, 0, h);
        addStop(haze, 0, withAlpha(f.c2, 0));
        addStop(haze, 0.5, withAlpha(f.c2, 0.35));
        addStop(haze, 1, withAlpha(f.c2, 0));
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, haze);
        cairo_fill(cr);
        cairo_pattern_destroy(haze);
        const int bolts = f.variant == "crazy" ? 3 : 2;
        for (int b = 0; b < bolts; ++b) {
            const int n = 16;
            double y = cy;
            cairo_new_path(cr);
            cairo_move_to(cr, 0, cy);
            for (int i = 1; i < n; ++i) {
                y = cy + (random.next() - 0.5) * h * (f.variant == "crazy" ? 0.8 : 0.6);
                cairo_line_to(cr, w * i / n, y);
            }
            cairo_line_to(cr, w, cy); // ends where it starts, so the strip tiles
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_width(cr, h * 0.12);
            setColour(cr, withAlpha(f.c2, 0.6));
            cairo_stroke_preserve(cr);
            cairo_set_line_width(cr, std::max(1.5, h * 0.04));
            setColour(cr, f.c1);
            cairo_stroke(cr);
        }
        return;
    }
    if (f.variant == "taper") {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        addStop(p, 0, withAlpha(f.c2, 0.0));
        addStop(p, 0.3, withAlpha(f.c2, 0.8));
        addStop(p, 1, f.c1);
        cairo_move_to(cr, 0, cy);
        cairo_line_to(cr, w, cy - h * 0.45);
        cairo_line_to(cr, w, cy + h * 0.45);
        cairo_close_path(cr);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        return;
    }
    // laser, smooth and noise plasma: a core line in a coloured sheath; the laser's frames grow.
    const double half = f.variant == "laser" ? h * (0.2 + 0.075 * f.index) : h * 0.42;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - half, 0, cy + half);
    addStop(p, 0, withAlpha(f.c2, 0));
    addStop(p, 0.35, withAlpha(f.c2, 0.8));
    addStop(p, 0.5, f.c1);
    addStop(p, 0.65, withAlpha(f.c2, 0.8));
    addStop(p, 1, withAlpha(f.c2, 0));
    cairo_rectangle(cr, 0, cy - half, w, 2 * half);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    if (f.variant == "noise" || f.variant == "smooth") {
        const int blobs = f.variant == "noise" ? 40 : 8;
        for (int i = 0; i < blobs; ++i) {
            const double x = w * i / blobs, y = cy + (random.next() - 0.5) * half;
            glow(cr, x, y, half * 0.5, withAlpha(f.c1, 0.5), withAlpha(f.c2, 0.3), 0.4);
            // Blobs that cross a side also show at the other, so the strip repeats seamlessly.
            for (double shift : {-w, w})
                if (std::abs(x + shift - w / 2) < w / 2 + half)
                    glow(cr, x + shift, y, half * 0.5, withAlpha(f.c1, 0.5), withAlpha(f.c2, 0.3), 0.4);
        }
    }
}
