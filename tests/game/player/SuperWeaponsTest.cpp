// The super weapon on a server and a client: a press spends a missile only while the ship is
// active, the missile's flight to the centre, the mine's fuse, and the explosion that empties the
// enemy shots everywhere while only the server deals the damage.
#include "game/player/SuperWeapons.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/player/SuperLauncher.h"
#include "game/session/GameController.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"

#include <gtest/gtest.h>

#include <memory>

using testsupport::Peer;

// An enemy that notes what it is dealt.
class SuperWeaponTestEnemy : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    int32_t takeDamage(GameObject*, int32_t amount, int32_t, const V3&, CollisionCircle*) override
    {
        dealt.push_back(amount);
        return amount;
    }
    std::vector<int32_t> dealt;
};

ZEQ_REGISTER_CLASS(SuperWeaponTestEnemy, GameObject);

namespace
{

struct SuperWeaponsTest : ::testing::Test {
    SuperWeaponsTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game = std::make_unique<testsupport::PeerGame>(engine);
        // What the missile, the mine and their explosions draw with.
        game->addSprite(u"superMissile", 128, 16, 4);
        game->addSprite(u"particleExhaust", 16, 16);
        game->addSprite(u"smoke", 64, 8, 8);
        game->addSprite(u"explosion", 64, 32, 8);
        game->addSprite(u"energyPull5", 256, 16, 2);
        game->addSprite(u"flareBig", 32, 32);
        game->addSprite(u"ringB", 64, 32);
    }
    ~SuperWeaponsTest() override { game.reset(); }

    PlayerObject* ship(Peer peer) const { return dynamic_cast<PlayerObject*>(game->player(peer)->ship.get()); }
    GameController* gc(Peer peer) const { return game->controller(peer); }

    // An enemy with one circle in view, filed in the enemy circles of both peers.
    SuperWeaponTestEnemy* addEnemy(const V3& at)
    {
        SuperWeaponTestEnemy* enemy = nullptr;
        game->on(Peer::SERVER, [&] {
            enemy = new SuperWeaponTestEnemy;
            enemy->position = at;
            enemy->updateXform();
            game->server->registerObject(enemy, 0);
            auto* circle = new CollisionCircle;
            game->server->registerObject(circle, 0);
            circle->attachTo(enemy, V3(), 20.0f);
            gc(Peer::SERVER)->enemyLayer->netAddChild(enemy);
        });
        game->frames(2);
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            if (auto* copy = game->copyOn(peer, enemy)) copy->addCollisionCirclesTo(gc(peer)->enemyCircles);
        return enemy;
    }

    // Two enemy shots in the enemy-shot layer.
    void addEnemyShots()
    {
        game->on(Peer::SERVER, [&] {
            for (int i = 0; i < 2; ++i) {
                auto* shot = new GameObject;
                game->server->registerObject(shot, 0);
                gc(Peer::SERVER)->enemyShotLayer->netAddChild(shot);
            }
        });
        game->frames(2);
    }

    // A fresh press of the super-weapon control as the server's launcher sees it in its tick.
    void press(int32_t missiles)
    {
        PlayerInfo* owner = game->player(Peer::SERVER);
        game->on(Peer::SERVER, [&] {
            owner->setMissiles(missiles);
            owner->bMissilePressed = true;
            ship(Peer::SERVER)->launcher->tick(0.0, PEER_FRAME);
        });
    }

    static constexpr double PEER_FRAME = testsupport::PeerGame::FRAME;
    testsupport::NetTestEngine engine;
    std::unique_ptr<testsupport::PeerGame> game;
};

