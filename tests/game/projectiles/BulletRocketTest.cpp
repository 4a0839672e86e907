// The satellite rocket on a server and a client: its reach of 20 beyond a circle, the enemy shots
// it clears on every peer, and the one large shockwave the server starts for its owner.
#include "game/projectiles/BulletRocket.h"

#include "game/enemies/Shockwave.h"
#include "tests/game/projectiles/ProjectileTestBed.h"

using namespace projectiletest;
using testsupport::Peer;

namespace
{

struct BulletRocketTest : ProjectileTest {
    BulletRocketTest()
    {
        // The last number is the count of frames side by side, so each rocket frame is 256 / 4 =
        // 64 pixels wide.
        game->addSprite(u"satelliteRocket", 256, 64, 4);
        game->addSprite(u"particleExhaust", 64, 64, 1);
        game->addSprite(u"ringC", 64, 64, 1);
    }
    BulletRocket* rocket(PlayerInfo* owner, const V3& at, float angle)
    {
        BulletRocket* shot = nullptr;
        game->on(Peer::SERVER, [&] {
            shot = new BulletRocket;
            // The rocket is registered before it is launched and joins its layer last, the same
            // order as the swarm shot's helper. The pointer returned is the server's object and
            // must not be used after the rocket is removed.
            game->server->registerObject(shot, 0);
            shot->launch(owner, at, angle, 300.0f);
            shot->netCallPostReplicate();
            shot->netCallPostReplicateTree();
            gc(Peer::SERVER)->playerShotLayer->netAddChild(shot);
        });
        return shot;
    }
    void addEnemyShots(int n)
    {
        game->on(Peer::SERVER, [&] {
            for (int i = 0; i < n; ++i) {
                auto* shot = new GameObject;
                // The shots stand in a row at y = 250, from x = -350 in steps of 50, far from
                // rockets flying along y = 0. They can vanish through the clearing but not by
                // being touched.
                shot->position = V3(-350.0f + 50.0f * static_cast<float>(i), 250.0f, 0.0f);
                game->server->registerObject(shot, 0);
                gc(Peer::SERVER)->enemyShotLayer->netAddChild(shot);
            }
        });
        // The shots need to exist on the client too before a rocket clears them.
        game->frames(2);
    }
};

} // namespace

TEST_F(BulletRocketTest, AHitClearsEveryEnemyShotAndStartsOneLargeShockwaveOnTheServer)
{
    // The rocket passes 25 units beside the circle's centre: within its radius plus 20.
    Target* target = addTarget(V3(120.0f, 25.0f, 0.0f), 10.0f);
    addEnemyShots(5);
    // Without this check, the empty client layer at the end would also pass if the shots had never
    // arrived.
    ASSERT_NE(gc(Peer::CLIENT)->enemyShotLayer->getFirstChild(), nullptr);
    rocket(game->player(Peer::SERVER), V3(), 0.0f);
    // At 300 units a second the rocket covers 5 a tick. It comes within 10 + 20 = 30 of the circle
    // at x of about 103, near tick 21, which leaves time for the blast to follow.
    game->frames(30);
    // The rocket's own hit, then the blast's as soon as it reaches the circle.
    ASSERT_EQ(target->hits.size(), 2u);
    EXPECT_EQ(target->hits[0].amount, 5000);
    EXPECT_EQ(target->hits[0].kind, 2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(gc(peer)->enemyShotLayer->getFirstChild(), nullptr);
    auto waves = game->objectsOf<Shockwave>(Peer::SERVER);
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0]->radius, 1000.0f);
    EXPECT_EQ(waves[0]->damageStart, 1000);
    EXPECT_EQ(waves[0]->damageEnd, 100);
    EXPECT_EQ(waves[0]->damageKinds, 2);
    EXPECT_EQ(waves[0]->growthRate, 0.5);
    // The second hit names the shockwave and not the rocket as its attacker.
    EXPECT_EQ(target->hits[1].attackerId, waves[0]->objectUID);
    // Damage falls from 1000 towards 100 as the wave spreads, so more than 950 shows that it
    // struck close to its start.
    EXPECT_GT(target->hits[1].amount, 950);
    auto copies = game->objectsOf<Shockwave>(Peer::CLIENT);
    ASSERT_EQ(copies.size(), 1u);
    // The same id on both peers shows that the client holds the server's wave and did not start
    // one of its own.
    EXPECT_EQ(copies[0]->objectUID, waves[0]->objectUID);
    EXPECT_EQ(copies[0]->radius, 1000.0f);
}

TEST_F(BulletRocketTest, AnUnownedRocketStillClearsShotsButMakesNoShockwave)
{
    addTarget(V3(100.0f, 0.0f, 0.0f), 10.0f);
    addEnemyShots(2);
    auto* shot = rocket(nullptr, V3(), 0.0f);
    // The id is taken while the rocket still exists, because the pointer is no longer valid once
    // it has struck.
    const int32_t id = shot->objectUID;
    game->frames(30);
    EXPECT_EQ(game->server->lookupObject(id), nullptr);
    EXPECT_EQ(gc(Peer::CLIENT)->enemyShotLayer->getFirstChild(), nullptr);
    // The shockwave is what depends on an owner; the hit, the rocket's removal and the clearing of
    // shots do not.
    EXPECT_TRUE(game->objectsOf<Shockwave>(Peer::SERVER).empty());
}

TEST_F(BulletRocketTest, OnlyDrawingPeersAnimateAndRocketsStartOutOfStep)
{
    auto* a = rocket(game->player(Peer::SERVER), V3(0.0f, -100.0f, 0.0f), 0.0f);
    auto* b = rocket(game->player(Peer::SERVER), V3(0.0f, -150.0f, 0.0f), 0.0f);
    // The server's skin is remembered to show that ten frames of flight leave it unchanged.
    Skin* serverSkin = a->pSkin;
    game->frames(10);
    EXPECT_EQ(a->pSkin, serverSkin) << "the server's rocket keeps its first frame";
    auto* ca = game->copyOn(Peer::CLIENT, a);
    auto* cb = game->copyOn(Peer::CLIENT, b);
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    // Two rockets launched one after the other must differ in phase, or a salvo would flicker in
    // unison.
    EXPECT_NE(ca->animationPhase, cb->animationPhase);
    // The animation differs between peers, but the flight must not: the positions agree exactly.
    EXPECT_EQ(ca->position.x, a->position.x);
}
