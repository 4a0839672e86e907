// The pilot's flight model: the keys towards a spot, one axis at a time, letting go once the ship can
// coast there, and where those keys take the ship over the look-ahead.
#include "game/session/autopilot/Flight.h"

#include <cmath>

namespace Autopilot
{

namespace
{

// One axis: towards the target while it is farther than the ship needs to coast to rest.
void steerAxis(float distance, float speed, float acceleration, bool& less, bool& more)
{
    less = more = false;
    if (std::fabs(distance) <= CLOSE_ENOUGH) return;
    const float towards = distance > 0.0f ? speed : -speed;
    // Coasting loses half the keys' acceleration: it stops after speed² / acceleration.
    const float coast = towards > 0.0f ? towards * towards / acceleration : 0.0f;
    if (std::fabs(distance) <= coast) return;
    (distance > 0.0f ? more : less) = true;
}

} // namespace

void fly(const Flight& ship, const V3& spot, std::vector<V3>& path)
{
    path.clear();
    V3 at = ship.at;
    V3 velocity = ship.velocity;
    const float change = ship.acceleration * FLIGHT_STEP;
    auto settle = [&](float& v) {
        const float rest = change * 0.5f;
        v = v > 0.0f ? std::fmax(v - rest, 0.0f) : std::fmin(v + rest, 0.0f);
        v = std::fmin(std::fmax(v, -ship.topSpeed), ship.topSpeed);
    };
    const int32_t steps = static_cast<int32_t>(std::lround(LOOK_STEP / FLIGHT_STEP));
    for (float t = LOOK_STEP; t <= LOOK_AHEAD; t += LOOK_STEP) {
        for (int32_t i = 0; i < steps; ++i) {
            const PlayerInfo::FedKeys k = keysFor(at, velocity, spot, ship.acceleration, ship.pixelScale);
            velocity.x += (k.right ? change : 0.0f) - (k.left ? change : 0.0f);
            velocity.y += (k.up ? change : 0.0f) - (k.down ? change : 0.0f);
            settle(velocity.x);
            settle(velocity.y);
            at.x += velocity.x * FLIGHT_STEP * ship.pixelScale;
            at.y += velocity.y * FLIGHT_STEP * ship.pixelScale;
        }
        path.push_back(at);
    }
}

V3 intoCircle(const V3& spot, const V3& centre, float radius)
{
    const float dx = spot.x - centre.x;
    const float dy = spot.y - centre.y;
    const float d = length(dx, dy);
    if (d <= radius) return spot;
    const float k = radius / d;
    return V3(centre.x + dx * k, centre.y + dy * k, spot.z);
}

PlayerInfo::FedKeys keysFor(const V3& ship, const V3& velocity, const V3& to, float acceleration, float pixelScale)
{
    PlayerInfo::FedKeys keys;
    keys.fire = true;
    const float scale = pixelScale > 0.0f ? pixelScale : 1.0f;
    steerAxis((to.x - ship.x) / scale, velocity.x, acceleration, keys.left, keys.right);
    steerAxis((to.y - ship.y) / scale, velocity.y, acceleration, keys.down, keys.up);
    return keys;
}

} // namespace Autopilot
