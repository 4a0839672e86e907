// Shared steps of the enemies' shots.
#include "game/projectiles/EnemyShot.h"

#include "engine/media/images/Texture.h"
#include "game/projectiles/Bullet.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace enemyshot
{

// Stateless helpers for enemy shots: aiming without an owner, stepping a point, and turning a
// looping phase into a frame of a sheet. A null sheet is accepted and counts as having no frames.
void aim(Bullet& shot, const V3& at, float angle, bool bTurn)
{
    shot.placeAt(nullptr, at, angle, bTurn);
}

V3 advance(const V3& p, const V3& d, float s)
{
    return V3(p.x + d.x * s, p.y + d.y * s, p.z + d.z * s);
}

float wrapPhase(float phase)
{
    // fmod keeps the sign of its input: -0.25 stays -0.25 and becomes 0.75 below.
    float wrapped = std::fmod(phase, 1.0f);
    if (wrapped < 0.0f) wrapped += 1.0f;
    // A tiny negative remainder plus one rounds up to one itself.
    return wrapped >= 1.0f ? 0.0f : wrapped;
}

int32_t frameCount(const Texture* sheet)
{
    return sheet ? static_cast<int32_t>(sheet->skins.size()) : 0;
}

Skin* frameAt(const Texture* sheet, float phase, int32_t last)
{
    const int32_t n = frameCount(sheet);
    if (n == 0) return nullptr;
    // With five frames, phase 0.5 gives index 2; a phase of 1 would give 5 and is held at 4.
    int32_t index = std::min(n - 1, static_cast<int32_t>(static_cast<float>(n) * phase));
    if (last >= 0) index = std::min(index, last);
    return sheet->skins[static_cast<size_t>(std::max(index, 0))];
}

Texture* sheet(const UString& name)
{
    return findOptionalTexture(name);
}

} // namespace enemyshot
