// The pilot's round each frame: what it sees, what it keeps in mind of the wave, the spot it flies
// the ship to and the keys it holds.
#include "game/session/autopilot/Pilot.h"

#include "game/enemies/Enemy.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameController.h"
#include "game/session/autopilot/Autopilot.h"
#include "game/shell/Global.h"

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace Autopilot
{

const std::vector<Threat>& Watch::look(const GameController& gc)
{
    // A new world, or its clock set back, starts the memory afresh.
    if (threats.startsAfresh(gc)) {
        spots.clear();
        holds.clear();
        recoils.clear();
    }
    return threats.look(gc, aim.previous);
}

Watch::WaveSeen Watch::waveOf(const GameController& gc)
{
    return WaveSeen{gc.currentWave, gc.wave};
}

void Watch::lookForSafeZone(const GameController& gc)
{
    if (waveOf(gc) != safeZoneWave) {
        safeZone.reset();
        safeZoneWave = waveOf(gc);
    }
    if (const std::optional<Zone> marked = markedZone(gc)) safeZone = marked;
}

void Watch::lookForSwing(const GameController& gc)
{
    if (waveOf(gc) != swingWave) {
        swingWave = waveOf(gc);
        lastTurnedHeading.reset();
        aim.bViewSwings = false;
    }
    const float heading = gc.heading.to;
    if (upright(heading)) return;
    if (lastTurnedHeading &&
        std::fabs(std::remainder(heading - *lastTurnedHeading, 2.0f * std::numbers::pi_v<float>)) > UPRIGHT_TOLERANCE)
        aim.bViewSwings = true;
    lastTurnedHeading = heading;
}

void Watch::lookForBeamers(const GameController& gc)
{
    if (waveOf(gc) != beamerWave) {
        beamerWave = waveOf(gc);
        aim.beamers.clear();
    }
    findBeamers(gc, aim.beamers);
}

void Watch::trackPrey(const GameController& gc)
{
    if (gc.time == preyTime) return;
    std::vector<const Enemy*> prey;
    findPrey(gc, prey);
    // A clock set back is a new world: what moved in the old one says nothing.
    const double dt = preyTime >= 0.0 && gc.time > preyTime ? gc.time - preyTime : 0.0;
    std::map<const void*, V3> now;
    aim.velocities.clear();
    for (const Enemy* enemy : prey) {
        now[enemy] = enemy->position;
        const auto was = preyAt.find(enemy);
        if (was == preyAt.end() || dt <= 0.0) continue;
        const float step = static_cast<float>(1.0 / dt);
        const V3 velocity((enemy->position.x - was->second.x) * step, (enemy->position.y - was->second.y) * step, 0.0f);
        // One put somewhere new (a lane wrapping round) is not moving that fast.
        if (length(velocity.x, velocity.y) <= TOP_THREAT_SPEED) aim.velocities[enemy] = velocity;
    }
    if (gc.time < preyTime) aim.previous = nullptr;
    preyAt.swap(now);
    preyTime = gc.time;
}

V3 Watch::recoilBehind(const GameController& gc, const PlayerInfo& player)
{
    auto* ship = dynamic_cast<const PlayerObject*>(player.ship.get());
    const float now = ship ? std::fmin(std::fabs(ship->recoilOffset.value), MOST_RECOIL) : 0.0f;
    const float depth = recoils[&player].depth(gc.time, now);
    const float heading = gc.heading.value;
    return V3(-std::cos(heading) * depth, -std::sin(heading) * depth, 0.0f);
}

V3 Watch::spotFor(const GameController& gc, const PlayerInfo& player)
{
    const std::vector<Threat>& now = look(gc);
    lookForSafeZone(gc);
    const V3& ship = player.localWantedPosition;
    trackPrey(gc);
    auto* own = dynamic_cast<const PlayerObject*>(player.ship.get());
    aim.reach = own ? gunReach(own->getWeaponType()) : std::numeric_limits<float>::infinity();
    lookForSwing(gc);
    lookForBeamers(gc);
    // In a safe zone the ship's whole circle keeps inside the ring, and so do the spots weighed (in a
    // turned view out to the room it dodges in, see huntingZone); but when no creature left can be
    // shot from there, the ship goes out for one it can shoot from well away from them all.
    const float room = safeZone ? std::fmax(safeZone->radius - SHIP_RADIUS, 0.0f) : 0.0f;
    std::optional<Zone> zone;
    if (safeZone) zone = huntingZone(gc, Zone{safeZone->at, room}, aim.bViewSwings);
    aim.home.reset();
    if (zone && leavesZone(gc, *zone, now)) {
        aim.home = zone->at;
        zone.reset();
    }
    // A power-up the ship can catch comes first: it makes every shot after it count for more.
    std::vector<Item> items;
    powerupsFor(gc, player, items);
    // The safe zone matters once something threatens: before that the ship may fetch power-ups
    // from anywhere, and it hurries back when the first threat shows.
    const bool bFieldClear = now.empty();
    const std::optional<V3> pickup = catching.spot(ship, items, gc.playArea, bFieldClear ? std::nullopt : zone);
    const bool bKeepToZone = zone && !(pickup && bFieldClear);
    const void* prey = nullptr;
    V3 wanted = pickup ? *pickup : target(gc, ship, zone, aim, &prey);
    if (!pickup) aim.previous = prey;
    FloatRect area = gc.playArea;
    // The ship's place is in the zone; it dodges a little beyond it.
    const float dodgeRoom = room + ZONE_DODGE;
    if (bKeepToZone) {
        const V3& c = zone->at;
        wanted = intoCircle(wanted, c, zone->radius);
        area = FloatRect{std::fmax(area.left, c.x - dodgeRoom), std::fmin(area.top, c.y + dodgeRoom),
                         std::fmin(area.right, c.x + dodgeRoom), std::fmax(area.bottom, c.y - dodgeRoom)};
    }
    auto last = spots.find(&player);
    const int32_t sensitivity = global ? global->configuration.sensitivity : 0;
    const Flight flight{ship,
                        player.keyboardVelocity,
                        player.maxKeyboardSpeed,
                        PlayerInfo::keyboardAcceleration(sensitivity),
                        gc.pixelScale > 0.0f ? gc.pixelScale : 1.0f,
                        recoilBehind(gc, player)};
    const V3 lastSpot = last != spots.end() ? last->second : wanted;
    const bool bHeldLong = holds[&player].heldLong(gc.time, ship, lastSpot, wanted);
    V3 spot = clearSpot(flight, wanted, lastSpot, now, area, gc.heading.to, bKeepToZone, bHeldLong);
    if (bKeepToZone) spot = intoCircle(spot, zone->at, dodgeRoom);
    spots[&player] = spot;
    return spot;
}

PlayerInfo::FedKeys Watch::keys(const PlayerInfo& player)
{
    GameController* gc = GameController::current();
    if (!gc) {
        PlayerInfo::FedKeys keys;
        keys.fire = true;
        return keys;
    }
    const int32_t sensitivity = global ? global->configuration.sensitivity : 0;
    PlayerInfo::FedKeys keys = keysFor(player.localWantedPosition, player.keyboardVelocity, spotFor(*gc, player),
                                       PlayerInfo::keyboardAcceleration(sensitivity), gc->pixelScale);
    keys.fire = holdsFire(*gc, player, aim);
    return keys;
}

PlayerInfo::KeyFeed newPilot()
{
    auto watch = std::make_shared<Watch>();
    return [watch](const PlayerInfo& player) { return watch->keys(player); };
}

} // namespace Autopilot
