// Things to pick up, break and grow: coins that spin over their frames, keys, gifts, food,
// eggs, crystals, debris shards and feathers, and the plants of the planets.
#include "Families.h"

#include <algorithm>
#include <cmath>

using namespace art;

// Draws one animation frame of an item, a broken piece or a plant onto the cairo context it is
// given. The variant string chooses the shape, the frame index its pose or stage, and c1 and c2
// its colours. Sizes are fractions of the frame, so the same code serves many sprite sizes. Each
// branch lays a path, hands it to a fill or outline helper and returns, and variants that match no
// name fall through to a default shape at the end of the function. The three functions share no
// state: each starts its own Random from the frame's seed, so the order of the random draws is
// part of the picture.
void drawPickup(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 1.5;
    const std::string& v = f.variant;
    Random random(f.seed);
    if (v == "coin") { // spins: the disc narrows to its edge and widens again
        // The absolute cosine makes half a turn look like a whole one, so the last frame leads
        // back into the first. With 8 frames, index 0 gives 1, index 2 gives 0.71 and index 4
        // gives 0.
        const double turn = std::abs(std::cos(PI * f.index / f.count));
        // The floor of 0.12 keeps a thin sliver visible when the coin is edge-on.
        ellipse(cr, cx, cy, r * std::max(0.12, turn), r);
        shadedFillOutlined(cr, cx, cy, r, f.c1, f.c2, 1.5);
        // The star narrows with the disc and is left out near the edge: with 8 frames, indices 3,
        // 4 and 5 give at most 0.38 and show a bare coin.
        if (turn > 0.4) {
            star(cr, cx, cy, r * 0.5 * turn, r * 0.22 * turn, 5, -PI / 2);
            setColour(cr, f.c2);
            cairo_fill(cr);
        }
        return;
    }
    if (v == "key") {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The floor of 0.2 also keeps the matrix invertible, since cairo puts the context in an
        // error state when scaled by zero. The max on the count avoids dividing by zero.
        cairo_scale(cr, std::max(0.2, std::abs(std::cos(PI * f.index / std::max(1, f.count)))), 1);
        cairo_arc(cr, 0, -h * 0.22, w * 0.28, 0, 2 * PI);
        // Running this arc backwards cuts the hole in the bow, because opposite directions cancel
        // under cairo's default winding rule. The rectangles below run the same way as the outer
        // arc, so they add to it where they overlap.
        cairo_arc_negative(cr, 0, -h * 0.22, w * 0.13, 2 * PI, 0);
        cairo_rectangle(cr, -w * 0.07, -h * 0.1, w * 0.14, h * 0.52);
        cairo_rectangle(cr, 0, h * 0.25, w * 0.22, h * 0.06);
        cairo_rectangle(cr, 0, h * 0.35, w * 0.16, h * 0.06);
        shadedFill(cr, 0, 0, w * 0.3, f.c1);
        cairo_restore(cr);
        return;
    }
    if (v == "giftbox" || v == "giftbow") {
        // Each frame takes 6% off the height of the box: index 2 gives 0.88. The top stays at 0.3
        // of the frame, so it is the bottom edge that moves up.
        const double squash = 1 - 0.06 * f.index;
        if (v == "giftbox") {
            roundedRect(cr, w * 0.14, h * 0.3, w * 0.72, h * 0.62 * squash, 4);
            shadedFill(cr, cx, cy, r, f.c1);
            cairo_rectangle(cr, cx - w * 0.07, h * 0.3, w * 0.14, h * 0.62 * squash);
            cairo_rectangle(cr, w * 0.14, h * 0.52, w * 0.72, h * 0.1);
            setColour(cr, f.c2);
            cairo_fill(cr);
        } else {
            for (int s : {-1, 1}) {
                cairo_save(cr);
                cairo_translate(cr, cx, h * 0.32);
                // The mirror makes the second loop from the same numbers. A cairo path keeps its
                // place after cairo_restore, so the shading below works in plain frame coordinates
                // and is not mirrored with the loop.
                cairo_scale(cr, s, 1);
                cairo_rotate(cr, -0.4 - 0.15 * f.index);
                ellipse(cr, w * 0.16, 0, w * 0.16, h * 0.1);
                cairo_restore(cr);
                shadedFill(cr, cx, h * 0.3, r * 0.5, f.c1);
            }
            ellipse(cr, cx, h * 0.32, w * 0.07, w * 0.07);
            shadedFill(cr, cx, h * 0.3, w * 0.1, darker(f.c1, 0.1));
        }
        return;
    }
    if (v == "atom") {
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            // An ellipse looks the same after half a turn, so three steps of 60 degrees spread the
            // orbits evenly.
            cairo_rotate(cr, i * PI / 3 + f.index * 0.2);
            ellipse(cr, 0, 0, r * 0.9, r * 0.3);
            cairo_restore(cr);
            setColour(cr, withAlpha(f.c1, 0.8));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            // Each electron moves a quarter of its orbit per frame, and the offset of 2 radians
            // per orbit keeps the three from moving in step.
            const double a = f.index * PI / 2 + i * 2;
            const double ex = std::cos(a) * r * 0.9, ey = std::sin(a) * r * 0.3;
            // This must equal the angle given to cairo_rotate above. The electron is placed by
            // hand after the restore, so changing only one of the two would take it off its ring.
            const double rot = i * PI / 3 + f.index * 0.2;
            glow(cr, cx + ex * std::cos(rot) - ey * std::sin(rot), cy + ex * std::sin(rot) + ey * std::cos(rot),
                 r * 0.15, rgb(0xFFFFFF), withAlpha(f.c1, 0.6), 0.4);
        }
        glow(cr, cx, cy, r * 0.35, rgb(0xFFFFFF), withAlpha(f.c2, 0.8), 0.4);
        return;
    }
    if (v == "food") { // ten foods: apple, cheese, drumstick, cake, banana, pizza, donut, carrot, grapes, burger
        static const uint32_t tone[10] = {0xE02020, 0xFFD040, 0xC07030, 0xFFB0D0, 0xFFE060,
                                          0xF0A030, 0xD08040, 0xFF8020, 0x8040A0, 0xC08040};
        // The table and the cases match by position, and the index wraps: 10 is the apple again. A
        // new food needs a colour, a case and a new modulus here, in the switch and in the leaf
        // test.
        const Colour c = rgb(tone[f.index % 10]);
        // The cases only lay the path; closing, shading and outlining are shared after the switch.
        switch (f.index % 10) {
        case 0:
            ellipse(cr, cx, cy + 1, r * 0.75, r * 0.7);
            break;
        case 1:
            cairo_move_to(cr, cx - r * 0.8, cy + r * 0.5), cairo_line_to(cr, cx + r * 0.8, cy + r * 0.5),
                cairo_line_to(cr, cx + r * 0.8, cy - r * 0.1), cairo_line_to(cr, cx - r * 0.8, cy + r * 0.1);
            break;
        case 2:
            ellipse(cr, cx + r * 0.2, cy - r * 0.1, r * 0.55, r * 0.45);
            break;
        case 3:
            cairo_rectangle(cr, cx - r * 0.7, cy - r * 0.3, r * 1.4, r * 0.9);
            break;
        case 4:
            // Two arcs of equal radius, the second centred 0.3 r higher and run backwards, enclose
            // a crescent 0.3 r thick at its middle.
            cairo_arc(cr, cx, cy - r * 0.6, r * 1.1, 0.3 * PI, 0.7 * PI),
                cairo_arc_negative(cr, cx, cy - r * 0.9, r * 1.1, 0.65 * PI, 0.35 * PI);
            break;
        case 5:
            cairo_move_to(cr, cx, cy + r * 0.8), cairo_line_to(cr, cx - r * 0.8, cy - r * 0.6),
                cairo_line_to(cr, cx + r * 0.8, cy - r * 0.6);
            break;
        case 6:
            cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * PI), cairo_arc_negative(cr, cx, cy, r * 0.3, 2 * PI, 0);
            break;
        case 7:
            cairo_move_to(cr, cx - r * 0.7, cy - r * 0.5), cairo_line_to(cr, cx + r * 0.8, cy + r * 0.6),
                cairo_line_to(cr, cx - r * 0.4, cy - r * 0.8);
            break;
        case 8:
            // Two rows of three. The integer division i / 3 gives the row, which moves the lower
            // one down 0.45 r and right 0.17 r: i = 4 lands at x + 0.17 r, y + 0.15 r.
            for (int i = 0; i < 6; ++i)
                ellipse(cr, cx + (i % 3 - 1) * r * 0.35 + (i / 3) * r * 0.17, cy - r * 0.3 + (i / 3) * r * 0.45,
                        r * 0.22, r * 0.22);
            break;
        default:
            ellipse(cr, cx, cy - r * 0.15, r * 0.8, r * 0.4),
                cairo_rectangle(cr, cx - r * 0.8, cy + r * 0.1, r * 1.6, r * 0.4);
        }
        // The cheese, pizza, banana and carrot paths are left open by their cases, so without this
        // the outline would lack a side.
        cairo_close_path(cr);
        shadedFillOutlined(cr, cx, cy, r, c, darker(c, 0.6), 1.2);
        if (f.index % 10 == 0 || f.index % 10 == 7) { // a leaf
            ellipse(cr, cx + r * 0.15, cy - r * 0.75, r * 0.2, r * 0.1);
            setColour(cr, rgb(0x40A030));
            cairo_fill(cr);
        }
        return;
    }
    if (v == "egg" || v == "eggbreak") {
        // Eggs in pairs of frames (whole, wobbling); breaks crack more per frame.
        const double crack = v == "eggbreak" ? f.t() : 0;
        // Turning about the centre takes the move there and back. The turn stays in force for the
        // rest of the branch, so the spots tip together with the shell.
        if (v == "egg" && f.index % 2) { // the second frame of each pair: the egg tipped over
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, 0.35);
            cairo_translate(cr, -cx, -cy);
        }
        ellipse(cr, cx, cy + r * 0.05, r * 0.62, r * 0.85);
        shadedFillOutlined(cr, cx, cy, r, f.c1, f.c2, 1.2);
        if (v == "egg")
            for (int i = 0; i < 4; ++i) {
                ellipse(cr, cx + (random.next() - 0.5) * r, cy + (random.next() - 0.5) * r, r * 0.08, r * 0.06);
                setColour(cr, f.c2);
                cairo_fill(cr);
            }
        if (v == "eggbreak") {
            // The zigzag runs from -0.6 r to +0.6 r in six steps of 0.2 r. Its teeth are 0.12 r
            // high at crack 0 and twice that at crack 1.
            cairo_move_to(cr, cx - r * 0.6, cy);
            for (int i = 1; i <= 6; ++i)
                cairo_line_to(cr, cx - r * 0.6 + i * r * 0.2, cy + (i % 2 ? -1 : 1) * r * 0.12 * (1 + crack));
            setColour(cr, darker(f.c2, 0.3));
            cairo_set_line_width(cr, 1 + 2 * crack);
            cairo_stroke(cr);
            ellipse(cr, cx, cy + r * 0.3, r * 0.3 * (1 + crack), r * 0.2 * (1 + crack));
            shadedFill(cr, cx, cy + r * 0.3, r * 0.3, f.c2);
        }
        return;
    }
    if (v == "crystal") { // seven stages: the crystal loses a shard per frame
        // Index 0 shows seven shards and index 6 one; from index 7 the loop does not run and only
        // the base is drawn. Counting from i = 0 at the left means the rightmost shard goes first.
        const int shards = 7 - f.index;
        for (int i = 0; i < shards; ++i) {
            // The shards fan out 0.32 radians apart round the upright middle one, i = 3, which is
            // also the longest. Its tip is 1.33 r above its foot, at cy - 0.73 r, while the
            // outermost have a length of 0.71 r before the upward stretch.
            const double a = -PI / 2 + (i - 3) * 0.32;
            const double len = r * (0.95 - 0.08 * std::abs(i - 3));
            cairo_move_to(cr, cx + std::cos(a + PI / 2) * r * 0.12, cy + r * 0.6);
            cairo_line_to(cr, cx + std::cos(a) * len, cy + r * 0.6 + std::sin(a) * len * 1.4);
            cairo_line_to(cr, cx - std::cos(a + PI / 2) * r * 0.12, cy + r * 0.6);
            cairo_close_path(cr);
            cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
            addStop(p, 0, lighter(f.c1, 0.5));
            addStop(p, 1, f.c2);
            cairo_set_source(cr, p);
            cairo_fill_preserve(cr);
            // The context holds its own reference to the source pattern, so ours can be dropped at
            // once; leaving this out would leak one pattern per shard.
            cairo_pattern_destroy(p);
            outline(cr, withAlpha(lighter(f.c1, 0.7), 0.9), 1);
        }
        // Drawn last so that the base hides the feet of the shards.
        ellipse(cr, cx, cy + r * 0.7, r * 0.5, r * 0.15);
        setColour(cr, rgb(0x605048));
        cairo_fill(cr);
        return;
    }
    if (v == "airbubble") {
        // The bubble grows to the full radius on the last frame: with 4 frames, index 0 gives
        // 0.475 r and index 3 gives r.
        const double br = r * (0.3 + 0.7 * (f.index + 1) / f.count);
        // Inside half the radius the colour stays at the faint first stop, then thickens towards
        // the rim, which makes the bubble look hollow.
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, br * 0.5, cx, cy, br);
        addStop(p, 0, withAlpha(f.c1, 0.1));
        addStop(p, 1, withAlpha(f.c1, 0.8));
        ellipse(cr, cx, cy, br, br);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        glow(cr, cx - br * 0.35, cy - br * 0.35, br * 0.3, rgb(0xFFFFFF), rgb(0xFFFFFF, 0.3), 0.5);
        return;
    }
    if (v == "popcorn" || v == "corn") {
        // Later frames get more puffs on the same ring, always evenly spaced: index 3 has eight,
        // 45 degrees apart. Each is filled on its own, so the later ones overlap the earlier.
        for (int i = 0; i < 5 + f.index; ++i) {
            const double a = 2 * PI * i / (5 + f.index), d = r * 0.35;
            ellipse(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, r * 0.38, r * 0.32);
            shadedFill(cr, cx, cy, r, v == "corn" ? f.c1 : f.c1);
        }
        ellipse(cr, cx, cy, r * 0.25, r * 0.25);
        setColour(cr, f.c2);
        cairo_fill(cr);
        return;
    }
    if (v == "football") {
        ellipse(cr, cx, cy, r * 0.9, r * 0.9);
        shadedFill(cr, cx, cy, r, f.c1);
        for (int i = 0; i < 5; ++i) {
            const double a = -PI / 2 + i * 2 * PI / 5;
            // The inner radius is close to the outer, so the star reads as a blunt patch rather
            // than a spiky one.
            star(cr, cx + std::cos(a) * r * 0.6, cy + std::sin(a) * r * 0.6, r * 0.22, r * 0.18, 5, a);
            setColour(cr, f.c2);
            cairo_fill(cr);
        }
        star(cr, cx, cy, r * 0.25, r * 0.2, 5, -PI / 2);
        setColour(cr, f.c2);
        cairo_fill(cr);
        outline(cr, f.c2, 1);
        return;
    }
    if (v == "pushpin") {
        ellipse(cr, cx, cy - r * 0.3, r * 0.45, r * 0.45);
        shadedFill(cr, cx, cy - r * 0.3, r * 0.45, f.index ? f.c2 : f.c1);
        // The needle starts 0.05 r inside the head, so no gap shows between them.
        cairo_move_to(cr, cx, cy + r * 0.1);
        cairo_line_to(cr, cx, cy + r);
        setColour(cr, rgb(0xC0C0C0));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        return;
    }
    // An unrecognised variant ends here as a plain disc in c1.
    ellipse(cr, cx, cy, r * 0.8, r * 0.8);
    shadedFill(cr, cx, cy, r, f.c1);
}

