// Power-ups: where the ship meets one drifting across the field before it gets away, and the point
// the ship waits at for the one it goes for.
#pragma once

#include "game/session/autopilot/Zone.h"

#include <optional>
#include <vector>

class GameController;
class PlayerInfo;

namespace Autopilot
{

// A power-up drifting across the field: where it is and how far it moves in a second.
struct Item {
    V3 at;
    V3 velocity;
    // Which power-up it is, only to be found again in the next frame (none: not followed).
    const void* key = nullptr;
};

// How fast the pilot reckons the ship gets anywhere when it goes for a power-up, in world units a
// second, and how far ahead it reckons where one drifts, in seconds and in what steps.
constexpr float PICKUP_CHASE_SPEED = 300.0f;
constexpr float PICKUP_LOOK_AHEAD = 8.0f;
constexpr float PICKUP_STEP = 0.1f;
// The pilot sees a power-up where its own peer shows it, a little behind where the server has it,
// and the server has the ship a little behind where the pilot flies it: it waits this many
// seconds of the power-up's drift ahead of it, or a ship that keeps pace above a falling one
// never touches it.
constexpr float PICKUP_LEAD = 0.15f;

// Where the ship at `ship` meets the first of `items` it can reach in `area` (and in `zone`, if there
// is one) before the item gets there, PICKUP_LEAD ahead of it; none when it can reach none.
std::optional<V3> meetingPoint(const V3& ship, const std::vector<Item>& items, const FloatRect& area,
                               const std::optional<Zone>& zone);

// The meeting point the pilot keeps for the power-up it goes for: the ship waits there, standing
// still, until the power-up drifts through it. A point that followed the power-up down would keep
// the server's ship, which trails where the pilot steers it, behind the server's power-up, which
// is ahead of what the pilot sees of it, and never let the two touch.
class Catch
{
public:
    // The point where the ship at `ship` waits for one of `items` (see meetingPoint): the one
    // chosen before while its power-up is still there, has not drifted past it and the ship can
    // still get there first; else a new one. None when it can reach none.
    std::optional<V3> spot(const V3& ship, const std::vector<Item>& items, const FloatRect& area,
                           const std::optional<Zone>& zone);

private:
    const void* item = nullptr;
    V3 at;
};

// The power-ups in `gc`'s world that `player`'s ship may pick up: added to `items`.
void powerupsFor(const GameController& gc, const PlayerInfo& player, std::vector<Item>& items);

} // namespace Autopilot
