// The pilot's aiming geometry: firing spots along a heading, where shots meet a moving creature,
// and lines past cover.
#include "game/session/autopilot/Aiming.h"

#include "game/enemies/Enemy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Autopilot
{

namespace
{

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

V3 besideCover(const Enemy& prey, float heading, const std::vector<Circle>& cover)
{
    const std::optional<float> aside = clearAside(prey.position, bodyRadius(prey), heading, cover);
    if (!aside) return prey.position;
    return V3(prey.position.x - std::sin(heading) * *aside, prey.position.y + std::cos(heading) * *aside, 0.0f);
}

float roomAt(const V3& at, const std::vector<Circle>& others)
{
    float nearest = std::numeric_limits<float>::infinity();
    for (const Circle& c : others)
        nearest = std::fmin(nearest, length(at.x - c.at.x, at.y - c.at.y) - c.radius);
    return nearest;
}

void othersThan(const Enemy& prey, const std::vector<Circle>& bodies, std::vector<Circle>& others)
{
    others.clear();
    for (const Circle& c : bodies)
        if (length(c.at.x - prey.position.x, c.at.y - prey.position.y) > c.radius) others.push_back(c);
}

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

} // namespace Autopilot
