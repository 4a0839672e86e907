// What the enemies' shots share: the ownerless launch that places and aims a shot, the frame of an
// animation sheet at a phase, and the sheets and skins they look up by name.
#pragma once

#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"

#include <cstdint>

class Bullet;
class Skin;
class Texture;

namespace enemyshot
{

// No owner; placed at the point; heading and direction along the angle; turned to the angle when
// `bTurn` is set.
void aim(Bullet& shot, const V3& at, float angle, bool bTurn);
// p + d x s.
V3 advance(const V3& p, const V3& d, float s);
// A phase reduced to [0, 1): a negative remainder wraps by adding 1.
float wrapPhase(float phase);
// Frame min(count - 1, trunc(count x phase)) of the sheet, clamped to `last` when it is not -1;
// null for a sheet without frames.
Skin* frameAt(const Texture* sheet, float phase, int32_t last = -1);
int32_t frameCount(const Texture* sheet);
// The sheet of that name, or null when the content lacks it (logged once).
Texture* sheet(const UString& name);

} // namespace enemyshot
