// Shared steps of the armoured obstacles.
#include "game/enemies/obstacles/ObstacleKit.h"

#include "engine/core/stream/Packet.h"
#include "engine/media/effects/BendQuad.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/SparkEffects.h"
#include "game/enemies/EnemyDamageStage.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"
#include "game/waves/Wave.h"

#include <algorithm>
#include <climits>

namespace obstacle
{

namespace
{

// Segments of a bent strip with detail on and off.
constexpr int32_t BENT_SEGMENTS = 8;
constexpr int32_t BENT_SEGMENTS_LOW_DETAIL = 4;
// The keypad anchor of the strip's centre.
constexpr int CENTRE_ANCHOR = 5;

} // namespace

float asSent(float value)
{
    // A 16-bit float keeps only about three decimal digits: 0.1 comes back as 0.0999756, and the
    // sender must use that value too.
    return Packet::halfToFloat(Packet::floatToHalf(value));
}

int32_t scaledHealth(int32_t baseHealth, float factor)
{
    // The sum is made in integers before the conversion to float. A base of 1000 on planet 3 with
    // factor 1.5 gives (1000 + 300) x 1.5 = 1950.
    const float h = static_cast<float>(baseHealth + 100 * creature::planet()) * factor;
    // Only a NaN differs from itself. It has to be caught first, because both range tests below
    // are false for it and converting it to an integer is undefined.
    if (h != h) return 0;
    // 2147483520 is the largest float below 2^31, so whatever passes both tests fits an int32_t.
    if (h >= 2147483520.0f) return INT32_MAX;
    // The lower limit is one above INT32_MIN, so the result can be negated without overflow.
    if (h <= -2147483520.0f) return INT32_MIN + 1;
    return static_cast<int32_t>(h);
}

UColor damageLightColour(int32_t stage, int32_t stages)
{
    // With 5 stages, stage 1 gives f = 0.25 and red 127 on full green, stage 2 gives 0.5 and
    // yellow, stage 3 gives 0.75 and green 127 on full red. A single stage would divide by zero,
    // hence the test.
    const float f = stages > 1 ? static_cast<float>(stage) / static_cast<float>(stages - 1) : 0.0f;
    int32_t red = 255;
    int32_t green = 255;
    if (f < 0.5f)
        red = static_cast<int32_t>(255.0f * (2.0f * f));
    else
        green = static_cast<int32_t>(255.0f * (1.0f - 2.0f * (f - 0.5f)));
    // A stage outside the range must not spill into the neighbouring colour bytes: stage 5 of 5
    // gives green -127, held at 0.
    red = std::clamp(red, 0, 255);
    green = std::clamp(green, 0, 255);
    return 0xFF000000u | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8;
}

void attachCircle(GameObject& owner, const V3& offset, float radius)
{
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(&owner, offset, radius);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

void markWaveEscaped()
{
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    if (gc && gc->currentWave) gc->currentWave->bCleanSweepExcluded = true;
}

void showFrame(Renderable& owner, Skin* frame, float bend)
{
    if (!frame) return;
    if (bend == 0.0f) {
        if (owner.pSkin == frame) return;
        // Only a skin the owner owns is deleted; a plain frame is borrowed and is simply let go.
        if (owner.bOwnsSkin && owner.pSkin) owner.pSkin->netDelete();
        owner.bOwnsSkin = false;
        owner.pSkin = frame;
        owner.updateXform();
        return;
    }
    auto* picture = dynamic_cast<Quad*>(frame);
    if (!picture) return;
    // Only an owned strip is rewritten in place. It keeps the bend and the segment count it was
    // made with: a different non-zero bend passed later is not applied.
    auto* strip = owner.bOwnsSkin ? dynamic_cast<BendQuad*>(owner.pSkin) : nullptr;
    if (strip) {
        strip->texture = picture->texture;
        strip->uv = picture->uv;
        strip->sourceRect = picture->sourceRect;
        strip->fitSizeToTexture();
    } else {
        if (owner.bOwnsSkin && owner.pSkin) owner.pSkin->netDelete();
        strip = new BendQuad;
        strip->texture = picture->texture;
        strip->uv = picture->uv;
        strip->sourceRect = picture->sourceRect;
        strip->segments = gameDetailLevel() != 0 ? BENT_SEGMENTS : BENT_SEGMENTS_LOW_DETAIL;
        strip->resetStrip();
        strip->setBend(bend);
        strip->setOriginAnchor(CENTRE_ANCHOR);
        owner.pSkin = strip;
        // Marks the strip for reuse at the next bent frame and for deletion when a straight one
        // replaces it.
        owner.bOwnsSkin = true;
    }
    owner.updateXform();
}

void Mount::construct(EnemyDamageStage& barrier, int32_t baseHealth, ZeqBase* parent, float healthFactor, float scale,
                      float newBend, float newRotationOffset)
{
    // Names Enemy's body outright: a virtual call could land back in the barrier's own construct
    // body, of which this is a step.
    barrier.Enemy::local_construct();
    parentObject.set(parent);
    // Kept apart from the reference, which reads as empty both when no parent was given and when
    // the parent has since gone.
    bParentSet = parent != nullptr;
    barrier.setScaleXY(scale);
    bend = newBend;
    rotationOffset = newRotationOffset;
    barrier.maxHealth = scaledHealth(baseHealth, healthFactor);
    barrier.setHealth(barrier.maxHealth, -1);
}

void Mount::serialize(Packet& packet)
{
    ZeqBase* parent = parentObject.get();
    packet.doPointer2(parent);
    if (packet.isReading()) parentObject.set(parent);
    packet.doBool(bParentSet);
    packet.doFloat16(bend);
    packet.doFloat16(rotationOffset);
}

float Mount::spriteAngle(float heading) const
{
    // With heading 0, no offset and a bend of pi/2 the sprite stands at pi/2 - pi/4 = pi/4.
    return heading + creature::PI / 2.0f + rotationOffset - bend / 2.0f;
}

void playArmourHit(const V3& at, float pitch)
{
    playPositionalSound(creature::pick(creature::soundGroup(u"impactIrons")), at, pitch, pitch + 0.1f);
}

void addPlatingDebris(const V3& at)
{
    if (gameDetailLevel() >= 1)
        addLocalEffect(new SparkStreakEffect(findOptionalSkin(u"sparkB:0"), 10, at, 0.0f, creature::TWO_PI, 200.0f,
                                             400.0f, 0.5f, 1.0f, 3.0));
    // The debris takes its sheets without a fallback: it flies only where the content has them.
    if (findOptionalResource(u"debrisNut") && findOptionalResource(u"debrisScrew") &&
        findOptionalResource(u"debrisPanel"))
        addLocalEffect(new DebrisEffect(DEBRIS_ANY_METAL, 6, at, creature::PI / 2.0f, 3.0f * creature::PI / 2.0f,
                                        100.0f, 300.0f, 0.75f, 1.0f, true, 1.0, 0.0));
    playPositionalSound(creature::sound(u"impactMetal1"), at, -0.25f, -0.25f);
}

void addDeathSparks(const V3& at, float s)
{
    if (gameDetailLevel() >= 1)
        addLocalEffect(new SparkStreakEffect(findOptionalSkin(u"sparkB:1"), 5, at, 0.0f, creature::TWO_PI, 50.0f * s,
                                             300.0f * s, 0.5f, 1.0f, 4.0));
}

void addVanishSmoke(const V3& at, float boundsRadius, float s)
{
    if (Texture* smoke = findOptionalTexture(u"smoke"))
        addLocalEffect(new ParticleBurstEffect(5, at, 1.5f * boundsRadius, 0.0f, creature::TWO_PI, 0.5f * s, s,
                                               0xFFFFFFFFu, smoke, 2.0f, 4.0f, 0.5f * boundsRadius));
    // Outside the test for the smoke picture, so the sound is asked for without it too.
    playSoundWithVolume(creature::sound(u"vanish"), 1.0f);
}

} // namespace obstacle
