// The big creatures' and bosses' parts: the commando, the pink giant and the overlord with
// their heads and limbs, the spawning pod, the crab's body, pieces
// whole and broken, arm segments and claw, and the chef's apron.
#include "CreatureShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

using namespace art;
using namespace creature;

namespace
{

// Where a frame's origin lies in the frame's box, in pixels: the centre moved by the manifest's
// "origins" adjustment for the frame (dx moves the origin dx pixels left, dy moves it dy pixels
// up). Whatever the game places at a frame's origin belongs there.
void frameOrigin(const Frame& f, double& x, double& y)
{
    x = f.w / 2;
    y = f.h / 2;
    std::istringstream items(f.entry.text("origins"));
    for (std::string item; std::getline(items, item, ';');) {
        int index = 0, dx = 0, dy = 0;
        if (std::sscanf(item.c_str(), "%d:%d,%d", &index, &dx, &dy) == 3 && index == f.index) {
            x -= dx;
            y -= dy;
        }
    }
}

// The crab's pictures are drawn in world units about the frame's origin (two pixels a unit, y up),
// so that they line up with what the game places there: the body's circle of 100 at (0, 20) and
// the arm roots at (+-90, 30) and (+-75, -50); each shell piece where it breaks; an arm segment
// behind its joint over its circle at (-64, -5); the claw over its circle at (-38, -2) with its
// cradle round the cargo at (55, 0).
struct CrabFrame {
    const Frame& f;
    double ox, oy;
    explicit CrabFrame(const Frame& frame) : f(frame) { frameOrigin(f, ox, oy); }
    double x(double units) const { return ox + 2 * units; }
    double y(double units) const { return oy - 2 * units; }
};

// The carapace with its legs, eyes and the four arm sockets (frame 0), or one of the four shell
// pieces over it, whole (1 to 4) or broken (5 to 8): 1 and 2 the back plates, 3 and 4 the spiked
// shoulders.
bool drawCrabBody(const Frame& f)
{
    cairo_t* cr = f.cr;
    const CrabFrame u(f);
    const Colour shell = f.c1, light = f.c2, dark = darker(f.c1, 0.6);
    if (f.index == 0) {
        // Three walking legs a side, behind the shell.
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 3; ++i) {
                const double ly = 60 - i * 55;
                const double kx = side * 118, ky = ly + 12, tx = side * 128, ty = ly - 40;
                limb(cr, u.x(side * 80), u.y(ly), u.x(kx), u.y(ky), 16, darker(shell, 0.2), light);
                limb(cr, u.x(kx), u.y(ky), u.x(tx), u.y(ty), 11, darker(shell, 0.3), dark);
            }
        ellipse(cr, u.x(0), u.y(20), 2 * 108, 2 * 92);
        shadedFillOutlined(cr, u.x(-20), u.y(50), 2 * 110, shell, dark, 3);
        // Ridges and spots on the back.
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, u.x(0), u.y(20), 2 * (40 + 22 * i), PI * 1.15, PI * 1.85);
            outline(cr, withAlpha(dark, 0.6), 3);
        }
        Random spots(0xC4AB);
        for (int i = 0; i < 14; ++i) {
            const double a = spots.next() * 2 * PI, d = 30 + spots.next() * 55;
            ellipse(cr, u.x(std::cos(a) * d), u.y(20 + std::sin(a) * d * 0.8), 5 + spots.next() * 4, 5);
            setColour(cr, withAlpha(light, 0.7));
            cairo_fill(cr);
        }
        // The sockets the arms turn in.
        const double sockets[4][2] = {{90, 30}, {-90, 30}, {75, -50}, {-75, -50}};
        for (const auto& p : sockets) {
            ellipse(cr, u.x(p[0]), u.y(p[1]), 22, 22);
            shadedFillOutlined(cr, u.x(p[0]), u.y(p[1]), 22, rgb(0x707880), rgb(0x202428), 2);
            ellipse(cr, u.x(p[0]), u.y(p[1]), 9, 9);
            setColour(cr, rgb(0x202428));
            cairo_fill(cr);
        }
        // Eyes on stalks and a mouth at the front, towards the players below.
        for (int side = -1; side <= 1; side += 2) {
            limb(cr, u.x(side * 22), u.y(-40), u.x(side * 32), u.y(-70), 8, darker(shell, 0.2), light);
            eye(cr, u.x(side * 32), u.y(-72), 16, 0, 0.6, 1);
        }
        ellipse(cr, u.x(0), u.y(-58), 30, 12);
        setColour(cr, rgb(0x301008));
        cairo_fill(cr);
        return true;
    }
    const int piece = (f.index - 1) % 4 + 1;
    const bool broken = f.index >= 5;
    const Colour plate = broken ? darker(shell, 0.4) : lighter(shell, 0.1);
    const double cx = f.w / 2, cy = f.h / 2, r = std::min(f.w, f.h) / 2 - 4;
    if (piece <= 2) { // a back plate with rivets
        const double flip = piece == 1 ? -1 : 1;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, flip, 1);
        cairo_move_to(cr, -r * 0.9, r * 0.5);
        cairo_curve_to(cr, -r * 0.8, -r * 0.6, r * 0.2, -r * 0.95, r * 0.9, -r * 0.4);
        cairo_curve_to(cr, r * 0.8, r * 0.3, r * 0.2, r * 0.8, -r * 0.9, r * 0.5);
        cairo_close_path(cr);
        cairo_restore(cr);
        shadedFillOutlined(cr, cx, cy, r, plate, dark, 2.5);
        for (int i = 0; i < 4; ++i) {
            ellipse(cr, cx + flip * (-r * 0.5 + i * r * 0.3), cy + r * 0.1 - i * r * 0.15, 5, 5);
            setColour(cr, broken ? darker(light, 0.5) : light);
            cairo_fill(cr);
        }
    } else { // a spiked shoulder
        const double flip = piece == 3 ? -1 : 1;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, flip, 1);
        cairo_new_path(cr);
        cairo_move_to(cr, -r * 0.7, r * 0.6);
        cairo_line_to(cr, -r * 0.5, -r * 0.2);
        cairo_line_to(cr, r * 0.1, -r * 0.95);
        cairo_line_to(cr, r * 0.15, -r * 0.35);
        cairo_line_to(cr, r * 0.9, -r * 0.55);
        cairo_line_to(cr, r * 0.5, r * 0.1);
        cairo_line_to(cr, r * 0.7, r * 0.6);
        cairo_close_path(cr);
        cairo_restore(cr);
        shadedFillOutlined(cr, cx, cy, r, plate, dark, 2.5);
    }
    if (broken) { // a jagged crack, a missing chip and raw flesh showing
        cairo_move_to(cr, cx - r * 0.6, cy - r * 0.3);
        for (int i = 1; i <= 6; ++i)
            cairo_line_to(cr, cx - r * 0.6 + i * r * 0.2, cy - r * 0.3 + (i % 2 ? r * 0.2 : -r * 0.05));
        outline(cr, rgb(0x200800), 3);
        ellipse(cr, cx + r * 0.2, cy + r * 0.15, r * 0.22, r * 0.16);
        setColour(cr, rgb(0xC01818));
        cairo_fill(cr);
    }
    return true;
}

