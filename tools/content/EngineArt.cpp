// The engine's own images: the loader's progress bar and the menu pointer that the start-up
// loads, and the stock effects' flares, sparks, glint and explosion flip-book. Art is drawn at
// twice the virtual screen's resolution (one texel is half a world unit). Effect images are
// mostly white so that the colour an effect is drawn with tints them.
#include "ContentImage.h"

#include <cmath>

namespace
{

constexpr double PI = 3.14159265358979323846;

using art::Colour;
using art::rgb;

// Progress bar: skin 0 is the frame (248 × 28 units), skin 1 the fill (240 × 20 units) that the
// bar cuts to the progress from its left edge; the fill sits centred inside the frame.
void drawProgressBar(cairo_t* cr)
{
    // Frame: a bevelled steel rim around a dark glass trough.
    const double fx = 1, fy = 1, fw = 494, fh = 54;
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, fy, 0, fy + fh);
    art::addStop(rim, 0.0, rgb(0xE8F2FF));
    art::addStop(rim, 0.45, rgb(0x7C93B8));
    art::addStop(rim, 1.0, rgb(0x2A3A5C));
    art::roundedRect(cr, fx, fy, fw, fh, 15);
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);

    cairo_pattern_t* trough = cairo_pattern_create_linear(0, 6, 0, 50);
    art::addStop(trough, 0.0, rgb(0x050A18, 0.95));
    art::addStop(trough, 1.0, rgb(0x18284A, 0.9));
    art::roundedRect(cr, 6, 6, 484, 44, 11);
    cairo_set_source(cr, trough);
    cairo_fill(cr);
    cairo_pattern_destroy(trough);

    // Tick marks every tenth, so the bar reads as a gauge even while empty.
    art::setColour(cr, rgb(0x5A78A8, 0.7));
    cairo_set_line_width(cr, 2);
    for (int i = 1; i < 10; ++i) {
        const double x = 8 + 480.0 * i / 10.0;
        cairo_move_to(cr, x, 44);
        cairo_line_to(cr, x, 48);
    }
    cairo_stroke(cr);
    art::roundedRect(cr, fx + 0.5, fy + 0.5, fw - 1, fh - 1, 15);
    art::setColour(cr, rgb(0x0A1020));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    // Fill: a glowing cyan energy band with a glossy top, diagonal stripes and a bright rim.
    const double x = 0, y = 64, w = 480, h = 40;
    cairo_save(cr);
    art::roundedRect(cr, x + 1, y + 1, w - 2, h - 2, 10);
    cairo_clip_preserve(cr);
    cairo_pattern_t* band = cairo_pattern_create_linear(0, y, 0, y + h);
    art::addStop(band, 0.0, rgb(0xB8FAFF));
    art::addStop(band, 0.35, rgb(0x2CC4F0));
    art::addStop(band, 0.8, rgb(0x0A62B8));
    art::addStop(band, 1.0, rgb(0x06367A));
    cairo_set_source(cr, band);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    art::setColour(cr, rgb(0xFFFFFF, 0.16));
    for (double sx = x - 40; sx < x + w + 40; sx += 28) {
        cairo_move_to(cr, sx, y + h);
        cairo_line_to(cr, sx + 14, y + h);
        cairo_line_to(cr, sx + 14 + 24, y);
        cairo_line_to(cr, sx + 24, y);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, y, 0, y + h * 0.5);
    art::addStop(gloss, 0.0, rgb(0xFFFFFF, 0.55));
    art::addStop(gloss, 1.0, rgb(0xFFFFFF, 0.0));
    cairo_rectangle(cr, x, y, w, h * 0.5);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);
    art::roundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, 9.5);
    art::setColour(cr, rgb(0xE6FFFF, 0.9));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Pointer: four frames of an arrow, from released (0) to fully pressed (3). The tip sits at
