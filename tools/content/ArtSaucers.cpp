// Saucers and bubbles: the flying saucer's body (its rim lights chase round over the frames and
// its dome is open, so that the pilot's cockpit drawn beneath shows through), the pilots in three
// kinds each followed by its cracked look and the bomber's egg rack, the sphere ship with its three
// engine nozzles, and the soap bubble whose clear middle lets the food inside show.
#include "Families.h"

#include <algorithm>
#include <cmath>

using namespace art;

namespace
{

// The saucer body: a domed disc whose lower half carries the rim lights.
void drawSaucerBody(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2;
    // The disc under the dome.
    ellipse(cr, cx, cy + h * 0.12, w * 0.47, h * 0.2);
    shadedFillOutlined(cr, cx, cy + h * 0.05, w * 0.47, f.c1, darker(f.c1, 0.6), 1.5);
    ellipse(cr, cx, cy + h * 0.22, w * 0.3, h * 0.07);
    setColour(cr, darker(f.c1, 0.45));
    cairo_fill(cr);
    // The dome's rim and a glint on its glass; the glass itself is clear.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + h * 0.05, w * 0.2, PI, 2 * PI);
    cairo_set_line_width(cr, 2);
    setColour(cr, withAlpha(lighter(f.c1, 0.5), 0.9));
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + h * 0.05, w * 0.16, PI * 1.15, PI * 1.4);
    cairo_set_line_width(cr, 2.5);
    setColour(cr, rgb(0xFFFFFF, 0.7));
    cairo_stroke(cr);
    // Eight rim lights, one lit in four, moving one place a frame.
    for (int i = 0; i < 8; ++i) {
        const double x = cx + (i - 3.5) * w * 0.105;
        const bool lit = (i + f.index) % 4 == 0;
        glow(cr, x, cy + h * 0.15, h * 0.07, lit ? rgb(0xFFFFFF) : f.c2, withAlpha(f.c2, lit ? 0.8 : 0.3), 0.5);
    }
}

