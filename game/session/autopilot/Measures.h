// The measures every part of the autoplay pilot shares: the ship's reach and the room it wants,
// the heights of the play area it keeps to, how far ahead it looks, and the view's heading.
#pragma once

#include "engine/core/text/V3.h"
#include "engine/media/graphics/Vertex.h"

#include <cmath>
#include <cstdint>

namespace Autopilot
{

// How high in the play area the ship keeps, as a fraction of its height above the bottom.
constexpr float LOW_IN_PLAY_AREA = 0.15f;

// The ship's reach (its circle) and an enemy shot's, in world units; a shot's point hurts a
// little beyond the circle it touches.
constexpr float SHIP_RADIUS = 18.0f;
constexpr float SHOT_RADIUS = 10.0f;
// The room the pilot wants between the ship's circle and a shot's or a beam's, in world units.
constexpr float SAFE_MARGIN = 24.0f;
// The room it wants from a creature's body: a body moves slowly and where it is going is told from
// frame to frame, and the full room would keep the ship from ever coming under a creature that
// hangs low near the bottom of the play area to shoot it.
constexpr float BODY_MARGIN = 6.0f;
// The room it wants from cover that need not be killed, which stands where it is.
constexpr float COVER_MARGIN = SAFE_MARGIN;

// How far ahead the pilot looks, and in what steps, in seconds.
constexpr float LOOK_AHEAD = 1.2f;
constexpr float LOOK_STEP = 0.075f;
// The steps in which the pilot flies the ship ahead in its mind, in seconds: a frame's.
constexpr float FLIGHT_STEP = 1.0f / 60.0f;

// The spots the pilot weighs: this many across the play area, at these heights in it (fractions of
// its height above the bottom), besides the wanted one and where the ship is.
constexpr int32_t SPOTS_ACROSS = 25;
constexpr float SPOT_HEIGHTS[] = {0.04f, LOW_IN_PLAY_AREA, 0.3f};

// How far below the creature it shoots at the pilot wants the ship, in world units: enough for
// the ship and a creature's body to keep their safe room.
constexpr float UNDER_CLEARANCE = 100.0f;

// The heading of an unturned view: the ship fires up the screen.
constexpr float UPRIGHT = 1.5707964f;
// How far the view may be turned, in radians, and still count as unturned.
constexpr float UPRIGHT_TOLERANCE = 0.05f;

// How far from every other creature's circle the pilot wants the spot it shoots from in a turned
// view, in world units beyond that circle: there the ship is shot at from across the field, not
// point-blank, and has room to dodge.
constexpr float KEEP_AWAY = 150.0f;

// Whether a view turned to `heading` counts as unturned.
inline bool upright(float heading)
{
    return std::fabs(std::cos(heading)) < UPRIGHT_TOLERANCE && std::sin(heading) > 0.0f;
}

// A creature's body as the pilot keeps away from it.
struct Circle {
    V3 at;
    float radius = 0.0f;
};

inline float length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

inline bool inView(const FloatRect& area, const V3& at)
{
    return at.x >= area.left && at.x <= area.right && at.y >= area.bottom && at.y <= area.top;
}

} // namespace Autopilot
