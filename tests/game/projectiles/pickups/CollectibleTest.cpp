// Pickups: the first qualifying ship circle in the list takes the item and its player gets the
// points; an item reserved for one player is not taken by another's ship.
#include "game/projectiles/pickups/Collectible.h"

#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"

#include <gtest/gtest.h>

namespace
{

// Ticks a bare Collectible against ship circles placed by hand in a controller view's
// playerCircles, with no network game behind it. Ship ties a body to its player and gives it one
// primary circle marked as in view, which makes it able to collect. The tests fill the list in a
// chosen order, tick, and empty it again while the ships still exist.
struct Ship {
    explicit Ship(PlayerInfo& player, V3 at)
    {
        body.playerOwner.set(&player);
        circle = new CollisionCircle;
        circle->local_attachTo(&body, V3(), 10.0f);
        circle->bPrimary = true;
        body.position = at;
        body.updateXform();
        circle->bInView = true;
    }
    GameObject body;
    CollisionCircle* circle;
};

} // namespace

TEST(CollectibleTest, TheFirstTouchingShipInTheListTakesTheItem)
{
    GameControllerView gc;
    PlayerInfo a, b;
    Ship shipA(a, V3(5.0f, 0.0f, 0.0f));
    Ship shipB(b, V3(-5.0f, 0.0f, 0.0f));
    Ship far(a, V3(500.0f, 0.0f, 0.0f));
    // The far ship comes first but is out of reach; the other two are equally close, so only their
    // order here makes b the winner.
    for (Ship* s : {&far, &shipB, &shipA})
        s->body.addCollisionCirclesTo(gc.playerCircles);
    Collectible item;
    item.points = 25;
    item.tick(0.0, 0.02);
    EXPECT_TRUE(item.bDead);
    EXPECT_EQ(b.score.get(), 25);
    EXPECT_EQ(a.score.get(), 0);
    gc.playerCircles.deleteChildren();
}

TEST(CollectibleTest, OnlyTheReservedPlayerOrAQualifyingCircleCollects)
{
    GameControllerView gc;
    PlayerInfo a, b;
    Ship shipA(a, V3(0.0f, 0.0f, 0.0f));
    shipA.body.addCollisionCirclesTo(gc.playerCircles);
    Collectible item;
    item.points = 10;
    item.setReservedPlayer(&b);
    item.tick(0.0, 0.02);
    EXPECT_FALSE(item.bDead);
    item.setReservedPlayer(&a);
    shipA.circle->bPrimary = false; // only the primary circle collects
    item.tick(0.02, 0.02);
    EXPECT_FALSE(item.bDead);
    // Restored before the next condition is set, so that each refusal has a single cause. The last
    // tick shows that the refusals left the item collectable.
    shipA.circle->bPrimary = true;
    shipA.body.bIntangible = true;
    item.tick(0.04, 0.02);
    EXPECT_FALSE(item.bDead);
    shipA.body.bIntangible = false;
    item.tick(0.06, 0.02);
    EXPECT_TRUE(item.bDead);
    EXPECT_EQ(a.score.get(), 10);
    gc.playerCircles.deleteChildren();
}
