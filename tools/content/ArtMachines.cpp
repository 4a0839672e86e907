// Hardware: the player's ship in layers (hull, cockpit, paint jobs, specular) seen at the bank
// angles of its frames, submarines and motherships, turrets and pylons.
#include "Families.h"

#include <algorithm>
#include <cmath>

using namespace art;

namespace
{

// How far above the wings' plane each part lies, in the ship's unit box: a rolled ship shows its
// upper parts shifted towards the side it leans to.
double liftOf(const std::string& part)
{
    if (part == "cockpit") return 0.16;
    if (part == "fuselage") return 0.08;
    if (part == "pods") return 0.03;
    return 0.0;
}

// The classic ship's outline in a unit box pointing right: x from -1 (tail) to 1 (nose). The
// bank squeezes it vertically, as if it rolled, and `lean` (texels per unit of lift) moves the
// raised parts across.
void shipPath(cairo_t* cr, double cx, double cy, double sx, double sy, const std::string& part, double lean = 0)
{
    cy += lean * liftOf(part);
    auto P = [&](double x, double y) { cairo_line_to(cr, cx + x * sx, cy + y * sy); };
    cairo_new_path(cr);
    if (part == "wing") {
        P(-0.5, 0.12), P(0.1, 0.12), P(-0.35, 0.85), P(-0.7, 0.85);
        cairo_close_path(cr);
        P(-0.5, -0.12), P(0.1, -0.12), P(-0.35, -0.85), P(-0.7, -0.85);
    } else if (part == "pods") {
        P(-0.75, 0.55), P(-0.1, 0.55), P(0.05, 0.65), P(-0.1, 0.75), P(-0.75, 0.75);
        cairo_close_path(cr);
        P(-0.75, -0.55), P(-0.1, -0.55), P(0.05, -0.65), P(-0.1, -0.75), P(-0.75, -0.75);
    } else if (part == "cockpit") {
        cairo_save(cr);
        cairo_translate(cr, cx + 0.35 * sx, cy);
        cairo_scale(cr, 0.3 * sx, 0.15 * sy);
        cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
        cairo_restore(cr);
    } else { // fuselage
        P(-0.8, -0.2), P(0.2, -0.25), P(0.95, 0), P(0.2, 0.25), P(-0.8, 0.2), P(-0.9, 0);
    }
    cairo_close_path(cr);
}

// A paint job's shapes on one part, in the ship's unit box (x from the tail at -1 to the nose at 1,
// y across); only the side y > 0 of the wings and pods, which the caller mirrors. The part's
// outline clips them. A stripes along the ship, B chevrons and tips, C flames, D trim lines.
void paintShapes(cairo_t* cr, const std::string& part, char pattern)
{
    auto P = [&](double x, double y) { cairo_line_to(cr, x, y); };
    auto band = [&](double x0, double y0, double x1, double y1) { cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0); };
    cairo_new_path(cr);
    if (part == "fuselage") {
        if (pattern == 'A') { // twin racing stripes from nose to tail
            band(-1.0, 0.045, 1.0, 0.115);
            band(-1.0, -0.115, 1.0, -0.045);
        } else if (pattern == 'B') { // three chevrons pointing at the nose
            for (double x : {-0.62, -0.34, -0.06}) {
                cairo_move_to(cr, x + 0.16, 0);
                P(x - 0.06, -0.34), P(x + 0.06, -0.34), P(x + 0.3, 0), P(x + 0.06, 0.34), P(x - 0.06, 0.34);
                cairo_close_path(cr);
            }
        } else if (pattern == 'C') { // flames licking back from the nose
            const double tips[][2] = {{-0.15, -0.2}, {-0.62, -0.1}, {-0.38, 0.0}, {-0.7, 0.1}, {-0.2, 0.2}};
            cairo_move_to(cr, 1.1, -0.4);
            P(0.3, -0.4);
            double y = -0.26;
            for (const auto& tip : tips) {
                const double next = tip[1] + 0.05;
                // Each tongue bulges forward on its upper side and tapers to a point at the back.
                cairo_curve_to(cr, 0.05, y, tip[0] + 0.25, tip[1] - 0.06, tip[0], tip[1]);
                cairo_curve_to(cr, tip[0] + 0.3, tip[1] + 0.02, 0.05, next, 0.3, next);
                y = next;
            }
            P(0.3, 0.4), P(1.1, 0.4);
            cairo_close_path(cr);
        } else { // a swept nose cone and a pinstripe down each side
            cairo_move_to(cr, 1.1, -0.4);
            P(0.42, -0.4), P(0.58, 0), P(0.42, 0.4), P(1.1, 0.4);
            cairo_close_path(cr);
            for (double s : {-1.0, 1.0}) {
                cairo_move_to(cr, 0.44, s * 0.125);
                P(-1.0, s * 0.13), P(-1.0, s * 0.165), P(0.44, s * 0.16);
                cairo_close_path(cr);
            }
        }
        return;
    }
    if (part == "pods") {
        if (pattern == 'A') { // a stripe along the pod
            band(-1.0, 0.625, 0.1, 0.675);
        } else if (pattern == 'B') { // a painted nose cap
            cairo_move_to(cr, -0.3, 0.5);
            P(0.2, 0.5), P(0.2, 0.8), P(-0.4, 0.8);
            cairo_close_path(cr);
        } else { // flames from the pod's nose
            cairo_move_to(cr, 0.2, 0.5);
            P(-0.2, 0.5);
            cairo_curve_to(cr, -0.35, 0.56, -0.45, 0.58, -0.62, 0.6);
            cairo_curve_to(cr, -0.4, 0.62, -0.3, 0.63, -0.2, 0.64);
            cairo_curve_to(cr, -0.3, 0.67, -0.38, 0.7, -0.52, 0.72);
            cairo_curve_to(cr, -0.3, 0.74, -0.15, 0.76, -0.05, 0.8);
            P(0.2, 0.8);
            cairo_close_path(cr);
        }
        return;
    }
    // The wing: root edge at y 0.12 from x -0.5 to 0.1, leading edge out to the tip at y 0.85.
    if (pattern == 'A') { // a broad band between the fuselage and the pod, parallel to both
        band(-1.0, 0.31, 0.2, 0.48);
    } else if (pattern == 'B') { // two-tone: the outer wing painted from a swept line
        cairo_move_to(cr, 0.1, 0.38);
        P(-0.8, 0.52), P(-0.8, 0.9), P(0.1, 0.9);
        cairo_close_path(cr);
    } else if (pattern == 'C') { // flames from the leading edge, trailing out over the wing
        cairo_move_to(cr, 0.2, 0.1);
        P(-0.4, 0.9);
        const double tips[][2] = {{-0.66, 0.78}, {-0.62, 0.55}, {-0.52, 0.32}};
        double x = -0.28, y = 0.7;
        for (const auto& tip : tips) {
            cairo_curve_to(cr, x - 0.08, y - 0.02, tip[0] + 0.1, tip[1] + 0.04, tip[0], tip[1]);
            x = tip[0] + 0.35;
            y = tip[1] - 0.12;
            cairo_curve_to(cr, tip[0] + 0.14, tip[1] - 0.02, x - 0.05, y + 0.04, x, y);
        }
        P(0.2, 0.1);
        cairo_close_path(cr);
    } else { // a trim line along the leading edge and one along the tip
        const double dx = -0.45, dy = 0.73, n = std::hypot(dx, dy);
        const double ox = dy / n, oy = -dx / n; // points into the wing
        const double near = 0.07, far = 0.13;
        cairo_move_to(cr, 0.1 - ox * near, 0.12 - oy * near);
        P(-0.35 - ox * near, 0.85 - oy * near), P(-0.35 - ox * far, 0.85 - oy * far),
            P(0.1 - ox * far, 0.12 - oy * far);
        cairo_close_path(cr);
        band(-1.0, 0.74, 0.0, 0.79);
    }
}

