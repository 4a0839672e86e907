// A rectangle of image or back-buffer pixels, y downwards, held as left, top, bottom, right.
#pragma once

#include <cstdint>

struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t right = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};
