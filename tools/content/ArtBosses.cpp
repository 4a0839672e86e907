// The big creatures' and bosses' parts: the commando, the pink giant and the overlord with
// their heads and limbs, the rock-skinned cave boss, the spawning pod, the crab's pieces whole
// and broken, and the chef's apron.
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

} // namespace

bool drawBossPart(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
    const std::string& v = f.variant;
    Random random(0xC0DE ^ uint32_t(f.entry.line) * 7919u);
    const Colour ink = darker(f.c1, 0.75);
    if (v == "sfbody" || v == "snbody" || v == "overlord" || v == "caveboss" || v == "spawner" || v == "crab") {
        // Big bodies: the commando in fatigues, the pink giant, the dark overlord with its crown,
        // the rock-skinned cave boss, the spawning pod, and the crab's shell pieces.
        const double damage = f.count > 1 ? f.t() : 0;
        if (v == "crab") {
            // Frame 0 the body with its eyes; 1 and 2 shell plates, 3 and 4 claws; 5 to 8 the
            // same four pieces broken (5 is 1 broken, and so on).
            const int piece = f.index == 0 ? 0 : (f.index - 1) % 4 + 1;
            const bool broken = f.index >= 5;
            const Colour shell = broken ? darker(f.c1, 0.35) : f.c1;
            if (piece <= 2) {
                const double s = piece == 0 ? 1.0 : 0.8 - 0.1 * piece;
                Random shape(0xC4AB + uint32_t(piece));
                blob(cr, cx, cy, r * 0.9 * s, r * 0.65 * s, shape, 7);
                shadedFillOutlined(cr, cx, cy, r * s, shell, darker(f.c1, 0.6), 2);
                for (int i = 0; i < 5; ++i) {
                    ellipse(cr, cx + (i - 2) * r * 0.3 * s, cy - r * 0.25 * s, r * 0.07, r * 0.07);
                    setColour(cr, broken ? darker(f.c2, 0.5) : f.c2);
                    cairo_fill(cr);
                }
                if (piece == 0) {
                    eye(cr, cx - r * 0.25, cy - r * 0.5, r * 0.14, 0, 0.5, 1);
                    eye(cr, cx + r * 0.25, cy - r * 0.5, r * 0.14, 0, 0.5, 1);
                }
            } else {
                const double flip = piece == 3 ? 1 : -1;
                cairo_save(cr);
                cairo_translate(cr, cx, cy);
                cairo_scale(cr, flip, 1);
                cairo_new_path(cr);
                cairo_arc(cr, 0, 0, r * 0.8, PI * 0.1, PI * 1.6);
                cairo_arc_negative(cr, r * 0.2, -r * 0.1, r * 0.4, PI * 1.5, PI * 0.2);
                cairo_close_path(cr);
                cairo_restore(cr);
                shadedFillOutlined(cr, cx, cy, r, shell, darker(f.c1, 0.6), 2);
            }
            if (broken) { // a jagged crack and a missing chip
                cairo_move_to(cr, cx - r * 0.6, cy - r * 0.3);
                for (int i = 1; i <= 6; ++i)
                    cairo_line_to(cr, cx - r * 0.6 + i * r * 0.2, cy - r * 0.3 + (i % 2 ? r * 0.2 : -r * 0.05));
                outline(cr, rgb(0x200800), 2.5);
                ellipse(cr, cx + r * 0.35, cy + r * 0.2, r * 0.15, r * 0.12);
                setColour(cr, rgb(0x301008));
                cairo_fill(cr);
            }
            return true;
        }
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
        blob(cr, cx, cy, r * 0.9, r * 0.85, random, v == "caveboss" ? 9 : 3);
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
        } else if (v == "caveboss") {
            for (int i = 0; i < 20; ++i) {
                const double x = cx + (random.next() - 0.5) * 2 * r, y = cy + (random.next() - 0.5) * 2 * r;
                blob(cr, x, y, r * 0.12, r * 0.1, random, 3);
                setColour(cr, darker(f.c1, 0.35));
                cairo_fill(cr);
            }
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
        } else if (v == "caveboss") {
            eye(cr, cx, cy - r * 0.15, r * 0.25, 0, 0.4, 1);
            cairo_arc(cr, cx, cy + r * 0.35, r * 0.35, 0.1 * PI, 0.9 * PI);
            setColour(cr, rgb(0x200800));
            cairo_fill(cr);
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
        const double sway = std::sin(f.index * PI / 2) * w * 0.08;
        cairo_move_to(cr, cx - w * 0.25, h * 0.1);
        cairo_line_to(cr, cx + w * 0.25, h * 0.1);
        cairo_curve_to(cr, cx + w * 0.35, h * 0.5, cx + w * 0.4 + sway, h * 0.8, cx + w * 0.35 + sway, h * 0.95);
        cairo_line_to(cr, cx - w * 0.35 + sway, h * 0.95);
        cairo_curve_to(cr, cx - w * 0.4 + sway, h * 0.8, cx - w * 0.35, h * 0.5, cx - w * 0.25, h * 0.1);
        cairo_close_path(cr);
        setColour(cr, f.c1);
        cairo_fill_preserve(cr);
        outline(cr, rgb(0x808080), 1.5);
        cairo_rectangle(cr, cx - w * 0.15, h * 0.45, w * 0.3, h * 0.2);
        setColour(cr, f.c2);
        cairo_fill(cr);
        return true;
    }
    return false;
}
