// Players coming and going in network games: the ids they take, whose calls a record accepts, what
// a leaving player takes with it on every peer, a hundred visits that leave the world as one player
// made it, and a late player who receives the wave being played.
#include "game/session/MyRootObject.h"

#include "game/enemies/Dock.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/Satellite.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameSessionHarness.h"
#include "support/TestSupport.h"
#include "tests/game/session/MyRootObjectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testsupport;
using namespace sessiontest;

using MyRootObjectPlayersTest = MyRootObjectTest;

// The tests add clients to a LAN game and remove them, taking the server's root as the reference
// and finding a player's record there by its client's hostUID. Joining is awaited through the
// connection; leaving is awaited until that record is gone from the server, after which further
// frames let the other peers follow. For that reason hostUID is copied before removeClient is
// called. Most checks compare object ids, because they agree between peers, and expectSameWorld
// then compares the worlds as a whole.
TEST_F(MyRootObjectPlayersTest, PlayersTakeTheLowestFreeIdAndOnlyTheirOwnRecordsCalls)
{
    Game game(engine, NetRole::GAME_LAN);
    // A LAN server ticks every 0.05 seconds, so changes may need several frames to reach the
    // clients.
    EXPECT_DOUBLE_EQ(game.server->tickPeriod, 0.05);
    MyClient& a = game.addClient(u"A");
    MyClient& b = game.addClient(u"B");
    MyClient& c = game.addClient(u"C");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(a) && game.connected(b) && game.connected(c); }));
    MyRootObject* root = Game::root(*game.server);
    EXPECT_EQ(root->findPlayerInfoByConnection(a.hostUID)->index, 0);
    EXPECT_EQ(root->findPlayerInfoByConnection(b.hostUID)->index, 1);
    EXPECT_EQ(root->findPlayerInfoByConnection(c.hostUID)->index, 2);
    EXPECT_EQ(root->countPlayers(), 3);

    // Calls on a record are the business of its own player alone.
    PlayerInfo* recordOfA = root->findPlayerInfoByConnection(a.hostUID);
    Node* nodeOfA = nullptr;
    Node* nodeOfB = nullptr;
    // Walks the server's list of connections. The next pointer is cast through ZeqBase to Node
    // without a check, which relies on the list holding nodes only.
    for (Node* n = game.server->firstNode(); n; n = static_cast<Node*>(static_cast<ZeqBase*>(n->next))) {
        // A node on the server carries the same id as the hostUID of the client behind it.
        if (n->nodeUID == a.hostUID) nodeOfA = n;
        if (n->nodeUID == b.hostUID) nodeOfB = n;
    }
    ASSERT_TRUE(nodeOfA && nodeOfB);
    // The two calls differ only in their target, a player's record or the root, so the answers
    // below depend on target and sender alone.
    RPC onRecord(true, false, true, recordOfA);
    RPC onRoot(true, false, true, root);
    EXPECT_TRUE(root->server_acceptsCall(onRecord, nodeOfA));
    EXPECT_FALSE(root->server_acceptsCall(onRecord, nodeOfB));
    // The root belongs to no single player, so B may call it although B was refused on A's record.
    EXPECT_TRUE(root->server_acceptsCall(onRoot, nodeOfB));
    // A call without a sending node has no player to match against the record and is refused.
    EXPECT_FALSE(root->server_acceptsCall(onRecord, nullptr));

    const uint32_t leaving = b.hostUID;
    game.removeClient(b);
    ASSERT_TRUE(game.runUntil([&] { return !root->findPlayerInfoByConnection(leaving); }));
    EXPECT_TRUE(logHas(engine, "Player 'B' left."));
    MyClient& d = game.addClient(u"D");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(d); }));
    // A holds 0 and C holds 2, so the newcomer fills the gap at 1 instead of taking 3.
    EXPECT_EQ(root->findPlayerInfoByConnection(d.hostUID)->index, 1);
    game.frame();
    game.frame();
    for (auto& client : game.clients) {
        expectSameWorld(*game.server, *client);
        EXPECT_EQ(Game::root(*client)->countPlayers(), 3);
    }
}

