// The loss of the ship on a server and a client: the power it keeps, lives and the lost-life
// statistic, the respawn, the waiting state of a network player without lives, crashes into
// enemies both ways, crashes into the loaded level's solid terrain, and how long a ship under fire
// is spared wherever it enters.
#include "game/effects/DebrisEffect.h"
#include "game/effects/SparkEffects.h"
#include "game/level/CollisionCircle.h"
#include "game/level/LevelView.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"

#include <gtest/gtest.h>

#include <memory>

using testsupport::Peer;

// An enemy with one circle that notes every damage call it gets.
class LossTestEnemy : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    struct Hit {
        int32_t attackerId;
        int32_t amount;
        int32_t kind;
    };
    int32_t takeDamage(GameObject* attacker, int32_t amount, int32_t kind, const V3&, CollisionCircle*) override
    {
        hits.push_back(Hit{attacker ? attacker->objectUID : 0, amount, kind});
        return amount;
    }
    std::vector<Hit> hits;
};

ZEQ_REGISTER_CLASS(LossTestEnemy, GameObject);

namespace
{

// A level whose terrain is solid everywhere or nowhere.
class SolidLevel : public LevelView
{
public:
    ZeqBase* levelObject() override { return nullptr; }
    bool isInsideCollisionTerrain(const V3&) override
    {
        ++tests;
        return bSolid;
    }
    bool bSolid = false;
    int tests = 0;
};

struct PlayerObjectLossTest : ::testing::Test {
    PlayerObjectLossTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game = std::make_unique<testsupport::PeerGame>(engine);
        // The sheets the loss effects draw from.
        for (const char16_t* name : {u"smoke", u"explosion", u"debrisNut", u"debrisScrew", u"debrisPanel"})
            game->addSprite(name, 128, 32, 4);
        game->addSprite(u"sparkB", 32, 32, 1);
        EXPECT_TRUE(game->runUntil([&] { return ship(Peer::CLIENT)->state == PlayerObject::ACTIVE; }, 5.0));
    }
    ~PlayerObjectLossTest() override
    {
        // The controller deletes a level it holds; these are the test's own.
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            if (game && game->controller(peer)->currentLevel == &level) game->controller(peer)->currentLevel = nullptr;
        game.reset();
    }

    PlayerObject* ship(Peer peer) const { return dynamic_cast<PlayerObject*>(game->player(peer)->ship.get()); }

    // The ship active again at once, without its shield ring.
    void activate()
    {
        game->on(Peer::SERVER, [&] {
            ship(Peer::SERVER)->attachedObjects->netDeleteChildren();
            ship(Peer::SERVER)->netGotoState(PlayerObject::ACTIVE, 0.0);
        });
        game->frames(2);
    }

    void hit()
    {
        game->on(Peer::SERVER, [&] { ship(Peer::SERVER)->takeDamage(nullptr, 1, 0, V3(), nullptr); });
        game->frames(2);
    }

    testsupport::NetTestEngine engine;
    std::unique_ptr<testsupport::PeerGame> game;
    SolidLevel level;
};

TEST_F(PlayerObjectLossTest, ALossHalvesTheWeaponPowerUpToTenAndTakesFiveAbove)
{
    const int32_t table[][2] = {{0, 0}, {1, 0}, {4, 2}, {8, 4}, {9, 4}, {10, 5}, {11, 6}, {12, 7}, {20, 15}};
    game->on(Peer::SERVER, [&] { game->player(Peer::SERVER)->setLives(99); });
    for (const auto& row : table) {
        game->on(Peer::SERVER, [&] { ship(Peer::SERVER)->setWeapon(10, row[0]); });
        activate();
        hit();
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            EXPECT_EQ(ship(peer)->state, PlayerObject::DESTROYED) << row[0];
            EXPECT_EQ(ship(peer)->getWeaponType(), 10) << row[0];
            EXPECT_EQ(ship(peer)->getWeaponLevel(), row[1]) << row[0];
        }
    }
}