// Feathers, screws and nuts have fixed shapes that turn with the index; other variants become a
// random polygon whose corners come from the seed. The drawing is done round the origin after a
// translate, with save and restore paired on each way out.
void drawDebris(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 1.5;
    const std::string& v = f.variant;
    Random random(f.seed);
    if (v == "feather") {
        // A curved quill with vanes, turning over the frames.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The frames share one full turn, 45 degrees each for 8 frames, starting from a tilt of
        // 0.5 radians.
        cairo_rotate(cr, f.index * 2 * PI / std::max(1, f.count) + 0.5);
        // Squashing along the quill imitates a feather tipping towards the viewer. At index 4 the
        // cosine is nearly 0 and the floor of 0.3 takes over, which keeps the matrix invertible
        // too.
        cairo_scale(cr, 1, std::max(0.3, std::abs(std::cos(f.index * 0.4))));
        const double len = r;
        cairo_move_to(cr, 0, -len);
        // The vanes end at 0.7 of the length while the quill line runs on to the full length,
        // leaving a bare stem.
        cairo_curve_to(cr, len * 0.45, -len * 0.5, len * 0.4, len * 0.4, 0, len * 0.7);
        cairo_curve_to(cr, -len * 0.4, len * 0.4, -len * 0.45, -len * 0.5, 0, -len);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(-len * 0.4, 0, len * 0.4, 0);
        addStop(p, 0, f.c1);
        addStop(p, 1, f.c2);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_move_to(cr, 0, -len);
        cairo_line_to(cr, 0, len);
        setColour(cr, darker(f.c2, 0.4));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_restore(cr);
        return;
    }
    // Shards: each frame a different broken piece.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // About 63 degrees per frame. A hexagonal nut repeats every 60, so its outline appears to
    // creep on by only 3.
    cairo_rotate(cr, f.index * 1.1);
    if (v == "screw" || v == "nut") {
        if (v == "nut") {
            // With no current point, the first cairo_line_to acts as a move, so the loop needs no
            // special first corner.
            cairo_new_path(cr);
            for (int i = 0; i < 6; ++i)
                cairo_line_to(cr, std::cos(i * PI / 3) * r * 0.7, std::sin(i * PI / 3) * r * 0.7);
            cairo_close_path(cr);
            // Run against the direction of the hexagon, this arc cuts the bore out of it.
            cairo_arc_negative(cr, 0, 0, r * 0.3, 2 * PI, 0);
            shadedFill(cr, 0, 0, r, f.c1);
        } else {
            cairo_rectangle(cr, -r * 0.15, -r * 0.5, r * 0.3, r * 1.2);
            shadedFill(cr, 0, 0, r, f.c1);
            ellipse(cr, 0, -r * 0.6, r * 0.35, r * 0.18);
            shadedFill(cr, 0, -r * 0.6, r * 0.35, lighter(f.c1, 0.2));
            // Four slanted threads 0.25 r apart; the last ends at 0.55 r, still on the shank,
            // which reaches 0.7 r.
            for (int i = 0; i < 4; ++i) {
                cairo_move_to(cr, -r * 0.15, -r * 0.3 + i * r * 0.25);
                cairo_line_to(cr, r * 0.15, -r * 0.2 + i * r * 0.25);
            }
            setColour(cr, darker(f.c1, 0.5));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        return;
    }
    cairo_new_path(cr);
    // Gives 3 to 5 corners. Frames with the same seed step through the counts: if the random part
    // is 2, index 0 has five corners, index 1 three and index 2 four.
    const int corners = 3 + (f.index + int(random.next() * 3)) % 3;
    for (int i = 0; i < corners; ++i) {
        // The jitter is at most half a step while random.next() stays within 0 to 1, so the
        // corners keep their order round the centre and the outline cannot cross itself.
        const double a = 2 * PI * (i + 0.5 * random.next()) / corners;
        const double d = r * (0.5 + 0.45 * random.next());
        cairo_line_to(cr, std::cos(a) * d, std::sin(a) * d);
    }
    cairo_close_path(cr);
    const bool clear = v == "glass" || v == "crystal";
    if (clear) {
        // Clear pieces get a see-through fill and a lighter rim; the path is preserved so that the
        // rim can follow it.
        setColour(cr, withAlpha(f.c1, 0.55));
        cairo_fill_preserve(cr);
        outline(cr, lighter(f.c1, 0.6), 1.5);
    } else {
        shadedFillOutlined(cr, 0, 0, r, f.c1, darker(f.c1, 0.6), 1);
        if (v == "panel") {
            ellipse(cr, r * 0.2, -r * 0.1, 1.5, 1.5);
            setColour(cr, rgb(0xFFFFFF));
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// Most shapes here are rooted on the bottom edge, y = h. The strips are built from many calls of
// the blade helper, the cave plant is split into parts by index, and other variants draw the
// polyp.
void drawPlant(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cx = w / 2;
    const std::string& v = f.variant;
    Random random(f.seed);
    // Adds one tapering blade: up its left side from the root to the tip at (x + bend, h -
    // height), then back down the right. The gradient spans this blade's own height, so short and
    // tall ones alike go from dark root to light tip.
    auto blade = [&](double x, double height, double bend, double width, Colour c) {
        cairo_move_to(cr, x - width, h);
        cairo_curve_to(cr, x - width, h - height * 0.5, x + bend * 0.5, h - height * 0.8, x + bend, h - height);
        cairo_curve_to(cr, x + bend * 0.5 + width * 0.3, h - height * 0.8, x + width, h - height * 0.5, x + width, h);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, h, 0, h - height);
        addStop(p, 0, darker(c, 0.4));
        addStop(p, 1, lighter(c, 0.3));
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    };
    if (v == "grass" || v == "seaweed" || v == "moss") {
        // A strip that tiles sideways: blades wrap round the edges.
        const int n = v == "moss" ? 70 : v == "grass" ? 48 : 14;
        for (int i = 0; i < n; ++i) {
            // Each blade stays within the first 0.8 of its own slot, so the strip has no large
            // holes: for grass 96 wide, blade 10 stands between 20 and 21.6. Position, height,
            // bend and colour take their random numbers in that order, and an extra draw would
            // change every later blade.
            const double x = w * (i + random.next() * 0.8) / n;
            // Even the tallest blade stops at 0.95 of the height, so tips are not cut off by the
            // top edge.
            const double height = h * (v == "moss" ? 0.25 + 0.3 * random.next() : 0.45 + 0.5 * random.next());
            const double bend = (random.next() - 0.5) * (v == "seaweed" ? w * 0.08 : h * 0.4);
            const double width = v == "seaweed" ? w * 0.015 : 1.6;
            const Colour c = mix(f.c1, f.c2, random.next());
            // The copies one width to either side supply what leans over an edge. The random
            // values are drawn before this loop, so all three copies are identical and the seam
            // matches.
            for (double shift : {0.0, -w, w})
                blade(x + shift, height, bend, width, c);
        }
        return;
    }
    if (v == "caveplant") {
        // Frames: 0 the stem, 1 the fruit, 2 and 3 fronds, 4 the whole plant's look, 5 the
        // glowing fruit that flies off to be collected.
        const double cy = h / 2, r = std::min(w, h) / 2 - 2;
        if (f.index == 5) {
            glow(cr, cx, cy, r, withAlpha(f.c2, 0.7), withAlpha(f.c2, 0.2), 0.5);
            ellipse(cr, cx, cy, r * 0.4, r * 0.45);
            shadedFill(cr, cx, cy, r * 0.45, lighter(f.c2, 0.2));
            ellipse(cr, cx + r * 0.1, cy - r * 0.5, r * 0.15, r * 0.07);
            setColour(cr, f.c1);
            cairo_fill(cr);
            return;
        }
        if (f.index == 4) {
            // The bloom the players shoot: petals opening along +x (the stem's direction) round a
            // glowing heart a little ahead of the frame's centre.
            const double hx = cx + w * 0.05;
            // The petal path is laid in turned coordinates but shaded after the restore, so the
            // light falls on the whole bloom from one side. Mix weights of 0, 0.25 and 0.5
            // alternate, to tell neighbouring petals apart.
            for (int i = 0; i < 9; ++i) {
                const double a = 2 * PI * i / 9;
                cairo_save(cr);
                cairo_translate(cr, hx, cy);
                cairo_rotate(cr, a);
                ellipse(cr, r * 0.5, 0, r * 0.45, r * 0.2);
                cairo_restore(cr);
                shadedFillOutlined(cr, hx, cy, r, mix(f.c2, f.c1, (i % 3) / 4.0), darker(f.c2, 0.5), 1.5);
            }
            // Drawn after the petals to cover their inner ends, which start 0.05 r from the heart.
            glow(cr, hx, cy, r * 0.35, rgb(0xFFFFE0), withAlpha(f.c2, 0.8), 0.4);
            return;
        }
        if (f.index == 0) {
            cairo_move_to(cr, cx, h);
            cairo_curve_to(cr, cx - r * 0.3, h * 0.6, cx + r * 0.3, h * 0.4, cx, h * 0.15);
            setColour(cr, f.c1);
            cairo_set_line_width(cr, r * 0.12);
            cairo_stroke(cr);
        }
        if (f.index == 1) {
            // The same ellipse as in frame 5, so the hanging and the flying fruit match in size;
            // change both together.
            ellipse(cr, cx, cy, r * 0.4, r * 0.45);
            shadedFill(cr, cx, cy, r * 0.45, f.c2);
        }
        if (f.index == 2 || f.index == 3) {
            // A broad leaf from the stem out to one side.
            const double s = f.index == 3 ? -1 : 1;
            // The sign s mirrors each x offset, so frame 3 is frame 2 flipped about the centre
            // line. The root lies 0.2 r past the centre on the other side, which lets the leaf
            // overlap the stem.
            cairo_move_to(cr, cx - s * r * 0.2, h * 0.75);
            cairo_curve_to(cr, cx + s * r * 0.4, h * 0.05, cx + s * r * 1.1, h * 0.2, cx + s * r, h * 0.6);
            cairo_curve_to(cr, cx + s * r * 0.7, h * 0.85, cx + s * r * 0.2, h * 0.9, cx - s * r * 0.2, h * 0.75);
            shadedFill(cr, cx, cy, r, lighter(f.c1, 0.15));
            cairo_move_to(cr, cx - s * r * 0.2, h * 0.75);
            cairo_curve_to(cr, cx + s * r * 0.3, h * 0.45, cx + s * r * 0.6, h * 0.4, cx + s * r * 0.95, h * 0.55);
            outline(cr, darker(f.c1, 0.4), 1.5);
        }
        // An index above 5 matches none of the parts and leaves the frame empty.
        return;
    }
    // The polyp: a vase with a ring of tentacles, closed (frame 0) or open (frame 1).
    const double open = f.index;
    cairo_move_to(cr, cx - w * 0.15, h);
    cairo_curve_to(cr, cx - w * 0.35, h * 0.7, cx - w * 0.1, h * 0.5, cx - w * 0.16, h * 0.35);
    cairo_line_to(cr, cx + w * 0.16, h * 0.35);
    cairo_curve_to(cr, cx + w * 0.1, h * 0.5, cx + w * 0.35, h * 0.7, cx + w * 0.15, h);
    cairo_close_path(cr);
    shadedFill(cr, cx, h * 0.6, w * 0.3, f.c1);
    for (int i = 0; i < 7; ++i) {
        // Opening widens the step between tentacles from 0.2 to 0.35 radians, so the outermost
        // lean 1.05 instead of 0.6 from upright, and the reach below grows as well.
        const double a = -PI / 2 + (i - 3) * (0.2 + 0.15 * open);
        // The roots spread to 0.12 w either side, inside the mouth's half-width of 0.16 w.
        cairo_move_to(cr, cx + (i - 3) * w * 0.04, h * 0.35);
        cairo_line_to(cr, cx + std::cos(a) * w * (0.2 + 0.15 * open),
                      h * 0.35 + std::sin(a) * h * (0.15 + 0.15 * open));
    }
    setColour(cr, f.c2);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // All seven tentacles are one path and one stroke, so overlaps near the mouth do not show even
    // with a translucent c2.
    cairo_stroke(cr);
}
