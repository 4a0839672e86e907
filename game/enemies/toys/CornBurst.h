// What the popping cob and the corn firework share: the four circles along the cob's length and
// the burst into popcorn. The popcorn are made on every peer (each picks its frame, direction and
// speed from the shared generator); the flash, the ring and the two sounds are each rendering
// peer's own.
#pragma once

#include "engine/core/text/V3.h"

#include <cstdint>

class GameObject;
class Renderable;

namespace cornburst
{

// Circles of 22 units along the cob's x axis, evenly from x = -68 to x = 58.
constexpr int32_t CIRCLES = 4;
constexpr float CIRCLE_X[CIRCLES] = {-68.0f, -26.0f, 16.0f, 58.0f};
constexpr float CIRCLE_RADIUS = 22.0f;
// Popcorn at each circle's centre.
constexpr int32_t POPCORN_PER_CIRCLE = 8;

// The four circles, each made, registered, attached to the cob and published.
void attachCircles(GameObject& cob);
// Every peer: the four circle centres eight times over, each a popcorn flying off from that point
// of the cob in the world, into the pickup layer.
void spawnPopcorn(Renderable& cob);
// Client side: a flash of 4 × `scaleX` at `flashAt`, a ring of `ringRadius` running out from
// `ringAt`, and the bang and the pop at `ringAt`.
void showBurst(const V3& flashAt, const V3& ringAt, float scaleX, float ringRadius);

} // namespace cornburst
