// A soap bubble with a food item bobbing inside it. Shots do it no harm (its circle scales every
// hit to nothing): a hit only makes it wobble with a wet sound. Its drop is the food it shows.
// Nothing in the game creates one; any creator, or a peer, can.
//
// Construct call, after the target: foodType (signed variable-length integer).
// State after the enemy's: foodType (signed variable-length integer).
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/graphics/Renderable.h"
#include "game/enemies/Enemy.h"

class FoodBubble : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t FOOD_TYPES = 10;
    static constexpr float CIRCLE_RADIUS = 50.0f;

    FoodBubble();

    // Sender (every peer runs the body).
    void construct(int32_t type);

    void tick(double time, double dt) override;
    // The food, then the bubble over it.
    void render() override;
    void netSerializeState(Packet& packet) override;
    // The food's skin, its drop and the bubble's scale; a food type outside 0-9 (damaged data)
    // is logged and shows no food and drops nothing.
    void netPostReplicate() override;
    void local_onHitNoDamage(GameObject* attacker, const V3& at) override;
    ClassRecord* callClass(EnemyCall call) const override;

    using Enemy::local_construct;
    virtual void local_construct(int32_t type);

    // The drop kind that gives food type `type`; -1 for none.
    static int32_t dropKindOf(int32_t type);

    int32_t foodType = FOOD_TYPES;
    InterpolatedValue wobble;
    Renderable foodSprite;
    float baseScale = 1.0f;
    float bobPhase;
};
