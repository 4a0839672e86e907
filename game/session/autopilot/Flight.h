// The ship as the pilot flies it: the keys that bring it to a spot and let it coast to rest there,
// and its flight reckoned ahead frame by frame with the physics of the keyboard's steering.
#pragma once

#include "game/player/PlayerInfo.h"
#include "game/session/autopilot/Measures.h"

#include <vector>

namespace Autopilot
{

// Pixels from the target at which the pilot lets go of the keys.
constexpr float CLOSE_ENOUGH = 4.0f;

// The ship as the pilot reckons its flight: where it is (world units), how fast it moves and how
// fast at most (pixels a second), the keys' acceleration (pixels a second squared), and the world
// units to the pixel.
struct Flight {
    V3 at;
    V3 velocity;
    float topSpeed = 512.0f;
    float acceleration = 2048.0f;
    float pixelScale = 1.0f;
    // How far behind where it is steered its gun's recoil may throw the ship's circle, in world
    // units: the circle that is hit may lie anywhere between the two.
    V3 recoil;
};

// Where the ship is at each step of the look-ahead, flown to `spot` by the pilot's keys with the
// physics of the keyboard's steering.
void fly(const Flight& ship, const V3& spot, std::vector<V3>& path);

// `spot` moved the shortest way into the circle of `radius` round `centre`, if it is not in it.
V3 intoCircle(const V3& spot, const V3& centre, float radius);

// The keys that bring a ship at `ship`, moving at `velocity` pixels per second, to `to` (world
// units, `pixelScale` of them to the pixel), with keys that accelerate by `acceleration` pixels
// per second squared and let it coast back to rest at half that.
PlayerInfo::FedKeys keysFor(const V3& ship, const V3& velocity, const V3& to, float acceleration, float pixelScale);

} // namespace Autopilot
