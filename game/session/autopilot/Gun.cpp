// The pilot's gun: its reach and its kick, the corridor and the line it fires along, and when the
// fire key is held, let go or tapped.
#include "game/session/autopilot/Gun.h"

#include "game/enemies/Enemy.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/ContinuousWeapon.h"
#include "game/player/weapons/LaserWeapon.h"
#include "game/player/weapons/emitters/OutletLaser.h"
#include "game/session/GameController.h"
#include "game/session/autopilot/World.h"

#include <cmath>
#include <limits>

namespace Autopilot
{

float gunReach(int32_t weaponType)
{
    return weaponType == LaserWeapon::TYPE ? OutletLaser::reach() - REACH_MARGIN
                                           : std::numeric_limits<float>::infinity();
}

float Kick::depth(double time, float now)
{
    if (seen && time < *seen) {
        kicked.reset();
        seen.reset();
        deepest = 0.0f;
        last = 0.0f;
    }
    const double dt = seen ? time - *seen : 0.0;
    seen = time;
    // Between volleys the kick only ever fades: it grows with the next volley alone.
    if (now > last) {
        deepest = kicked && time - *kicked <= KICK_MEMORY ? std::fmax(deepest, now) : now;
        kicked = time;
    } else if (!kicked || time - *kicked > KICK_MEMORY) {
        deepest = std::fmax(now, deepest - RECOIL_FORGET * static_cast<float>(dt));
    }
    last = now;
    return std::fmax(deepest, now);
}

bool inLineOfFire(const V3& ship, float heading, const V3& at, float radius)
{
    const float dx = at.x - ship.x;
    const float dy = at.y - ship.y;
    const float ahead = dx * std::cos(heading) + dy * std::sin(heading);
    if (ahead + radius < 0.0f) return false;
    const float aside = std::fabs(dx * std::sin(heading) - dy * std::cos(heading));
    return aside <= FIRE_CORRIDOR + radius + FIRE_SPREAD * std::fmax(ahead, 0.0f);
}

bool onLineOfFire(const V3& ship, float heading, const V3& at, const V3& velocity, float radius)
{
    const V3 met = leadPoint(at, velocity, ship);
    const float dx = met.x - ship.x;
    const float dy = met.y - ship.y;
    const float ahead = dx * std::cos(heading) + dy * std::sin(heading);
    if (ahead + radius < 0.0f) return false;
    return std::fabs(dx * std::sin(heading) - dy * std::cos(heading)) <= radius + OFF_CENTRE;
}

bool strikesBodyInView(const GameController& gc, const V3& ship, float heading)
{
    const float fx = std::cos(heading);
    const float fy = std::sin(heading);
    bool bStrikes = false;
    forEachEnemyCircle(gc, [&](const CollisionCircle& c) {
        auto* owner = dynamic_cast<const Enemy*>(c.owner);
        if (bStrikes || !owner || !owner->bRequired || c.bObstacle || c.damageFactor <= 0.0f ||
            inView(gc.visibleArea, c.position))
            return;
        const float dx = c.position.x - ship.x;
        const float dy = c.position.y - ship.y;
        const float ahead = dx * fx + dy * fy;
        const float asideSquared = dx * dx + dy * dy - ahead * ahead;
        const float radiusSquared = c.radius * c.radius;
        if (asideSquared > radiusSquared) return;
        // Where the shot meets the circle's edge: behind the ship, or with the ship inside, never.
        const float meet = ahead - std::sqrt(radiusSquared - asideSquared);
        if (meet < 0.0f) return;
        bStrikes = inView(gc.visibleArea, V3(ship.x + meet * fx, ship.y + meet * fy, 0.0f));
    });
    return bStrikes;
}

namespace
{

// Whether a circle of prey in `gc`'s world that shots can hurt lies on the line the ship at `ship`
// fires along (see onLineOfFire), where `aim` has it once a shot gets there.
bool preyOnLine(const GameController& gc, const V3& ship, float heading, const Aim& aim)
{
    std::vector<const Enemy*> prey;
    findPrey(gc, prey);
    for (const Enemy* enemy : prey) {
        const auto moving = aim.velocities.find(enemy);
        const V3 velocity = moving != aim.velocities.end() ? moving->second : V3();
        for (ZeqBase* c = enemy->circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* circle = CollisionCircle::from(c);
                circle && circle->bEnabled && circle->damageFactor > 0.0f &&
                onLineOfFire(ship, heading, circle->position, velocity, circle->radius))
                return true;
    }
    return false;
}

} // namespace

bool savesHeat(const GameController& gc)
{
    // Under a view turned for good the creatures come into the ship's line by turns (a grid that
    // rides round the field, a lane that passes): shots into the empty field in between leave the
    // gun half hot when the next one comes, and a few seconds in line are all it gets.
    return !upright(gc.heading.to);
}

bool keepsFromRunningDry(const GameController& gc, float coolant, bool bOverheated)
{
    return savesHeat(gc) && !bOverheated && coolant < COOLANT_FLOOR;
}

double heldVolleys(double fireInterval, float heatPerShot, float recovery)
{
    if (fireInterval <= 0.0) return 0.0;
    const double rate = 1.0 / fireInterval;
    return heatPerShot > 0.0f ? std::fmin(rate, static_cast<double>(recovery) / heatPerShot) : rate;
}

double tappedVolleys(double fireInterval, double startDelay, float heatPerShot, float recovery)
{
    if (fireInterval <= 0.0) return 0.0;
    const double period = tapPeriod(fireInterval);
    // A press before the start delay is over fires at the first tap after it; a hold longer than
    // the interval brings more volleys, each after the first at the full heat.
    const double taps = std::fmax(std::ceil(startDelay / period - 1e-9), 1.0);
    const double volleys = 1.0 + std::floor(TAP_HOLD / fireInterval - 1e-9);
    const double rate = volleys / (taps * period);
    const double heat = heatPerShot * (volleys - 0.5) / volleys;
    return heat > 0.0 ? std::fmin(rate, recovery / heat) : rate;
}

double tapPeriod(double fireInterval)
{
    return std::fmax(TAP_HOLD + TAP_RELEASE, fireInterval);
}

bool tapHeld(double time, double fireInterval)
{
    return std::fmod(std::fmax(time, 0.0), tapPeriod(fireInterval)) < TAP_HOLD;
}

namespace
{

// Whether the pilot taps the fire key of the ship `ship`: its gun `gun` fires volleys (it keeps no beam
// on), runs low and fires more often tapped.
bool tapsFire(const PlayerObject& ship, const Weapon& gun)
{
    if (dynamic_cast<const ContinuousWeapon*>(&gun) || ship.getCoolant() >= TAP_COOLANT) return false;
    const float recovery =
        static_cast<float>(ship.coolantRecoveryRate.get()) / static_cast<float>(PlayerObject::COOLANT_UNIT);
    return tappedVolleys(gun.fireInterval, gun.startDelay, gun.heatPerShot, recovery) >
           heldVolleys(gun.fireInterval, gun.heatPerShot, recovery);
}

} // namespace

bool holdsFire(const GameController& gc, const PlayerInfo& player, const Aim& aim)
{
    bool bFire = true;
    auto* ship = dynamic_cast<const PlayerObject*>(player.ship.get());
    // In a view that swings the gun's heat is kept for the creatures that hold the wave: shots into
    // an empty corner, or while the view turns, leave it too hot when the next one comes into line.
    const bool bSwinging = aim.bViewSwings && !upright(gc.heading.to);
    if (bSwinging || savesHeat(gc) || (ship && ship->getCoolant() < SAVE_COOLANT)) {
        const V3& at = player.localWantedPosition;
        const float heading = gc.heading.value;
        bool bInLine = false;
        if (!bSwinging)
            forEachEnemyCircle(gc, [&](const CollisionCircle& c) {
                bInLine =
                    bInLine || (inView(gc.visibleArea, c.position) && inLineOfFire(at, heading, c.position, c.radius));
            });
        const bool bStrikesBody = strikesBodyInView(gc, at, heading);
        bInLine = bInLine || bStrikesBody;
        std::vector<const Enemy*> prey;
        if (!bInLine) findPrey(gc, prey);
        for (const Enemy* enemy : prey)
            bInLine = bInLine || inLineOfFire(at, heading, enemy->position, 0.0f);
        bFire = bInLine;
        // A gun running low fires only where its shots meet prey or a body reaching into the view.
        if (bInLine && savesHeat(gc) && ship && ship->getCoolant() < SAVE_COOLANT)
            bFire = bStrikesBody || preyOnLine(gc, at, heading, aim);
    }
    if (ship && keepsFromRunningDry(gc, ship->getCoolant(), ship->isOverheated())) bFire = false;
    // A gun that runs low is tapped, as fire held would run it dry.
    if (auto* gun = ship ? dynamic_cast<const Weapon*>(ship->weapon.get()) : nullptr;
        bFire && gun && tapsFire(*ship, *gun))
        bFire = tapHeld(gc.time, gun->fireInterval);
    return bFire;
}

} // namespace Autopilot