// The pilots: frames 0, 2 and 4 the plain pilot, the zapper and the bomber, each followed by its
// damaged look (cracked glass, squinting); frame 6 the bomber's egg rack under the disc.
void drawPilot(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
    if (f.index == 6) {
        cairo_rectangle(cr, cx - r * 0.6, cy + r * 0.5, r * 1.2, r * 0.12);
        setColour(cr, rgb(0x606878));
        cairo_fill(cr);
        for (int i = -1; i <= 1; ++i) {
            ellipse(cr, cx + i * r * 0.4, cy + r * 0.78, r * 0.14, r * 0.18);
            shadedFillOutlined(cr, cx + i * r * 0.4, cy + r * 0.78, r * 0.18, rgb(0xFFF4E0), rgb(0xA08060), 1);
        }
        return;
    }
    static const uint32_t skins[3] = {0x80FF60, 0xFF80C0, 0x60C0FF};
    const int kind = f.index / 2 % 3;
    const Colour skin = rgb(skins[kind]);
    const bool hurt = f.index % 2 == 1;
    const Colour ink = darker(skin, 0.6);
    // Seated high in the frame, so that the head shows in the saucer's dome above the disc.
    cairo_save(cr);
    cairo_translate(cr, cx, cy - r * 0.3);
    cairo_scale(cr, 0.75, 0.75);
    // Antennae: one for the pilot, a zig-zag coil for the zapper, a helmet for the bomber.
    if (kind == 1) {
        cairo_move_to(cr, 0, -r * 0.45);
        for (int i = 1; i <= 4; ++i)
            cairo_line_to(cr, (i % 2 ? 1 : -1) * r * 0.12, -r * 0.45 - i * r * 0.12);
        cairo_set_line_width(cr, 2);
        setColour(cr, rgb(0xFFFF60));
        cairo_stroke(cr);
        glow(cr, 0, -r * 0.95, r * 0.12, rgb(0xFFFFFF), rgb(0x80FF40, 0.6), 0.5);
    } else if (kind == 0) {
        cairo_move_to(cr, 0, -r * 0.45);
        cairo_line_to(cr, r * 0.1, -r * 0.85);
        cairo_set_line_width(cr, 1.5);
        setColour(cr, ink);
        cairo_stroke(cr);
        ellipse(cr, r * 0.1, -r * 0.88, r * 0.09, r * 0.09);
        setColour(cr, rgb(0xFF4060));
        cairo_fill(cr);
    }
    ellipse(cr, 0, 0, r * 0.5, r * 0.55);
    shadedFillOutlined(cr, 0, 0, r * 0.55, hurt ? darker(skin, 0.3) : skin, ink, 1.5);
    if (kind == 2) { // a round flying helmet
        cairo_arc(cr, 0, -r * 0.05, r * 0.54, PI * 1.02, PI * 1.98);
        cairo_close_path(cr);
        shadedFill(cr, 0, -r * 0.3, r * 0.5, rgb(0x805030));
    }
    for (int s : {-1, 1}) {
        if (hurt) {
            eye(cr, s * r * 0.2, r * 0.02, r * 0.14, 0, 0, 0.15);
        } else {
            ellipse(cr, s * r * 0.2, r * 0.02, r * 0.15, r * 0.21);
            setColour(cr, f.c2);
            cairo_fill(cr);
            ellipse(cr, s * r * 0.17, -r * 0.05, r * 0.04, r * 0.05);
            setColour(cr, rgb(0xFFFFFF));
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    if (hurt) { // the cracked cockpit glass in front of the pilot
        Random random(f.seed);
        cairo_set_line_width(cr, 1.2);
        setColour(cr, rgb(0xFFFFFF, 0.85));
        const double ox = cx + r * 0.2, oy = cy - r * 0.4;
        for (int i = 0; i < 6; ++i) {
            const double a = 2 * PI * (i + random.next() * 0.5) / 6;
            cairo_move_to(cr, ox, oy);
            const double mx = ox + std::cos(a) * r * 0.2, my = oy + std::sin(a) * r * 0.2;
            cairo_line_to(cr, mx + (random.next() - 0.5) * r * 0.1, my);
            cairo_line_to(cr, ox + std::cos(a) * r * 0.45, oy + std::sin(a) * r * 0.45);
            cairo_stroke(cr);
        }
    }
}

// The sphere ship: a banded sphere filling most of the frame, three nozzles at its underside
// (two angled out, one straight down, all inside the frame) and a core light, brighter in frame 1.
void drawSphereShip(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2;
    const double r = std::min(w, h) * 0.42;
    const Colour metal = darker(f.c1, 0.35);
    struct Nozzle {
        double x, y, angle;
    };
    const Nozzle nozzles[3] = {{0.3, 0.36, PI / 4}, {-0.3, 0.36, 3 * PI / 4}, {0.0, 0.43, PI / 2}};
    for (const Nozzle& n : nozzles) {
        cairo_save(cr);
        cairo_translate(cr, cx + n.x * w, cy + n.y * h);
        cairo_rotate(cr, n.angle);
        cairo_rectangle(cr, -w * 0.06, -w * 0.045, w * 0.12, w * 0.09);
        setColour(cr, metal);
        cairo_fill_preserve(cr);
        outline(cr, darker(metal, 0.5), 1);
        glow(cr, w * 0.06, 0, w * 0.05, rgb(0xFFFFFF), withAlpha(f.c2, 0.6), 0.4);
        cairo_restore(cr);
    }
    ellipse(cr, cx, cy, r, r);
    shadedFillOutlined(cr, cx, cy, r, f.c1, darker(f.c1, 0.6), 2);
    for (int i = 0; i < 3; ++i) {
        ellipse(cr, cx, cy, r, r * (0.25 + 0.3 * i));
        setColour(cr, withAlpha(darker(f.c1, 0.4), 0.6));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    glow(cr, cx, cy, r * 0.35, f.index ? rgb(0xFFFFFF) : f.c2, withAlpha(f.c2, 0.7), 0.4);
}

// The soap bubble: a bright rim, a clear middle and one highlight, filling the frame.
void drawSoapBubble(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double cx = f.w / 2, cy = f.h / 2, r = std::min(f.w, f.h) / 2 - 1;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r * 0.6, cx, cy, r);
    addStop(p, 0, withAlpha(f.c2, 0.05));
    addStop(p, 0.8, withAlpha(f.c2, 0.45));
    addStop(p, 1, withAlpha(f.c1, 0.9));
    ellipse(cr, cx, cy, r, r);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // A rainbow sheen along the lower rim.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r * 0.9, PI * 0.2, PI * 0.8);
    cairo_set_line_width(cr, r * 0.06);
    setColour(cr, rgb(0xFFC0F0, 0.35));
    cairo_stroke(cr);
    glow(cr, cx - r * 0.4, cy - r * 0.45, r * 0.22, withAlpha(f.c1, 0.9), withAlpha(f.c1, 0.3), 0.4);
}

} // namespace

void drawSaucers(const Frame& f)
{
    if (f.variant == "saucer")
        drawSaucerBody(f);
    else if (f.variant == "pilot")
        drawPilot(f);
    else if (f.variant == "sphere")
        drawSphereShip(f);
    else
        drawSoapBubble(f);
}
