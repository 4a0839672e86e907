// Shared steps of the creatures.
#include "game/enemies/creatures/CreatureKit.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/InterpolatedVector.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundGroup.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/FallingFeather.h"
#include "game/effects/SmokeEffects.h"
#include "game/level/GameObject.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace creature
{

namespace
{

GameController* controller()
{
    return dynamic_cast<GameController*>(GameControllerView::current());
}

} // namespace

// Without a controller the heading counts as pi / 2, which gives 3 pi / 2.
float downTheScreen()
{
    GameController* gc = controller();
    return (gc ? gc->heading.value : PI / 2.0f) + PI;
}

float acrossTheScreen()
{
    GameController* gc = controller();
    return (gc ? gc->heading.value : PI / 2.0f) + PI / 2.0f;
}

float campaignProgress()
{
    GameController* gc = controller();
    return gc ? gc->waveProgress : 0.0f;
}

// Reads the base view, so it does not need the current controller to be a GameController as the
// functions above do.
int32_t planet()
{
    GameControllerView* gc = GameControllerView::current();
    return gc ? gc->planet : 0;
}

// Each draw moves the shared generator on, so a body must make the same draws in the same order on
// every peer.
uint32_t sharedRandomI(uint32_t n)
{
    NetRole* role = THEROLE;
    return role ? role->netRandom.getI(n) : 0;
}

float sharedRandomF(float range)
{
    NetRole* role = THEROLE;
    return role ? role->netRandom.getF(range) : 0.0f;
}

// With 5 frames, phase 0.25 gives frame 2, 0.5 gives 4 and 0.75 gives 2 again. The fraction is cut
// off, so the last frame shows only around the turning point.
int32_t forthAndBackFrame(int32_t count, float phase)
{
    const float there = phase < 0.5f ? phase : 1.0f - phase;
    return static_cast<int32_t>(static_cast<float>(count - 1) * 2.0f * there);
}

int32_t frameCount(const Texture* set)
{
    return set ? static_cast<int32_t>(set->skins.size()) : 0;
}

// A null set counts as having no frames, so the range test covers it too.
Skin* frameOf(const Texture* set, int32_t index)
{
    if (index < 0 || index >= frameCount(set)) return nullptr;
    return set->skins[static_cast<size_t>(index)];
}

// For a position of (10, 0, 0), a hit at (6, 3, 0) and strength 10, the difference (4, -3, 0) has
// length 5 and the offset starts at (8, -6, 0). A hit exactly on the position has no direction and
// pushes nowhere.
void recoil(InterpolatedVector& offset, const V3& position, GameObject* attacker, const V3& at, float strength)
{
    float k = strength;
    if (auto* shot = dynamic_cast<Bullet*>(attacker)) k *= shot->knockbackFactor;
    V3 d(position.x - at.x, position.y - at.y, position.z - at.z);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    d = length > 0.0f ? V3(d.x / length * k, d.y / length * k, d.z / length * k) : V3();
    offset.value = d;
    offset.from = d;
    offset.to = V3();
    // Restarts the slide, so a new hit replaces a push still under way and does not add to it.
    offset.progress = 0.0f;
}

// The cast also gives null when the name belongs to a resource of another kind.
Sound* sound(const UString& name)
{
    return dynamic_cast<Sound*>(findOptionalResource(name));
}

SoundGroup* soundGroup(const UString& name)
{
    return dynamic_cast<SoundGroup*>(findOptionalResource(name));
}

// An empty group is caught here, before its own pick is called.
Sound* pick(SoundGroup* group)
{
    return group && group->sounds.getFirstChild() ? group->pick() : nullptr;
}

void addDeathSmoke(const V3& at, float minSpeed, float maxSpeed, UColor smoke, UColor flash, double minLife,
                   double maxLife)
{
    // The spawner's pictures are fatal when missing; content without them shows no smoke.
    if (!findOptionalResource(u"smoke") || !findOptionalResource(u"explosion")) return;
    addLocalEffect(new SmokeExplosionEffect(4, at, minSpeed, maxSpeed, 0.0f, TWO_PI, 0.5f, 1.0f, 0u, smoke, flash,
                                            nullptr, nullptr, nullptr, minLife, maxLife));
}

void addFeather(int32_t kind, const V3& at)
{
    // Separate statements fix the order of the two draws, which would be unspecified inside the
    // argument list.
    const float r = gameRandom.getF();
    const float direction = TWO_PI * gameRandom.getF();
    addLocalEffect(new FallingFeather(kind, at, 25.0f + 25.0f * r, direction));
}

} // namespace creature
