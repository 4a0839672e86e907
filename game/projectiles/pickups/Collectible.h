// An item in the play area that a player's ship picks up by touching it with its primary circle.
// The server decides the pickup (the first qualifying ship circle in the controller's list),
// optionally only for one reserved player; every peer then pays the item's points and the
// subclass adds its own effect.
#pragma once

#include "game/level/GameObject.h"

class Collectible : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    Collectible();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    // Every peer: the points to the collecting ship's player; the server removes the item.
    virtual void collect(CollisionCircle* circle);
    // Places a new item dropped by an enemy: `variant` is the food kind, coin type or weapon type
    // where the class has one (-1 none). The item classes send their own spawn call; the base
    // only moves the item there on every peer.
    virtual void spawnAsDrop(int32_t variant, const V3& at);

    // Senders (every peer).
    void pickUp(CollisionCircle* circle);
    void setReservedPlayer(ZeqBase* player);

    // Server: whether the circle may take this item, and whether it touches it.
    bool mayBeTakenBy(const CollisionCircle& circle) const;
    bool touches(const CollisionCircle& circle, float zoom) const;

    ObjectRef reservedPlayer{this};
};
