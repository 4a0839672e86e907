// The pilot's queries of the world: the prey, what stops shots in front of it, what a part or a
// barrier goes with.
#include "game/session/autopilot/World.h"

#include "game/enemies/Enemy.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/jellyfish/Jellyfish.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/obstacles/DamageSkinEnemy.h"

#include <algorithm>
#include <cmath>

namespace Autopilot
{

namespace
{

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

} // namespace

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

Screen screenOf(const CollisionCircle& c, const Enemy& owner)
{
    const int32_t full = owner.fullHealth();
    const float left = full > 0 ? std::clamp(float(owner.health.get()) / float(full), 0.0f, 1.0f) : 1.0f;
    return Screen{Circle{c.position, c.radius}, left};
}

float bodyRadius(const Enemy& prey)
{
    float radius = 0.0f;
    for (ZeqBase* c = prey.circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* circle = CollisionCircle::from(c); circle && circle->bEnabled && circle->damageFactor > 0.0f)
            radius = std::fmax(radius, circle->radius);
    return radius;
}

} // namespace Autopilot
