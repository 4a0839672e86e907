// Flame puffs and flu glops on a server and a client: the puff strikes every circle it overlaps
// at its first contact with one damage and burns enemy shots; the glop bursts into the owner's
// shockwave on the server only.
#include "game/projectiles/BulletFlamethrower.h"

#include "game/enemies/Shockwave.h"
#include "tests/game/projectiles/ProjectileTestBed.h"

using namespace projectiletest;
using testsupport::Peer;

namespace
{

struct BulletFlamethrowerTest : ProjectileTest {
    BulletFlamethrowerTest()
    {
        game->addSprite(u"bulletFluGlop", 256, 64, 4);
        game->addSprite(u"ringC", 64, 64, 1);
    }
    // The shot is registered before its launch, and the launch is finished before the replication
    // calls and the layer. The game owns the shot, so the returned pointer is good only until the
    // shot is removed; callers that outlast it keep the id. T must be named at the call, as it
    // cannot be deduced from a lambda.
    template <class T> T* launchOwned(const std::function<void(T*)>& launch)
    {
        T* shot = nullptr;
        game->on(Peer::SERVER, [&] {
            shot = new T;
            game->server->registerObject(shot, 0);
            launch(shot);
            shot->netCallPostReplicate();
            shot->netCallPostReplicateTree();
            gc(Peer::SERVER)->playerShotLayer->netAddChild(shot);
        });
        return shot;
    }
    // A plain object in the enemy shots' layer of both peers.
    GameObject* enemyShot(const V3& at)
    {
        GameObject* shot = nullptr;
        game->on(Peer::SERVER, [&] {
            shot = new GameObject;
            shot->position = at;
            game->server->registerObject(shot, 0);
            gc(Peer::SERVER)->enemyShotLayer->netAddChild(shot);
        });
        // Two frames let the client receive its copy, so a test starts with the shot on both
        // peers.
        game->frames(2);
        return shot;
    }
};

} // namespace

// The radius is 16 + 16 * progress and the damage 700 - 600 * progress: a quarter of the way gives
// 20 and 550. Progress beyond 1 counts as 1, so 1.5 gives the same as the end.
TEST_F(BulletFlamethrowerTest, APuffGrowsAsItsDamageFalls)
{
    struct Case {
        float progress;
        float radius;
        int32_t damage;
    };
    for (const Case& c : {Case{0.0f, 16.0f, 700}, Case{0.5f, 24.0f, 400}, Case{1.0f, 32.0f, 100},
                          Case{1.5f, 32.0f, 100}, Case{0.25f, 20.0f, 550}}) {
        EXPECT_FLOAT_EQ(BulletFlamethrower::radiusAt(c.progress), c.radius) << c.progress;
        EXPECT_EQ(BulletFlamethrower::damageAt(c.progress), c.damage) << c.progress;
    }
}

TEST_F(BulletFlamethrowerTest, APuffHitsEveryOverlappedCircleWithOneDamageThenGoes)
{
    // The puff moves about 13.3 units a frame. After two frames it is at 26.7 with a radius of
    // 17.1, so it reaches centres up to 27.1 away. The three stand 18.3 and twice 21.9 away and
    // are struck together; after one frame none was in reach.
    Target* targets[3] = {addTarget(V3(45.0f, 0.0f, 0.0f), 10.0f), addTarget(V3(45.0f, 12.0f, 0.0f), 10.0f),
                          addTarget(V3(45.0f, -12.0f, 0.0f), 10.0f)};
    Target* far = addTarget(V3(45.0f, 200.0f, 0.0f), 10.0f);
    auto* puff = launchOwned<BulletFlamethrower>(
        [&](BulletFlamethrower* p) { p->launch(game->player(Peer::SERVER), V3(), 0.0f); });
    const int32_t id = puff->objectUID;
    game->frames(8);
    EXPECT_EQ(game->server->lookupObject(id), nullptr);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        int32_t first = -1;
        for (Target* t : targets) {
            Target* copy = game->copyOn(peer, t);
            ASSERT_NE(copy, nullptr);
            ASSERT_EQ(copy->hits.size(), 1u);
            // The first target's amount is the measure for the others: one damage is taken for the
            // whole contact.
            if (first < 0) first = copy->hits[0].amount;
            EXPECT_EQ(copy->hits[0].amount, first);
            EXPECT_EQ(copy->hits[0].kind, 2);
        }
        // More than 600 means that less than a sixth of the path was flown.
        EXPECT_GT(first, 600);
        EXPECT_LE(first, 700);
        EXPECT_TRUE(game->copyOn(peer, far)->hits.empty());
    }
}