// pixel (7, 7) of each 48 × 48 frame; the sheet's origin adjustment puts it at the position.
void drawPointerFrame(cairo_t* cr, double ox, double press)
{
    static const double shape[][2] = {{0, 0}, {0, 34}, {9, 26}, {15.5, 39}, {22, 36}, {16, 23.5}, {27, 23.5}};
    const double tipX = ox + 7, tipY = 7;
    auto arrow = [&](double dx, double dy) {
        cairo_new_path(cr);
        // Pressing squeezes the arrow slightly towards its tip.
        const double s = 0.92 * (1.0 - 0.1 * press);
        for (size_t i = 0; i < sizeof(shape) / sizeof(shape[0]); ++i)
            cairo_line_to(cr, tipX + shape[i][0] * s + dx, tipY + shape[i][1] * s + dy);
        cairo_close_path(cr);
    };
    // A ring around the tip that grows as the button goes down.
    if (press > 0) {
        art::setColour(cr, rgb(0xFFD040, 0.3 + 0.5 * press));
        cairo_set_line_width(cr, 2.5);
        cairo_arc(cr, tipX, tipY, 2 + 3.5 * press, 0, 2 * PI);
        cairo_stroke(cr);
    }
    arrow(2, 3);
    art::setColour(cr, rgb(0x000000, 0.35));
    cairo_fill(cr);
    arrow(0, 0);
    cairo_pattern_t* body = cairo_pattern_create_linear(tipX, tipY, tipX + 24, tipY + 36);
    const Colour top = press > 0 ? Colour{1.0, 1.0 - 0.1 * press, 1.0 - 0.55 * press, 1} : rgb(0xFFFFFF);
    const Colour bottom = press > 0 ? Colour{1.0, 0.75 - 0.2 * press, 0.3 - 0.2 * press, 1} : rgb(0x8EC2FF);
    art::addStop(body, 0.0, top);
    art::addStop(body, 1.0, bottom);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 2.5);
    art::setColour(cr, rgb(0x0B1530));
    cairo_stroke(cr);
}

void drawPointer(cairo_t* cr)
{
    for (int i = 0; i < 4; ++i)
        drawPointerFrame(cr, 48.0 * i, i / 3.0);
}

// Rays: thin bright spindles through the centre at the given angles.
void rays(cairo_t* cr, double cx, double cy, double length, double width, double angle0, int count, Colour c)
{
    for (int i = 0; i < count; ++i) {
        const double a = angle0 + PI * i / count;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        cairo_scale(cr, length, width);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        art::addStop(p, 0.0, c);
        art::addStop(p, 1.0, {c.r, c.g, c.b, 0});
        cairo_set_source(cr, p);
        cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    }
}

// The big flare: a white-hot core in a warm halo with a cross of rays and fainter diagonals.
void drawFlareBig(cairo_t* cr)
{
    art::glow(cr, 64, 64, 63, rgb(0xFFF4E0, 0.55), rgb(0xFFB060, 0.18), 0.5);
    rays(cr, 64, 64, 62, 3.5, 0, 2, rgb(0xFFFFFF, 0.8));
    rays(cr, 64, 64, 40, 2.5, PI / 4, 2, rgb(0xFFF0D0, 0.5));
    art::glow(cr, 64, 64, 22, rgb(0xFFFFFF, 1.0), rgb(0xFFF0C8, 0.7), 0.45);
}

// Small flares: skin 0 a soft round glow, skin 1 a four-pointed star, skin 2 a hot spot in a
// thin halo ring, where a beam meets its ends.
void drawFlareSmall(cairo_t* cr)
{
    art::glow(cr, 80, 16, 15.5, rgb(0xFFFFFF, 0.35), rgb(0xFFE8D0, 0.12), 0.6);
    cairo_set_line_width(cr, 1.5);
    art::setColour(cr, rgb(0xFFFFFF, 0.55));
    cairo_arc(cr, 80, 16, 11, 0, 2 * PI);
    cairo_stroke(cr);
    art::glow(cr, 80, 16, 7, rgb(0xFFFFFF, 1.0), rgb(0xFFF4E0, 0.8), 0.5);
    art::glow(cr, 16, 16, 15.5, rgb(0xFFFFFF, 1.0), rgb(0xFFF0D8, 0.6), 0.3);
    art::glow(cr, 48, 16, 9, rgb(0xFFFFFF, 0.8), rgb(0xFFE8C0, 0.2), 0.4);
    rays(cr, 48, 16, 15.5, 2.2, 0, 2, rgb(0xFFFFFF, 1.0));
    art::glow(cr, 48, 16, 4, rgb(0xFFFFFF, 1.0), rgb(0xFFFFFF, 0.8), 0.5);
}