namespace
{

// How many of the objects of the ids a peer still holds are ships, shots and satellites.
struct LeftBehind {
    // Kept as separate counts so that a failure tells which kind of object is missing or left
    // over.
    int32_t ships = 0;
    int32_t shots = 0;
    int32_t satellites = 0;
};

LeftBehind objectsOf(const NetRole& role, const std::vector<int32_t>& ids)
{
    LeftBehind found;
    for (int32_t id : ids) {
        // An id the peer no longer holds gives null, and a dynamic_cast of null is null again, so
        // removed objects add nothing to the counts.
        ZeqBase* o = role.lookupObject(id);
        found.ships += dynamic_cast<PlayerObject*>(o) != nullptr;
        found.shots += dynamic_cast<Bullet*>(o) != nullptr;
        found.satellites += dynamic_cast<Satellite*>(o) != nullptr;
    }
    return found;
}

// A plain shot of the player in the shot layer, made on the server and replicated to every peer: it
// stays where it is until something removes it.
Bullet* shotOf(Game& game, PlayerInfo* owner)
{
    Bullet* shot = nullptr;
    // The object calls act for the current role, so the shot is made with the server in that
    // place.
    asRole(*game.server, [&] {
        shot = new Bullet;
        // The order matters: the shot is registered and given its owner, then replicated, and only
        // then added to the layer, so that peers know the object before it is attached.
        game.server->registerObject(shot, 0);
        shot->setPlayerOwner(owner);
        shot->netCallPostReplicate();
        shot->netCallPostReplicateTree();
        Game::controller(*game.server)->playerShotLayer->netAddChild(shot);
    });
    // This is the server's own object. Other peers hold copies, to be looked up by its objectUID.
    return shot;
}

} // namespace

TEST_F(MyRootObjectPlayersTest, APlayerWhoLeavesTakesItsShipSatellitesAndShotsWithItOnEveryPeer)
{
    // The wave never finishes on its own, so no state change clears the field while the test
    // compares it.
    WaveClassForTest waves(TestWaveHolds::staticClass());
    Game game(engine, NetRole::GAME_LAN);
    MyClient& stayer = game.addClient(u"A");
    MyClient& leaver = game.addClient(u"B");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(stayer) && game.connected(leaver); }));
    MyRootObject* root = Game::root(*game.server);
    PlayerInfo* staying = root->findPlayerInfoByConnection(stayer.hostUID);
    PlayerInfo* leaving = root->findPlayerInfoByConnection(leaver.hostUID);
    auto* ship = dynamic_cast<PlayerObject*>(leaving->ship.get());
    ASSERT_NE(ship, nullptr);

    // Two shots in flight and a satellite at the ship's first dock; one shot of the other player.
    Bullet* first = shotOf(game, leaving);
    // Made between the leaver's two shots, so a removal that went by position instead of owner
    // would be noticed.
    Bullet* other = shotOf(game, staying);
    Bullet* second = shotOf(game, leaving);
    Satellite* satellite = nullptr;
    asRole(*game.server, [&] {
        satellite = new Satellite;
        game.server->registerObject(satellite, 0);
        satellite->netCallPostReplicate();
        satellite->netCallPostReplicateTree();
        Game::controller(*game.server)->satelliteLayer->netAddChild(satellite);
        // Docking ties the satellite to the leaver's ship; that link is what should take it away
        // when the ship goes.
        ship->getDock(0)->setDockedObject(satellite);
    });
    // Ids are collected while the objects exist, since the pointers must not be followed once the
    // player has left.
    const std::vector<int32_t> ids = {leaving->objectUID, ship->objectUID, first->objectUID, second->objectUID,
                                      satellite->objectUID};
    // They reach the other player with the server's next network tick.
    ASSERT_TRUE(game.runUntil([&] { return objectsOf(stayer, ids).satellites == 1; }));
    const int32_t otherShot = other->objectUID;
    for (const NetRole* role : {static_cast<const NetRole*>(game.server.get()), static_cast<const NetRole*>(&stayer)}) {
        // Without this check the later nulls could pass merely because the objects had never
        // reached the peer.
        const LeftBehind before = objectsOf(*role, ids);
        ASSERT_EQ(before.ships, 1);
        ASSERT_EQ(before.shots, 2);
        ASSERT_EQ(before.satellites, 1);
    }

    const uint32_t gone = leaver.hostUID;
    game.removeClient(leaver);
    ASSERT_TRUE(game.runUntil([&] { return !root->findPlayerInfoByConnection(gone); }));
    // The wait above looks at the server alone; two more frames carry the removals to the stayer.
    game.frame();
    game.frame();
    for (const NetRole* role : {static_cast<const NetRole*>(game.server.get()), static_cast<const NetRole*>(&stayer)}) {
        for (int32_t id : ids)
            EXPECT_EQ(role->lookupObject(id), nullptr) << "object " << id << (role->isServer() ? " on the server" : "");
        // The stayer's shot must survive on both peers, which shows that removal picks by owner
        // and does not empty the layer.
        EXPECT_NE(dynamic_cast<Bullet*>(role->lookupObject(otherShot)), nullptr);
        EXPECT_EQ(Game::root(*role)->countPlayers(), 1);
    }
    expectSameWorld(*game.server, stayer);
}

