// A four-vertex beam quad whose texture scrolls along its length: the scrolling beam and several
// creatures' rays. Its u follows x (one world unit spans two texels), so a longer beam shows more
// of the repeating texture instead of stretching it.
#pragma once

#include "engine/media/images/Quad.h"

class ScrollingQuad : public Quad
{
public:
    // The source's texture and pixel rectangle; `scrollSpeed` in texture widths per second.
    ScrollingQuad(Quad* source, float scrollSpeed);

    // Size (length, source height), centred; u from x, v over the source's rows.
    void setLength(float length);
    // Every vertex's u moves on by scrollSpeed × dt.
    void tick(double time, double dt) override;

    float scrollSpeed;
    Quad* source; // not owned
};
