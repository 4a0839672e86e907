// The pilot's power-ups: those in the world it may pick up, where it meets the first it can reach,
// and the meeting point it keeps for the one it goes for.
#include "game/session/autopilot/Powerups.h"

#include "game/player/PlayerInfo.h"
#include "game/projectiles/pickups/CollectibleGift.h"
#include "game/session/GameController.h"

#include <algorithm>
#include <cmath>

namespace Autopilot
{

namespace
{

// meetingPoint, and which of the items it is for.
struct Meeting {
    V3 at;
    size_t item = 0;
};

std::optional<Meeting> meeting(const V3& ship, const std::vector<Item>& items, const FloatRect& area,
                               const std::optional<Zone>& zone)
{
    std::optional<Meeting> best;
    float soonest = 0.0f;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        for (float t = 0.0f; t <= PICKUP_LOOK_AHEAD && (!best || t < soonest); t += PICKUP_STEP) {
            const V3 at(item.at.x + item.velocity.x * t, item.at.y + item.velocity.y * t, 0.0f);
            if (!inView(area, at)) continue;
            if (zone && length(at.x - zone->at.x, at.y - zone->at.y) > zone->radius) continue;
            if (length(at.x - ship.x, at.y - ship.y) > PICKUP_CHASE_SPEED * t) continue;
            // Ahead of it along its drift: where the server has it by the time the ship gets there.
            best = Meeting{V3(at.x + item.velocity.x * PICKUP_LEAD, at.y + item.velocity.y * PICKUP_LEAD, 0.0f), i};
            soonest = t;
        }
    }
    return best;
}

} // namespace

std::optional<V3> meetingPoint(const V3& ship, const std::vector<Item>& items, const FloatRect& area,
                               const std::optional<Zone>& zone)
{
    const std::optional<Meeting> m = meeting(ship, items, area, zone);
    return m ? std::optional<V3>(m->at) : std::nullopt;
}

std::optional<V3> Catch::spot(const V3& ship, const std::vector<Item>& items, const FloatRect& area,
                              const std::optional<Zone>& zone)
{
    const auto held = std::find_if(items.begin(), items.end(), [&](const Item& i) { return item && i.key == item; });
    if (held != items.end() && (!zone || length(at.x - zone->at.x, at.y - zone->at.y) <= zone->radius)) {
        // In how long the power-up drifts to the point; one that lies still waits where it is.
        const float speed2 = held->velocity.x * held->velocity.x + held->velocity.y * held->velocity.y;
        const float arrives =
            speed2 > 0.0f ? ((at.x - held->at.x) * held->velocity.x + (at.y - held->at.y) * held->velocity.y) / speed2
                          : PICKUP_LOOK_AHEAD;
        if (arrives > 0.0f && length(at.x - ship.x, at.y - ship.y) <= PICKUP_CHASE_SPEED * arrives) return at;
    }
    const std::optional<Meeting> m = meeting(ship, items, area, zone);
    item = m ? items[m->item].key : nullptr;
    if (m) at = m->at;
    return m ? std::optional<V3>(m->at) : std::nullopt;
}

void powerupsFor(const GameController& gc, const PlayerInfo& player, std::vector<Item>& items)
{
    if (!gc.pickupLayer) return;
    for (ZeqBase* c = gc.pickupLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* powerup = dynamic_cast<const CollectiblePowerup*>(c);
        if (!powerup || powerup->bDead) continue;
        if (powerup->reservedPlayer.isSet() && powerup->reservedPlayer.get() != &player) continue;
        items.push_back(Item{powerup->position, powerup->velocity, powerup});
    }
}

} // namespace Autopilot