// Where a ship frame's unit box lies: its centre, its scale along the ship and across it (the
// roll squeezes it), and how far the roll moves the raised parts across (see liftOf).
struct ShipView {
    double cx, cy, sx, sy, lean;
};

// A paint job: white, tinted by the player's colour in the game, shaded like the hull beneath
// it, kept inside the part's outline and hidden where a part lying above covers this one.
void paintJob(const Frame& f, const std::string& part, char pattern, const ShipView& s)
{
    cairo_t* cr = f.cr;
    const double cy = s.cy + s.lean * liftOf(part);
    cairo_push_group(cr);
    cairo_save(cr);
    cairo_translate(cr, s.cx, cy);
    cairo_scale(cr, s.sx, s.sy);
    for (double side : {1.0, -1.0}) {
        cairo_save(cr);
        cairo_scale(cr, 1, side);
        paintShapes(cr, part, pattern);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_fill(cr);
        cairo_restore(cr);
        if (part == "fuselage") break; // drawn whole
    }
    cairo_restore(cr);
    cairo_pattern_t* shapes = cairo_pop_group(cr);

    cairo_save(cr);
    shipPath(cr, s.cx, s.cy, s.sx, s.sy, part, s.lean);
    cairo_clip(cr);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, cy - s.sy, 0, cy + s.sy);
    addStop(shade, 0, rgb(0xFFFFFF));
    addStop(shade, 0.5, Colour{0.86, 0.86, 0.86, 1});
    addStop(shade, 1, Colour{0.55, 0.55, 0.55, 1});
    cairo_set_source(cr, shade);
    cairo_mask(cr, shapes);
    cairo_pattern_destroy(shade);
    cairo_pattern_destroy(shapes);

    // The hull's outline stays visible round the paint, and so do the parts drawn over this one.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    shipPath(cr, s.cx, s.cy, s.sx, s.sy, part, s.lean);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    // The canopy is drawn before the paint but is not painted over.
    const char* above[2] = {nullptr, nullptr};
    if (part == "wing") above[0] = "pods", above[1] = "fuselage";
    if (part == "pods") above[0] = "fuselage";
    if (part == "fuselage") above[0] = "cockpit";
    for (const char* upper : above) {
        if (!upper) continue;
        shipPath(cr, s.cx, s.cy, s.sx, s.sy, upper, s.lean);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// The widest roll the ship's frames show, either way: the game's side thrusters follow the frames
// over 1.37 quarter turns from the first frame to the end of the last.
constexpr double MAX_ROLL = 1.37 * PI / 4;

} // namespace