// An arm segment: an armoured shell behind its joint (the origin) over its circle, and a shaft
// forward to the knuckle 75 units ahead where the next segment or the claw turns, so that the
// arm stays whole however its joints bend; frame 1 is the same segment mirrored top to bottom for
// the arms left of the boss.
bool drawCrabLeg(const Frame& f)
{
    cairo_t* cr = f.cr;
    const CrabFrame u(f);
    const double side = f.index == 0 ? 1 : -1; // the circle lies 5 units below the axis on frame 0
    const Colour dark = darker(f.c1, 0.6);
    limb(cr, u.x(-10), u.y(0), u.x(75), u.y(0), 2 * 10, darker(f.c1, 0.15), f.c2);
    cairo_save(cr);
    cairo_translate(cr, u.x(0), u.y(0));
    cairo_scale(cr, 2, 2 * side);
    cairo_new_path(cr);
    cairo_move_to(cr, -90, 5);
    cairo_curve_to(cr, -90, 26, -50, 30, -16, 16);
    cairo_curve_to(cr, 4, 8, 4, -8, -16, -10);
    cairo_curve_to(cr, -50, -20, -88, -18, -90, 5);
    cairo_close_path(cr);
    cairo_restore(cr);
    shadedFillOutlined(cr, u.x(-50), u.y(-5 * side), 2 * 45, f.c1, dark, 2);
    for (int i = 1; i <= 3; ++i) { // the bands of the armour
        const double bx = u.x(-18 - 18 * i);
        cairo_move_to(cr, bx, u.y(side * (-12 - 3 * i)));
        cairo_line_to(cr, bx - 8, u.y(side * (12 + 2 * i)));
        outline(cr, withAlpha(dark, 0.8), 2.5);
    }
    ellipse(cr, u.x(0), u.y(0), 12, 12);
    shadedFillOutlined(cr, u.x(0), u.y(0), 12, f.c2, dark, 1.5);
    return true;
}

