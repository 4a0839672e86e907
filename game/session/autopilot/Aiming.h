// Aiming: the lines the ship fires along and the spots it fires from, where a moving creature is
// once a shot gets to it, and the lines past the cover in front of it.
#pragma once

#include "game/session/autopilot/World.h"
#include "game/session/autopilot/Zone.h"

#include <limits>
#include <optional>
#include <vector>

class Enemy;

namespace Autopilot
{

// How far beside a creature's centre the pilot may shoot at it, in world units, when the line
// through the centre misses where the ship may be (a creature at the very edge of the play area),
// and in what steps it looks for such a line.
constexpr float OFF_CENTRE = 16.0f;
constexpr float OFF_CENTRE_STEP = 4.0f;

// The steps in which the pilot slides a firing spot forward to keep away, in world units.
constexpr float FIRING_LINE_STEP = 8.0f;

// Where in `area` (and in `zone`, if there is one) the ship can shoot `prey` from, firing along
// `heading`: on the line behind the prey (or beside it, by up to OFF_CENTRE, when that line
// misses), at least UNDER_CLEARANCE away from it and no further than `reach`, as far back as the
// area allows once a margin of LOW_IN_PLAY_AREA of its size is kept at the edges the heading points
// away from, but not within KEEP_AWAY of the circles in `others` (the nearest to that when none is
// clear of them all). Given a `hub`, as near it as that allows instead of as far back: in a view
// that keeps swinging round, the lines it fires along next all pass near the middle. None when no
// such point lies in the area.
std::optional<V3> firingSpot(const V3& prey, float heading, const FloatRect& area, const std::optional<Zone>& zone,
                             const std::vector<Circle>& others = {}, const std::optional<V3>& hub = std::nullopt,
                             float reach = std::numeric_limits<float>::infinity());

// Where the ship at `ship` waits in a turned view when none of the creatures at `prey` can be shot
// along `heading` from where it may be (see firingSpot): on the nearest of their lines, at the spot
// it would shoot from were that creature at the far edge of `area`. What rides round the field (a
// grid that swaps ends of a loop, a lane that wraps) comes round onto the same lines in front of it.
// None when no such line passes through where it may be.
std::optional<V3> waitingSpot(const std::vector<V3>& prey, const V3& ship, float heading, const FloatRect& area,
                              const std::optional<Zone>& zone);

// How fast the pilot reckons the ship's shots fly, in world units a second (the slowest of its
// guns): it aims where a creature crossing the screen will be when they get there.
constexpr float SHOT_SPEED = 1000.0f;

// Where across the screen the ship at `ship`, firing up it, meets a creature at `prey` moving at
// `velocity` (world units a second) with its shots: where the creature will be once a shot has
// climbed to it. Straight under it when it is not above the ship.
float leadX(const V3& prey, const V3& velocity, const V3& ship);

// Where a creature at `prey` moving at `velocity` (world units a second) is when a shot from `ship`,
// fired now along whatever line, gets to it: the shot's flight is reckoned to the point it meets.
V3 leadPoint(const V3& prey, const V3& velocity, const V3& ship);

// Whether a creature at height `y` can be shot up the screen by a ship that goes no lower than
// `floor`.
bool aboveReach(float y, float floor);

// How wide the ship's stream of shots is to each side of the line it fires along, in world units.
constexpr float SHOT_HALF_WIDTH = 8.0f;
// The lowest height from which a ship that goes no lower than `floor` shoots up the screen at
// `prey` over every one of `screens` on its line below it (circles of what stops shots and need
// not be killed first), keeping its safe room above them: `floor` when none is there.
float clearHeight(const V3& prey, float floor, const std::vector<Circle>& screens);
// The steps in which the pilot looks across a creature's circle for a line past cover, in world units.
constexpr float ASIDE_STEP = 1.0f;
// How far beside the centre of `prey`, a creature of `radius`, a shot along `heading` passes every one of
// `screens` (circles of what stops shots and need not be killed) that stands in front of it, keeping
// SHOT_HALF_WIDTH from each, and still strikes its circle: 0 when the line through its centre is clear,
// else the middle of the widest such stretch of lines (positive: to the left of the heading). None
// when every line across the circle is blocked.
std::optional<float> clearAside(const V3& prey, float radius, float heading, const std::vector<Circle>& screens);
// Where the ship shoots `prey` from at the lowest (see clearHeight), while that leaves it
// UNDER_CLEARANCE below the prey; none when the screens sit too close under it.
std::optional<float> perch(const V3& prey, float floor, const std::vector<Circle>& screens);

// How much further than a clear line the pilot would go, in world units, not to shoot through
// something it need not kill (a barrier in front of the prey) in a turned view or a safe zone:
// farther than any spot in the play area.
constexpr float SCREENED_DETOUR = 10000.0f;
// Among lines that barriers block, one whose barrier has all its health left counts this much
// further again, one worn down part of the way that part of it: the stream of shots goes on
// wearing down the barrier it has broken into when its grid comes back into reach, instead of
// starting on whichever line lies nearest then.
constexpr float WORN_BARRIER_DETOUR = 10000.0f;

// How far a shot from `from` along `heading` has to go round the screens before `prey`: nothing
// on an open line; past a barrier, SCREENED_DETOUR and the part of WORN_BARRIER_DETOUR that the
// healthiest of them in the way has left.
float screenDetour(const V3& from, float heading, const V3& prey, const std::vector<Screen>& screens);

// Where the ship aims at `prey` firing along `heading`: beside its centre, on a line that passes the
// `cover` in front of it, when the line through the centre is blocked and one across its circle is not.
V3 besideCover(const Enemy& prey, float heading, const std::vector<Circle>& cover);

// How far the nearest of `others` lies from `at`, edge to centre.
float roomAt(const V3& at, const std::vector<Circle>& others);

// `bodies` but those round `prey`'s centre: its own, which the ship need not keep away from.
void othersThan(const Enemy& prey, const std::vector<Circle>& bodies, std::vector<Circle>& others);

} // namespace Autopilot
