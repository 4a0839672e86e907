// Choosing the prey: which creature the pilot shoots at and the spot it shoots from, up the screen
// under an upright view, along the heading under a turned view or in a safe zone.
#pragma once

#include "game/session/autopilot/Aiming.h"
#include "game/session/autopilot/Zone.h"

#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

class GameController;

namespace Autopilot
{

// How far above the height the ship keeps to a body that rides a curve must be for the pilot to
// go under it, in world units: the snake of others behind it, as wide as a creature's row or four,
// sweeps below it.
constexpr float TRAIN_CLEARANCE = 250.0f;

// How much a creature's height above the ship counts, against its distance across the screen, in
// which of the prey the pilot goes under next (see target).
constexpr float HEIGHT_WEIGHT = 0.25f;

// Which of the creatures at `at` the pilot shoots at from `ship`: the one it shot at last
// (`previous`, an index into `at`) while it is still there, so that its shots wear down one
// creature instead of scratching each that passes nearest; else the nearest. None when `at` is empty.
std::optional<size_t> choosePrey(const std::vector<V3>& at, const V3& ship, std::optional<size_t> previous);

// What the pilot knows of its prey from earlier frames: the creature it shot at last and how fast
// each one moves (world units a second), keyed by the creature only to be found again.
struct Aim {
    const void* previous = nullptr;
    std::map<const void*, V3> velocities;
    // Whether the view has swung from one turned heading to another in this wave: it will again,
    // and the ship shoots from near the middle, where it has the least way to go when it does.
    bool bViewSwings = false;
    // The middle of the safe zone the ship has left to hunt: it shoots from as near it as it may,
    // to be back in it soon.
    std::optional<V3> home;
    // The creatures seen in this wave firing a beam or warning of one.
    std::set<const void*> beamers;
    // How far from its prey the ship shoots (see gunReach).
    float reach = std::numeric_limits<float>::infinity();
};

// The heading the ship shoots along in `gc`'s world, as the pilot aims: the one the view turns to,
// except in a view that swings (see Aim), where it is the one the view has.
float aimingHeading(const GameController& gc, const Aim& aim);

// Where the ship shoots from along `heading` (a turned view, or `zone` under any view), seen from
// `ship` in `gc`'s world: on the firing spot of the creature whose spot is nearest (the one shot at
// last while it has a spot, unless the view swings; one no barrier that need not be killed stands in
// front of before one that it does, and of those one whose barrier is worn down further first), each
// shot where leadPoint has it from there (from `ship` while it has no spot) when `aim` tells how it
// moves; near the middle of the play area when `aim` tells the view swings, or near the safe zone
// the ship has left when it names one. In a turned view with no such spot, on a line of what will
// come round in front of it (see waitingSpot), else back from the middle. None under an upright view
// when no prey can be shot from `zone`. `chosen` receives the prey, if there is one.
std::optional<V3> targetAlongHeading(const GameController& gc, const V3& ship, float heading,
                                     const std::optional<Zone>& zone, const Aim& aim, const void** chosen);

// Where the ship shoots from up the screen, seen from `ship` in `gc`'s world: low in the play area
// under its prey (see choosePrey, among those aboveReach, and TRAIN_CLEARANCE above it if they ride
// a curve, when there are any; ahead of it by leadX when `aim` tells how it moves), lower still when
// that one hangs low, or in the middle when there is none. A required creature whose centre is
// beyond the view is shot at its circles in it. A bomb whose blast reaches prey that cover screens
// from below comes before all, shot from below it; then one of `aim`'s beamers before any other:
// while it lives the ship must leave every spot under it from each warning on. A barrier fixed to
// other prey is left for that prey, and prey a shot reaches past cover before prey behind it, shot
// from above what screens it where the ship has room, and from above a bomb parked low under the
// ship's spot. `chosen` receives the prey, if there is one.
V3 targetUpright(const GameController& gc, const V3& ship, const Aim& aim, const void** chosen);

// Where the ship should be, seen from `ship` in `gc`'s world, were nothing in its way: along the
// heading the ship shoots along (see aimingHeading) when the view is turned or there is a `zone`
// (see targetAlongHeading), else, or when no prey can be shot from the zone, up the screen (see
// targetUpright). Shots stop at a circle that takes no harm: a creature under another's is not prey.
// The school the jellyfish boss sends across the field is let pass by: it leaves by itself.
// `chosen`, if given, receives the prey (none: nullptr).
V3 target(const GameController& gc, const V3& ship, const std::optional<Zone>& zone = std::nullopt, const Aim& aim = {},
          const void** chosen = nullptr);

} // namespace Autopilot