// The claw: a metal fist over its circle with two prongs that hold the cargo between them.
bool drawCrabClaw(const Frame& f)
{
    cairo_t* cr = f.cr;
    const CrabFrame u(f);
    const Colour metal = f.c1, hot = f.c2, dark = darker(f.c1, 0.6);
    if (f.index != 0) { // spare frames: the fist alone, glowing more each frame
        ellipse(cr, f.w / 2, f.h / 2, f.h * 0.4, f.h * 0.35);
        shadedFillOutlined(cr, f.w / 2, f.h / 2, f.h * 0.4, metal, dark, 2);
        glow(cr, f.w / 2, f.h / 2, f.h * 0.15 * f.index, rgb(0xFFFFFF), withAlpha(hot, 0.7), 0.4);
        return true;
    }
    for (int side = -1; side <= 1; side += 2) { // the prongs, round the cargo at (55, 0)
        cairo_move_to(cr, u.x(-14), u.y(side * 8));
        cairo_curve_to(cr, u.x(20), u.y(side * 30), u.x(55), u.y(side * 30), u.x(62), u.y(side * 14));
        cairo_line_to(cr, u.x(54), u.y(side * 16));
        cairo_curve_to(cr, u.x(45), u.y(side * 22), u.x(20), u.y(side * 20), u.x(-14), u.y(side * 1));
        cairo_close_path(cr);
        shadedFillOutlined(cr, u.x(20), u.y(side * 20), 2 * 40, lighter(metal, 0.1), dark, 1.5);
    }
    roundedRect(cr, u.x(-64), u.y(22), 2 * 54, 2 * 46, 18);
    shadedFillOutlined(cr, u.x(-38), u.y(-2), 2 * 26, metal, dark, 2);
    for (int i = 0; i < 3; ++i) { // vents glowing with the charge
        roundedRect(cr, u.x(-54 + i * 12), u.y(8), 10, 2 * 18, 4);
        setColour(cr, hot);
        cairo_fill(cr);
    }
    ellipse(cr, u.x(-10), u.y(0), 14, 14);
    shadedFillOutlined(cr, u.x(-10), u.y(0), 14, darker(metal, 0.2), dark, 1.5);
    return true;
}

} // namespace

