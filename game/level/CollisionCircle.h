// A circle attached to a world object at an offset: it follows its owner, remembers where it was
// when first moved in the current frame, and answers every hit question of the game: overlap with
// another circle, a swept point, a ray or beam, and a cone. The swept forms use the movement since
// the frame began so that a fast object cannot pass through another between two frames.
#pragma once

#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"

#include <typeinfo>

class GameObject;

class CollisionCircle : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // The object as a circle, or null. The hit tests ask this of every circle they pass, for
    // every shot and every frame: an object of exactly this class is told by its type alone,
    // anything else takes the full cast.
    static CollisionCircle* from(ZeqBase* object)
    {
        if (!object) return nullptr;
        if (typeid(*object) == typeid(CollisionCircle)) return static_cast<CollisionCircle*>(object);
        return dynamic_cast<CollisionCircle*>(object);
    }
    // The circle an entry of a circle list (a reference node) points at, or null; the same way.
    static CollisionCircle* fromListEntry(ZeqBase* entry)
    {
        if (!entry) return nullptr;
        if (typeid(*entry) == typeid(ObjectRefNode)) return from(static_cast<ObjectRefNode*>(entry)->ref.get());
        auto* node = dynamic_cast<ObjectRefNode*>(entry);
        return node ? from(node->ref.get()) : nullptr;
    }

    void netSerializeState(Packet& packet) override;
    // Also files the circle in the owner's circles, after those attached before it.
    virtual void local_attachTo(GameObject* newOwner, const V3& newOffset, float newBaseRadius);

    // Remote calls that every peer runs.
    void attachTo(GameObject* newOwner, const V3& newOffset, float newBaseRadius);
    void setEnabled(bool value);
    void setPrimary(bool value);
    void setObstacle(bool value);
    void setDamageFactor(float value);
    // The owner's takeDamage on every peer, with this circle as the circle hit.
    void damageOwner(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& at);

    void updateWorldPosition();
    bool overlapsSwept(const CollisionCircle& other) const;
    bool sweepHitsPoint(const V3& point, float extraRadius) const;
    // Either output may be null; the hit angle is only produced together with the distance.
    bool hitByRay(const V3& origin, float angle, float length, float halfWidth, bool bSwept, float* outDistance,
                  float* outAngle) const;
    bool insideCone(const V3& origin, float angle, float aperture, bool bSwept) const;
    // For the game's debug overlay: the circle in the colour of its state, and its damage factor
    // when that is not 1.
    void drawDebug();
    // Intangible owner black, disabled dark red, immune blinking yellow and red by frame, primary
    // yellow, otherwise green.
    uint32_t debugColour(int32_t frame) const;

    V3 position;
    float radius = 0.0f;
    bool bEnabled = true;
    bool bPrimary = false;
    bool bObstacle = false;
    float damageFactor = 1.0f;
    bool bInView = false;
    V3 prevPosition;
    int32_t positionFrame = -1;
    GameObject* owner = nullptr;
    V3 offset;
    float baseRadius = 0.0f;

private:
    // The swept test of this circle against a circle of radius `otherRadius` at `other`.
    bool sweptAgainst(const V3& other, float otherRadius) const;
};
