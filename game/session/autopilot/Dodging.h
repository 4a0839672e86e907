// Dodging: the spot that keeps the ship clear of what threatens it over the next moment, weighed
// among spots across the play area by the flight there, and how long the ship has been held short
// of the spot it wants.
#pragma once

#include "game/session/autopilot/Flight.h"
#include "game/session/autopilot/Threats.h"

#include <optional>
#include <vector>

namespace Autopilot
{

// The heights it flees to when no spot at SPOT_HEIGHTS is safe, as the same fractions.
constexpr float ESCAPE_HEIGHTS[] = {0.45f, 0.6f};

// A ship whose best spot is where it stands, further than this from the spot it wants, is held
// there; held for HELD_TIME seconds, it looks for a way round, by a spot on the way or higher in
// the wanted spot's line, in steps of ROUND_STEP up to ROUND_RISE above it (world units).
constexpr float HELD_RADIUS = SHIP_RADIUS;
constexpr double HELD_TIME = 4.0;
// A wanted spot further than this from the last one starts the count again (world units).
constexpr float HELD_JUMP = 200.0f;
constexpr float ROUND_STEP = 16.0f;
constexpr float ROUND_RISE = 112.0f;
// Beside where it stands it looks up and down in GAP_STEPS steps of GAP_STEP to either side.
constexpr int32_t GAP_STEPS = 3;
constexpr float GAP_STEP = 6.0f;

// The spots across and up the play area the pilot weighs in a turned view.
constexpr int32_t SPOTS_UP = 13;

// How much a spot KEEP_AWAY nearer a creature's body than it wants counts against it, in world
// units of detour per unit, when the pilot dodges in a turned view.
constexpr float KEEP_AWAY_WEIGHT = 2.0f;

// The spot that keeps `ship` clear of `threats` over the next LOOK_AHEAD seconds, flown there
// with the keys keysFor holds: `wanted` when that is safe, else the safest spot low in `area`, the
// nearest to `wanted` (and to `previous`, so the pilot does not waver between two spots) among
// the equally safe ones. In a view turned to `heading` the spots weighed cover the whole area,
// and the line the ship fires along through `wanted`; so they do given `bWholeRoom`, when `area` is
// no more than the room round a safe zone, which what rides round the zone sweeps from every side.
// A ship `bHeldLong` (see Hold) that would stay where it is goes the way round to `wanted`, if any.
V3 clearSpot(const Flight& ship, const V3& wanted, const V3& previous, const std::vector<Threat>& threats,
             const FloatRect& area, float heading = UPRIGHT, bool bWholeRoom = false, bool bHeldLong = false);

// How long a ship has been held short of the spot it wants (see HELD_RADIUS).
class Hold
{
public:
    // Whether the ship at `ship`, sent to `spot` last and wanting `wanted`, has been held at `time`
    // for HELD_TIME seconds, since when it has not got to the spot it wants. A clock set back, or
    // a wanted spot more than HELD_JUMP from the last, starts the count again.
    bool heldLong(double time, const V3& ship, const V3& spot, const V3& wanted);

private:
    std::optional<double> since;
    std::optional<double> seen;
    std::optional<V3> lastWanted;
    bool bLong = false;
};

} // namespace Autopilot