// One spark streak in a 64 × 16 cell: a tapered teardrop whose bright round head is at the right
// and whose tail thins and fades to the left.
void drawStreak(cairo_t* cr, double y, Colour head, Colour body, Colour tail)
{
    const double cy = y + 8;
    cairo_new_path(cr);
    cairo_move_to(cr, 2, cy);
    cairo_curve_to(cr, 20, cy - 1.5, 42, cy - 6.5, 54, cy - 6.5);
    cairo_arc(cr, 54, cy, 6.5, -PI / 2, PI / 2);
    cairo_curve_to(cr, 42, cy + 6.5, 20, cy + 1.5, 2, cy);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(2, 0, 61, 0);
    art::addStop(p, 0.0, tail);
    art::addStop(p, 0.55, body);
    art::addStop(p, 0.9, head);
    art::addStop(p, 1.0, head);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The hot core line along the streak.
    cairo_pattern_t* core = cairo_pattern_create_linear(10, 0, 60, 0);
    art::addStop(core, 0.0, rgb(0xFFFFFF, 0.0));
    art::addStop(core, 1.0, rgb(0xFFFFFF, 1.0));
    cairo_set_source(cr, core);
    cairo_move_to(cr, 10, cy);
    cairo_curve_to(cr, 30, cy - 1.2, 48, cy - 2.6, 56, cy - 2.6);
    cairo_arc(cr, 56, cy, 2.6, -PI / 2, PI / 2);
    cairo_curve_to(cr, 48, cy + 2.6, 30, cy + 1.2, 10, cy);
    cairo_fill(cr);
    cairo_pattern_destroy(core);
}

// Sparks: skin 0 is white and takes the effect's colour; skin 1 is already fire-coloured.
void drawSpark(cairo_t* cr)
{
    drawStreak(cr, 0, rgb(0xFFFFFF), rgb(0xE0E0E0, 0.85), rgb(0xB0B0B0, 0.0));
    drawStreak(cr, 16, rgb(0xFFFCE0), rgb(0xFF9820, 0.9), rgb(0xC02000, 0.0));
}

// Glint: a slender four-pointed twinkle with shorter diagonal points and a soft centre.
void drawGlint(cairo_t* cr)
{
    art::glow(cr, 16, 16, 10, rgb(0xFFFFFF, 0.7), rgb(0xE0F0FF, 0.25), 0.4);
    auto star = [&](double length, double width, double angle, Colour c) {
        cairo_save(cr);
        cairo_translate(cr, 16, 16);
        cairo_rotate(cr, angle);
        cairo_new_path(cr);
        for (int i = 0; i < 4; ++i) {
            const double a = i * PI / 2;
            cairo_line_to(cr, length * std::cos(a), length * std::sin(a));
            cairo_line_to(cr, width * std::cos(a + PI / 4), width * std::sin(a + PI / 4));
        }
        cairo_close_path(cr);
        art::setColour(cr, c);
        cairo_fill(cr);
        cairo_restore(cr);
    };
    star(15.5, 2.6, 0, rgb(0xFFFFFF, 0.95));
    star(8, 1.8, PI / 4, rgb(0xFFFFFF, 0.7));
    art::glow(cr, 16, 16, 3.5, rgb(0xFFFFFF, 1.0), rgb(0xFFFFFF, 0.9), 0.5);
}

