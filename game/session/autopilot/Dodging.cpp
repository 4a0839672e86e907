// Dodging: the safest spot near the one the pilot wants, weighed by how near the threats come to the
// ship flown there frame by frame, and the way round for a ship held short of its spot.
#include "game/session/autopilot/Dodging.h"

#include <cmath>

namespace Autopilot
{

namespace
{

// A hit outweighs any amount of mere closeness.
constexpr float HIT_WEIGHT = 100.0f;
// Closeness outweighs any detour across the play area.
constexpr float DANGER_WEIGHT = 1000.0f;
// How much staying near the last spot counts beside nearness to the wanted one.
constexpr float STEADINESS = 0.25f;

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

} // namespace Autopilot
