// The autoplay pilot.
#include "game/session/Autopilot.h"

#include "engine/core/object/ObjectRefNode.h"
#include "game/effects/WarningStrip.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/hazards/Fence.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/BulletTaper.h"
#include "game/session/GameController.h"
#include "game/shell/Global.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Autopilot
{

namespace
{

bool inView(const FloatRect& area, const V3& at)
{
    return at.x >= area.left && at.x <= area.right && at.y >= area.bottom && at.y <= area.top;
}

// The nearest enemy that holds the wave, in view and tangible, among `parent`'s descendants.
void findNearest(const ZeqBase* parent, const FloatRect& view, const V3& ship, const Enemy*& best, float& bestDistance)
{
    for (ZeqBase* c = parent->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        if (c->bDead) continue;
        if (auto* enemy = dynamic_cast<const Enemy*>(c);
            enemy && enemy->bRequired && !enemy->bIntangible && inView(view, enemy->position)) {
            const float dx = enemy->position.x - ship.x;
            const float dy = enemy->position.y - ship.y;
            const float distance = dx * dx + dy * dy;
            if (!best || distance < bestDistance) {
                best = enemy;
                bestDistance = distance;
            }
        }
        findNearest(c, view, ship, best, bestDistance);
    }
}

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

float length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

// A hit outweighs any amount of mere closeness.
constexpr float HIT_WEIGHT = 100.0f;
// Closeness outweighs any detour across the play area.
constexpr float DANGER_WEIGHT = 1000.0f;
// How much staying near the last spot counts beside nearness to the wanted one.
constexpr float STEADINESS = 0.25f;

// Where the ship is at each step of the look-ahead, flown to `spot` by the pilot's keys with the
// physics of the keyboard's steering.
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

// How near the threats come to the ship along `path`: the sum, over the look-ahead's steps, of the
// room short of the safe margin (and more for a touch), the nearer steps counting more. `near`
// holds each threat's place at each step.
float danger(const std::vector<V3>& path, const std::vector<std::vector<Threat>>& near)
{
    float total = 0.0f;
    for (size_t k = 0; k < path.size() && k < near.size(); ++k) {
        const float weight = LOOK_AHEAD - LOOK_STEP * float(k);
        for (const Threat& threat : near[k]) {
            const float gap = length(path[k].x - threat.at.x, path[k].y - threat.at.y) - threat.radius - SHIP_RADIUS;
            if (gap >= threat.margin) continue;
            total += weight * (threat.margin - gap + (gap < 0.0f ? HIT_WEIGHT : 0.0f));
        }
    }
    return total;
}

} // namespace

V3 target(const GameController& gc, const V3& ship)
{
    const FloatRect& area = gc.playArea;
    V3 to((area.left + area.right) * 0.5f, area.bottom + (area.top - area.bottom) * LOW_IN_PLAY_AREA, 0.0f);
    const Enemy* nearest = nullptr;
    float distance = 0.0f;
    if (gc.enemyLayer) findNearest(gc.enemyLayer, gc.visibleArea, ship, nearest, distance);
    if (nearest) {
        to.x = std::fmin(std::fmax(nearest->position.x, area.left), area.right);
        // A creature that hangs low is shot from further below, not rammed: where the ship would
        // otherwise keep, it would be too close for the pilot ever to go under it.
        const float floor = area.bottom + (area.top - area.bottom) * SPOT_HEIGHTS[0];
        to.y = std::fmax(std::fmin(to.y, nearest->position.y - UNDER_CLEARANCE), floor);
    }
    return to;
}

V3 clearSpot(const Flight& ship, const V3& wanted, const V3& previous, const std::vector<Threat>& threats,
             const FloatRect& area)
{
    const float height = area.top - area.bottom;
    // Only what can come down to the ship's heights within the look-ahead matters.
    float highest = ship.at.y;
    for (float h : SPOT_HEIGHTS)
        highest = std::fmax(highest, area.bottom + height * h);
    std::vector<std::vector<Threat>> near;
    for (float t = LOOK_STEP; t <= LOOK_AHEAD; t += LOOK_STEP) {
        near.emplace_back();
        for (const Threat& threat : threats) {
            const float lowest = std::fmin(threat.at.y, threat.at.y + threat.velocity.y * LOOK_AHEAD);
            if (lowest - threat.radius - SHIP_RADIUS - threat.margin > highest) continue;
            near.back().push_back(
                Threat{V3(threat.at.x + threat.velocity.x * t, threat.at.y + threat.velocity.y * t, 0.0f),
                       threat.velocity, threat.radius, threat.margin});
        }
    }
    if (near.empty() || near.front().empty()) return wanted;
    std::vector<V3> path;
    fly(ship, wanted, path);
    if (danger(path, near) <= 0.0f) return wanted;

    V3 best = wanted;
    float bestCost = 0.0f;
    bool bFirst = true;
    auto weigh = [&](const V3& spot) {
        fly(ship, spot, path);
        const float cost = danger(path, near) * DANGER_WEIGHT + length(spot.x - wanted.x, spot.y - wanted.y) +
                           STEADINESS * length(spot.x - previous.x, spot.y - previous.y);
        if (bFirst || cost < bestCost) {
            best = spot;
            bestCost = cost;
            bFirst = false;
        }
    };
    weigh(wanted);
    weigh(previous);
    weigh(ship.at);
    const float left = area.left + SHIP_RADIUS;
    const float across = std::fmax(area.right - SHIP_RADIUS - left, 0.0f);
    for (float h : SPOT_HEIGHTS) {
        const float y = area.bottom + height * h;
        for (int32_t i = 0; i < SPOTS_ACROSS; ++i)
            weigh(V3(left + across * float(i) / float(SPOTS_ACROSS - 1), y, 0.0f));
    }
    return best;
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

void Watch::see(const void* object, const V3& at, float radius, double dt, float margin)
{
    Seen now{at, V3()};
    if (auto it = seen.find(object); it != seen.end()) {
        if (dt > 0.0) {
            const float step = static_cast<float>(1.0 / dt);
            now.velocity = V3((at.x - it->second.at.x) * step, (at.y - it->second.at.y) * step, 0.0f);
            // An object put somewhere new, or a new one where an old one was, is not moving.
            if (length(now.velocity.x, now.velocity.y) > TOP_THREAT_SPEED) now.velocity = V3();
        } else {
            now.velocity = it->second.velocity;
        }
    }
    seenNow[object] = now;
    threats.push_back(Threat{at, now.velocity, radius, margin});
}

const std::vector<Threat>& Watch::look(const GameController& gc)
{
    // A new world, or its clock set back, starts the memory afresh.
    if (&gc != lastWorld || gc.time < lastTime) {
        seen.clear();
        spots.clear();
        lastTime = gc.time;
        lastWorld = &gc;
    } else if (gc.time == lastTime && !threats.empty()) {
        return threats;
    }
    const double dt = gc.time - lastTime;
    threats.clear();
    seenNow.clear();
    if (gc.enemyShotLayer) {
        for (ZeqBase* c = gc.enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
            auto* shot = dynamic_cast<const GameObject*>(c);
            if (shot && !shot->bDead && !shot->bIntangible) see(shot, shot->position, SHOT_RADIUS, dt);
        }
    }
    // The circles an enemy crashes into the ship with, also those just beyond the view: the server
    // tests them once they are in it.
    for (ZeqBase* node = gc.enemyCircles.getFirstChild(); node; node = static_cast<ZeqBase*>(node->next)) {
        auto* ref = dynamic_cast<ObjectRefNode*>(node);
        auto* circle = ref ? dynamic_cast<const CollisionCircle*>(ref->ref.get()) : nullptr;
        if (!circle || !circle->bEnabled || !circle->owner || circle->owner->bIntangible || circle->owner->bDead)
            continue;
        const FloatRect& view = gc.visibleArea;
        const float reach = circle->radius + WATCH_BEYOND_VIEW;
        if (circle->position.x < view.left - reach || circle->position.x > view.right + reach ||
            circle->position.y < view.bottom - reach || circle->position.y > view.top + reach)
            continue;
        see(circle, circle->position, circle->radius, dt, BODY_MARGIN);
    }
    // Beams hurt along their whole length: fences that are on or about to be, and the enemies'
    // taper beams, opening or open.
    if (gc.enemyLayer) lookForBeams(gc.enemyLayer, dt);
    if (gc.enemyShotLayer) {
        for (ZeqBase* c = gc.enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
            auto* taper = dynamic_cast<const BulletTaper*>(c);
            if (!taper || taper->bDead) continue;
            seeBeam(taper, taper->position, taper->rotation.z, taper->beamLength,
                    taper->startWidth * 0.5f + SHOT_RADIUS, std::sin(taper->maxAperture) * 0.5f, dt);
        }
    }
    seen.swap(seenNow);
    lastTime = gc.time;
    return threats;
}

void Watch::seeBeam(const void* object, const V3& from, float angle, float length, float nearHalf, float spread,
                    double dt)
{
    const int32_t count = std::min(static_cast<int32_t>(std::max(length, 0.0f) / BEAM_SAMPLE) + 1, MAX_BEAM_SAMPLES);
    const float dx = std::cos(angle);
    const float dy = std::sin(angle);
    for (int32_t i = 0; i < count; ++i) {
        const float d = BEAM_SAMPLE * static_cast<float>(i);
        // Each point keeps a key of its own so that its movement is told from frame to frame.
        see(static_cast<const char*>(object) + i, V3(from.x + d * dx, from.y + d * dy, 0.0f), nearHalf + d * spread,
            dt);
    }
}

void Watch::lookForBeams(const ZeqBase* parent, double dt)
{
    for (ZeqBase* c = parent->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        if (c->bDead) continue;
        if (auto* fence = dynamic_cast<const Fence*>(c); fence && (fence->state == Fence::ON || fence->isHumming()))
            seeBeam(fence, fence->position, fence->rotation.z, fence->beamLength, SHOT_RADIUS, 0.0f, dt);
        lookForBeams(c, dt);
    }
}

void Watch::lookForSafeZone(const GameController& gc)
{
    if (gc.currentWave != safeZoneWave) {
        safeZone.reset();
        safeZoneWave = gc.currentWave;
    }
    // The rings are drawn on the client only: a solo game's pilot flies in the client's world.
    const ZeqBase* strips = gc.layer(4);
    if (!strips) return;
    for (ZeqBase* c = strips->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        if (auto* ring = dynamic_cast<const SafeZoneStrip*>(c); ring && !ring->bDead)
            safeZone = SafeZone{ring->position, ring->radius};
    }
}

V3 Watch::spotFor(const GameController& gc, const PlayerInfo& player)
{
    const std::vector<Threat>& now = look(gc);
    lookForSafeZone(gc);
    const V3& ship = player.localWantedPosition;
    V3 wanted = target(gc, ship);
    FloatRect area = gc.playArea;
    // In a safe zone the ship's whole circle keeps inside the ring, and so do the spots weighed.
    const float room = safeZone ? std::fmax(safeZone->radius - SHIP_RADIUS, 0.0f) : 0.0f;
    if (safeZone) {
        const V3& c = safeZone->at;
        wanted = intoCircle(wanted, c, room);
        area = FloatRect{std::fmax(area.left, c.x - room), std::fmin(area.top, c.y + room),
                         std::fmin(area.right, c.x + room), std::fmax(area.bottom, c.y - room)};
    }
    auto last = spots.find(&player);
    const int32_t sensitivity = global ? global->configuration.sensitivity : 0;
    const Flight flight{ship, player.keyboardVelocity, player.maxKeyboardSpeed,
                        PlayerInfo::keyboardAcceleration(sensitivity), gc.pixelScale > 0.0f ? gc.pixelScale : 1.0f};
    V3 spot = clearSpot(flight, wanted, last != spots.end() ? last->second : wanted, now, area);
    if (safeZone) spot = intoCircle(spot, safeZone->at, room);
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
    return keysFor(player.localWantedPosition, player.keyboardVelocity, spotFor(*gc, player),
                   PlayerInfo::keyboardAcceleration(sensitivity), gc->pixelScale);
}

PlayerInfo::KeyFeed newPilot()
{
    auto watch = std::make_shared<Watch>();
    return [watch](const PlayerInfo& player) { return watch->keys(player); };
}

} // namespace Autopilot