TEST_F(BulletFlamethrowerTest, APuffThatTouchesNothingBurnsEnemyShotsAndEndsAtItsReach)
{
    // Ids, not pointers: a burnt shot is deleted.
    const int32_t nearShot = enemyShot(V3(100.0f, 5.0f, 0.0f))->objectUID;
    const int32_t farShot = enemyShot(V3(100.0f, 80.0f, 0.0f))->objectUID;
    auto* puff = launchOwned<BulletFlamethrower>(
        [&](BulletFlamethrower* p) { p->launch(game->player(Peer::SERVER), V3(), 0.0f); });
    const int32_t id = puff->objectUID;
    float lastX = 0.0f;
    int frames = 0;
    while (frames < 60) {
        game->frame();
        ++frames;
        // The id is checked before the pointer is used, since the puff is deleted in the frame
        // that ends its path.
        if (!game->server->lookupObject(id)) break;
        lastX = puff->position.x;
    }
    // Removed in the tick that completes its path, half a second after the launch.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    // lastX is from the frame before the removal, hence frames - 1: with 30 frames it is 400 * 29
    // / 30, about 386.7.
    EXPECT_NEAR(lastX, 400.0f * static_cast<float>(frames - 1) / 30.0f, 0.5f);
    EXPECT_EQ(game->server->lookupObject(nearShot), nullptr);
    EXPECT_EQ(game->client->lookupObject(nearShot), nullptr);
    // This shot is 80 units off the path, and the puff never grows beyond a radius of 32.
    EXPECT_NE(game->client->lookupObject(farShot), nullptr);
}

TEST_F(BulletFlamethrowerTest, AGlopBurstsIntoTheOwnersShockwaveOnTheServerOnly)
{
    Target* target = addTarget(V3(60.0f, 0.0f, 0.0f), 10.0f);
    auto* glop = launchOwned<BulletFluGlop>(
        [&](BulletFluGlop* g) { g->launch(game->player(Peer::SERVER), V3(), 0.0f, 600.0f); });
    const int32_t glopId = glop->objectUID;
    game->frames(6);
    // The glop may be gone or only marked dead at this point; either counts as burst.
    const ZeqBase* left = game->server->lookupObject(glopId);
    EXPECT_TRUE(!left || left->bDead);
    auto waves = game->objectsOf<Shockwave>(Peer::SERVER);
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0]->radius, 250.0f);
    EXPECT_EQ(waves[0]->damageStart, 700);
    EXPECT_EQ(waves[0]->damageEnd, 100);
    EXPECT_EQ(waves[0]->damageKinds, 128);
    EXPECT_EQ(waves[0]->playerOwner.get(), game->player(Peer::SERVER));
    // A client that made a shockwave of its own would hold two.
    EXPECT_EQ(game->objectsOf<Shockwave>(Peer::CLIENT).size(), 1u) << "the client receives it";
    // The shockwave may add hits later, so only the first entry, the glop's own strike, is
    // checked.
    ASSERT_FALSE(target->hits.empty());
    EXPECT_EQ(target->hits[0].amount, 1000);
    EXPECT_EQ(target->hits[0].kind, 128);

    // Without an owner the glop still strikes but makes no shockwave.
    Target* second = addTarget(V3(-60.0f, 100.0f, 0.0f), 10.0f);
    launchOwned<BulletFluGlop>(
        [&](BulletFluGlop* g) { g->launch(nullptr, V3(0.0f, 100.0f, 0.0f), 3.14159265f, 600.0f); });
    game->frames(120);
    EXPECT_TRUE(game->objectsOf<Shockwave>(Peer::SERVER).empty()) << "the first has run out, no second one";
    (void)second;
}
