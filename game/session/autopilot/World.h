// What the pilot asks of the world: the enemy circles the ship can crash into, the prey among the
// enemies (what its shots can hurt, under no shield), the screens in front of them, and what a
// barrier or a part belongs to.
#pragma once

#include "engine/core/object/ObjectRefNode.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameObject.h"
#include "game/session/GameController.h"
#include "game/session/autopilot/Measures.h"

#include <vector>

class Enemy;

namespace Autopilot
{

// How far beyond the visible area a circle is watched, in world units: it may come into view.
constexpr float WATCH_BEYOND_VIEW = 200.0f;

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

// What a barrier is fixed to while that is there: the barrier vanishes with it (a cage's walls when
// the creatures inside are gone, the sphere under a saucer with the saucer), so a shot spent on the
// barrier is wasted while the owner can be shot.
const ZeqBase* mountOwner(const Enemy& enemy);

// Whether `body` rides a curve: it sits on a knot of a grid that bends along the curved path it
// follows (a long snake of creatures looping a figure eight), so that each part of it turns where
// the path turns, round the ends of the loops, and is not going where a line along its way points.
bool ridesCurve(const GameObject* body);

// A circle that stops shots unharmed, and whose it is.
struct Shield {
    Circle circle;
    const GameObject* owner = nullptr;
};

// The prey in `gc`'s world: every required enemy in view, tangible, with a circle a shot can hurt
// and under no other's shield (or the body it belongs to when shots cannot wear it down itself),
// each once, but for those that only pass by; with none of those in view, the optional ones.
void findPrey(const GameController& gc, std::vector<const Enemy*>& prey);

// A circle that stops shots, of something that need not be killed, and how much of its owner's
// health is left (all of it when the owner keeps no count of its full health).
struct Screen {
    Circle circle;
    float healthLeft = 1.0f;
};

// `c`, a circle of `owner`, as a screen.
Screen screenOf(const CollisionCircle& c, const Enemy& owner);

// The circle shots strike `prey` at: the widest of its own that takes harm.
float bodyRadius(const Enemy& prey);

} // namespace Autopilot