TEST_F(MyRootObjectPlayersTest, AHundredPlayersWhoJoinAndLeaveLeaveTheWorldAsOnePlayerMadeIt)
{
    WaveClassForTest waves(TestWaveHolds::staticClass());
    Game game(engine, NetRole::GAME_LAN);
    MyClient& stayer = game.addClient(u"A");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(stayer); }));
    GameController* serverGc = Game::controller(*game.server);
    ASSERT_TRUE(game.runUntil([&] { return serverGc->state == GameController::STATE_PLAYING; }, 30.0));
    auto* ownShip =
        dynamic_cast<PlayerObject*>(Game::root(stayer)->findPlayerInfoByConnection(stayer.hostUID)->ship.get());
    // The ship must have finished its entry before anything is measured, or its own changes would
    // show up in the comparison.
    ASSERT_TRUE(game.runUntil([&] { return ownShip->state == PlayerObject::ACTIVE; }, 10.0));
    game.runUntil([] { return false; }, 0.5);
    // Writes the state a newly joining client would receive and returns its length, so data left
    // behind by visitors shows as growth even if the number of objects is unchanged.
    auto initialState = [&] {
        Packet snapshot(PACKET_NETWORK);
        asRole(*game.server, [&] { game.server->writeInitialState(&snapshot); });
        return snapshot.getLength();
    };
    // Both measurements are taken with only the stayer present, and are compared after the
    // hundredth visitor has gone.
    const size_t objects = game.server->objectMap.size();
    const int32_t stateBytes = initialState();

    MyRootObject* root = Game::root(*game.server);
    const double start = engine.now();
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        MyClient& visitor = game.addClient(u"B");
        // The time limit applies to each visit, so one stuck connection fails at its own number in
        // the trace.
        ASSERT_TRUE(game.runUntil([&] { return game.connected(visitor); }, 5.0));
        const uint32_t gone = visitor.hostUID;
        game.removeClient(visitor);
        ASSERT_TRUE(game.runUntil([&] { return !root->findPlayerInfoByConnection(gone); }, 5.0));
    }
    game.runUntil([] { return false; }, 0.5);

    // Must match exactly: a single object leaked per visit would add a hundred.
    EXPECT_EQ(game.server->objectMap.size(), objects);
    // The same objects under the same ids; only the next free id, which the root's state carries,
    // may take a byte more.
    EXPECT_LE(initialState(), stateBytes + 1);
    // Still zero, so the traffic of a hundred visitors did not make the stayer quit.
    EXPECT_EQ(stayer.quitReason, 0);
    EXPECT_EQ(root->countPlayers(), 1);
    expectSameWorld(*game.server, stayer);
    // The comings and goings wrote a line of each kind a second past the first few, not one each
    // (the first player's own join wrote one more).
    const double seconds = engine.now() - start;
    // The allowance below grows by one line a second, so a very slow run could permit a line for
    // every visit and prove nothing.
    ASSERT_LT(seconds, 60.0);
    const auto lines = engine.logLines();
    // The cast drops the fraction: 12.7 seconds allow MAX_PLAYERS + 12 + 2 lines of each kind,
    // against the hundred that unlimited logging would write.
    const long most = MyRootObject::MAX_PLAYERS + static_cast<long>(seconds) + 2;
    for (const char* text :
         {"server_playerConnected(): Player 'B' joined.", "server_playerDisconnected(): Player 'B' left.",
          "Server::onConnect(): Sending initial client state", "Accepting connection..."}) {
        // Each text is searched for anywhere in a line, so whatever stands before it does not
        // matter.
        const auto count = std::count_if(lines.begin(), lines.end(),
                                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
        EXPECT_LE(count, most) << text;
    }
    // So did the screen of the player who stayed: a message for each line.
    EXPECT_LE(Game::root(stayer)->systemMessages, 2 * most);
}

