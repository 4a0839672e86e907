// The autoplay pilot.
#include "game/session/Autopilot.h"

#include "game/enemies/Enemy.h"
#include "game/session/GameController.h"
#include "game/shell/Global.h"

#include <cmath>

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

} // namespace

V3 target(const GameController& gc, const V3& ship)
{
    const FloatRect& area = gc.playArea;
    V3 to((area.left + area.right) * 0.5f, area.bottom + (area.top - area.bottom) * LOW_IN_PLAY_AREA, 0.0f);
    const Enemy* nearest = nullptr;
    float distance = 0.0f;
    if (gc.enemyLayer) findNearest(gc.enemyLayer, gc.visibleArea, ship, nearest, distance);
    if (nearest) to.x = std::fmin(std::fmax(nearest->position.x, area.left), area.right);
    return to;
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

PlayerInfo::FedKeys feed(const PlayerInfo& player)
{
    GameController* gc = GameController::current();
    if (!gc) {
        PlayerInfo::FedKeys keys;
        keys.fire = true;
        return keys;
    }
    const int32_t sensitivity = global ? global->configuration.sensitivity : 0;
    return keysFor(player.localWantedPosition, player.keyboardVelocity, target(*gc, player.localWantedPosition),
                   PlayerInfo::keyboardAcceleration(sensitivity), gc->pixelScale);
}

} // namespace Autopilot
