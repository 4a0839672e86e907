// Prey behind cover, shot up the screen: the prey a shot reaches past what screens it, the barriers
// that go with what they are fixed to, the bombs whose blast takes prey with them and those parked
// low that the ship keeps its room from.
#pragma once

#include "game/session/autopilot/Measures.h"

#include <vector>

class Enemy;
class GameController;

namespace Autopilot
{

// The lowest height from `y` up at which the ship at `x`, thrown back by its gun's deepest kick,
// keeps its full room from the bombs in `gc`'s world below the height it keeps to, that need not be
// killed: one a wave leaves at the bottom of the field is out of reach of shots fired up the
// screen. Kept at its usual height beside it, the nearest spot clear of it may be nowhere under
// the prey, and the stream of shots passes the prey by for as long as both stay put. Walls that
// sweep down past the ship are not climbed over: the ship would cross their way.
float overLowCover(const GameController& gc, float x, float y);

// The bomb in view in `gc`'s world, that need not be killed, whose blast reaches the most of `prey`
// (at `at`) that cover screens from below, with no room for the ship over it (see perch): at least
// one. Prey in the open is shot as well one by one, and the blast is kept for what cover hides.
// None when every such bomb lies too low to be shot up the screen by a ship that goes no lower than
// `floor`.
const Enemy* bombAmong(const GameController& gc, const std::vector<const Enemy*>& prey, const std::vector<V3>& at,
                       float floor);

// Of `prey`, their places `at` and, when it holds one for each, `extra`, those `wanted` picks by
// index, in their order.
template <typename Wanted>
void keepPrey(std::vector<const Enemy*>& prey, std::vector<V3>& at, std::vector<float>& extra, Wanted&& wanted)
{
    const bool bExtra = extra.size() == prey.size();
    size_t kept = 0;
    for (size_t i = 0; i < prey.size(); ++i) {
        if (!wanted(i)) continue;
        prey[kept] = prey[i];
        at[kept] = at[i];
        if (bExtra) extra[kept] = extra[i];
        ++kept;
    }
    prey.resize(kept);
    at.resize(kept);
    if (bExtra) extra.resize(kept);
}

// Of `prey` (at `at`), shot up the screen by a ship that goes no lower than `floor`, those worth the
// shots first: not a barrier that goes with what it is fixed to while that is prey itself, and
// of those the ones a shot reaches past the screens (what need not be killed, or goes with its
// owner) from below them or from above them (see perch), and the one shot at last (`previous`), whose
// screen the stream of shots is wearing down. `perches` receives the height each of those left is
// shot from at the lowest.
void preferReachable(const GameController& gc, float floor, const void* previous, std::vector<const Enemy*>& prey,
                     std::vector<V3>& at, std::vector<float>& perches);

} // namespace Autopilot
