// The autoplay pilot.
#include "game/session/Autopilot.h"

#include "engine/core/object/ObjectRefNode.h"
#include "game/effects/ScrollingBeam.h"
#include "game/effects/WarningStrip.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/bosses/mothership/BossMothershipVariants.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/hazards/Bomb.h"
#include "game/enemies/hazards/Feather.h"
#include "game/enemies/hazards/Fence.h"
#include "game/enemies/jellyfish/Jellyfish.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/obstacles/DamageSkinEnemy.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/ContinuousWeapon.h"
#include "game/player/weapons/LaserWeapon.h"
#include "game/player/weapons/emitters/OutletLaser.h"
#include "game/projectiles/BulletBolt.h"
#include "game/projectiles/BulletElectricityArc.h"
#include "game/projectiles/BulletEnergyBall.h"
#include "game/projectiles/BulletForceField.h"
#include "game/projectiles/BulletGrenade.h"
#include "game/projectiles/BulletRamboKnife.h"
#include "game/projectiles/BulletTaper.h"
#include "game/projectiles/pickups/CollectibleGift.h"
#include "game/session/GameController.h"
#include "game/shell/Global.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace Autopilot
{

namespace
{

bool inView(const FloatRect& area, const V3& at)
{
    return at.x >= area.left && at.x <= area.right && at.y >= area.bottom && at.y <= area.top;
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

// How far `at` lies from the ship's circle, whose centre may be anywhere from `ship` to `ship` +
// `back` (thrown back by its gun's recoil), less both circles' radii.
float gapToShip(const V3& ship, const V3& back, const V3& at, float radius)
{
    const float dx = at.x - ship.x;
    const float dy = at.y - ship.y;
    const float along = back.x * back.x + back.y * back.y;
    const float t = along > 0.0f ? std::fmin(std::fmax((dx * back.x + dy * back.y) / along, 0.0f), 1.0f) : 0.0f;
    return length(dx - back.x * t, dy - back.y * t) - radius - SHIP_RADIUS;
}

// How near the threats come to the ship along `path`: the sum, over the look-ahead's steps, of the
// room short of the safe margin (and more for a touch), the nearer steps counting more. `near`
// holds each threat's place at each step; `back` is how far the gun's recoil may throw the
// ship's circle behind each point of the path.
float danger(const std::vector<V3>& path, const std::vector<std::vector<Threat>>& near, const V3& back)
{
    float total = 0.0f;
    for (size_t k = 0; k < path.size() && k < near.size(); ++k) {
        const float weight = LOOK_AHEAD - LOOK_STEP * float(k);
        for (const Threat& threat : near[k]) {
            const float gap = gapToShip(path[k], back, threat.at, threat.radius);
            if (gap >= threat.margin) continue;
            total += weight * threat.weight * (threat.margin - gap + (gap < 0.0f ? HIT_WEIGHT : 0.0f));
        }
    }
    return total;
}

// How far from its point a shot hurts the ship's circle: a boss's energy ball far beyond its glow's
// middle, every other shot a little.
float shotReach(const GameObject& shot)
{
    if (auto* ball = dynamic_cast<const BulletEnergyBall*>(&shot)) return std::fmax(ball->reach(), SHOT_RADIUS);
    if (auto* bolt = dynamic_cast<const BulletBolt*>(&shot)) return std::fmax(bolt->reach(), SHOT_RADIUS);
    // A force field strikes across its whole disc, not at its centre alone.
    if (auto* field = dynamic_cast<const BulletForceField*>(&shot)) return fieldReach(*field);
    return SHOT_RADIUS;
}

// Whether a shot can hurt `enemy`: only through an enabled circle of its own that takes damage. A
// boss's limb without one (a tentacle, placed in its owner's frame, so that its position is no
// place on the screen) goes with its owner; a bubble only wobbles.
bool canBeHit(const Enemy& enemy)
{
    for (ZeqBase* c = enemy.circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* circle = CollisionCircle::from(c); circle && circle->bEnabled && circle->damageFactor > 0.0f)
            return true;
    return false;
}

// Whether a fence that is off shows its warning: it switches on within the second, and a ship in
// its line when it does is struck the same tick.
bool fenceWarns(const Fence& fence)
{
    return fence.state == Fence::OFF && fence.warnCountdown <= 0.0;
}

// What a barrier is fixed to while that is there: the barrier vanishes with it (a cage's walls when
// the creatures inside are gone, the sphere under a saucer with the saucer), so a shot spent on the
// barrier is wasted while the owner can be shot.
const ZeqBase* mountOwner(const Enemy& enemy)
{
    const obstacle::Mount* mount = nullptr;
    if (auto* barrier = dynamic_cast<const Barrier5*>(&enemy))
        mount = &barrier->mount;
    else if (auto* sphere = dynamic_cast<const DamageSkinEnemy*>(&enemy))
        mount = &sphere->mount;
    if (!mount || !mount->bParentSet) return nullptr;
    const ZeqBase* owner = mount->parentObject.get();
    return owner && !owner->bDead ? owner : nullptr;
}

// The room the pilot wants from a body: cover that need not be killed (the walls a wave's creatures
// hide behind) and cover fixed to something else (the sphere under a saucer, which sweeps along
// the bottom of the field with it) get the full room, as they never come down to the ship to be
// shot from close by, and a ship that skims them is rammed by the smallest lag.
float bodyMargin(const CollisionCircle& circle)
{
    auto* owner = dynamic_cast<const Enemy*>(circle.owner);
    return owner && ((owner->bOptional && !owner->bRequired) || mountOwner(*owner)) ? COVER_MARGIN : BODY_MARGIN;
}

// A large feather spins as it drifts, fast once shots have batted it: its circles, far out along
// the quill, swing round its middle, and told as moving in a line they would be dodged where
// they are not going.
void followSpin(const CollisionCircle& circle, Threat& threat)
{
    auto* feather = dynamic_cast<const Feather*>(circle.owner);
    if (!feather || feather->spin == 0.0f) return;
    threat.velocity = feather->velocity;
    threat.spin = feather->spin;
    threat.pivot = feather->position;
}

// Whether `body` rides a curve: it sits on a knot of a grid that bends along the curved path it
// follows (a long snake of creatures looping a figure eight), so that each part of it turns where
// the path turns, round the ends of the loops, and is not going where a line along its way points.
bool ridesCurve(const GameObject* body)
{
    auto* enemy = dynamic_cast<const Enemy*>(body);
    const Navigator* own = enemy ? enemy->getNavigator() : nullptr;
    auto* glue = own ? dynamic_cast<const NavGlueToGrid*>(own->getActiveCommand()) : nullptr;
    auto* grid = glue ? dynamic_cast<const GridFormation*>(glue->grid.get()) : nullptr;
    const Navigator* path = grid ? grid->getNavigator() : nullptr;
    if (!path) return false;
    const NavCommand* followed = path->getActiveCommand() ? path->getActiveCommand() : path->getPreviousCommand();
    return dynamic_cast<const NavGotoBezier*>(followed) != nullptr;
}

// How far up a chain of group leaders the pilot looks for the body a part belongs to: the chains
// come from the host, and a damaged one must not hold the pilot.
constexpr int32_t MOST_LEADERS = 8;

// What the pilot shoots at to wear `part` down: the part itself, unless it keeps no health (a shot
// that hits it is spent without effect, as on the joints of the crab's arms, which shield its body)
// and belongs to a body in view that shots can wear down and hit: then that body.
const Enemy* wornDownThrough(const Enemy& part, const FloatRect& view)
{
    if (part.health.get() > 0) return &part;
    const Enemy* up = &part;
    for (int32_t i = 0; i < MOST_LEADERS; ++i) {
        up = dynamic_cast<const Enemy*>(up->groupLeader.get());
        if (!up || up == &part) break;
        if (up->health.get() > 0 && !up->bDead && !up->bIntangible && inView(view, up->position) && canBeHit(*up))
            return up;
    }
    return &part;
}

// The enemy circles the ship can crash into, in view or about to come into it.
template <typename Visit> void forEachEnemyCircle(const GameController& gc, Visit visit)
{
    const FloatRect& view = gc.visibleArea;
    for (ZeqBase* node = gc.enemyCircles.getFirstChild(); node; node = static_cast<ZeqBase*>(node->next)) {
        auto* ref = dynamic_cast<ObjectRefNode*>(node);
        auto* circle = ref ? dynamic_cast<const CollisionCircle*>(ref->ref.get()) : nullptr;
        if (!circle || !circle->bEnabled || !circle->owner || circle->owner->bIntangible || circle->owner->bDead)
            continue;
        const float reach = circle->radius + WATCH_BEYOND_VIEW;
        if (circle->position.x < view.left - reach || circle->position.x > view.right + reach ||
            circle->position.y < view.bottom - reach || circle->position.y > view.top + reach)
            continue;
        visit(*circle);
    }
}

// A circle that stops shots unharmed, and whose it is.
struct Shield {
    Circle circle;
    const GameObject* owner = nullptr;
};

// Whether `enemy`'s centre lies under a circle of another that stops shots unharmed (a bubble sitting
// on it): every shot at it bursts on that first.
bool shielded(const Enemy& enemy, const std::vector<Shield>& shields)
{
    for (const Shield& s : shields)
        if (s.owner != &enemy &&
            length(enemy.position.x - s.circle.at.x, enemy.position.y - s.circle.at.y) < s.circle.radius)
            return true;
    return false;
}

// Every required enemy in view among `parent`'s descendants, tangible, with a circle a shot can
// hurt and under no other's shield, or the body it belongs to when shots cannot wear it down
// itself; each once.
void findPrey(const ZeqBase* parent, const FloatRect& view, const std::vector<Shield>& shields,
              std::vector<const Enemy*>& prey)
{
    for (ZeqBase* c = parent->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        if (c->bDead) continue;
        if (auto* enemy = dynamic_cast<const Enemy*>(c); enemy && enemy->bRequired && !enemy->bIntangible &&
                                                         inView(view, enemy->position) && canBeHit(*enemy) &&
                                                         !shielded(*enemy, shields)) {
            const Enemy* aim = wornDownThrough(*enemy, view);
            if (std::find(prey.begin(), prey.end(), aim) == prey.end()) prey.push_back(aim);
        }
        findPrey(c, view, shields, prey);
    }
}

// The optional enemies in view among `parent`'s descendants that shots can hurt, under no other's
// shield: what the pilot shoots when nothing required is in view.
void findLeftovers(const ZeqBase* parent, const FloatRect& view, const std::vector<Shield>& shields,
                   std::vector<const Enemy*>& prey)
{
    for (ZeqBase* c = parent->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        if (c->bDead) continue;
        if (auto* enemy = dynamic_cast<const Enemy*>(c); enemy && enemy->bOptional && !enemy->bRequired &&
                                                         !enemy->bIntangible && inView(view, enemy->position) &&
                                                         canBeHit(*enemy) && !shielded(*enemy, shields))
            prey.push_back(enemy);
        findLeftovers(c, view, shields, prey);
    }
}

// Whether `enemy` only passes by: one of the school the jellyfish boss sends across the field,
// taken off at the end of its way, worth a point yet as hard to wear down as any jellyfish. The
// shots it soaks up are lost on the boss, and a ship that follows it is led to the edge where the
// rest of the school leaves the field, and rammed there.
bool passesBy(const Enemy* enemy)
{
    return dynamic_cast<const JellyfishExtra*>(enemy) != nullptr;
}

// The prey in `gc`'s world (see above).
void findPrey(const GameController& gc, std::vector<const Enemy*>& prey)
{
    if (!gc.enemyLayer) return;
    std::vector<Shield> shields;
    forEachEnemyCircle(gc, [&](const CollisionCircle& c) {
        if (c.damageFactor <= 0.0f) shields.push_back(Shield{Circle{c.position, c.radius}, c.owner});
    });
    findPrey(gc.enemyLayer, gc.visibleArea, shields, prey);
    std::erase_if(prey, passesBy);
    // With nothing required in view, what is left of a formation may be its barriers alone, and a
    // queue that keeps so many ranks out holds the next ones back until those go: they are shot.
    if (prey.empty()) findLeftovers(gc.enemyLayer, gc.visibleArea, shields, prey);
}

// A circle that stops shots, of something that need not be killed, and how much of its owner's
// health is left (all of it when the owner keeps no count of its full health).
struct Screen {
    Circle circle;
    float healthLeft = 1.0f;
};

Screen screenOf(const CollisionCircle& c, const Enemy& owner)
{
    const int32_t full = owner.fullHealth();
    const float left = full > 0 ? std::clamp(float(owner.health.get()) / float(full), 0.0f, 1.0f) : 1.0f;
    return Screen{Circle{c.position, c.radius}, left};
}

// How far a shot from `from` along `heading` has to go round the screens before `prey`: nothing
// on an open line; past a barrier, SCREENED_DETOUR and the part of WORN_BARRIER_DETOUR that the
// healthiest of them in the way has left.
float screenDetour(const V3& from, float heading, const V3& prey, const std::vector<Screen>& screens)
{
    const float fx = std::cos(heading);
    const float fy = std::sin(heading);
    const float reach = (prey.x - from.x) * fx + (prey.y - from.y) * fy;
    std::optional<float> left;
    for (const Screen& s : screens) {
        const float dx = s.circle.at.x - from.x;
        const float dy = s.circle.at.y - from.y;
        const float ahead = dx * fx + dy * fy;
        if (ahead > 0.0f && ahead < reach && std::fabs(dx * fy - dy * fx) < s.circle.radius)
            left = std::fmax(left.value_or(0.0f), s.healthLeft);
    }
    return left ? SCREENED_DETOUR + WORN_BARRIER_DETOUR * *left : 0.0f;
}

// The circle shots strike `prey` at: the widest of its own that takes harm.
float bodyRadius(const Enemy& prey)
{
    float radius = 0.0f;
    for (ZeqBase* c = prey.circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* circle = CollisionCircle::from(c); circle && circle->bEnabled && circle->damageFactor > 0.0f)
            radius = std::fmax(radius, circle->radius);
    return radius;
}

} // namespace

std::optional<float> clearAside(const V3& prey, float radius, float heading, const std::vector<Circle>& screens)
{
    const float fx = std::cos(heading);
    const float fy = std::sin(heading);
    auto clear = [&](float aside) {
        return std::none_of(screens.begin(), screens.end(), [&](const Circle& s) {
            const float dx = s.at.x - prey.x;
            const float dy = s.at.y - prey.y;
            // Only what stands between the ship and the prey is in the way.
            if (dx * fx + dy * fy >= 0.0f) return false;
            return std::fabs(dy * fx - dx * fy - aside) < s.radius + SHOT_HALF_WIDTH;
        });
    };
    if (clear(0.0f)) return 0.0f;
    // The middle of the widest stretch of clear lines across the prey's circle.
    std::optional<float> best;
    float bestWidth = -1.0f;
    std::optional<float> start;
    for (float aside = -radius;; aside += ASIDE_STEP) {
        const bool bEnd = aside > radius;
        if (!bEnd && clear(aside)) {
            if (!start) start = aside;
            continue;
        }
        if (start) {
            const float last = aside - ASIDE_STEP;
            if (last - *start > bestWidth) {
                bestWidth = last - *start;
                best = (last + *start) * 0.5f;
            }
            start.reset();
        }
        if (bEnd) break;
    }
    return best;
}

namespace
{

// Where the ship aims at `prey` firing along `heading`: beside its centre, on a line that passes the
// `cover` in front of it, when the line through the centre is blocked and one across its circle is not.
V3 besideCover(const Enemy& prey, float heading, const std::vector<Circle>& cover)
{
    const std::optional<float> aside = clearAside(prey.position, bodyRadius(prey), heading, cover);
    if (!aside) return prey.position;
    return V3(prey.position.x - std::sin(heading) * *aside, prey.position.y + std::cos(heading) * *aside, 0.0f);
}

// How far the nearest of `others` lies from `at`, edge to centre.
float roomAt(const V3& at, const std::vector<Circle>& others)
{
    float nearest = std::numeric_limits<float>::infinity();
    for (const Circle& c : others)
        nearest = std::fmin(nearest, length(at.x - c.at.x, at.y - c.at.y) - c.radius);
    return nearest;
}

// `bodies` but those round `prey`'s centre: its own, which the ship need not keep away from.
void othersThan(const Enemy& prey, const std::vector<Circle>& bodies, std::vector<Circle>& others)
{
    others.clear();
    for (const Circle& c : bodies)
        if (length(c.at.x - prey.position.x, c.at.y - prey.position.y) > c.radius) others.push_back(c);
}

// The part [low, high] of the line `from` - d `step` on which a coordinate stays in [least, most].
void clipLine(float from, float step, float least, float most, float& low, float& high)
{
    if (std::fabs(step) < 1e-4f) {
        if (from < least || from > most) low = std::numeric_limits<float>::infinity();
        return;
    }
    const float a = (from - most) / step;
    const float b = (from - least) / step;
    low = std::fmax(low, std::fmin(a, b));
    high = std::fmin(high, std::fmax(a, b));
}

} // namespace

float fieldReach(const BulletForceField& field)
{
    const bool bClosing = static_cast<double>(field.progress) > 1.0 - field.fade;
    return bClosing ? field.currentRadius() : field.maxRadius;
}

std::optional<V3> grenadeBlast(const V3& at, const V3& velocity, const V3& fall, const FloatRect& view, float floor,
                               float within)
{
    // The grenade's own flight, step by step as the server ticks it.
    V3 p = at;
    V3 v = velocity;
    for (float t = 0.0f; t < within; t += FLIGHT_STEP) {
        v.x += fall.x * FLIGHT_STEP;
        v.y += fall.y * FLIGHT_STEP;
        p.x += v.x * FLIGHT_STEP;
        p.y += v.y * FLIGHT_STEP;
        if ((p.x < view.left && v.x < 0.0f) || (p.x > view.right && v.x > 0.0f)) v.x = -v.x;
        if (p.y < floor && v.y < 0.0f) {
            v = V3(v.x * 0.5f, -v.y * 0.5f, 0.0f);
            if (v.y < BulletGrenade::MIN_BOUNCE_SPEED) return V3(p.x, p.y, 0.0f);
        }
    }
    return std::nullopt;
}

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

bool aboveReach(float y, float floor)
{
    return y >= floor + SHIP_RADIUS;
}

float leadX(const V3& prey, const V3& velocity, const V3& ship)
{
    const float climb = prey.y - ship.y;
    if (climb <= 0.0f) return prey.x;
    return prey.x + velocity.x * climb / SHOT_SPEED;
}

V3 leadPoint(const V3& prey, const V3& velocity, const V3& ship)
{
    // A few rounds of flight time and where the creature is by then settle well inside a unit for
    // anything slower than the shots.
    constexpr int32_t ROUNDS = 4;
    V3 at = prey;
    for (int32_t i = 0; i < ROUNDS; ++i) {
        const float flight = length(at.x - ship.x, at.y - ship.y) / SHOT_SPEED;
        at = V3(prey.x + velocity.x * flight, prey.y + velocity.y * flight, prey.z);
    }
    return at;
}

std::optional<size_t> choosePrey(const std::vector<V3>& at, const V3& ship, std::optional<size_t> previous)
{
    if (previous && *previous < at.size()) return previous;
    std::optional<size_t> best;
    float bestDistance = 0.0f;
    for (size_t i = 0; i < at.size(); ++i) {
        const float distance = length(at[i].x - ship.x, at[i].y - ship.y);
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

namespace
{

// Whether `enemy` is a barrier that vanishes with some of `prey`: fixed to one of them, or to the
// leader of a group they belong to (a cage's walls go with the creatures inside, however many more
// shots the walls themselves would take).
bool fixedToPrey(const Enemy& enemy, const std::vector<const Enemy*>& prey)
{
    const ZeqBase* owner = mountOwner(enemy);
    if (!owner) return false;
    return std::any_of(prey.begin(), prey.end(), [&](const Enemy* p) {
        return p != &enemy && (p == owner || static_cast<const ZeqBase*>(p->getGroupLeader()) == owner);
    });
}

} // namespace

float clearHeight(const V3& prey, float floor, const std::vector<Circle>& screens)
{
    float height = floor;
    for (const Circle& s : screens) {
        if (s.at.y >= prey.y || std::fabs(s.at.x - prey.x) > s.radius + SHOT_HALF_WIDTH) continue;
        height = std::fmax(height, s.at.y + s.radius + SHIP_RADIUS + SAFE_MARGIN);
    }
    return height;
}

std::optional<float> perch(const V3& prey, float floor, const std::vector<Circle>& screens)
{
    const float height = clearHeight(prey, floor, screens);
    if (height <= floor) return floor;
    if (height > prey.y - UNDER_CLEARANCE) return std::nullopt;
    return height;
}

bool upright(float heading)
{
    return std::fabs(std::cos(heading)) < UPRIGHT_TOLERANCE && std::sin(heading) > 0.0f;
}

namespace
{

// firingSpot on the line along the heading through `prey` itself.
std::optional<V3> spotOnLine(const V3& prey, float heading, const FloatRect& area, const std::optional<Zone>& zone,
                             const std::vector<Circle>& others, const std::optional<V3>& hub, float reach)
{
    const float fx = std::cos(heading);
    const float fy = std::sin(heading);
    // The margin at the edges behind the ship, as the heading turns away from each.
    const float width = area.right - area.left;
    const float height = area.top - area.bottom;
    const float left = area.left + LOW_IN_PLAY_AREA * width * std::fmax(fx, 0.0f);
    const float right = area.right - LOW_IN_PLAY_AREA * width * std::fmax(-fx, 0.0f);
    const float bottom = area.bottom + LOW_IN_PLAY_AREA * height * std::fmax(fy, 0.0f);
    const float top = area.top - LOW_IN_PLAY_AREA * height * std::fmax(-fy, 0.0f);
    float low = UNDER_CLEARANCE;
    float high = reach;
    clipLine(prey.x, fx, left, right, low, high);
    clipLine(prey.y, fy, bottom, top, low, high);
    if (zone) {
        // |prey - d f - centre| <= radius.
        const float qx = prey.x - zone->at.x;
        const float qy = prey.y - zone->at.y;
        const float along = qx * fx + qy * fy;
        const float disc = along * along - (qx * qx + qy * qy) + zone->radius * zone->radius;
        if (disc < 0.0f) return std::nullopt;
        low = std::fmax(low, along - std::sqrt(disc));
        high = std::fmin(high, along + std::sqrt(disc));
    }
    if (!(low <= high) || !std::isfinite(high)) return std::nullopt;
    auto at = [&](float d) { return V3(prey.x - d * fx, prey.y - d * fy, 0.0f); };
    auto room = [&](const V3& p) { return roomAt(p, others); };
    // From as far back as may be, or from the point of the line nearest the hub, out to either side
    // until the spot keeps away from the others.
    const float start = hub ? std::fmin(std::fmax((prey.x - hub->x) * fx + (prey.y - hub->y) * fy, low), high) : high;
    float best = start;
    float bestRoom = room(at(start));
    for (float step = FIRING_LINE_STEP; bestRoom < KEEP_AWAY && (start - step >= low || start + step <= high);
         step += FIRING_LINE_STEP) {
        for (const float d : {start - step, start + step}) {
            if (d < low || d > high) continue;
            const float r = room(at(d));
            if (r > bestRoom) {
                best = d;
                bestRoom = r;
            }
        }
    }
    return at(best);
}

} // namespace

float gunReach(int32_t weaponType)
{
    return weaponType == LaserWeapon::TYPE ? OutletLaser::reach() - REACH_MARGIN
                                           : std::numeric_limits<float>::infinity();
}

std::optional<V3> firingSpot(const V3& prey, float heading, const FloatRect& area, const std::optional<Zone>& zone,
                             const std::vector<Circle>& others, const std::optional<V3>& hub, float reach)
{
    // A line through the prey's centre that misses the area or the zone by a little is moved aside
    // onto the nearest one that does not: shots that far beside a creature's centre hit it too.
    const float nx = -std::sin(heading);
    const float ny = std::cos(heading);
    for (float aside = 0.0f; aside <= OFF_CENTRE; aside += OFF_CENTRE_STEP) {
        for (const float o : {aside, -aside}) {
            const V3 through(prey.x + o * nx, prey.y + o * ny, prey.z);
            if (const std::optional<V3> spot = spotOnLine(through, heading, area, zone, others, hub, reach))
                return spot;
            if (aside == 0.0f) break;
        }
    }
    return std::nullopt;
}

std::optional<V3> waitingSpot(const std::vector<V3>& prey, const V3& ship, float heading, const FloatRect& area,
                              const std::optional<Zone>& zone)
{
    const float fx = std::cos(heading);
    const float fy = std::sin(heading);
    std::optional<V3> best;
    float bestDistance = 0.0f;
    for (const V3& at : prey) {
        // Where the creature's line along the heading leaves the area ahead.
        float low = -std::numeric_limits<float>::infinity();
        float high = std::numeric_limits<float>::infinity();
        clipLine(at.x, -fx, area.left, area.right, low, high);
        clipLine(at.y, -fy, area.bottom, area.top, low, high);
        if (!(low <= high) || !std::isfinite(high)) continue;
        const std::optional<V3> spot = firingSpot(V3(at.x + high * fx, at.y + high * fy, 0.0f), heading, area, zone);
        if (!spot) continue;
        const float distance = length(spot->x - ship.x, spot->y - ship.y);
        if (!best || distance < bestDistance) {
            best = spot;
            bestDistance = distance;
        }
    }
    return best;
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

namespace
{

// Whether the ship can keep low under `prey` at height `y` without keeping in the way of what comes
// after it: a body that rides a curve drags a long snake of others behind it along its loop, and a
// ship kept under one low down stays where the rest of the snake sweeps. The pilot shoots such a
// body while it is well above the heights the ship keeps to.
bool clearOfItsTrain(const Enemy& prey, float y, float low)
{
    return !ridesCurve(&prey) || y >= low + TRAIN_CLEARANCE;
}

// The lowest height from `y` up at which the ship at `x`, thrown back by its gun's deepest kick,
// keeps its full room from the bombs in `gc`'s world below the height it keeps to, that need not be
// killed: one a wave leaves at the bottom of the field is out of reach of shots fired up the
// screen. Kept at its usual height beside it, the nearest spot clear of it may be nowhere under
// the prey, and the stream of shots passes the prey by for as long as both stay put. Walls that
// sweep down past the ship are not climbed over: the ship would cross their way.
float overLowCover(const GameController& gc, float x, float y)
{
    const FloatRect& area = gc.playArea;
    const float low = area.bottom + (area.top - area.bottom) * LOW_IN_PLAY_AREA;
    float height = y;
    forEachEnemyCircle(gc, [&](const CollisionCircle& c) {
        auto* bomb = dynamic_cast<const Bomb*>(c.owner);
        if (!bomb || bomb->bRequired || c.position.y > low) return;
        const float room = c.radius + SHIP_RADIUS + COVER_MARGIN + 1.0f;
        const float dx = std::fabs(c.position.x - x);
        if (dx < room) height = std::fmax(height, c.position.y + std::sqrt(room * room - dx * dx) + MOST_RECOIL);
    });
    return height;
}

// The bomb in view in `gc`'s world, that need not be killed, whose blast reaches the most of `prey`
// (at `at`) that cover screens from below, with no room for the ship over it (see perch): at least
// one. Prey in the open is shot as well one by one, and the blast is kept for what cover hides.
// None when every such bomb lies too low to be shot up the screen by a ship that goes no lower than
// `floor`.
const Enemy* bombAmong(const GameController& gc, const std::vector<const Enemy*>& prey, const std::vector<V3>& at,
                       float floor)
{
    // Most waves hold no bomb: the screens are looked for only when one can be shot.
    std::vector<const Bomb*> bombs;
    std::vector<Circle> screens;
    forEachEnemyCircle(gc, [&](const CollisionCircle& c) {
        auto* owner = dynamic_cast<const Enemy*>(c.owner);
        if (!owner || owner->bRequired) return;
        auto* bomb = dynamic_cast<const Bomb*>(owner);
        if (!bomb)
            screens.push_back(Circle{c.position, c.radius});
        else if (c.damageFactor > 0.0f && bomb->blastRadius > 0.0f && inView(gc.visibleArea, bomb->position) &&
                 aboveReach(bomb->position.y, floor))
            bombs.push_back(bomb);
    });
    if (bombs.empty()) return nullptr;
    std::vector<bool> hidden;
    for (const V3& a : at)
        hidden.push_back(!perch(a, floor, screens).has_value());
    const Enemy* best = nullptr;
    size_t bestCount = 0;
    for (const Bomb* bomb : bombs) {
        size_t count = 0;
        for (size_t i = 0; i < prey.size(); ++i)
            if (hidden[i] && length(at[i].x - bomb->position.x, at[i].y - bomb->position.y) <= bomb->blastRadius)
                ++count;
        if (count > bestCount) {
            best = bomb;
            bestCount = count;
        }
    }
    return best;
}

// Of `prey`, their places `at` and, when it holds one for each, `extra`, those `wanted` picks by
// index, in their order.
template <typename Wanted>
void keepPrey(std::vector<const Enemy*>& prey, std::vector<V3>& at, std::vector<float>& extra, Wanted&& wanted)
{
    const bool bExtra = extra.size() == prey.size();
    size_t kept = 0;
    for (size_t i = 0; i < prey.size(); ++i) {
        if (!wanted(i)) continue;
        prey[kept] = prey[i];
        at[kept] = at[i];
        if (bExtra) extra[kept] = extra[i];
        ++kept;
    }
    prey.resize(kept);
    at.resize(kept);
    if (bExtra) extra.resize(kept);
}

// Of `prey` (at `at`), shot up the screen by a ship that goes no lower than `floor`, those worth the
// shots first: not a barrier that goes with what it is fixed to while that is prey itself, and
// of those the ones a shot reaches past the screens (what need not be killed, or goes with its
// owner) from below them or from above them (see perch), and the one shot at last (`previous`), whose
// screen the stream of shots is wearing down. `perches` receives the height each of those left is
// shot from at the lowest.
void preferReachable(const GameController& gc, float floor, const void* previous, std::vector<const Enemy*>& prey,
                     std::vector<V3>& at, std::vector<float>& perches)
{
    auto keep = [&](auto&& wanted) { keepPrey(prey, at, perches, wanted); };
    const std::vector<const Enemy*> all = prey;
    keep([&](size_t i) { return !fixedToPrey(*prey[i], all); });
    // The screens, and every body the ship keeps its room from where it shoots over them.
    std::vector<Shield> screens;
    std::vector<Shield> bodies;
    forEachEnemyCircle(gc, [&](const CollisionCircle& c) {
        auto* owner = dynamic_cast<const Enemy*>(c.owner);
        bodies.push_back(Shield{Circle{c.position, c.radius}, c.owner});
        // What need not be killed, or goes with other prey.
        if (owner && (!owner->bRequired || fixedToPrey(*owner, all)))
            screens.push_back(Shield{Circle{c.position, c.radius}, owner});
    });
    std::vector<std::optional<float>> reach;
    std::vector<Circle> others;
    for (size_t i = 0; i < prey.size(); ++i) {
        others.clear();
        for (const Shield& s : screens)
            if (s.owner != prey[i]) others.push_back(s.circle);
        std::optional<float> height = perch(at[i], floor, others);
        if (height && *height > floor) {
            // Over the screens only with room from every body but the prey's: not wedged among the
            // walls of cover, where the smallest lag gets the ship rammed.
            const V3 spot(at[i].x, *height, 0.0f);
            const bool bRoom = std::all_of(bodies.begin(), bodies.end(), [&](const Shield& b) {
                return b.owner == prey[i] ||
                       length(spot.x - b.circle.at.x, spot.y - b.circle.at.y) - b.circle.radius - SHIP_RADIUS >=
                           SAFE_MARGIN - 1.0f;
            });
            if (!bRoom) height.reset();
        }
        reach.push_back(height);
    }
    perches.clear();
    for (size_t i = 0; i < prey.size(); ++i)
        perches.push_back(reach[i].value_or(floor));
    if (std::any_of(reach.begin(), reach.end(), [](const std::optional<float>& r) { return r.has_value(); }))
        keep([&](size_t i) { return reach[i].has_value() || prey[i] == previous; });
}

// `at` brought down towards the height of `ship`: shooting up the screen, the way the ship goes to
// line up with a creature is across it, and its height only tells which of a column the shots meet
// first.
std::vector<V3> acrossFrom(const std::vector<V3>& at, const V3& ship)
{
    std::vector<V3> across = at;
    for (V3& a : across)
        a.y = ship.y + (a.y - ship.y) * HEIGHT_WEIGHT;
    return across;
}

// Of `prey` (at `at`) other than the one at `but`, the nearest whose body leaves the ship no safe
// room at `spot`.
std::optional<size_t> preyInRoom(const V3& spot, const std::vector<const Enemy*>& prey, const std::vector<V3>& at,
                                 size_t but)
{
    std::optional<size_t> nearest;
    float nearestGap = 0.0f;
    for (size_t i = 0; i < prey.size(); ++i) {
        if (i == but) continue;
        const float gap = length(at[i].x - spot.x, at[i].y - spot.y) - bodyRadius(*prey[i]) - SHIP_RADIUS;
        if (gap < SAFE_MARGIN && (!nearest || gap < nearestGap)) {
            nearest = i;
            nearestGap = gap;
        }
    }
    return nearest;
}

} // namespace

float aimingHeading(const GameController& gc, const Aim& aim)
{
    // Shots fly along the heading the view has; one that keeps turning never gets to the heading it
    // turns to, and lines through it miss what is far off by as much as it lags.
    return aim.bViewSwings ? gc.heading.value : gc.heading.to;
}

V3 target(const GameController& gc, const V3& ship, const std::optional<Zone>& zone, const Aim& aim,
          const void** chosen)
{
    if (chosen) *chosen = nullptr;
    const FloatRect& area = gc.playArea;
    const float heading = aimingHeading(gc, aim);
    if (!upright(heading) || zone) {
        // Shoot along the heading, from wherever the ship may be.
        std::vector<const Enemy*> prey;
        findPrey(gc, prey);
        std::vector<Circle> bodies;
        if (!zone)
            forEachEnemyCircle(gc, [&](const CollisionCircle& c) { bodies.push_back(Circle{c.position, c.radius}); });
        // What need not be killed but stops shots: a barrier in front of a grid's line.
        std::vector<Screen> screens;
        forEachEnemyCircle(gc, [&](const CollisionCircle& c) {
            if (auto* owner = dynamic_cast<const Enemy*>(c.owner); owner && !owner->bRequired)
                screens.push_back(screenOf(c, *owner));
        });
        std::optional<V3> best;
        const Enemy* bestPrey = nullptr;
        float bestDistance = 0.0f;
        std::vector<Circle> others;
        const V3 middle((area.left + area.right) * 0.5f, (area.top + area.bottom) * 0.5f, 0.0f);
        std::optional<V3> hub;
        if (!zone && aim.home)
            hub = aim.home;
        else if (aim.bViewSwings && !upright(heading))
            hub = middle;
        std::vector<Circle> cover;
        for (const Screen& s : screens)
            cover.push_back(s.circle);
        for (const Enemy* enemy : prey) {
            othersThan(*enemy, bodies, others);
            const V3 aimAt = besideCover(*enemy, heading, cover);
            std::optional<V3> spot = firingSpot(aimAt, heading, area, zone, others, hub, aim.reach);
            // A creature sweeping across the line is shot where it will be once a shot from the
            // spot (from the ship, while there is none) gets there, reckoned twice, the second time
            // from the spot the first gave: the ship's stream of shots trails one it merely keeps in line.
            if (const auto moving = aim.velocities.find(enemy); moving != aim.velocities.end())
                for (int32_t round = 0; round < 2; ++round)
                    spot = firingSpot(leadPoint(aimAt, moving->second, spot ? *spot : ship), heading, area, zone,
                                      others, hub, aim.reach);
            if (!spot) continue;
            // The one shot at last keeps its turn while it can be shot: the stream of shots wears
            // down one creature, or the barrier in front of it, instead of scratching each line of
            // a grid in turn. In a view that swings it is whatever comes into line.
            const bool bKeep = enemy == aim.previous && !aim.bViewSwings;
            // A line whose barrier is down comes before one whose barrier still stands: the
            // creatures in it die from the first shot on.
            float distance = bKeep ? -1.0f : length(spot->x - ship.x, spot->y - ship.y);
            if (!bKeep) distance += screenDetour(*spot, heading, enemy->position, screens);
            if (!best || distance < bestDistance) {
                best = spot;
                bestPrey = enemy;
                bestDistance = distance;
            }
        }
        if (best) {
            if (chosen) *chosen = bestPrey;
            return *best;
        }
        if (hub) return *hub;
        if (!upright(heading)) {
            std::vector<V3> waiting;
            for (const Enemy* enemy : prey)
                waiting.push_back(enemy->position);
            if (const std::optional<V3> spot = waitingSpot(waiting, ship, heading, area, zone)) return *spot;
            // Nothing to shoot from here: wait in the middle, back from it along the heading.
            const float back = LOW_IN_PLAY_AREA * 2.0f;
            return V3((area.left + area.right) * 0.5f - std::cos(heading) * (area.right - area.left) * back,
                      (area.top + area.bottom) * 0.5f - std::sin(heading) * (area.top - area.bottom) * back, 0.0f);
        }
    }
    V3 to((area.left + area.right) * 0.5f, area.bottom + (area.top - area.bottom) * LOW_IN_PLAY_AREA, 0.0f);
    const float floor = area.bottom + (area.top - area.bottom) * SPOT_HEIGHTS[0];
    std::vector<const Enemy*> found;
    findPrey(gc, found);
    std::vector<V3> foundAt;
    for (const Enemy* enemy : found)
        foundAt.push_back(enemy->position);
    // A creature whose centre lies beyond the view but whose body reaches into it (a boss's hull
    // along the top edge) is shot at that body.
    forEachEnemyCircle(gc, [&](const CollisionCircle& c) {
        auto* owner = dynamic_cast<const Enemy*>(c.owner);
        if (!owner || !owner->bRequired || c.bObstacle || c.damageFactor <= 0.0f ||
            !inView(gc.visibleArea, c.position) || inView(gc.visibleArea, owner->position) ||
            std::find(found.begin(), found.end(), owner) != found.end())
            return;
        found.push_back(owner);
        foundAt.push_back(c.position);
    });
    // A bomb whose blast takes prey behind cover with it is set off first: one shot wears down
    // every creature round it at once, where a stream of shots up the screen reaches those only
    // through the barriers, and a gun that burns the nearest enemy in its cone not at all while the
    // bomb is nearer.
    if (const Enemy* bomb = bombAmong(gc, found, foundAt, floor)) {
        found.assign(1, bomb);
        foundAt.assign(1, bomb->position);
    }
    // One below where the ship can go cannot be shot up the screen: the others come first. Before
    // them all comes one that fires beams: shot only between its beams, it is worn down in a few
    // of them, where the creatures near it would be shot only between the beams for good.
    std::vector<const Enemy*> prey;
    std::vector<V3> at;
    for (int32_t pass = 0; pass < 2 && prey.empty(); ++pass) {
        for (size_t i = 0; i < found.size(); ++i) {
            if (pass == 0 && (!aboveReach(foundAt[i].y, floor) || !clearOfItsTrain(*found[i], foundAt[i].y, to.y)))
                continue;
            prey.push_back(found[i]);
            at.push_back(foundAt[i]);
        }
    }
    std::vector<float> perches;
    if (std::any_of(prey.begin(), prey.end(), [&](const Enemy* e) { return aim.beamers.contains(e); }))
        keepPrey(prey, at, perches, [&](size_t i) { return aim.beamers.contains(prey[i]); });
    preferReachable(gc, floor, aim.previous, prey, at, perches);
    std::optional<size_t> previous;
    for (size_t i = 0; i < prey.size(); ++i)
        if (aim.previous && prey[i] == aim.previous) previous = i;
    std::optional<size_t> pick = choosePrey(acrossFrom(at, ship), ship, previous);
    const V3 low = to;
    auto spotUnder = [&](size_t i) {
        const auto moving = aim.velocities.find(prey[i]);
        const V3 velocity = moving != aim.velocities.end() ? moving->second : V3();
        V3 spot = low;
        spot.x = std::fmin(std::fmax(leadX(at[i], velocity, low), area.left), area.right);
        // A creature that hangs low is shot from further below, not rammed: where the ship would
        // otherwise keep, it would be too close for the pilot ever to go under it.
        spot.y = std::fmax(std::fmin(low.y, at[i].y - UNDER_CLEARANCE), floor);
        // Above what would stop the shots, where there is room for the ship under the prey.
        spot.y = std::fmax(spot.y, perches[i]);
        // Over a bomb parked low under it, while that leaves room from the prey's body; a bomb
        // shot at is shot from below.
        if (dynamic_cast<const Bomb*>(prey[i])) return spot;
        if (const float over = overLowCover(gc, spot.x, spot.y); over <= at[i].y - UNDER_CLEARANCE * 0.5f)
            spot.y = over;
        return spot;
    };
    if (pick) {
        to = spotUnder(*pick);
        // Prey low down in that spot's room keeps the ship from ever getting there: it is shot
        // first, from below, unless the first is as much in the way of that.
        if (const std::optional<size_t> inTheWay = preyInRoom(to, prey, at, *pick)) {
            const V3 under = spotUnder(*inTheWay);
            if (preyInRoom(under, prey, at, *inTheWay) != pick) {
                pick = inTheWay;
                to = under;
            }
        }
        if (chosen) *chosen = prey[*pick];
    }
    return to;
}

namespace
{

// How far a spinning threat lies from the point it turns about.
float orbit(const Threat& threat)
{
    return length(threat.at.x - threat.pivot.x, threat.at.y - threat.pivot.y);
}

} // namespace

V3 placeAfter(const Threat& threat, float t)
{
    if (threat.spin == 0.0f) return V3(threat.at.x + threat.velocity.x * t, threat.at.y + threat.velocity.y * t, 0.0f);
    const float a = threat.spin * t;
    const float dx = threat.at.x - threat.pivot.x;
    const float dy = threat.at.y - threat.pivot.y;
    return V3(threat.pivot.x + threat.velocity.x * t + dx * std::cos(a) - dy * std::sin(a),
              threat.pivot.y + threat.velocity.y * t + dx * std::sin(a) + dy * std::cos(a), 0.0f);
}

namespace
{

// A body that sweeps the bottom of the play area (a long snake of creatures) can cover every
// height the ship keeps to at once: then the ship flees above it, or it stays trapped against the
// edge and is rammed. `weigh` is given the spots higher up, across `area` from `left`.
template <typename Weigh> void weighEscapes(const FloatRect& area, float left, float across, Weigh&& weigh)
{
    const float height = area.top - area.bottom;
    for (float h : ESCAPE_HEIGHTS) {
        const float y = area.bottom + height * h;
        for (int32_t i = 0; i < SPOTS_ACROSS; ++i)
            weigh(V3(left + across * float(i) / float(SPOTS_ACROSS - 1), y, 0.0f));
    }
}

// A ring of creatures that rides round a safe zone sweeps the bottom of its room as often as the
// top: `weigh` is given spots all over `area`, SPOTS_ACROSS by SPOTS_UP.
template <typename Weigh> void weighWholeRoom(const FloatRect& area, Weigh&& weigh)
{
    const float left = area.left + SHIP_RADIUS;
    const float across = std::fmax(area.right - SHIP_RADIUS - left, 0.0f);
    const float bottom = area.bottom + SHIP_RADIUS;
    const float up = std::fmax(area.top - SHIP_RADIUS - bottom, 0.0f);
    for (int32_t j = 0; j < SPOTS_UP; ++j)
        for (int32_t i = 0; i < SPOTS_ACROSS; ++i)
            weigh(V3(left + across * float(i) / float(SPOTS_ACROSS - 1), bottom + up * float(j) / float(SPOTS_UP - 1),
                     0.0f));
}

// The way round for a ship held where it stands (see HELD_RADIUS) because the way to `wanted` cuts
// through what `near` holds, cover low in the field: to a spot higher in `wanted`'s line, where
// shots up the screen meet the same prey, or to a spot on the way to one of those, higher or lower
// across `area` from `left`, from which the rest of the way is clear. The shortest way that is
// clear throughout; none when no way is.
std::optional<V3> wayRound(const Flight& ship, const V3& wanted, const std::vector<std::vector<Threat>>& near,
                           const FloatRect& area, float left, float across)
{
    std::vector<V3> ends;
    for (float rise = 0.0f; rise <= ROUND_RISE && wanted.y + rise < area.top - SHIP_RADIUS; rise += ROUND_STEP)
        ends.push_back(V3(wanted.x, wanted.y + rise, 0.0f));
    std::vector<V3> path;
    auto clear = [&](const Flight& from, const V3& to) {
        fly(from, to, path);
        return danger(path, near, from.recoil) <= 0.0f;
    };
    std::optional<V3> best;
    float bestLength = 0.0f;
    auto consider = [&](const V3& first, float way) {
        if (!best || way < bestLength) {
            best = first;
            bestLength = way;
        }
    };
    for (const V3& end : ends)
        if (clear(ship, end)) consider(end, length(end.x - ship.at.x, end.y - ship.at.y) + end.y - wanted.y);
    const float height = area.top - area.bottom;
    std::vector<float> rows{ship.at.y};
    for (float h : SPOT_HEIGHTS)
        rows.push_back(area.bottom + height * h);
    for (float h : ESCAPE_HEIGHTS)
        rows.push_back(area.bottom + height * h);
    // Straight up or down, a little to either side, is the only way out of a narrow gap between two
    // pieces of cover.
    std::vector<V3> vias;
    for (float y : rows) {
        for (int32_t i = 0; i < SPOTS_ACROSS; ++i)
            vias.push_back(V3(left + across * float(i) / float(SPOTS_ACROSS - 1), y, 0.0f));
        for (int32_t i = -GAP_STEPS; i <= GAP_STEPS; ++i)
            vias.push_back(V3(ship.at.x + GAP_STEP * float(i), y, 0.0f));
    }
    for (const V3& via : vias) {
        const float first = length(via.x - ship.at.x, via.y - ship.at.y);
        if ((best && first >= bestLength) || !clear(ship, via)) continue;
        Flight resting = ship;
        resting.at = via;
        resting.velocity = V3();
        for (const V3& end : ends) {
            const float way = first + length(end.x - via.x, end.y - via.y) + end.y - wanted.y;
            if ((!best || way < bestLength) && clear(resting, end)) consider(via, way);
        }
    }
    return best;
}

} // namespace

V3 clearSpot(const Flight& ship, const V3& wanted, const V3& previous, const std::vector<Threat>& threats,
             const FloatRect& area, float heading, bool bWholeRoom, bool bHeldLong)
{
    const float height = area.top - area.bottom;
    const bool bTurned = !upright(heading);
    // Only what can come down to the ship's heights within the look-ahead matters.
    float highest = std::fmax(ship.at.y, wanted.y);
    for (float h : SPOT_HEIGHTS)
        highest = std::fmax(highest, area.bottom + height * h);
    for (float h : ESCAPE_HEIGHTS)
        highest = std::fmax(highest, area.bottom + height * h);
    if (bTurned || bWholeRoom) highest = std::fmax(highest, area.top);
    std::vector<std::vector<Threat>> near;
    for (float t = LOOK_STEP; t <= LOOK_AHEAD; t += LOOK_STEP) {
        near.emplace_back();
        for (const Threat& threat : threats) {
            const float lowest = std::fmin(threat.at.y, threat.at.y + threat.velocity.y * LOOK_AHEAD) -
                                 (threat.spin != 0.0f ? 2.0f * orbit(threat) : 0.0f);
            if (lowest - threat.radius - SHIP_RADIUS - threat.margin > highest) continue;
            near.back().push_back(Threat{placeAfter(threat, t), threat.velocity, threat.radius, threat.margin,
                                         threat.bBody, threat.weight});
        }
    }
    if (near.empty() || near.front().empty()) return wanted;
    std::vector<V3> path;
    fly(ship, wanted, path);
    if (danger(path, near, ship.recoil) <= 0.0f) return wanted;

    V3 best = wanted;
    float bestCost = 0.0f;
    float bestDanger = 0.0f;
    bool bFirst = true;
    auto weigh = [&](const V3& spot) {
        fly(ship, spot, path);
        const float risk = danger(path, near, ship.recoil);
        float cost = risk * DANGER_WEIGHT + length(spot.x - wanted.x, spot.y - wanted.y) +
                     STEADINESS * length(spot.x - previous.x, spot.y - previous.y);
        if (bTurned) {
            // A creature that aims at the ship is dodged from across the field, not point-blank.
            for (const Threat& threat : threats) {
                if (!threat.bBody) continue;
                const float gap = length(spot.x - threat.at.x, spot.y - threat.at.y) - threat.radius;
                if (gap < KEEP_AWAY) cost += (KEEP_AWAY - gap) * KEEP_AWAY_WEIGHT;
            }
        }
        if (bFirst || cost < bestCost) {
            best = spot;
            bestCost = cost;
            bestDanger = risk;
            bFirst = false;
        }
    };
    weigh(wanted);
    weigh(previous);
    weigh(ship.at);
    const float left = area.left + SHIP_RADIUS;
    const float across = std::fmax(area.right - SHIP_RADIUS - left, 0.0f);
    if (bTurned) {
        // The ship fires along the heading: anywhere may do, best along the line it shoots on.
        const float bottom = area.bottom + SHIP_RADIUS;
        const float up = std::fmax(area.top - SHIP_RADIUS - bottom, 0.0f);
        for (int32_t j = 0; j < SPOTS_UP; ++j)
            for (int32_t i = 0; i < SPOTS_ACROSS; ++i)
                weigh(V3(left + across * float(i) / float(SPOTS_ACROSS - 1),
                         bottom + up * float(j) / float(SPOTS_UP - 1), 0.0f));
        const float fx = std::cos(heading);
        const float fy = std::sin(heading);
        for (float d = -4.0f * UNDER_CLEARANCE; d <= 4.0f * UNDER_CLEARANCE; d += UNDER_CLEARANCE * 0.5f) {
            const V3 along(wanted.x + d * fx, wanted.y + d * fy, 0.0f);
            if (inView(area, along)) weigh(along);
        }
        return best;
    }
    if (bWholeRoom) weighWholeRoom(area, weigh);
    for (float h : SPOT_HEIGHTS) {
        const float y = area.bottom + height * h;
        for (int32_t i = 0; i < SPOTS_ACROSS; ++i)
            weigh(V3(left + across * float(i) / float(SPOTS_ACROSS - 1), y, 0.0f));
    }
    if (bestDanger > 0.0f) weighEscapes(area, left, across, weigh);
    // Not from the lowest heights: there the ship waits under the field, where creatures that hide
    // behind walls of cover come out over it, and every way round leads up among the walls.
    if (bHeldLong && bestDanger <= 0.0f && length(best.x - ship.at.x, best.y - ship.at.y) < HELD_RADIUS &&
        length(wanted.x - ship.at.x, wanted.y - ship.at.y) > HELD_RADIUS &&
        ship.at.y > area.bottom + height * SPOT_HEIGHTS[0] + HELD_RADIUS)
        return wayRound(ship, wanted, near, area, left, across).value_or(best);
    return best;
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

bool Hold::heldLong(double time, const V3& ship, const V3& spot, const V3& wanted)
{
    // Once held that long it keeps to the way round until it gets to the spot it wants: going round
    // may well take it further from that spot first, where staying would look best again. A spot
    // wanted far from the last is other prey, one the ship may well shoot from where it stands.
    const bool bSetBack = seen && time < *seen;
    const bool bJumped = lastWanted && length(wanted.x - lastWanted->x, wanted.y - lastWanted->y) > HELD_JUMP;
    seen = time;
    lastWanted = wanted;
    if (bSetBack || bJumped) {
        since.reset();
        bLong = false;
    }
    if (length(wanted.x - ship.x, wanted.y - ship.y) <= HELD_RADIUS) {
        since.reset();
        bLong = false;
        return false;
    }
    if (!bLong && length(spot.x - ship.x, spot.y - ship.y) >= HELD_RADIUS) {
        since.reset();
        return false;
    }
    if (!since) since = time;
    bLong = bLong || time - *since >= HELD_TIME;
    return bLong;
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

namespace
{

// How fast a way that went along `before` and now goes along `now` turns, in radians a second, `step`
// frames a second; none when either does not move.
float turnBetween(const V3& before, const V3& now, float step)
{
    if (length(before.x, before.y) <= 0.0f || length(now.x, now.y) <= 0.0f) return 0.0f;
    return std::atan2(before.x * now.y - before.y * now.x, before.x * now.x + before.y * now.y) * step;
}

} // namespace

void turnWith(Threat& threat, float turnRate)
{
    if (threat.spin != 0.0f || !(std::fabs(turnRate) >= LEAST_TURN && std::fabs(turnRate) <= MOST_TURN)) return;
    // Its circle's centre lies square to its way, its speed over the turn rate from it.
    const V3 v = threat.velocity;
    threat.pivot = V3(threat.at.x - v.y / turnRate, threat.at.y + v.x / turnRate, 0.0f);
    threat.spin = turnRate;
    threat.velocity = V3();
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
            now.turn = turnBetween(it->second.velocity, now.velocity, step);
        } else {
            now.velocity = it->second.velocity;
            now.turn = it->second.turn;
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
        holds.clear();
        recoils.clear();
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
            if (shot && !shot->bDead && !shot->bIntangible) see(shot, shot->position, shotReach(*shot), dt);
        }
    }
    // The circles an enemy crashes into the ship with, also those just beyond the view: the server
    // tests them once they are in it.
    forEachEnemyCircle(gc, [&](const CollisionCircle& circle) {
        // A bomb the ship sets off is shot from close below, with a body's room.
        const bool bShotAt = circle.owner == aim.previous && dynamic_cast<const Bomb*>(circle.owner);
        see(&circle, circle.position, circle.radius, dt, bShotAt ? BODY_MARGIN : bodyMargin(circle));
        threats.back().bBody = true;
        followSpin(circle, threats.back());
        if (ridesCurve(circle.owner)) turnWith(threats.back(), seenNow[&circle].turn);
    });
    // Beams hurt along their whole length: fences that are on or about to be, the enemies' taper
    // beams, opening or open, and those about to be fired where a warning shows.
    if (gc.enemyLayer) lookForBeams(gc.enemyLayer, dt);
    lookForWarnings(gc, dt);
    lookForArcs(gc, dt);
    if (gc.enemyLayer) lookForBallCannons(gc.enemyLayer, dt);
    // Shots that hurt beyond their body: taper beams, grenades where they will blow up, knives.
    if (gc.enemyShotLayer) {
        const float floor = BulletGrenade::floorOf(gc.visibleArea.bottom, gc.pixelScale);
        for (ZeqBase* c = gc.enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
            if (c->bDead) continue;
            if (auto* taper = dynamic_cast<const BulletTaper*>(c))
                seeBeam(taper, taper->position, taper->rotation.z, taper->beamLength,
                        taper->startWidth * 0.5f + SHOT_RADIUS, std::sin(taper->maxAperture) * 0.5f, dt);
            else if (auto* grenade = dynamic_cast<const BulletGrenade*>(c))
                seeGrenade(*grenade, gc.visibleArea, floor);
            else if (auto* knife = dynamic_cast<const BulletRamboKnife*>(c))
                seeKnife(*knife, dt);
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
        if (auto* fence = dynamic_cast<const Fence*>(c);
            fence && (fence->state == Fence::ON || fence->isHumming() || fenceWarns(*fence)))
            seeBeam(fence, fence->position, fence->rotation.z, fence->beamLength, SHOT_RADIUS, 0.0f, dt);
        lookForBeams(c, dt);
    }
}

void Watch::lookForWarnings(const GameController& gc, double dt)
{
    // The warnings are drawn on the client only, like the safe zone's ring.
    if (!gc.lowEffectLayer) return;
    const float reach = length(gc.visibleArea.right - gc.visibleArea.left, gc.visibleArea.top - gc.visibleArea.bottom);
    for (ZeqBase* c = gc.lowEffectLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* warning = dynamic_cast<const ScrollingBeam*>(c);
        if (!warning || warning->bDead) continue;
        seeBeam(warning, warning->position, warning->rotation.z, reach, WARNED_BEAM_WIDTH * 0.5f + SHOT_RADIUS,
                std::sin(WARNED_BEAM_APERTURE) * 0.5f, dt);
    }
}

void Watch::lookForArcs(const GameController& gc, double dt)
{
    // An electric arc stands where it was fired for its whole life and hurts along its band while
    // it burns: the ship keeps out of it from the moment it shows, as it fades in.
    if (!gc.enemyShotLayer) return;
    for (ZeqBase* c = gc.enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* arc = dynamic_cast<const BulletElectricityArc*>(c);
        if (!arc || arc->bDead) continue;
        seeBeam(arc, arc->position, arc->travelAngle, arc->length, arc->hitWidth * 0.5f + SHOT_RADIUS, 0.0f, dt);
    }
}

void Watch::seeGrenade(const BulletGrenade& grenade, const FloatRect& view, float floor)
{
    if (const std::optional<V3> blast =
            grenadeBlast(grenade.position, grenade.velocity, grenade.acceleration, view, floor, GRENADE_FORESIGHT))
        threats.push_back(Threat{*blast, V3(), BulletGrenade::BLAST_RADIUS});
}

void Watch::seeKnife(const BulletRamboKnife& knife, double dt)
{
    // A knife cuts along its whole blade, which runs far beyond a shot's reach of its middle.
    if (!knife.pSkin) return;
    const float blade = knife.pSkin->width * std::fabs(knife.scale.x);
    const float half = blade * 0.5f;
    const V3 rear(knife.position.x - half * std::cos(knife.travelAngle),
                  knife.position.y - half * std::sin(knife.travelAngle), 0.0f);
    seeBeam(&knife, rear, knife.travelAngle, blade, SHOT_RADIUS, 0.0f, dt);
}

void Watch::lookForBallCannons(const ZeqBase* parent, double dt)
{
    // While it sweeps, the space ship that fires aimed energy balls fires one every few seconds
    // from its mouth, each as wide as the ship's room to dodge, towards the ship but never far off
    // its firing line: one that leaves the mouth with the ship in front of it is a hit before the
    // ship can move. The ship keeps out of the first stretch of that cone and shoots the hull from
    // beside it; further on a ball is dodged like any shot.
    constexpr float BALL_REACH = BulletEnergyBall::REACH_PER_SCALE * BossMothership::BALL_SCALE;
    const float spread = std::tan(BossMothership::BALL_REACH);
    for (ZeqBase* c = parent->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* boss = dynamic_cast<const BossMothershipVariant*>(c);
        if (!boss || boss->bDead || boss->timedKind != BossMothership::FIRE_ENERGY_BALL ||
            boss->state != boss->movingState)
            continue;
        const size_t first = threats.size();
        seeBeam(boss, boss->position, boss->firingAngle(), BALL_CANNON_REACH, BALL_REACH + SHOT_RADIUS, spread, dt);
        // The cone's points lie a sample apart, each far wider than that: together they stand for
        // one ball that may be fired, which must not outweigh the hull the ship would crash into.
        for (size_t i = first; i < threats.size(); ++i)
            threats[i].weight = std::fmin(BEAM_SAMPLE / (2.0f * threats[i].radius), 1.0f);
    }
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
    // The rings are drawn on the client only: a solo game's pilot flies in the client's world.
    const ZeqBase* strips = gc.layer(4);
    if (!strips) return;
    for (ZeqBase* c = strips->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        if (auto* ring = dynamic_cast<const SafeZoneStrip*>(c); ring && !ring->bDead)
            safeZone = SafeZone{ring->position, ring->radius};
    }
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
    if (gc.enemyShotLayer)
        for (ZeqBase* c = gc.enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* taper = dynamic_cast<const BulletTaper*>(c))
                if (auto* owner = dynamic_cast<const Enemy*>(taper->referenceObject.get())) aim.beamers.insert(owner);
    if (gc.lowEffectLayer)
        for (ZeqBase* c = gc.lowEffectLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* warning = dynamic_cast<const ScrollingBeam*>(c))
                if (auto* owner = dynamic_cast<const Enemy*>(warning->followed.get())) aim.beamers.insert(owner);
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
    if (gc.pickupLayer) {
        for (ZeqBase* c = gc.pickupLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
            auto* powerup = dynamic_cast<const CollectiblePowerup*>(c);
            if (!powerup || powerup->bDead) continue;
            if (powerup->reservedPlayer.isSet() && powerup->reservedPlayer.get() != &player) continue;
            items.push_back(Item{powerup->position, powerup->velocity, powerup});
        }
    }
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
    auto* ship = dynamic_cast<const PlayerObject*>(player.ship.get());
    // In a view that swings the gun's heat is kept for the creatures that hold the wave: shots into
    // an empty corner, or while the view turns, leave it too hot when the next one comes into line.
    const bool bSwinging = aim.bViewSwings && !upright(gc->heading.to);
    if (bSwinging || savesHeat(*gc) || (ship && ship->getCoolant() < SAVE_COOLANT)) {
        const V3& at = player.localWantedPosition;
        const float heading = gc->heading.value;
        bool bInLine = false;
        if (!bSwinging)
            forEachEnemyCircle(*gc, [&](const CollisionCircle& c) {
                bInLine =
                    bInLine || (inView(gc->visibleArea, c.position) && inLineOfFire(at, heading, c.position, c.radius));
            });
        const bool bStrikesBody = strikesBodyInView(*gc, at, heading);
        bInLine = bInLine || bStrikesBody;
        std::vector<const Enemy*> prey;
        if (!bInLine) findPrey(*gc, prey);
        for (const Enemy* enemy : prey)
            bInLine = bInLine || inLineOfFire(at, heading, enemy->position, 0.0f);
        keys.fire = bInLine;
        // A gun running low fires only where its shots meet prey or a body reaching into the view.
        if (bInLine && savesHeat(*gc) && ship && ship->getCoolant() < SAVE_COOLANT)
            keys.fire = bStrikesBody || preyOnLine(*gc, at, heading, aim);
    }
    if (ship && keepsFromRunningDry(*gc, ship->getCoolant(), ship->isOverheated())) keys.fire = false;
    // A gun that runs low is tapped, as fire held would run it dry.
    if (auto* gun = ship ? dynamic_cast<const Weapon*>(ship->weapon.get()) : nullptr;
        keys.fire && gun && tapsFire(*ship, *gun))
        keys.fire = tapHeld(gc->time, gun->fireInterval);
    return keys;
}

PlayerInfo::KeyFeed newPilot()
{
    auto watch = std::make_shared<Watch>();
    return [watch](const PlayerInfo& player) { return watch->keys(player); };
}

} // namespace Autopilot
