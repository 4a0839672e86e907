// The safe zone a wave marks: the circle the ship keeps in, the room it dodges in round it, and
// whether, under a turned view, the ship leaves it to hunt what it cannot shoot from there.
#pragma once

#include "game/session/autopilot/Threats.h"

#include <optional>
#include <vector>

class GameController;

namespace Autopilot
{

// A circle the ship's centre keeps in: `radius` is the room the ship's own circle leaves.
struct Zone {
    V3 at;
    float radius = 0.0f;
};

// How far beyond a safe zone the pilot may dodge what comes into it, in world units: a zone keeps
// the ship clear of what sweeps the field, not of every creature that strays near it.
constexpr float ZONE_DODGE = 40.0f;

// The safe zone a ring in `gc`'s world marks, the last one drawn; none when no ring shows.
std::optional<Zone> markedZone(const GameController& gc);

// Where in the safe `zone` the ship shoots from in `gc`'s world: under a turned view, once none of
// the prey (see target) can be shot from the zone, or while `bViewSwings` (each heading brings only
// a few lines through a small zone, and it does not last), from the whole room it dodges in, as the
// creatures that ride round such a zone keep their outer lines just beyond the zone's own.
Zone huntingZone(const GameController& gc, const Zone& zone, bool bViewSwings = false);

// Whether the ship leaves the safe `zone` to hunt, in a turned view: none of the prey in `gc`'s world
// (see target) can be shot along the heading from anywhere in it, but one can from a firing spot as
// near the zone as may be that every other creature's body among `threats` keeps KEEP_AWAY from, also
// where it moves in the next LOOK_AHEAD: as safe as the zone.
bool leavesZone(const GameController& gc, const Zone& zone, const std::vector<Threat>& threats);

} // namespace Autopilot
