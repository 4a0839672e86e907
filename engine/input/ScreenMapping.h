// What the input service needs of the graphics service: the virtual screen's size and the way
// between window pixels and virtual-screen units. The graphics service implements it and hands
// itself in while it lives; the engine's graphics service (zeq->pZeqGraphics) is the one used.
#pragma once

#include "engine/core/text/V3.h"

#include <cstdint>

class ScreenMapping
{
public:
    virtual ~ScreenMapping() = default;

    virtual int32_t virtualScreenWidth() const = 0;
    virtual int32_t virtualScreenHeight() const = 0;
    // Window pixels (y down) to virtual-screen units (y up) and back.
    virtual V3 windowToScreen(const V3& position) const = 0;
    virtual V3 screenToWindow(const V3& position) const = 0;

    // The mapping of the engine's graphics service, or null while there is none.
    static ScreenMapping* current();
};