TEST_F(PlayerObjectLossTest, ALossCostsALifeCountsInTheStatisticsAndTheShipReturnsAfterOneSecond)
{
    const int32_t lives = game->player(Peer::SERVER)->lives.get();
    const int32_t lost = game->controller(Peer::SERVER)->waveStatistics.livesLost.get();
    activate();
    hit();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(game->player(peer)->lives.get(), lives - 1);
        EXPECT_EQ(game->controller(peer)->waveStatistics.livesLost.get(), lost + 1);
        for (ZeqBase* c = ship(peer)->circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            EXPECT_FALSE(static_cast<CollisionCircle*>(c)->bEnabled);
    }
    // A second hit in the same state does nothing.
    game->on(Peer::SERVER, [&] { EXPECT_EQ(ship(Peer::SERVER)->takeDamage(nullptr, 1, 0, V3(), nullptr), 0); });
    game->frames(54);
    EXPECT_EQ(ship(Peer::CLIENT)->state, PlayerObject::DESTROYED);
    EXPECT_EQ(game->player(Peer::CLIENT)->lives.get(), lives - 1);
    game->frames(6);
    EXPECT_EQ(ship(Peer::SERVER)->state, PlayerObject::RESET);
    EXPECT_TRUE(game->runUntil([&] { return ship(Peer::CLIENT)->state == PlayerObject::ACTIVE; }, 3.0));
}

TEST_F(PlayerObjectLossTest, WithoutLivesASoloShipStaysDown)
{
    game->on(Peer::SERVER, [&] { game->player(Peer::SERVER)->setLives(1); });
    activate();
    hit();
    game->frames(150);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_TRUE(game->player(peer)->bOutOfLives);
        EXPECT_EQ(ship(peer)->state, PlayerObject::DESTROYED);
    }
}

TEST_F(PlayerObjectLossTest, WithoutLivesANetworkPlayerIsToldOnItsOwnScreenAndRejoinsOnFire)
{
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        game->role(peer).gameType = NetRole::GAME_LAN;
    // Another player still plays on the server, so the game goes on.
    game->on(Peer::SERVER, [&] {
        auto* other = new PlayerInfo;
        other->connectionId = 7;
        game->server->registerObject(other, 0);
        MyRootObject::current()->playerInfoList->addChild(other);
        game->player(Peer::SERVER)->setLives(1);
    });
    activate();
    hit();
    ASSERT_TRUE(game->runUntil([&] { return ship(Peer::CLIENT)->state == PlayerObject::WAITING; }, 1.5));
    EXPECT_EQ(game->controller(Peer::SERVER)->state, GameController::STATE_PLAYING);
    GameController::HudMessage* tip = game->controller(Peer::CLIENT)->hudMessage(9);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->duration, 10.0);
    EXPECT_GT(tip->timeLeft, 9.0);
    EXPECT_EQ(game->controller(Peer::SERVER)->hudMessage(9)->timeLeft, 0.0);
    game->frames(30);
    EXPECT_EQ(ship(Peer::SERVER)->state, PlayerObject::WAITING);
    game->on(Peer::CLIENT, [&] { game->player(Peer::CLIENT)->pendingFire = true; });
    EXPECT_TRUE(game->runUntil([&] { return ship(Peer::CLIENT)->state == PlayerObject::RESET; }, 1.0));
    EXPECT_TRUE(game->player(Peer::SERVER)->bOutOfLives);
}

TEST_F(PlayerObjectLossTest, ACrashWithAnEnemyDealsFiveThousandOfTheCrashKindBothWays)
{
    LossTestEnemy* enemy = nullptr;
    activate();
    game->on(Peer::SERVER, [&] {
        enemy = new LossTestEnemy;
        game->server->registerObject(enemy, 0);
        auto* circle = new CollisionCircle;
        game->server->registerObject(circle, 0);
        circle->attachTo(enemy, V3(), 10.0f);
        enemy->position = ship(Peer::SERVER)->position;
        enemy->updateXform();
        game->controller(Peer::SERVER)->enemyLayer->netAddChild(enemy);
    });
    game->frames(1);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        LossTestEnemy* copy = game->copyOn(peer, enemy);
        ASSERT_NE(copy, nullptr);
        copy->position = ship(peer)->position;
        copy->updateXform();
        copy->addCollisionCirclesTo(game->controller(peer)->enemyCircles);
    }
    game->frames(3);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(ship(peer)->state, PlayerObject::DESTROYED);
        LossTestEnemy* copy = game->copyOn(peer, enemy);
        ASSERT_EQ(copy->hits.size(), 1u);
        EXPECT_EQ(copy->hits[0].attackerId, ship(peer)->objectUID);
        EXPECT_EQ(copy->hits[0].amount, 5000);
        EXPECT_EQ(copy->hits[0].kind, 1);
    }
    // The debris, sparks and trail of the loss are the client's alone.
    auto countEffects = [&](Peer peer) {
        int n = 0;
        for (ZeqBase* c = game->controller(peer)->effectsLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            n += dynamic_cast<SparkTrailEffect*>(c) || dynamic_cast<DebrisEffect*>(c) ||
                 dynamic_cast<SparkStreakEffect*>(c);
        return n;
    };
    EXPECT_EQ(countEffects(Peer::SERVER), 0);
    EXPECT_EQ(countEffects(Peer::CLIENT), 3);
}

