// An item in the play area that a player's ship picks up by touching it with its primary circle.
// The server decides the pickup (the first qualifying ship circle in the controller's list),
// optionally only for one reserved player; every peer then pays the item's points and the
// subclass adds its own effect.
#pragma once

#include "game/level/GameObject.h"

#include <vector>

class PlayerInfo;
class Skin;
struct GameStatistics;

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

protected:
    // The skins of a texture in sheet order (empty when the content lacks it).
    static std::vector<Skin*> textureFrames(const char16_t* textureName);
    // The statistics of the wave being played (null without a game controller).
    static GameStatistics* waveStatistics();
    // The player of the collecting ship, if it has one.
    static PlayerInfo* collectingPlayer(CollisionCircle* circle);
    // Every peer: direction below 2 pi, then speed 100 + below 200, from the shared generator.
    static V3 randomLaunchVelocity();
    // Gravity and flight for `dt` (the item's new velocity moves it).
    void fall(V3& velocity, const V3& acceleration, double dt);
    // Server: turns the velocity back at the sides and the floor of the visible area, halving it
    // on the floor; an item bouncing too slowly off the floor is removed. True when the peers must
    // take the new motion.
    bool bounceOffEdges(V3& velocity);
    // Server: removed once it is out of sight and moving away beyond an edge of the visible area.
    void removeWhenGone(const V3& velocity, bool bTopEdge);
    // The looping frame animation of the clients: frame floor((n - 1) * phase).
    void animateFrames(const std::vector<Skin*>& frames, float& phase, double dt);
};
