// The pilot's reckoning of cover under an upright view: what screens the prey, what a barrier goes
// with, and the bombs.
#include "game/session/autopilot/Cover.h"

#include "game/enemies/Enemy.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/hazards/Bomb.h"
#include "game/session/autopilot/Aiming.h"
#include "game/session/autopilot/Gun.h"
#include "game/session/autopilot/World.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Autopilot
{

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

} // namespace Autopilot
