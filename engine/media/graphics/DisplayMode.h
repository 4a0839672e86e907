// One display size the adapter offers, with its aspect ratio when it is a known one; the
// children of the graphics device's mode list, which the video options list by toString.
#pragma once

#include "engine/core/object/ZeqBase.h"

class DisplayMode : public ZeqBase
{
public:
    DisplayMode(int width, int height);

    // "800x600 (4:3)", or "1024x600" when no ratio was recognised.
    UString toString() const;
    // The ratio the classification gives a size: (aspectX, aspectY), or (width, height) for none.
    static void classifyAspect(int width, int height, int* aspectX, int* aspectY);

    int32_t width;
    int32_t height;
    int32_t aspectX;
    int32_t aspectY;
};
