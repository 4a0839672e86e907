// How drawn text stands out from what is drawn behind it, measured on pixels read back: one frame
// drawn with the text and one without it; the pixels that differ are the text's, and its solid
// strokes (the quarter that differs most) are measured against what the frame without the text
// shows at the same places, by the contrast ratio the accessibility guidelines give for text
// (4.5 is their least for body text). The box of the differing pixels tells where the text lies.
#pragma once

#include "engine/media/graphics/CapturedImage.h"

#include <cstddef>
#include <cstdint>

namespace testsupport
{

// Relative luminance (0 to 1) of an 0xAARRGGBB pixel.
double luminance(uint32_t pixel);
// The contrast ratio of two luminances: 1 (none) to 21 (black on white).
double contrastRatio(double a, double b);

struct TextMeasure {
    // The contrast of the strokes with the background; 0 when too few pixels differ to tell.
    double ratio = 0.0;
    // How many pixels differ, and the brightest-changing stroke pixel's colour (0xRRGGBB).
    size_t pixels = 0;
    uint32_t stroke = 0;
    // The box of the differing pixels, in pixels of the frame (right and bottom inclusive); empty
    // (left > right) when none differ.
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Compares two frames of one size: `with` drawn with the text, `without` without it. Only the
// pixels inside the box (frame pixels, right and bottom exclusive; the whole frame by default)
// count.
TextMeasure measureText(const CapturedImage& with, const CapturedImage& without, int boxLeft = 0, int boxTop = 0,
                        int boxRight = -1, int boxBottom = -1);

// The height in pixels of a text's first letter (its cap height when the text starts with a
// capital): the differing pixels of the text's box, as measureText found it, in the `letterWidth`
// columns from the box's left edge.
int firstLetterHeight(const CapturedImage& with, const CapturedImage& without, const TextMeasure& text,
                      int letterWidth);

} // namespace testsupport