TEST_F(SuperWeaponsTest, APressSpendsOneMissileOnlyWhileTheShipIsActive)
{
    // The ship comes back: reset, then entering.
    game->on(Peer::SERVER, [&] { ship(Peer::SERVER)->netGotoState(PlayerObject::RESET, 0.0); });
    ASSERT_TRUE(game->runUntil([&] { return ship(Peer::SERVER)->state == PlayerObject::ENTERING; }, 3.0));
    press(1);
    EXPECT_EQ(game->player(Peer::SERVER)->missiles.get(), 1) << "entering: ignored";
    ASSERT_TRUE(game->runUntil([&] { return ship(Peer::SERVER)->state == PlayerObject::ACTIVE; }, 3.0));
    press(0);
    EXPECT_TRUE(game->objectsOf<SuperMissile>(Peer::SERVER).empty());
    game->clearSentCalls();
    press(1);
    game->frame();
    // The ship stands where the player wants it; its missile may go off at once near the centre.
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCSuperLauncherBaseLaunch").size(), 1u);
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCSuperMissileLaunch").size(), 0u) << "made on every peer";
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(game->player(peer)->missiles.get(), 0);
        EXPECT_EQ(gc(peer)->waveStatistics.missilesUsed.get(), 1);
    }
    press(0);
    game->frame();
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCSuperLauncherBaseLaunch").size(), 1u);
    game->expectSameObjects();
}

TEST_F(SuperWeaponsTest, AMissileFliesToTheCentreAndItsExplosionClearsShotsAndDamagesOnTheServer)
{
    SuperWeaponTestEnemy* enemy = addEnemy(V3(-200.0f, 100.0f, 0.0f));
    addEnemyShots();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        ASSERT_NE(gc(peer)->enemyShotLayer->getFirstChild(), nullptr);
    game->on(Peer::SERVER, [&] { ship(Peer::SERVER)->launcher->sendLaunch(V3(400.0f, 0.0f, 0.0f), 0.0f); });
    auto missiles = game->objectsOf<SuperMissile>(Peer::SERVER);
    ASSERT_EQ(missiles.size(), 1u);
    SuperMissile* missile = missiles[0];
    const int32_t id = missile->objectUID;
    EXPECT_FLOAT_EQ(missile->travelAngle, std::atan2(-0.0f, -400.0f));
    game->frames(60);
    EXPECT_NEAR(missile->speed, 175.0f, 0.01f);
    // 25 x 1 + 75 x 1² = 100, a little more in steps.
    EXPECT_NEAR(400.0f - missile->position.x, 100.0f, 2.0f);
    EXPECT_NEAR(missile->position.y, 0.0f, 1e-3f);
    int frames = 60;
    while (game->server->lookupObject(id) && frames < 300) {
        game->frame();
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 1.95, 0.02);
    game->frames(2);
    EXPECT_EQ(game->client->lookupObject(id), nullptr);
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCSuperMissileExplode").size(), 1u);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(gc(peer)->enemyShotLayer->getFirstChild(), nullptr) << (peer == Peer::SERVER ? "server" : "client");
    // The server decides the damage once; its damage call reaches the client's copy, which deals
    // none of its own.
    EXPECT_EQ(enemy->dealt, std::vector<int32_t>{10000});
    auto* clientEnemy = game->copyOn(Peer::CLIENT, enemy);
    ASSERT_NE(clientEnemy, nullptr);
    EXPECT_EQ(clientEnemy->dealt, std::vector<int32_t>{10000});
    for (const testsupport::SentCall& call : game->sentCalls(Peer::CLIENT))
        EXPECT_EQ(call.className.find("Damage"), std::string::npos) << call.className;
    game->expectSameObjects();
}

TEST_F(SuperWeaponsTest, WithTheMineUnlockedAMineStaysAndGoesOffAfterOneSecond)
{
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        gc(peer)->unlockables[5] = true;
    addEnemyShots();
    game->on(Peer::SERVER, [&] { ship(Peer::SERVER)->launcher->sendLaunch(V3(120.0f, -40.0f, 0.0f), 0.0f); });
    EXPECT_TRUE(game->objectsOf<SuperMissile>(Peer::SERVER).empty());
    auto mines = game->objectsOf<SuperMine>(Peer::SERVER);
    ASSERT_EQ(mines.size(), 1u);
    const int32_t id = mines[0]->objectUID;
    int frames = 0;
    while (game->server->lookupObject(id) && frames < 200) {
        EXPECT_EQ(mines[0]->position.x, 120.0f);
        game->frame();
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 1.0, 0.02);
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(gc(peer)->enemyShotLayer->getFirstChild(), nullptr);
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCSuperMineExplode").size(), 1u);
}

} // namespace
