// Shapes that the creature drawers share.
#pragma once

#include "Families.h"

namespace creature
{
// A wobbly blob body around (cx, cy) as the current path.
void blob(cairo_t* cr, double cx, double cy, double rx, double ry, art::Random& random, int lumps);
// Two eyes and a mouth; the last of several frames blinks.
void face(cairo_t* cr, double cx, double cy, double r, int index, int count, art::Colour mouth);
// A face looking along (lx, ly), a unit direction in picture coordinates.
void lookingFace(cairo_t* cr, double cx, double cy, double r, double lx, double ly, art::Colour mouth);
// A tentacle along x from a thick root at the left to a thin tip, waving with the phase.
void tentacleStrip(cairo_t* cr, double w, double h, double phase, art::Colour c1, art::Colour c2);
// A limb from (x0, y0) to (x1, y1) with a round joint at its end.
void limb(cairo_t* cr, double x0, double y0, double x1, double y1, double width, art::Colour c, art::Colour joint);
} // namespace creature
