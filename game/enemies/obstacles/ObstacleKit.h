// What the armoured obstacles share: the mount of a barrier (the object it belongs to, its bend
// and turn, its health by planet), the sprite that shows a frame straight or bent, the stage
// colours of a strip of damage lights, and the sparks, debris, smoke and sounds of their hits,
// stage changes, deaths and departures.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/text/UColor.h"
#include "engine/core/text/V3.h"

#include <cstdint>

class EnemyDamageStage;
class GameObject;
class Packet;
class Renderable;
class Skin;

namespace obstacle
{

// A float as the 16-bit form of the wire gives it back. Senders of construct calls round their
// values so, so that the server runs the body with the very values its clients read.
float asSent(float value);

// (baseHealth + 100 x planet) x factor, computed in float and truncated toward zero. A factor that
// is no number gives 0, a product beyond the integers the nearest integer limit.
int32_t scaledHealth(int32_t baseHealth, float factor);

// The colour of a strip of damage lights at `stage` of `stages`: green at the first stage, yellow
// at the middle, red at the last. A single stage is green.
UColor damageLightColour(int32_t stage, int32_t stages);

// A collision circle of `radius` at `offset` in the owner's frame, made by the construct bodies
// that every peer runs: registered, attached and post-replicated.
void attachCircle(GameObject& owner, const V3& offset, float radius);

// The current wave's escaped flag: an obstacle left without being destroyed, so the wave ends
// without its clean-sweep bonus.
void markWaveEscaped();

// Shows the frame as the owner's skin: the plain frame when `bend` is 0, else a bent strip of the
// frame's picture that the owner owns (made at the first call, later only given the new picture).
void showFrame(Renderable& owner, Skin* frame, float bend);

// What ties a barrier to the world: the object whose removal makes it vanish, and how its sprite
// is bent and turned against its navigator's heading.
struct Mount {
    explicit Mount(ZeqBase* owner) : parentObject(owner) {}

    // The steps of a barrier's construct body after the enemy's own: parent, scale, bend and turn,
    // then the full health from the planet and the factor.
    void construct(EnemyDamageStage& barrier, int32_t baseHealth, ZeqBase* parent, float healthFactor, float scale,
                   float newBend, float newRotationOffset);
    // After the staged enemy's state: the parent reference, bParentSet as a bit, bend and
    // rotationOffset as 16-bit floats.
    void serialize(Packet& packet);
    // The sprite's angle for a navigator heading: a quarter turn on, the offset added, half the bend
    // taken off so that the bent strip stays centred on the heading.
    float spriteAngle(float heading) const;
    // A parent was given and is gone.
    bool parentGone() const { return bParentSet && !parentObject.isSet(); }

    ObjectRef parentObject;
    bool bParentSet = false;
    float bend = 0.0f;
    float rotationOffset = 0.0f;
};

// Client side, the effects of the barriers (each a no-op where the content lacks its pictures):
// A hit on armour: one of the "impactIrons" at the point, frequency offsets pitch to pitch + 0.1.
void playArmourHit(const V3& at, float pitch);
// A stage change of armour plating: ten streaks of sparks (with detail), six nuts, screws and
// panels flung up and out, and the "impactMetal1" clang.
void addPlatingDebris(const V3& at);
// The start of a barrier's death: five streaks of sparks (with detail); `s` scales their speed.
void addDeathSparks(const V3& at, float s);
// Leaving without a kill: five puffs of smoke flying 0.5 to 1.5 times the bounding radius, sized
// up to `s`, and the "vanish" sound.
void addVanishSmoke(const V3& at, float boundsRadius, float s);

} // namespace obstacle