void drawShip(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2;
    const std::string& v = f.variant;
    // Ship frames: the ship seen from above as it banks, rolled fully to its left (the top of
    // the picture) in frame 0, level in the middle frame and rolled fully to its right at the
    // end of the last. The game shows the middle frame while the ship flies up the screen without
    // steering sideways, and the frames either side as it banks or heads across the screen: the
    // ship never turns edge on, so it always reads as the fighter.
    const double roll = (2.0 * f.index / std::max(1, f.count) - 1.0) * MAX_ROLL;
    const ShipView s{cx, cy, w * 0.46, h * 0.46 * std::cos(roll), w * 0.46 * std::sin(roll)};
    if (v == "hull") {
        for (const char* part : {"wing", "pods", "fuselage"}) {
            shipPath(cr, s.cx, s.cy, s.sx, s.sy, part, s.lean);
            const double partY = s.cy + s.lean * liftOf(part);
            cairo_pattern_t* p = cairo_pattern_create_linear(0, partY - s.sy, 0, partY + s.sy);
            addStop(p, 0, lighter(f.c1, 0.4));
            addStop(p, 0.5, f.c1);
            addStop(p, 1, darker(f.c1, 0.5));
            cairo_set_source(cr, p);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(p);
            outline(cr, darker(f.c1, 0.7), 1.5);
        }
        // Engine nozzles at the tail of the pods.
        const double podsY = s.cy + s.lean * liftOf("pods");
        for (int side : {-1, 1}) {
            ellipse(cr, s.cx - 0.78 * s.sx, podsY + side * 0.65 * s.sy, 0.06 * s.sx, 0.08 * s.sy + 1);
            setColour(cr, rgb(0x303848));
            cairo_fill(cr);
        }
        return;
    }
    if (v == "cockpit") {
        shipPath(cr, s.cx, s.cy, s.sx, s.sy, "cockpit", s.lean);
        const double canopyY = s.cy + s.lean * liftOf("cockpit");
        cairo_pattern_t* p = cairo_pattern_create_linear(cx, canopyY - s.sy * 0.2, cx, canopyY + s.sy * 0.2);
        addStop(p, 0, rgb(0xC0F0FF));
        addStop(p, 0.5, f.c2);
        addStop(p, 1, darker(f.c2, 0.6));
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        outline(cr, rgb(0x202830), 1.5);
        return;
    }
    if (v == "specular") {
        // White highlights only: the game adds them over the painted ship.
        const double spineY = s.cy + s.lean * liftOf("fuselage");
        shipPath(cr, s.cx, spineY - s.sy * 0.1, s.sx * 0.9, s.sy * 0.5, "fuselage");
        cairo_pattern_t* p = cairo_pattern_create_linear(0, spineY - s.sy * 0.3, 0, spineY);
        addStop(p, 0, rgb(0xFFFFFF, 0.8));
        addStop(p, 1, rgb(0xFFFFFF, 0));
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        const double canopyY = s.cy + s.lean * liftOf("cockpit");
        glow(cr, s.cx + 0.4 * s.sx, canopyY - 0.05 * s.sy, 0.12 * s.sx, rgb(0xFFFFFF), rgb(0xFFFFFF, 0.3), 0.4);
        return;
    }
    if (v.size() >= 2 && (v.rfind("fuselage", 0) == 0 || v.rfind("wing", 0) == 0 || v.rfind("pods", 0) == 0)) {
        paintJob(f, v.substr(0, v.size() - 1), v.back(), s);
        return;
    }
    if (v == "submarine") {
        ellipse(cr, cx, cy + h * 0.05, w * 0.44, h * 0.25);
        shadedFillOutlined(cr, cx, cy, w * 0.44, f.c1, darker(f.c1, 0.6), 2);
        cairo_rectangle(cr, cx - w * 0.05, cy - h * 0.35, w * 0.14, h * 0.2);
        shadedFill(cr, cx, cy - h * 0.3, w * 0.1, f.c1);
        for (int i = 0; i < 3; ++i) {
            ellipse(cr, cx - w * 0.2 + i * w * 0.15, cy + h * 0.05, h * 0.07, h * 0.07);
            setColour(cr, rgb(0x80D0FF));
            cairo_fill_preserve(cr);
            outline(cr, f.c2, 2);
        }
        cairo_move_to(cr, cx - w * 0.44, cy);
        cairo_line_to(cr, cx - w * 0.5, cy - h * 0.15);
        cairo_line_to(cr, cx - w * 0.5, cy + h * 0.2);
        cairo_close_path(cr);
        setColour(cr, f.c2);
        cairo_fill(cr);
        return;
    }
    // The space-ship boss's halves (ArtMothership.cpp).
    drawMothership(f);
}

