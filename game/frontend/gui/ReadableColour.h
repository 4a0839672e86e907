// Text colours that read on what they stand on, by the accessibility guidelines' relative luminance
// and contrast ratio (4.5 is their least for body text).
#pragma once

#include "engine/core/text/UColor.h"

// Relative luminance (0 to 1) of a colour's red, green and blue; the alpha is not looked at.
double relativeLuminance(UColor colour);
// The contrast ratio of two colours: 1 (none) to 21 (black on white).
double contrastRatio(UColor a, UColor b);
// The colour, opaque, lifted by the least step that stands at `ratio` or more on `background`:
// first brightened toward its brightest shade of the same hue, then that shade mixed toward white,
// so that it keeps as much of its hue as reading allows; white where no step does (lifting helps on
// a dark background only).
UColor liftedToContrast(UColor colour, UColor background, double ratio);
