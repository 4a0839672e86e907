// The pilot of the autoplay test switch: it holds the local player's keys as a player would,
// fire always, and steers the ship low in its play area under the nearest required enemy in
// view (in the middle when there is none), braking in time so it comes to rest there.
#pragma once

#include "engine/core/text/V3.h"
#include "game/player/PlayerInfo.h"

class GameController;

namespace Autopilot
{

// How high in the play area the ship keeps, as a fraction of its height above the bottom.
constexpr float LOW_IN_PLAY_AREA = 0.15f;
// Pixels from the target at which the pilot lets go of the keys.
constexpr float CLOSE_ENOUGH = 4.0f;

// Where the ship should be, seen from `ship` in `gc`'s world.
V3 target(const GameController& gc, const V3& ship);

// The keys that bring a ship at `ship`, moving at `velocity` pixels per second, to `to` (world
// units, `pixelScale` of them to the pixel), with keys that accelerate by `acceleration` pixels
// per second squared and let it coast back to rest at half that.
PlayerInfo::FedKeys keysFor(const V3& ship, const V3& velocity, const V3& to, float acceleration, float pixelScale);

// The keys for the local player's record this frame.
PlayerInfo::FedKeys feed(const PlayerInfo& player);

} // namespace Autopilot