void drawMachine(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
    const std::string& v = f.variant;
    auto plate = [&](double x, double y, double pw, double ph, Colour c) {
        roundedRect(cr, x, y, pw, ph, std::min(pw, ph) * 0.2);
        cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x, y + ph);
        addStop(p, 0, lighter(c, 0.35));
        addStop(p, 1, darker(c, 0.35));
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        outline(cr, darker(c, 0.7), 1.5);
    };
    if (v == "turret" || v == "flamer" || v == "flugun" || v == "chaingun" || v == "launcher") {
        if (v == "chaingun" && f.index == 2) { // muzzle flash
            glow(cr, cx, cy, r, rgb(0xFFFFFF), withAlpha(f.c2, 0.7), 0.35);
            star(cr, cx, cy, r, r * 0.3, 6, 0.3);
            setColour(cr, withAlpha(f.c2, 0.6));
            cairo_fill(cr);
            return;
        }
        if (v == "chaingun" && f.index == 1) {
            // The damage gauge set into the body: a column of lights that the game crops from
            // the top as the turret is worn down.
            plate(cx - r * 0.14, cy - r * 0.45, r * 0.28, r * 0.9, darker(f.c1, 0.5));
            for (int i = 0; i < 6; ++i) {
                const double y = cy - r * 0.38 + i * r * 0.14;
                roundedRect(cr, cx - r * 0.09, y, r * 0.18, r * 0.1, 2);
                setColour(cr, mix(rgb(0xFF3020), rgb(0x40FF60), i / 5.0));
                cairo_fill(cr);
            }
            return;
        }
        ellipse(cr, cx, cy, r * 0.65, r * 0.65);
        shadedFillOutlined(cr, cx, cy, r * 0.65, f.c1, darker(f.c1, 0.7), 1.5);
        if (v == "chaingun") { // the base's armour ring; its barrels are a sheet of their own
            for (int i = 0; i < 8; ++i) {
                const double a = i * PI / 4;
                ellipse(cr, cx + std::cos(a) * r * 0.5, cy + std::sin(a) * r * 0.5, r * 0.05, r * 0.05);
                setColour(cr, lighter(f.c1, 0.5));
                cairo_fill(cr);
            }
        } else {
            const double len = v == "flamer" ? 0.9 : 1.0;
            plate(cx, cy - r * 0.15, r * len, r * 0.3, darker(f.c1, 0.2));
            ellipse(cr, cx + r * len, cy, r * 0.12, r * 0.18);
            setColour(cr, f.c2);
            cairo_fill(cr);
        }
        ellipse(cr, cx, cy, r * 0.25, r * 0.25);
        setColour(cr, f.c2);
        cairo_fill(cr);
        return;
    }
    if (v == "barrel") {
        // The chaingun's spinning barrels along x from the hub near the left end (the frame's
        // origin, where it turns over the base) to the muzzle at the right.
        const double turn = f.index * PI / 6, hub = 20, tip = w - 4;
        for (int i = 0; i < 3; ++i) {
            const double y = cy + std::sin(turn + i * 2 * PI / 3) * h * 0.2;
            const bool front = std::cos(turn + i * 2 * PI / 3) > 0;
            cairo_rectangle(cr, hub, y - h * 0.07, tip - hub, h * 0.14);
            cairo_pattern_t* p = cairo_pattern_create_linear(0, y - h * 0.07, 0, y + h * 0.07);
            addStop(p, 0, lighter(f.c2, front ? 0.4 : 0.0));
            addStop(p, 1, darker(f.c2, front ? 0.3 : 0.6));
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        }
        for (double x : {hub + 10, (hub + tip) / 2, tip - 8})
            plate(x - 4, cy - h * 0.34, 8, h * 0.68, f.c1);
        ellipse(cr, hub, cy, h * 0.4, h * 0.4);
        shadedFillOutlined(cr, hub, cy, h * 0.4, f.c1, darker(f.c1, 0.6), 1.5);
        return;
    }
    if (v == "ammo" || v == "canister") {
        plate(cx - r * 0.5, cy - r * 0.8, r, r * 1.6, f.c1);
        cairo_rectangle(cr, cx - r * 0.5, cy - r * 0.2, r, r * 0.4);
        setColour(cr, f.c2);
        cairo_fill(cr);
        return;
    }
    if (v == "pylon") {
        plate(cx - r * 0.3, cy - r * 0.9, r * 0.6, r * 1.8, f.c1);
        glow(cr, cx, cy - r * 0.6, r * 0.4, rgb(0xFFFFFF), withAlpha(f.c2, 0.6), 0.4);
        return;
    }
    plate(cx - r * 0.7, cy - r * 0.7, r * 1.4, r * 1.4, f.c1);
}