bool drawBossPart(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
    const std::string& v = f.variant;
    Random random(0xC0DE ^ uint32_t(f.entry.line) * 7919u);
    const Colour ink = darker(f.c1, 0.75);
    if (v == "crableg") return drawCrabLeg(f);
    if (v == "crabclaw") return drawCrabClaw(f);
    if (v == "sfbody" || v == "snbody" || v == "overlord" || v == "spawner" || v == "crab") {
        // Big bodies: the commando in fatigues, the pink giant, the dark overlord with its crown,
        // the spawning pod, and the crab's shell pieces.
        const double damage = f.count > 1 ? f.t() : 0;
        if (v == "crab") return drawCrabBody(f);
        if (v == "spawner" && f.index == 1) {
            // The ring that ripples under the pod, centred on the hatch: a glowing band.
            cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r * 0.55, cx, cy, r);
            addStop(p, 0, withAlpha(f.c2, 0));
            addStop(p, 0.45, withAlpha(lighter(f.c2, 0.3), 0.9));
            addStop(p, 1, withAlpha(f.c1, 0));
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
            return true;
        }
        blob(cr, cx, cy, r * 0.9, r * 0.85, random, 3);
        const Colour skin = f.c1;
        cairo_path_t* body = cairo_copy_path(cr);
        shadedFill(cr, cx, cy, r, skin);
        cairo_save(cr);
        cairo_append_path(cr, body);
        cairo_clip(cr);
        if (v == "sfbody") { // camouflage blotches and a belt
            for (int i = 0; i < 14; ++i) {
                ellipse(cr, cx + (random.next() - 0.5) * 2 * r, cy + (random.next() - 0.5) * 2 * r, r * 0.2, r * 0.12);
                setColour(cr, f.c2);
                cairo_fill(cr);
            }
            cairo_rectangle(cr, cx - r, cy + r * 0.3, 2 * r, r * 0.14);
            setColour(cr, rgb(0x30241A));
            cairo_fill(cr);
        } else if (v == "overlord" || v == "snbody") {
            cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy + r * 0.2, 0, cx, cy + r * 0.2, r * 0.6);
            addStop(p, 0, withAlpha(f.c2, 0.8));
            addStop(p, 1, withAlpha(f.c2, 0));
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        } else if (v == "spawner") {
            // The hatch sits at the frame's origin, where the ring, the circle and the released
            // enemies are: a dark opening with a bright rim and seven studs round it.
            double hx = cx, hy = cy;
            frameOrigin(f, hx, hy);
            ellipse(cr, hx, hy, r * 0.34, r * 0.34);
            setColour(cr, f.c2);
            cairo_fill(cr);
            ellipse(cr, hx, hy, r * 0.26, r * 0.26);
            setColour(cr, rgb(0x180818));
            cairo_fill(cr);
            for (int i = 0; i < 7; ++i) {
                const double a = 2 * PI * i / 7;
                ellipse(cr, hx + std::cos(a) * r * 0.45, hy + std::sin(a) * r * 0.45, r * 0.07, r * 0.07);
                shadedFill(cr, hx, hy, r * 0.5, f.c2);
            }
        }
        cairo_restore(cr);
        cairo_append_path(cr, body);
        cairo_path_destroy(body);
        outline(cr, darker(f.c1, 0.6), 2.5);
        if (v == "overlord") { // a crown and three eyes
            star(cr, cx, cy - r * 0.75, r * 0.35, r * 0.18, 5, -PI / 2);
            setColour(cr, f.c2);
            cairo_fill(cr);
            for (int i = -1; i <= 1; ++i)
                eye(cr, cx + i * r * 0.3, cy - r * 0.2 - (i == 0 ? r * 0.1 : 0), r * 0.12, 0, 0.2, 1);
        }
        if (damage > 0) { // cracks grow over the frames
            cairo_move_to(cr, cx - r * 0.4, cy - r * 0.5);
            cairo_line_to(cr, cx - r * 0.1, cy - r * 0.1);
            cairo_line_to(cr, cx - r * 0.3, cy + r * 0.3 * damage);
            setColour(cr, rgb(0x000000, 0.6));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        return true;
    }
    if (v == "sfhead" || v == "snhead") {
        blob(cr, cx, cy, r * 0.75, r * 0.8, random, 4);
        shadedFillOutlined(cr, cx, cy, r, f.c1, ink, 2);
        // The frames run from a calm look to a shout (the game shows the last one while hurt):
        // the eyes swing from one side to the other and the mouth opens.
        const double t = f.t(), fr = r * 0.65, fy = cy + r * 0.1;
        eye(cr, cx - fr * 0.38, fy - fr * 0.15, fr * 0.3, 1.2 * t - 0.6, 0.2, 1);
        eye(cr, cx + fr * 0.38, fy - fr * 0.15, fr * 0.3, 1.2 * t - 0.6, 0.2, 1);
        ellipse(cr, cx, fy + fr * 0.35, fr * (0.25 + 0.1 * t), fr * (0.05 + 0.3 * t));
        setColour(cr, ink);
        cairo_fill(cr);
        if (v == "sfhead") { // beret and shades
            ellipse(cr, cx - r * 0.1, cy - r * 0.7, r * 0.7, r * 0.25);
            setColour(cr, rgb(0x802020));
            cairo_fill(cr);
            cairo_rectangle(cr, cx - r * 0.55, cy - r * 0.2, r * 1.1, r * 0.22);
            setColour(cr, f.c2);
            cairo_fill(cr);
        } else { // a propeller cap
            cairo_arc(cr, cx, cy - r * 0.55, r * 0.45, PI, 2 * PI);
            setColour(cr, f.c2);
            cairo_fill(cr);
            ellipse(cr, cx, cy - r * 1.0 + 2, r * 0.5, r * 0.08);
            setColour(cr, rgb(0xFFD040));
            cairo_fill(cr);
        }
        return true;
    }
    if (v == "sflimbs" || v == "snlimbs" || v == "olimbs") {
        // Frames 0 and 1 the arms (upper arm and forearm with the fist), 2 the leg as a strip
        // along x that the game bends, 3 a foot, 4 the commando's throwing knife.
        const double width = r * (v == "olimbs" ? 0.45 : 0.35);
        if (f.index == 2) {
            roundedRect(cr, 2, cy - width / 2, w - 4, width, width * 0.4);
            shadedFillOutlined(cr, cx, cy, r, f.c1, darker(f.c1, 0.5), 1.5);
            ellipse(cr, w - width, cy, width * 0.5, width * 0.6);
            shadedFill(cr, w - width, cy, width, f.c2);
        } else if (f.index == 4 && v == "sflimbs") {
            cairo_move_to(cr, w * 0.1, cy - h * 0.05);
            cairo_line_to(cr, w * 0.35, cy - h * 0.05);
            cairo_line_to(cr, w * 0.35, cy + h * 0.05);
            cairo_line_to(cr, w * 0.1, cy + h * 0.05);
            cairo_close_path(cr);
            setColour(cr, rgb(0x4A3020));
            cairo_fill(cr);
            cairo_move_to(cr, w * 0.35, cy - h * 0.08);
            cairo_line_to(cr, w * 0.92, cy);
            cairo_line_to(cr, w * 0.35, cy + h * 0.08);
            cairo_close_path(cr);
            cairo_pattern_t* blade = cairo_pattern_create_linear(0, cy - h * 0.08, 0, cy + h * 0.08);
            addStop(blade, 0, rgb(0xFFFFFF));
            addStop(blade, 1, rgb(0x8090A0));
            cairo_set_source(cr, blade);
            cairo_fill(cr);
            cairo_pattern_destroy(blade);
        } else if (f.index == 3) {
            ellipse(cr, cx, cy + r * 0.3, r * 0.6, r * 0.3);
            shadedFillOutlined(cr, cx, cy, r, darker(f.c1, 0.3), darker(f.c1, 0.6), 1.5);
        } else {
            const double a = f.index == 0 ? -0.5 : 0.6;
            limb(cr, w * 0.2, h * 0.3, w * 0.2 + std::cos(a) * w * 0.55, h * 0.3 + std::sin(a + 1) * h * 0.4, width,
                 f.c1, f.c2);
            if (f.index == 1) {
                ellipse(cr, w * 0.2 + std::cos(a) * w * 0.55, h * 0.3 + std::sin(a + 1) * h * 0.4, width * 0.8,
                        width * 0.8);
                shadedFill(cr, w * 0.5, h * 0.6, width, f.c2);
            }
        }
        return true;
    }
    if (v == "apron") { // the chef's apron flapping
        // The body hides its top: what shows below it is the skirt, so the folds, the trim along
        // the scalloped hem and the pocket sit in its lower half. The frames swing the hem.
        const double sway = std::sin(f.index * PI / 2) * w * 0.06;
        const double hem = h * 0.9;
        const int scallops = 5;
        auto outlinePath = [&] {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - w * 0.25, h * 0.08);
            cairo_line_to(cr, cx + w * 0.25, h * 0.08);
            cairo_curve_to(cr, cx + w * 0.33, h * 0.45, cx + w * 0.42 + sway, h * 0.7, cx + w * 0.4 + sway, hem);
            for (int i = scallops; i > 0; --i) {
                const double x0 = cx - w * 0.4 + sway + w * 0.8 * i / scallops;
                const double x1 = cx - w * 0.4 + sway + w * 0.8 * (i - 1) / scallops;
                const double dip = h * (0.035 + 0.015 * std::sin(f.index * PI / 2 + i));
                cairo_curve_to(cr, x0 - (x0 - x1) * 0.2, hem + dip, x1 + (x0 - x1) * 0.2, hem + dip, x1, hem);
            }
            cairo_curve_to(cr, cx - w * 0.42 + sway, h * 0.7, cx - w * 0.33, h * 0.45, cx - w * 0.25, h * 0.08);
            cairo_close_path(cr);
        };
        // Cloth: white, shaded down its folds.
        outlinePath();
        cairo_pattern_t* cloth = cairo_pattern_create_linear(cx - w * 0.45, 0, cx + w * 0.45, 0);
        for (int i = 0; i <= 8; ++i) {
            const double fold = 0.5 + 0.5 * std::cos(i * PI / 2 + f.index * 0.6);
            addStop(cloth, i / 8.0, mix(f.c1, rgb(0xB8B8C8), 0.25 * fold));
        }
        cairo_set_source(cr, cloth);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(cloth);
        // The trim along the sides and the hem, inside the outline.
        cairo_save(cr);
        cairo_clip_preserve(cr);
        cairo_set_line_width(cr, w * 0.1);
        setColour(cr, f.c2);
        cairo_stroke_preserve(cr);
        cairo_restore(cr);
        outline(cr, darker(f.c2, 0.5), 1.5);
        // The pocket, with its own red edge.
        roundedRect(cr, cx - w * 0.15 + sway * 0.5, h * 0.56, w * 0.3, h * 0.18, w * 0.03);
        setColour(cr, mix(f.c1, rgb(0xD0D0DC), 0.4));
        cairo_fill_preserve(cr);
        outline(cr, f.c2, 2.0);
        cairo_move_to(cr, cx - w * 0.13 + sway * 0.5, h * 0.6);
        cairo_line_to(cr, cx + w * 0.13 + sway * 0.5, h * 0.6);
        outline(cr, withAlpha(f.c2, 0.6), 1.0);
        return true;
    }
    return false;
}
