// The pilot in a safe zone: the ring it keeps to, the wider room it shoots from under a turned view,
// and when it leaves the zone for prey it cannot shoot from there.
#include "game/session/autopilot/Zone.h"

#include "game/effects/WarningStrip.h"
#include "game/enemies/Enemy.h"
#include "game/session/GameController.h"
#include "game/session/autopilot/Aiming.h"
#include "game/session/autopilot/World.h"

#include <cmath>

namespace Autopilot
{

std::optional<Zone> markedZone(const GameController& gc)
{
    // The rings are drawn on the client only: a solo game's pilot flies in the client's world.
    const ZeqBase* strips = gc.layer(4);
    if (!strips) return std::nullopt;
    std::optional<Zone> marked;
    for (ZeqBase* c = strips->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        if (auto* ring = dynamic_cast<const SafeZoneStrip*>(c); ring && !ring->bDead)
            marked = Zone{ring->position, ring->radius};
    }
    return marked;
}

Zone huntingZone(const GameController& gc, const Zone& zone, bool bViewSwings)
{
    const float heading = gc.heading.to;
    if (upright(heading)) return zone;
    const Zone room{zone.at, zone.radius + ZONE_DODGE};
    if (bViewSwings) return room;
    std::vector<const Enemy*> prey;
    findPrey(gc, prey);
    for (const Enemy* enemy : prey)
        if (firingSpot(enemy->position, heading, gc.playArea, zone)) return zone;
    return room;
}

bool leavesZone(const GameController& gc, const Zone& zone, const std::vector<Threat>& threats)
{
    // The waves that mark a zone under an upright view bring their creatures over it.
    const float heading = gc.heading.to;
    if (upright(heading)) return false;
    std::vector<const Enemy*> prey;
    findPrey(gc, prey);
    for (const Enemy* enemy : prey)
        if (firingSpot(enemy->position, heading, gc.playArea, zone)) return false;
    std::vector<Circle> bodies;
    for (const Threat& threat : threats)
        if (threat.bBody) bodies.push_back(Circle{threat.at, threat.radius});
    // How near a body comes to a spot while the pilot looks ahead: a grid that sets off towards
    // it sends the ship back before it gets there.
    auto roomAhead = [&](const V3& at, const Enemy& target, const std::vector<Circle>& others) {
        float room = roomAt(at, others);
        for (const Threat& threat : threats) {
            if (!threat.bBody || length(threat.velocity.x, threat.velocity.y) <= 0.0f ||
                length(threat.at.x - target.position.x, threat.at.y - target.position.y) <= threat.radius)
                continue;
            for (float t = LOOK_STEP; t <= LOOK_AHEAD; t += LOOK_STEP)
                room = std::fmin(room, length(at.x - threat.at.x - threat.velocity.x * t,
                                              at.y - threat.at.y - threat.velocity.y * t) -
                                           threat.radius);
        }
        return room;
    };
    std::vector<Circle> others;
    for (const Enemy* enemy : prey) {
        othersThan(*enemy, bodies, others);
        const std::optional<V3> spot = firingSpot(enemy->position, heading, gc.playArea, std::nullopt, others, zone.at);
        if (spot && roomAhead(*spot, *enemy, others) >= KEEP_AWAY) return true;
    }
    return false;
}

} // namespace Autopilot
