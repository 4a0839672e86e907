// The toys of the corn and football waves: the corn cob lying along x, the way its four hit
// circles lie (from x = -90 to 80 units, 22 either side of the axis), with its tip at the left
// and the husk at the right; frame 1 has the husk peeled further back.
#include "Families.h"

#include <algorithm>
#include <cmath>

using namespace art;

namespace
{

void drawCob(const Frame& f)
{
    cairo_t* cr = f.cr;
    const double w = f.w, h = f.h, cy = h / 2;
    // The kernels run from the tip (left) to where the husk closes round the stem (right).
    const double tip = w * 0.02, base = w * 0.84, half = h * 0.42;
    cairo_move_to(cr, tip, cy);
    cairo_curve_to(cr, tip, cy - half * 0.8, w * 0.2, cy - half, w * 0.4, cy - half);
    cairo_line_to(cr, base, cy - half * 0.85);
    cairo_line_to(cr, base, cy + half * 0.85);
    cairo_line_to(cr, w * 0.4, cy + half);
    cairo_curve_to(cr, w * 0.2, cy + half, tip, cy + half * 0.8, tip, cy);
    cairo_close_path(cr);
    shadedFillOutlined(cr, w * 0.4, cy, half * 2.0, f.c1, darker(f.c1, 0.45), 1.5);
    // Rows of kernels, smaller towards the tip.
    const int columns = 18;
    for (int i = 0; i < columns; ++i) {
        const double x = tip + (base - tip) * (i + 0.6) / columns;
        const double taper = std::min(1.0, (x - tip) / (w * 0.25));
        for (int j = -2; j <= 2; ++j) {
            const double y = cy + j * half * 0.36 * taper;
            ellipse(cr, x, y, w * 0.018, half * 0.14 * taper + 1.0);
            setColour(cr, j % 2 ? darker(f.c1, 0.12) : lighter(f.c1, 0.25));
            cairo_fill(cr);
        }
    }
    // The husk: leaves folded back from the base over the kernels, and the stem.
    const double open = 0.14 + 0.1 * f.index;
    for (int s : {-1, 1}) {
        cairo_move_to(cr, w * 0.99, cy + s * half * 0.2);
        cairo_curve_to(cr, w * 0.9, cy + s * half * 1.15, w * (0.84 - open), cy + s * half * 1.1, w * (0.78 - open),
                       cy + s * half * 0.45);
        cairo_curve_to(cr, w * 0.82, cy + s * half * 0.6, w * 0.88, cy + s * half * 0.4, w * 0.99, cy);
        cairo_close_path(cr);
        shadedFillOutlined(cr, w * 0.88, cy, half, f.c2, darker(f.c2, 0.5), 1.2);
    }
    roundedRect(cr, w * 0.93, cy - half * 0.18, w * 0.06, half * 0.36, half * 0.1);
    shadedFillOutlined(cr, w * 0.96, cy, half * 0.3, darker(f.c2, 0.2), darker(f.c2, 0.6), 1.0);
}

} // namespace

void drawToy(const Frame& f)
{
    if (f.variant == "cob") drawCob(f);
}
