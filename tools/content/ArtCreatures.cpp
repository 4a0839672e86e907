// Creatures: round-bodied aliens with big eyes, their faces, bodies and wings as separate
// sheets, helmeted and suited variants. Frames blink, flap, wriggle or look about. The bosses' and
// big creatures' parts are in ArtBosses.cpp, the jellyfish and their boss in ArtJellyfish.cpp.
#include "CreatureShapes.h"

#include <algorithm>
#include <cmath>

using namespace art;
using namespace creature;

void drawCreature(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
    const std::string& v = f.variant;
    Random random(0xC0DE ^ uint32_t(f.entry.line) * 7919u);
    const Colour ink = darker(f.c1, 0.75);
    if (drawBossPart(f) || drawJellyfish(f)) return;
    if (v == "quobling" || v == "scuba" || v == "launch") {
        // A small round youngster; a thrown one tumbles (launch), a diver wears a bubble helmet.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, v == "launch" ? 0.5 : 0.15 * f.index);
        for (int s : {-1, 1}) { // stubby feet
            ellipse(cr, s * r * 0.35, r * 0.62, r * 0.2, r * 0.12);
            setColour(cr, darker(f.c1, 0.3));
            cairo_fill(cr);
        }
        blob(cr, 0, 0, r * 0.7, r * 0.65, random, 5);
        shadedFillOutlined(cr, 0, 0, r * 0.7, f.c1, ink, 1.5);
        face(cr, 0, 0, r * 0.6, f.index, 2, ink);
        if (v == "scuba") {
            ellipse(cr, 0, -r * 0.05, r * 0.85, r * 0.8);
            setColour(cr, withAlpha(f.c2, 0.3));
            cairo_fill_preserve(cr);
            outline(cr, f.c2, 2);
        }
        if (v == "launch") {
            for (int s : {-1, 1}) {
                cairo_move_to(cr, s * r * 0.6, -r * 0.1);
                cairo_curve_to(cr, s * r * 1.0, -r * 0.8, s * r * 0.6, -r * 0.9, s * r * 0.3, -r * 0.5);
                setColour(cr, withAlpha(f.c2, 0.8));
                cairo_fill(cr);
            }
        }
        cairo_restore(cr);
        return;
    }
    if (v.rfind("face", 0) == 0) {
        // The grown creature's head, smaller than the torso; the sheet's origins sit it on the
        // body's shoulders.
        const double r = std::min(w, h) / 2 * 0.6;
        blob(cr, cx, cy, r * 0.85, r * 0.8, random, 4);
        shadedFillOutlined(cr, cx, cy, r, f.c1, ink, 2);
        if (v == "faceelmo") { // a shaggy red fur head with a round orange nose
            for (int i = 0; i < 24; ++i) {
                const double a = 2 * PI * i / 24;
                cairo_move_to(cr, cx + std::cos(a) * r * 0.7, cy + std::sin(a) * r * 0.65);
                cairo_line_to(cr, cx + std::cos(a + 0.1) * r * 0.95, cy + std::sin(a + 0.1) * r * 0.9);
            }
            cairo_set_line_width(cr, 2);
            setColour(cr, darker(f.c1, 0.3));
            cairo_stroke(cr);
        }
        // One frame per look direction, spread evenly over a full turn from +x (the game's y
        // points up): the eyes and mouth move towards where the head looks.
        const double look = 2 * PI * f.index / std::max(1, f.count);
        const double lx = std::cos(look), ly = -std::sin(look);
        lookingFace(cr, cx + lx * r * 0.18, cy + r * 0.05 + ly * r * 0.15, r * 0.7, lx, ly, ink);
        if (v == "faceelmo") {
            ellipse(cr, cx, cy + r * 0.1, r * 0.16, r * 0.13);
            shadedFill(cr, cx, cy + r * 0.1, r * 0.16, f.c2);
        } else if (v == "facepilot") { // leather cap with goggles
            cairo_arc(cr, cx, cy, r * 0.86, PI * 1.05, PI * 1.95);
            cairo_close_path(cr);
            shadedFill(cr, cx, cy - r * 0.5, r, f.c2);
            for (int s : {-1, 1}) {
                ellipse(cr, cx + s * r * 0.3, cy - r * 0.45, r * 0.2, r * 0.15);
                setColour(cr, rgb(0xA0D0FF, 0.85));
                cairo_fill_preserve(cr);
                outline(cr, rgb(0x303030), 2);
            }
        } else if (v == "facedive") { // brass diving helmet with a round window
            cairo_arc(cr, cx, cy, r * 0.95, 0, 2 * PI);
            cairo_arc_negative(cr, cx, cy + r * 0.05, r * 0.62, 2 * PI, 0);
            shadedFill(cr, cx, cy, r, f.c2);
            for (int i = 0; i < 8; ++i) {
                const double a = 2 * PI * i / 8;
                ellipse(cr, cx + std::cos(a) * r * 0.78, cy + std::sin(a) * r * 0.78, r * 0.05, r * 0.05);
                setColour(cr, darker(f.c2, 0.4));
                cairo_fill(cr);
            }
        }
        return;
    }
    if (v.rfind("body", 0) == 0) {
        // The grown creature's pear-shaped torso with its outfit. A sheet of 64 holds bodies a
        // player tells apart: eight skins (the sheet's own first) in eight outfit colours.
        const Colour skins[8] = {f.c1,          rgb(0x3070F0), rgb(0x9040E0), rgb(0xE03030),
                                 rgb(0xFF9020), rgb(0xFF70C0), rgb(0x20C0B0), rgb(0x8A5A30)};
        // The sheet's own outfit colour, then seven of these: all but the one nearest to it.
        const uint32_t others[8] = {0x2060FF, 0xFF4040, 0x40E040, 0xFFFFFF, 0x303030, 0xFF80FF, 0x40E0E0, 0xFFE020};
        auto distance = [](Colour a, Colour b) {
            return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
        };
        int nearest = 0;
        for (int i = 1; i < 8; ++i)
            if (distance(rgb(others[i]), f.c2) < distance(rgb(others[nearest]), f.c2)) nearest = i;
        Colour outfits[8] = {f.c2, f.c2, f.c2, f.c2, f.c2, f.c2, f.c2, f.c2};
        for (int i = 0, n = 1; i < 8; ++i)
            if (i != nearest) outfits[n++] = rgb(others[i]);
        const bool bVaried = f.count >= 64;
        Colour skin = bVaried ? skins[f.index % 8] : f.c1;
        const Colour outfit = bVaried ? outfits[f.index / 8 % 8] : f.c2;
        if (v == "bodymetal") skin = mix(f.c1, skin, 0.75); // tinted plate
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy - r * 0.7);
        cairo_curve_to(cr, cx + r * 0.7, cy - r * 0.7, cx + r * 0.95, cy + r * 0.8, cx, cy + r * 0.9);
        cairo_curve_to(cr, cx - r * 0.95, cy + r * 0.8, cx - r * 0.7, cy - r * 0.7, cx, cy - r * 0.7);
        cairo_close_path(cr);
        cairo_path_t* body = cairo_copy_path(cr);
        shadedFill(cr, cx, cy, r, skin);
        cairo_save(cr);
        cairo_append_path(cr, body);
        cairo_clip(cr);
        // The outfit covers about the lower half, the skin shows above it: both tell bodies apart.
        if (v == "bodyzigzag") {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - r, cy + r);
            for (int i = 0; i <= 8; ++i)
                cairo_line_to(cr, cx - r + i * r / 4, cy + (i % 2 ? r * 0.05 : r * 0.3));
            cairo_line_to(cr, cx + r, cy + r);
            cairo_close_path(cr);
            setColour(cr, outfit);
            cairo_fill(cr);
            cairo_new_path(cr);
            for (int i = 0; i <= 8; ++i)
                cairo_line_to(cr, cx - r + i * r / 4, cy + (i % 2 ? r * 0.45 : r * 0.7));
            cairo_set_line_width(cr, r * 0.1);
            setColour(cr, darker(outfit, 0.35));
            cairo_stroke(cr);
        } else if (v == "bodyunderwear") {
            cairo_rectangle(cr, cx - r, cy + r * 0.2, 2 * r, r);
            setColour(cr, outfit);
            cairo_fill(cr);
            for (int i = -2; i <= 2; ++i) {
                ellipse(cr, cx + i * r * 0.3, cy + r * 0.55, r * 0.06, r * 0.06);
                setColour(cr, rgb(0xFF6080));
                cairo_fill(cr);
            }
        } else if (v == "bodypilot") {
            cairo_rectangle(cr, cx - r, cy + r * 0.05, 2 * r, 2 * r);
            setColour(cr, outfit);
            cairo_fill(cr);
            cairo_move_to(cr, cx, cy + r * 0.05);
            cairo_line_to(cr, cx, cy + r);
            setColour(cr, darker(outfit, 0.5));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        } else if (v == "bodymetal") {
            // Two broad plates across the belly, riveted.
            for (double top : {0.1, 0.5}) {
                cairo_rectangle(cr, cx - r, cy + r * top, 2 * r, r * 0.3);
                setColour(cr, outfit);
                cairo_fill(cr);
                for (int i = -2; i <= 2; ++i) {
                    ellipse(cr, cx + i * r * 0.3, cy + r * (top + 0.15), r * 0.04, r * 0.04);
                    setColour(cr, darker(outfit, 0.5));
                    cairo_fill(cr);
                }
            }
        }
        cairo_restore(cr);
        cairo_append_path(cr, body);
        cairo_path_destroy(body);
        outline(cr, darker(skin, 0.75), 1.5);
        return;
    }
    if (v == "wings") {
        // One flap over the frames: the wings sweep from raised to lowered.
        const double a = -0.55 + 1.1 * f.t();
        for (int s : {-1, 1}) {
            cairo_save(cr);
            cairo_translate(cr, cx + s * w * 0.04, cy + h * 0.12);
            cairo_scale(cr, s, 1);
            cairo_rotate(cr, a);
            cairo_new_path(cr);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, w * 0.1, -h * 0.42, w * 0.36, -h * 0.36, w * 0.4, -h * 0.08);
            cairo_curve_to(cr, w * 0.28, 0, w * 0.18, h * 0.08, 0, 0);
            cairo_close_path(cr);
            cairo_pattern_t* membrane = cairo_pattern_create_linear(0, 0, w * 0.4, -h * 0.3);
            addStop(membrane, 0, withAlpha(f.c2, 0.9));
            addStop(membrane, 1, withAlpha(f.c1, 0.75));
            cairo_set_source(cr, membrane);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(membrane);
            outline(cr, darker(f.c2, 0.3), 1.5);
            for (int i = 1; i < 4; ++i) {
                cairo_move_to(cr, 0, 0);
                cairo_line_to(cr, w * 0.1 * i, -h * (0.36 - 0.08 * i));
            }
            setColour(cr, withAlpha(f.c2, 0.7));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        return;
    }
    if (v == "astronaut") {
        // Frames 0-2 the suit in its damage stages, 3 and 4 the two air tanks on its sides, 5 and
        // 6 the same tanks torn, 7 the helmet lamp, 8 the sleeve that the game bends into an arm.
        if (f.index < 3) {
            ellipse(cr, cx, cy + r * 0.2, r * 0.55, r * 0.6);
            shadedFillOutlined(cr, cx, cy, r, f.c1, rgb(0x606060), 1.5);
            ellipse(cr, cx, cy - r * 0.35, r * 0.48, r * 0.45);
            shadedFill(cr, cx, cy - r * 0.4, r * 0.5, f.c1);
            ellipse(cr, cx, cy - r * 0.35, r * 0.32, r * 0.26);
            cairo_pattern_t* visor = cairo_pattern_create_linear(cx, cy - r * 0.6, cx, cy - r * 0.1);
            addStop(visor, 0, rgb(0xFFE080));
            addStop(visor, 1, f.c2);
            cairo_set_source(cr, visor);
            cairo_fill(cr);
            cairo_pattern_destroy(visor);
            for (int c = 0; c < f.index * 2; ++c) { // cracks over the visor and suit
                const double x = cx + (c % 2 ? 1 : -1) * r * (0.1 + 0.08 * c), y = cy - r * 0.4 + c * r * 0.15;
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + r * 0.12, y + r * 0.1);
                cairo_line_to(cr, x + r * 0.05, y + r * 0.22);
            }
            outline(cr, rgb(0x202020, 0.8), 1.5);
        } else if (f.index <= 6) {
            const bool torn = f.index >= 5;
            roundedRect(cr, cx - r * 0.25, cy - r * 0.6, r * 0.5, r * (torn ? 0.9 : 1.2), r * 0.2);
            shadedFillOutlined(cr, cx, cy, r * 0.6, f.index % 2 ? f.c2 : lighter(f.c2, 0.2), darker(f.c2, 0.5), 1.5);
            if (torn) {
                cairo_move_to(cr, cx - r * 0.25, cy + r * 0.3);
                for (int i = 1; i <= 5; ++i)
                    cairo_line_to(cr, cx - r * 0.25 + i * r * 0.1, cy + r * (i % 2 ? 0.45 : 0.3));
                outline(cr, rgb(0x303030), 2);
            }
        } else if (f.index == 7) {
            glow(cr, cx, cy, r, rgb(0xFFFFFF), withAlpha(f.c2, 0.6), 0.3);
        } else {
            // A sleeve along x: the shoulder at the left, the glove at the right.
            roundedRect(cr, 2, cy - h * 0.16, w - h * 0.4, h * 0.32, h * 0.1);
            shadedFillOutlined(cr, cx, cy, r, f.c1, rgb(0x606060), 1.5);
            for (int i = 1; i < 4; ++i) {
                cairo_move_to(cr, w * 0.2 * i, cy - h * 0.16);
                cairo_line_to(cr, w * 0.2 * i, cy + h * 0.16);
            }
            outline(cr, rgb(0xA0A0A0), 1);
            ellipse(cr, w - h * 0.3, cy, h * 0.22, h * 0.2);
            shadedFillOutlined(cr, w - h * 0.3, cy, h * 0.22, f.c2, darker(f.c2, 0.5), 1.5);
        }
        return;
    }
    if (v == "tentacle" || v == "crableg") {
        tentacleStrip(cr, w, h, f.index * 1.7, f.c1, f.c2);
        return;
    }
    blob(cr, cx, cy, r * 0.8, r * 0.8, random, 5);
    shadedFill(cr, cx, cy, r, f.c1);
    face(cr, cx, cy, r * 0.7, f.index, f.count, ink);
}
