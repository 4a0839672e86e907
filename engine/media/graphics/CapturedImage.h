// A picture of the back buffer in system memory (0xAARRGGBB pixels, rows from the top) and the
// screenshot files written from it. Writers that cannot create their file write nothing.
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>
#include <vector>

class CapturedImage
{
public:
    CapturedImage(int width, int height) : width(width), height(height), pixels(size_t(width) * height, 0) {}

    bool saveImageTGA(const UString& fileName) const;
    bool saveImageBMP(const UString& fileName) const;
    bool saveImageJPG(int quality, const UString& fileName) const;

    uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }

    int width;
    int height;
    std::vector<uint32_t> pixels;
};