TEST_F(MyRootObjectPlayersTest, APlayerJoiningDuringPlayReceivesTheWaveBeingPlayed)
{
    WaveClassForTest waves(TestWaveHolds::staticClass());
    Game game(engine, NetRole::GAME_LAN);
    MyClient& first = game.addClient(u"A");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(first); }));
    GameController* serverGc = Game::controller(*game.server);
    ASSERT_TRUE(game.runUntil([&] { return serverGc->state == GameController::STATE_PLAYING; }, 30.0));
    // Changed before the second player joins, to show that the wave arrives with its present
    // values and not merely as a new object of the right class.
    serverGc->currentWave->zoom = 2.0f;

    MyClient& late = game.addClient(u"B");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(late); }));
    // Runs on for half a second, which the check of timeInState below counts on.
    game.runUntil([] { return false; }, 0.5);
    GameController* lateGc = Game::controller(late);
    ASSERT_NE(lateGc->currentWave, nullptr);
    EXPECT_EQ(lateGc->currentWave->objectUID, serverGc->currentWave->objectUID);
    // The late peer has to build the wave from its class, so the class is checked along with the
    // id.
    EXPECT_EQ(lateGc->currentWave->getClass(), TestWaveHolds::staticClass());
    EXPECT_FLOAT_EQ(lateGc->currentWave->zoom, 2.0f);
    EXPECT_EQ(lateGc->state, GameController::STATE_PLAYING);
    EXPECT_EQ(lateGc->stateGoto, serverGc->stateGoto);
    // With no time left of its own to count down, the client cannot leave the state ahead of the
    // server.
    EXPECT_EQ(lateGc->stateLeft, 0.0) << "the server's call makes the next change";
    EXPECT_GT(lateGc->timeInState, 0.5);
    EXPECT_EQ(lateGc->planet, serverGc->planet);
    EXPECT_EQ(lateGc->waveInPlanet, serverGc->waveInPlanet);
    // enemyLayer is a pointer and must lead to this peer's own eighth layer, not merely to one
    // with the right contents.
    EXPECT_EQ(lateGc->enemyLayer, lateGc->layer(8));
    // Layers are numbered from 1, so LAYER_COUNT itself is a valid number and the loop includes
    // it.
    for (int32_t n = 1; n <= GameController::LAYER_COUNT; ++n)
        EXPECT_EQ(lateGc->layer(n)->objectUID, serverGc->layer(n)->objectUID) << n;
    EXPECT_EQ(lateGc->overlayContext->objectUID, serverGc->overlayContext->objectUID);
    EXPECT_EQ(lateGc->worldContext->objectUID, serverGc->worldContext->objectUID);
    // Covers the first player as well: the late arrival must not have disturbed the peer already
    // in play.
    for (auto& client : game.clients)
        expectSameWorld(*game.server, *client);
}
