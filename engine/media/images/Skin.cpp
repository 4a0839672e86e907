// The skin base.
#include "engine/media/images/Skin.h"

// Supplies the hit test, extent and origin shared by skins. setOriginAnchor derives the origin
// from the current size and applyOrigin takes it off a matrix, so after a resize the anchor has to
// be set again.
ZEQ_REGISTER_CLASS(Skin, ZeqBase);

void Skin::applyOrigin(Matrix& m)
{
    m[3][0] -= origin.x;
    m[3][1] -= origin.y;
    m[3][2] -= origin.z;
}

bool Skin::isPointInside(float x, float y)
{
    // The half-open range keeps abutting skins from both claiming an edge: at width 10, -5 is
    // inside and 5 is not.
    return -width / 2 <= x && x < width / 2 && -height / 2 <= y && y < height / 2;
}

V3 Skin::getCenter()
{
    return V3(center.x + width / 2, center.y + height / 2, center.z);
}

void Skin::setOriginAnchor(int anchor)
{
    float w = width / 2, h = height / 2;
    float dx = 0, dy = 0;
    switch (anchor) {
    case 7:
        dx = -w;
        dy = h;
        break;
    case 8:
        dy = h;
        break;
    case 9:
        dx = w;
        dy = h;
        break;
    case 4:
        dx = -w;
        break;
    case 6:
        dx = w;
        break;
    case 1:
        dx = -w;
        dy = -h;
        break;
    case 2:
        dy = -h;
        break;
    case 3:
        dx = w;
        dy = -h;
        break;
    default:
        break; // 0, 5 and values outside the keypad: centre
    }
    // Anchor 7 on a 64 by 32 skin gives center + (-32, 16), y pointing up. An origin correction
    // made earlier is overwritten.
    origin = V3(center.x + dx, center.y + dy, center.z);
}