// Explosion: eight 64 × 64 frames of a fireball that swells from a white flash through orange
// flames into dark, thinning smoke. The puffs sit at the same places in every frame, so the
// flip-book reads as one cloud growing.
void drawExplosion(cairo_t* cr)
{
    struct Puff {
        double angle, distance, size;
    };
    constexpr int PUFFS = 12;
    Puff puffs[PUFFS];
    art::Random random(0x5EED);
    for (int i = 0; i < PUFFS; ++i) {
        puffs[i].angle = 2 * PI * (i + 0.7 * random.next()) / PUFFS;
        puffs[i].distance = (i % 2 ? 0.55 : 0.3) + 0.25 * random.next();
        puffs[i].size = 0.35 + 0.25 * random.next();
    }
    for (int frame = 0; frame < 8; ++frame) {
        const double t = frame / 7.0;
        const double cx = 32 + 64 * (frame % 4), cy = 32 + 64 * (frame / 4);
        const double radius = 10 + 19 * std::sqrt(t);
        const double fade = 1.0 - 0.85 * t * t;
        // Colours move from white-yellow through orange to sooty red-brown as the fire cools.
        const Colour flame{1.0, 0.78 - 0.45 * t, 0.25 - 0.15 * t, 0.95 * fade};
        const Colour soot{0.42 - 0.2 * t, 0.14 - 0.04 * t, 0.08, 0.75 * fade};
        for (const Puff& p : puffs) {
            const double d = p.distance * radius * (0.55 + 0.45 * t);
            const double px = cx + d * std::cos(p.angle), py = cy + d * std::sin(p.angle) - 3 * t;
            const double r = p.size * radius * (0.75 + 0.45 * t);
            cairo_pattern_t* g = cairo_pattern_create_radial(px - r * 0.3, py - r * 0.35, 0, px, py, r);
            art::addStop(g, 0.0, flame);
            art::addStop(g, 0.65, soot);
            art::addStop(g, 1.0, {soot.r, soot.g, soot.b, 0});
            cairo_set_source(cr, g);
            cairo_arc(cr, px, py, r, 0, 2 * PI);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
        // The white-hot core burns out over the first half of the flip-book.
        const double core = std::max(0.0, 1.0 - 1.7 * t);
        if (core > 0)
            art::glow(cr, cx, cy, radius * (0.85 - 0.3 * t), {1, 1, 0.92, core}, {1.0, 0.85, 0.3, core * 0.85}, 0.45);
    }
}

} // namespace

void addEngineImages(std::vector<ContentImage>& images)
{
    images.push_back(
        {"gfx/gui/game/progressbar.tga", 512, 112, {{0, 0, 496, 56, 0, 0}, {0, 64, 480, 40, 0, 0}}, drawProgressBar});
    std::vector<SkinRecord> pointer;
    for (int i = 0; i < 4; ++i)
        pointer.push_back({48 * i, 0, 48, 48, 17, 17});
    images.push_back({"gfx/gui/game/mousepointer.tga", 192, 48, pointer, drawPointer});
    images.push_back({"gfx/flarebig.tga", 128, 128, {}, drawFlareBig});
    images.push_back({"gfx/flareSmall.tga",
                      96,
                      32,
                      {{0, 0, 32, 32, 0, 0}, {32, 0, 32, 32, 0, 0}, {64, 0, 32, 32, 0, 0}},
                      drawFlareSmall});
    images.push_back({"gfx/spark.tga", 64, 32, {{0, 0, 64, 16, 0, 0}, {0, 16, 64, 16, 0, 0}}, drawSpark});
    images.push_back({"gfx/particle-glint.tga", 32, 32, {}, drawGlint});
    std::vector<SkinRecord> explosion;
    for (int i = 0; i < 8; ++i)
        explosion.push_back({64 * (i % 4), 64 * (i / 4), 64, 64, 0, 0});
    images.push_back({"gfx/explosion5b.tga", 256, 128, explosion, drawExplosion});
}
