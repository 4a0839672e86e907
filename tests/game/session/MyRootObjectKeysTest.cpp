// The keys of a game in play: escape opens one pause menu for everyone while the game stands still,
// the chat key opens a chat entry in network games alone, and the cheat keys give lives, missiles
// and pickups and are counted.
#include "game/session/MyRootObject.h"

#include "engine/core/object/ClassRecord.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameSessionHarness.h"
#include "platform/KeyCodes.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"
#include "tests/game/session/MyRootObjectFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace testsupport;
using namespace sessiontest;

namespace sessiontest
{
// The tests run a server and its client in one process, wait for the connection, feed in a key,
// step frames and compare what the two roots hold. The escape test writes the key straight into
// the server's player record; the others go through HeldKeys, held for one frame and let go for
// the next. Screens come from static factories on MyRootObject, which a helper fills before the
// games start and empties when the test ends.
ZEQ_REGISTER_CLASS(TestPauseMenu, Context);
} // namespace sessiontest

namespace
{

// The front end's in-game screens for one test.
struct InGameScreens {
    // Both factories are static, so the server's and the client's root share them. The object must
    // outlive any frame in which a screen may open.
    InGameScreens()
    {
        // The test later casts the overlay to TestPauseMenu to read its activations, so this
        // factory has to build exactly that type.
        MyRootObject::pauseMenuFactory = [] { return new TestPauseMenu; };
        MyRootObject::chatEntryFactory = [](const UString&) { return new Context; };
    }
    ~InGameScreens()
    {
        // Static members keep their value after a test; without the reset, these screens would
        // stay in place for the next one.
        MyRootObject::pauseMenuFactory = nullptr;
        MyRootObject::chatEntryFactory = nullptr;
    }
};

} // namespace

using MyRootObjectKeysTest = MyRootObjectTest;

