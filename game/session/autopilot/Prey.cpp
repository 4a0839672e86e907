// The pilot's choice of prey and of the spot it shoots from: along the heading from the firing spot
// nearest the ship, or up the screen from low under the prey.
#include "game/session/autopilot/Prey.h"

#include "game/enemies/Enemy.h"
#include "game/enemies/hazards/Bomb.h"
#include "game/session/autopilot/Cover.h"

#include <algorithm>
#include <cmath>

namespace Autopilot
{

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

float aimingHeading(const GameController& gc, const Aim& aim)
{
    // Shots fly along the heading the view has; one that keeps turning never gets to the heading it
    // turns to, and lines through it miss what is far off by as much as it lags.
    return aim.bViewSwings ? gc.heading.value : gc.heading.to;
}

std::optional<V3> targetAlongHeading(const GameController& gc, const V3& ship, float heading,
                                     const std::optional<Zone>& zone, const Aim& aim, const void** chosen)
{
    const FloatRect& area = gc.playArea;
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
                spot = firingSpot(leadPoint(aimAt, moving->second, spot ? *spot : ship), heading, area, zone, others,
                                  hub, aim.reach);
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
    return std::nullopt;
}

V3 targetUpright(const GameController& gc, const V3& ship, const Aim& aim, const void** chosen)
{
    const FloatRect& area = gc.playArea;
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

V3 target(const GameController& gc, const V3& ship, const std::optional<Zone>& zone, const Aim& aim,
          const void** chosen)
{
    if (chosen) *chosen = nullptr;
    const float heading = aimingHeading(gc, aim);
    if (!upright(heading) || zone)
        if (const std::optional<V3> spot = targetAlongHeading(gc, ship, heading, zone, aim, chosen)) return *spot;
    return targetUpright(gc, ship, aim, chosen);
}

} // namespace Autopilot
