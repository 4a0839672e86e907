// The portal on the two-peer bench: shots strike it without effect, it grows in over a second and
// turns with every other portal, and it leaves in blue sparks two seconds after the last required
// enemy has gone.
#include "engine/media/effects/BurstEffects.h"
#include "game/session/GameHelpers.h"
#include "tests/game/enemies/obstacles/ObstacleBench.h"

#include <cmath>

namespace portal_test
{

using namespace obstacletest;

using PortalTest = ObstacleTest;

TEST_F(PortalTest, ShotsStrikeAPortalWithoutEffect)
{
    Enemy* portal = spawnAt(kPortal, V3(0.0f, 100.0f, 0.0f));
    // Something required keeps the portal in the wave.
    Enemy* keeper = spawnAt(kType0, V3(200.0f, 150.0f, 0.0f));
    bench->clearSounds();
    for (int i = 0; i < 3; ++i)
        bench->hit(portal, bench->playerShot(1.0f, 100000), portal->position);
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(bench->twin(portal, peer)->health.get(), 0);
        EXPECT_FALSE(bench->twin(portal, peer)->bDead);
    }
    EXPECT_TRUE(bench->sounds(Peer::CLIENT).empty());
    EXPECT_TRUE(alive(Peer::CLIENT, keeper->objectUID));
}

TEST_F(PortalTest, APortalGrowsInOverASecondAndTurnsWithEveryOther)
{
    Enemy* keeper = spawnAt(kType0, V3(200.0f, 150.0f, 0.0f));
    Enemy* first = kPortal.spawn(*bench);
    bench->step(3);
    Enemy* second = kPortal.spawn(*bench);
    float grown = 0.0f;
    for (int i = 0; i < 12; ++i) {
        const float angle = first->rotation.z;
        bench->step();
        for (Peer peer : bench->peers()) {
            Enemy* a = bench->twin(first, peer);
            Enemy* b = bench->twin(second, peer);
            // A quarter turn a second, clockwise, all together.
            EXPECT_NEAR(angleDifference(angle, a->rotation.z), -PI / 2.0f * 0.125f, 1e-4f);
            EXPECT_NEAR(angleDifference(a->rotation.z, b->rotation.z), 0.0f, 1e-4f);
            EXPECT_FLOAT_EQ(b->scale.x, b->scale.y);
            EXPECT_FLOAT_EQ(b->scale.z, 1.0f);
        }
        // Growing by an eighth each step until full.
        EXPECT_GE(second->scale.x, grown);
        EXPECT_LE(second->scale.x, std::min(grown + 0.125f + 1e-5f, 1.0f));
        grown = second->scale.x;
    }
    EXPECT_FLOAT_EQ(grown, 1.0f);
    EXPECT_EQ(second->color, 0xFF0000FFu);
    EXPECT_TRUE(alive(Peer::CLIENT, keeper->objectUID));
}

TEST_F(PortalTest, APortalLeavesInBlueSparksTwoSecondsAfterTheLastRequiredEnemy)
{
    Enemy* keeper = spawnAt(kType0, V3(200.0f, 150.0f, 0.0f));
    Enemy* portal = spawnAt(kPortal, V3(0.0f, 100.0f, 0.0f));
    const int32_t id = portal->objectUID;
    for (Peer peer : bench->peers()) {
        EXPECT_FALSE(bench->twin(portal, peer)->bRequired);
        EXPECT_TRUE(bench->twin(portal, peer)->bOptional);
    }
    // With a required enemy about, the portal stays.
    bench->step(40);
    EXPECT_TRUE(alive(Peer::CLIENT, id));
    bench->hit(keeper, bench->playerShot(1.0f, 100000), keeper->position);
    bench->game->clearSentCalls();
    double left = 0.0;
    while (alive(Peer::CLIENT, id) && left < 5.0) {
        bench->step();
        left += EnemyBench::STEP;
    }
    EXPECT_GT(left, 2.0);
    EXPECT_LE(left, 2.5);
    EXPECT_FALSE(alive(Peer::SERVER, id));
    EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, "RPCPortalVanish").size(), 1u);
    std::vector<SparkExplosion*> sparks = childrenOf<SparkExplosion>(bench->gc(Peer::CLIENT)->effectsLayer);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0]->color, 0xFF0000FFu);
    EXPECT_TRUE(childrenOf<SparkExplosion>(bench->gc(Peer::SERVER)->effectsLayer).empty());
}

} // namespace portal_test