TEST_F(MyRootObjectKeysTest, EscapeOpensOnePauseMenuForEveryoneAndTheGameStandsStill)
{
    // This wave does not finish by itself, so the state stays STATE_PLAYING and timeInState can
    // stop only because of the menu. Declared before the game, it is also destroyed after it.
    WaveClassForTest waves(TestWaveHolds::staticClass());
    InGameScreens screens;
    Game game(engine, NetRole::GAME_LOCAL);
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    GameController* serverGc = Game::controller(*game.server);
    GameController* clientGc = Game::controller(client);
    ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
    // As under an input script: the peer that draws the overlay logs it.
    testsupport::TestGlobal switches;
    // Has to be on before the menu opens, or the opening line counted at the end would be missing.
    switches.testSwitches.bLogScreens = true;

    // The player's escape key reaches the server as the record's newly pressed key.
    MyRootObject* serverRoot = Game::root(*game.server);
    MyRootObject* clientRoot = Game::root(client);
    PlayerInfo* record = serverRoot->findPlayerInfoByConnection(client.hostUID);
    record->pressedKey = MyRootObject::KEY_ESCAPE;
    // No frame number can be higher than INT32_MAX, the largest an int32_t holds.
    record->lastInputFrame = INT32_MAX;
    // One frame is not enough to rely on: the server opens the menu and the call must still reach
    // the client.
    game.frame();
    game.frame();
    ASSERT_NE(serverRoot->contextOverlay, nullptr);
    ASSERT_NE(clientRoot->contextOverlay, nullptr);
    // Ids agree between peers while pointers do not, so the id shows that both overlays are the
    // same replicated object.
    const int32_t menuId = serverRoot->contextOverlay->objectUID;
    EXPECT_EQ(clientRoot->contextOverlay->objectUID, menuId);
    EXPECT_EQ(static_cast<TestPauseMenu*>(clientRoot->contextOverlay)->activations, 1);
    EXPECT_TRUE(clientGc->bMenuOverlayOpen);
    expectSameWorld(*game.server, client);

    // Nothing of the game moves while it is open, and the key opens no second menu.
    const double frozenAt = serverGc->timeInState;
    // The condition is never true, so this simply runs the game for the full second; the result is
    // of no interest.
    game.runUntil([] { return false; }, 1.0);
    EXPECT_DOUBLE_EQ(serverGc->timeInState, frozenAt);
    EXPECT_EQ(serverRoot->contextOverlay->objectUID, menuId);

    // A stale id closes nothing; the menu's own id closes it on every peer.
    asRole(*game.server, [&] { serverRoot->closeOverlay(menuId + 1000); });
    game.frame();
    EXPECT_NE(serverRoot->contextOverlay, nullptr);
    asRole(*game.server, [&] { serverRoot->closeOverlay(menuId); });
    game.frame();
    game.frame();
    EXPECT_EQ(serverRoot->contextOverlay, nullptr);
    EXPECT_EQ(clientRoot->contextOverlay, nullptr);
    EXPECT_FALSE(clientGc->bMenuOverlayOpen);
    // The key that closed the menu does not open it again, and the game goes on.
    game.runUntil([] { return false; }, 0.5);
    // Half a second after closing, the record's key must be back at zero; a leftover escape would
    // open the menu again.
    EXPECT_EQ(record->pressedKey, 0);
    EXPECT_EQ(serverRoot->contextOverlay, nullptr);
    EXPECT_GT(serverGc->timeInState, frozenAt);
    expectSameWorld(*game.server, client);
    int opened = 0, closed = 0;
    for (const std::string& line : engine.logLines()) {
        // rfind with position 0 matches only at the start of the line. The comparison yields 0 or
        // 1, which is added to the count.
        opened += line.rfind("MyRootObject::local_setOverlay(): Overlay: ", 0) == 0 &&
                  line.find("TestPauseMenu") != std::string::npos;
        closed += line == "MyRootObject::local_removeOverlay(): Overlay closed";
    }
    // Server and client write to the same log, so a count of one also shows that just one of the
    // two peers reported the overlay.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(MyRootObjectKeysTest, TheChatKeyOpensAChatEntryOnlyInNetworkGames)
{
    TestGlobal testGlobal;
    // A configured key, one code above DIK_F5, so the test follows the setting instead of a fixed
    // key.
    testGlobal.configuration.chatKey = DIK_F5 + 1;
    InGameScreens screens;
    for (int32_t type : {NetRole::GAME_LAN, NetRole::GAME_LOCAL}) {
        // A fresh set of keys for each game type, so nothing held in the LAN pass carries over
        // into the local one.
        HeldKeys keys(engine);
        Game game(engine, type);
        MyClient& client = game.addClient(u"Ace");
        ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
        MyRootObject* clientRoot = Game::root(client);
        keys.next({testGlobal.configuration.chatKey});
        game.frame();
        EXPECT_EQ(clientRoot->chatEntry, nullptr) << "opens when the key is let go";
        keys.next({});
        game.frame();
        // Both sides are booleans: for GAME_LAN an entry must exist, for GAME_LOCAL it must be
        // null.
        EXPECT_EQ(clientRoot->chatEntry != nullptr, type == NetRole::GAME_LAN) << type;
        EXPECT_EQ(clientRoot->gameController->bChatEntryOpen, type == NetRole::GAME_LAN) << type;
        // Typing is the client's own affair; the server's root gets no entry even in the LAN game.
        EXPECT_EQ(Game::root(*game.server)->chatEntry, nullptr);
        if (clientRoot->chatEntry) {
            // Marking the entry done is enough: the root drops it in the next frame and clears the
            // controller's flag with it.
            clientRoot->chatEntry->bDone = true;
            keys.next({});
            game.frame();
            EXPECT_EQ(clientRoot->chatEntry, nullptr);
            EXPECT_FALSE(clientRoot->gameController->bChatEntryOpen);
        }
    }
}

TEST_F(MyRootObjectKeysTest, CheatKeysGiveEveryPlayerALifeOrAMissileAndAreCounted)
{
    TestGlobal testGlobal;
    testGlobal.configuration.bCheatKeys = true;
    WaveClassForTest waves(TestWaveHolds::staticClass());
    HeldKeys keys(engine);
    Game game(engine, NetRole::GAME_LOCAL);
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    PlayerInfo* serverRecord = Game::root(*game.server)->findPlayerInfoByConnection(client.hostUID);
    PlayerInfo* clientRecord = Game::root(client)->findPlayerInfoByConnection(client.hostUID);
    // Starting amounts are read first, so the checks below hold whatever a new player is given.
    const int32_t lives = serverRecord->lives.get();
    const int32_t missiles = serverRecord->missiles.get();
    // One F5 and two F6 make one life, two missiles and a cheat count of 1 + 2 = 3.
    for (int32_t key : {DIK_F5, DIK_F6, DIK_F6}) {
        keys.next({key});
        game.frame();
        // The release between presses makes the second F6 a new press rather than the same key
        // still held.
        keys.next({});
        game.frame();
    }
    game.frame();
    game.frame();
    for (PlayerInfo* record : {serverRecord, clientRecord}) {
        EXPECT_EQ(record->lives.get(), lives + 1);
        EXPECT_EQ(record->missiles.get(), missiles + 2);
    }
    EXPECT_EQ(Game::controller(*game.server)->cheatCount.get(), 3);
}

TEST_F(MyRootObjectKeysTest, ThePickupCheatDropsAPowerUpAndInDebugModeAlsoRaisesEveryWeaponAndDropsAGift)
{
    TestGlobal testGlobal;
    testGlobal.configuration.bCheatKeys = true;
    WaveClassForTest waves(TestWaveHolds::staticClass());
    for (bool bRelease : {true, false}) {
        SCOPED_TRACE(bRelease ? "release" : "debug");
        // Set before the game is built, so the whole pass runs in one mode.
        engine.engine->bRelease = bRelease;
        PlainPickups pickups;
        HeldKeys keys(engine);
        Game game(engine, NetRole::GAME_LOCAL);
        MyClient& client = game.addClient(u"Ace");
        ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
        PlayerInfo* serverRecord = Game::root(*game.server)->findPlayerInfoByConnection(client.hostUID);
        PlayerInfo* clientRecord = Game::root(client)->findPlayerInfoByConnection(client.hostUID);
        ASSERT_TRUE(game.runUntil([&] { return dynamic_cast<PlayerObject*>(clientRecord->ship.get()) != nullptr; }));
        auto* serverShip = dynamic_cast<PlayerObject*>(serverRecord->ship.get());
        ASSERT_NE(serverShip, nullptr);
        const int32_t type = serverShip->getWeaponType();
        const int32_t level = serverShip->getWeaponLevel();
        // Forget pickups made before the key press; the sizes and positions checked below count
        // the cheat's own.
        pickups.made.clear();

        keys.next({DIK_F7});
        game.frame();
        keys.next({});
        for (int n = 0; n < 3; ++n)
            game.frame();

        // Stops the test on a wrong size, since entries 0 and 1 are read next.
        ASSERT_EQ(pickups.made.size(), bRelease ? 1u : 2u);
        EXPECT_EQ(pickups.made[0].first, GameController::PICKUP_POWERUP);
        if (!bRelease) {
            // The gift's kind varies, so only its range, 0 to 12, is checked.
            EXPECT_GE(pickups.made[1].first, 0);
            EXPECT_LE(pickups.made[1].first, 12);
        }
        for (PlayerInfo* record : {serverRecord, clientRecord}) {
            auto* ship = dynamic_cast<PlayerObject*>(record->ship.get());
            ASSERT_NE(ship, nullptr);
            EXPECT_EQ(ship->getWeaponType(), type);
            // Debug mode raises the level by one on both peers, while the weapon type stays as it
            // was.
            EXPECT_EQ(ship->getWeaponLevel(), bRelease ? level : level + 1);
        }
        // One press counts once, even when debug mode gives several things for it.
        EXPECT_EQ(Game::controller(*game.server)->cheatCount.get(), 1);
    }
    // The loop ends with the flag false, so it is set to true again here.
    engine.engine->bRelease = true;
}
