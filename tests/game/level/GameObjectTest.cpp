// World objects: points by difficulty, the owner rule, the crash test against the enemies' circles,
// and where positional sounds pan.
#include "game/level/GameObject.h"
#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/stream/Packet.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "support/NetHarness.h"
#include "support/TestSupport.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Remembers the crashes it was told about.
class CrashProbe : public GameObject
{
public:
    // The pair keeps the argument order: the probe's own circle first, the one it hit second.
    void local_onCrash(CollisionCircle* own, CollisionCircle* other) override { crashes.push_back({own, other}); }
    std::vector<std::pair<CollisionCircle*, CollisionCircle*>> crashes;
};

// The circle is heap-allocated and handed to its owner; the returned pointer is borrowed, for
// tests that change flags or compare identities, and no test deletes it.
CollisionCircle* addCircle(GameObject& owner, V3 offset, float radius)
{
    auto* circle = new CollisionCircle;
    circle->local_attachTo(&owner, offset, radius);
    return circle;
}

} // namespace

namespace
{

// Notes its drawing in a shared list.
struct DrawProbe : ZeqBase {
    // The log is held by reference, so the vector must outlive each probe that draws into it.
    DrawProbe(std::vector<int>& log, int id) : log(log), id(id) {}
    void render() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

} // namespace

// The flag chooses whether the children come before or after the object itself. Drawing them in
// both places would give {1, 2, 1, 2}, and in neither an empty list, so one expected list covers
// both settings.
TEST(GameObjectTest, AnObjectDrawsWhatItCarriesOnceWhicheverWayItsChildrenAreLayered)
{
    for (bool bFirst : {false, true}) {
        SCOPED_TRACE(bFirst);
        std::vector<int> drawn;
        GameObject object;
        object.bDrawChildrenFirst = bFirst;
        object.addChild(new DrawProbe(drawn, 1));
        object.addChild(new DrawProbe(drawn, 2));
        object.render();
        EXPECT_EQ(drawn, (std::vector<int>{1, 2}));
        object.deleteChildren();
    }
}

// The factor is 3 to the power of the difficulty: 100 * 3 * 3 = 900 on difficulty 2. The first
// call comes before the view exists, because calcFinalPoints is static and finds the running game
// by itself.
TEST(GameObjectTest, PointsGrowByThreeForEachDifficulty)
{
    EXPECT_EQ(GameObject::calcFinalPoints(100), 100); // no game running: as on difficulty 0
    GameControllerView gc;
    const int32_t expected[3] = {100, 300, 900};
    for (int32_t difficulty = 0; difficulty < 3; ++difficulty) {
        gc.difficulty = difficulty;
        EXPECT_EQ(GameObject::calcFinalPoints(100), expected[difficulty]);
    }
    gc.difficulty = 3;
    // 3 is the first value past the range; it is a fatal error and is not clamped to 2.
    EXPECT_FATAL(GameObject::calcFinalPoints(100), "GC->difficulty<=2");
}

// getPlayerOwner never hands back null for an object without an owner, so code that may meet one
// has to ask playerOwner.isSet() first.
TEST(GameObjectTest, AnObjectWithoutOwnerIsAFault)
{
    GameObject object;
    EXPECT_FATAL(object.getPlayerOwner(), "playerOwner!=NULL");
}

// The nose at y 10 and first at y 12 are 2 apart with radii adding up to 10, so they touch. The
// tail at y -10 is 22 from first and would only reach the disabled circle at y -12. One crash is
// therefore expected from three own circles and five enemy ones.
TEST(GameObjectTest, EachEnabledCircleReportsItsFirstCrashWithAnEnemyInView)
{
    GameControllerView gc;
    gc.visibleArea = FloatRect{-500.0f, 500.0f, 500.0f, -500.0f};
    CrashProbe ship;
    CollisionCircle* nose = addCircle(ship, V3(0, 10, 0), 5.0f);
    CollisionCircle* tail = addCircle(ship, V3(0, -10, 0), 5.0f);
    // Radius 30 around the ship's centre overlaps every enemy circle here, so a missed bEnabled
    // check on the ship's side would show up as another crash.
    CollisionCircle* off = addCircle(ship, V3(0, 0, 0), 30.0f);
    off->bEnabled = false;
    ship.updateXform();

    GameObject ghost, hidden, enemy;
    ghost.bIntangible = true;
    // ghost and hidden lie exactly where first does and enter the list before it. If either were
    // not passed over, its circle would be the one reported.
    CollisionCircle* ghostCircle = addCircle(ghost, V3(0, 12, 0), 5.0f);
    CollisionCircle* hiddenCircle = addCircle(hidden, V3(0, 12, 0), 5.0f);
    CollisionCircle* first = addCircle(enemy, V3(0, 12, 0), 5.0f);
    // At 4 from the nose this overlaps too, but the nose has already reported first and stops
    // there.
    CollisionCircle* second = addCircle(enemy, V3(0, 14, 0), 5.0f);
    CollisionCircle* disabled = addCircle(enemy, V3(0, -12, 0), 5.0f);
    for (GameObject* o : {&ghost, &hidden, &enemy})
        o->updateXform();
    // Cleared after updateXform, so that the update cannot change the flag again before the crash
    // test.
    hiddenCircle->bInView = false;
    disabled->bEnabled = false;
    for (GameObject* o : {&ghost, &hidden, &enemy})
        o->addCollisionCirclesTo(gc.enemyCircles);
    // A node whose circle died is skipped.
    gc.enemyCircles.addChild(new ObjectRefNode(nullptr));

    ship.checkCrashCollisions();
    ASSERT_EQ(ship.crashes.size(), 1u);
    EXPECT_EQ(ship.crashes[0].first, nose);
    EXPECT_EQ(ship.crashes[0].second, first);
    (void)ghostCircle;
    (void)second;
    (void)tail;
    gc.enemyCircles.deleteChildren();
}

// The pan is the offset divided by half the screen width, held to [-1, 1]: 200 / 400 = 0.5, while
// -1000 / 400 = -2.5 is held at -1.
TEST(GameObjectTest, PositionalSoundsPanByTheirDistanceFromTheScreenCentre)
{
    EXPECT_EQ(positionalPan(-400.0f, 800), -1.0f);
    EXPECT_EQ(positionalPan(-1000.0f, 800), -1.0f);
    EXPECT_EQ(positionalPan(0.0f, 800), 0.0f);
    EXPECT_EQ(positionalPan(200.0f, 800), 0.5f);
    EXPECT_EQ(positionalPan(4000.0f, 800), 1.0f);
}

// Each object is registered before it is put in the world or attached, so that it has the
// objectUID by which the client is asked for it later. Damage factor and intangibility are changed
// afterwards through their setters, and must arrive as well.
TEST(GameObjectNetworkTest, AnObjectAndItsCirclesReachAClientAndOnlyTheServerTestsCrashes)
{
    testsupport::NetTestEngine engine("game-object");
    testsupport::LocalGame game(engine);
    Client& client = game.addClient();
    ASSERT_TRUE(game.connectAll());
    GameObject* onServer = nullptr;
    CollisionCircle* circle = nullptr;
    game.asServer([&] {
        onServer = new GameObject;
        game.server->registerObject(onServer, 0);
        testsupport::worldOf(*game.server)->netAddChild(onServer);
        circle = new CollisionCircle;
        game.server->registerObject(circle, 0);
        circle->attachTo(onServer, V3(4, 0, 0), 6.0f);
        circle->setDamageFactor(0.5f);
        onServer->setIntangible(true);
    });
    // The frames run the network between the two machines; before them the client cannot be
    // expected to know the new objects.
    game.frame();
    game.frame();
    // One objectUID names the object on both machines. The cast gives null for a missing object
    // and for one of another class, and the assertions below catch both.
    auto* onClient = dynamic_cast<GameObject*>(client.lookupObject(onServer->objectUID));
    auto* clientCircle = dynamic_cast<CollisionCircle*>(client.lookupObject(circle->objectUID));
    ASSERT_NE(onClient, nullptr);
    ASSERT_NE(clientCircle, nullptr);
    EXPECT_EQ(clientCircle->owner, onClient);
    EXPECT_EQ(clientCircle->getParent(), &onClient->circles);
    EXPECT_EQ(clientCircle->baseRadius, 6.0f);
    EXPECT_EQ(clientCircle->damageFactor, 0.5f);
    EXPECT_TRUE(onClient->bIntangible);
    testsupport::expectSameWorld(*game.server, client);
    // With the client as the current role the crash test must refuse to run, while with no role at
    // all, as in the single-machine test above, it works. The role is global state, so it is
    // cleared again before the game is torn down.
    NetRoleBase::setCurrent(&client);
    EXPECT_FATAL(onClient->checkCrashCollisions(), "THEROLE->isServer()");
    NetRoleBase::setCurrent(nullptr);
}

// Both halves write a state on the server with one field changed for the moment, put the field
// back, and read the packet into a fresh object on the client. The server's own objects end up as
// they were.
TEST(GameObjectNetworkTest, ReceivedStateNamingAWrongOwnerOrAnotherCirclesOwnerIsHandledSafely)
{
    testsupport::NetTestEngine engine("game-object-owner");
    testsupport::LocalGame game(engine);
    Client& client = game.addClient();
    ASSERT_TRUE(game.connectAll());
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    CollisionCircle* circle = nullptr;
    game.asServer([&] {
        first = new GameObject;
        second = new GameObject;
        for (GameObject* o : {first, second}) {
            game.server->registerObject(o, 0);
            testsupport::worldOf(*game.server)->netAddChild(o);
        }
        circle = new CollisionCircle;
        game.server->registerObject(circle, 0);
        circle->attachTo(first, V3(), 6.0f);
    });
    game.frame();
    game.frame();
    auto* secondOnClient = dynamic_cast<GameObject*>(client.lookupObject(second->objectUID));
    ASSERT_NE(secondOnClient, nullptr);

    // An object whose state names something other than a player's record as its owner: refused.
    Packet state(PACKET_NETWORK);
    game.asServer([&] {
        // second is a valid object of the wrong class, so the refusal has to come from a check of
        // its type and not from a failed lookup.
        first->playerOwner.set(second);
        first->netSerializeState(state);
        first->playerOwner.set(nullptr);
    });
    // netSerializeState both writes and reads, depending on the packet, so the packet has to be
    // turned round before the copy uses it.
    state.rewindToRead();
    game.asClient(client, [&] {
        GameObject copy;
        copy.netSerializeState(state);
        EXPECT_TRUE(state.hasReadError());
        EXPECT_FALSE(copy.playerOwner.isSet());
    });

    // A circle whose state names another owner goes with that owner, and dies with it.
    Packet circleState(PACKET_NETWORK);
    game.asServer([&] {
        // The field is written directly, not through attachTo, so the circle stays in first's list
        // and only the written state names second.
        circle->owner = second;
        circle->netSerializeState(circleState);
        circle->owner = first;
    });
    circleState.rewindToRead();
    // This circle is never registered; reading the state alone has to find the owner and enter its
    // list.
    auto* moved = new CollisionCircle;
    game.asClient(client, [&] {
        moved->netSerializeState(circleState);
        EXPECT_FALSE(circleState.hasReadError());
    });
    EXPECT_EQ(moved->owner, secondOnClient);
    EXPECT_EQ(moved->getParent(), &secondOnClient->circles);
    // Deleted by hand while its owner on the client still exists.
    delete moved;
}