TEST_F(PlayerObjectLossTest, SolidTerrainCrashesAnActiveUnshieldedShipAndNoLevelNothing)
{
    // No level: the ship flies on.
    activate();
    game->frames(10);
    EXPECT_EQ(ship(Peer::SERVER)->state, PlayerObject::ACTIVE);

    // A level whose terrain is open is asked once a tick, only on the server.
    game->controller(Peer::SERVER)->currentLevel = &level;
    game->frames(3);
    EXPECT_EQ(level.tests, 3);
    EXPECT_EQ(ship(Peer::SERVER)->state, PlayerObject::ACTIVE);

    // Inside solid terrain: one crash call per enabled circle, with no other side.
    level.bSolid = true;
    game->clearSentCalls();
    game->frames(2);
    const auto crashes = game->sentCalls(Peer::SERVER, "RPCPlayerObjectOnCrash");
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0].targetId, ship(Peer::SERVER)->objectUID);
    game->on(Peer::SERVER, [&] {
        auto args = crashes[0].readArguments();
        ZeqBase* own = nullptr;
        ZeqBase* other = nullptr;
        args->doPointer2(own);
        args->doPointer2(other);
        EXPECT_EQ(own, ship(Peer::SERVER)->findPrimaryCircle());
        EXPECT_EQ(other, nullptr);
    });
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(ship(peer)->state, PlayerObject::DESTROYED);

    // A shielded ship is not even tested.
    const int tested = level.tests;
    game->runUntil([&] { return ship(Peer::SERVER)->state == PlayerObject::ACTIVE; }, 3.0);
    EXPECT_TRUE(ship(Peer::SERVER)->isShielded());
    EXPECT_EQ(level.tests, tested);
    EXPECT_EQ(ship(Peer::SERVER)->state, PlayerObject::ACTIVE);
}

// A ship under fire from the moment it is made is spared for as long wherever it enters: at the
// start of a network game, in a new life, and for a player who joins the game in play, over its
// second of reset, its second of entry and the rest of its shield ring.
TEST_F(PlayerObjectLossTest, UnderFireEveryShipIsSparedAsLongWhereverItEnters)
{
    // The entries are made in network games of the test's own.
    game.reset();
    enum Entry { GAME_START, NEW_LIFE, JOINED_IN_PLAY };
    struct Row {
        const char* name;
        Entry entry;
    } rows[] = {
        {"the game's start", GAME_START},
        {"a new life in play", NEW_LIFE},
        {"a player who joins the game in play", JOINED_IN_PLAY},
    };
    testsupport::PeerGameOptions lan;
    lan.gameType = NetRole::GAME_LAN;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::PeerGame peers(engine, row.entry != GAME_START, lan);
        auto shipOf = [&](Peer whose) {
            return dynamic_cast<PlayerObject*>(peers.player(Peer::SERVER, whose)->ship.get());
        };
        Peer whose = Peer::CLIENT;
        if (row.entry == NEW_LIFE) {
            peers.on(Peer::SERVER, [&] { shipOf(whose)->netGotoState(PlayerObject::DESTROYED, 0.0); });
            ASSERT_TRUE(peers.runUntil([&] { return shipOf(whose)->state == PlayerObject::RESET; }, 2.0));
        } else if (row.entry == JOINED_IN_PLAY) {
            // Well into the wave: the first ship's ring is long gone.
            peers.runUntil([] { return false; }, 6.0);
            ASSERT_TRUE(peers.join());
            whose = Peer::JOINER;
            EXPECT_EQ(peers.controller(Peer::SERVER)->state, GameController::STATE_PLAYING);
        }
        PlayerObject* entered = shipOf(whose);
        ASSERT_NE(entered, nullptr);
        ASSERT_EQ(entered->state, PlayerObject::RESET);
        // From the ship's reset on, a hit in every frame.
        double spared = entered->timeInState;
        while (entered->state != PlayerObject::DESTROYED && spared < 10.0) {
            peers.on(Peer::SERVER, [&] { entered->takeDamage(nullptr, 1, 0, V3(), nullptr); });
            if (entered->state == PlayerObject::DESTROYED) break;
            peers.frame();
            spared += testsupport::PeerGame::FRAME;
        }
        EXPECT_EQ(entered->state, PlayerObject::DESTROYED);
        EXPECT_NEAR(spared, 4.0, 0.1);
    }
}

} // namespace
