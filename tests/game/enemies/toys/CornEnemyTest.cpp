// The drifting cob on the two-peer bench: its construct call's bytes and the cob every peer
// builds, the heat bands, the pop after two seconds in the hot band with its popcorn and its
// points, the pushes and spins of shots, and what a late joiner learns of it.
#include "game/enemies/toys/CornEnemy.h"

#include "engine/core/object/ClassRecord.h"
#include "game/effects/ExpandingRing.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/pickups/CollectiblePlant.h"
#include "tests/game/enemies/toys/ToyBench.h"

#include <cmath>
#include <string>

namespace corn_enemy_test
{

using namespace toytest;

namespace
{

constexpr float PI = 3.14159265358979f;

struct CornEnemyTest : ToyTest {
    CornEnemy* spawnCob(const V3& at, float speed, float direction, float scale, float heatRate)
    {
        return spawnWith<CornEnemy>(
            [&](CornEnemy* c) { c->construct(at.x, at.y, at.z, speed, direction, scale, heatRate); });
    }
};

struct CornNetworkTest : ToyNetworkTest {
    CornEnemy* spawnCob(const V3& at, float speed, float direction, float scale, float heatRate)
    {
        return spawnWith<CornEnemy>(
            [&](CornEnemy* c) { c->construct(at.x, at.y, at.z, speed, direction, scale, heatRate); });
    }
};

float length(const V3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

TEST_F(CornEnemyTest, TheConstructCallCarriesHalfFloatsAndEveryPeerBuildsTheSameCob)
{
    const int32_t remaining = bench->gc(Peer::CLIENT)->waveStatistics.destructionRemaining.get();
    CornEnemy* cob = spawnCob(V3(-400.0f, 0.0f, 7.0f), 50.0f, 0.0f, 1.0f, 0.5f);
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCCornEnemyConstruct");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, std::string("\x40\xDE\x00\x00\x40\x52\x00\x00\x00\x3C\x00\x38", 12));
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        CornEnemy* copy = bench->twin(cob, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->health.get(), 1000);
        EXPECT_EQ(copy->points, 10000);
        EXPECT_EQ(copy->immuneMask, ~256u);
        EXPECT_EQ(copy->cornPosition.z, 0.0f);
        EXPECT_FLOAT_EQ(copy->cornVelocity.x, 50.0f);
        // Every peer turns it from the same shared draw, though one may have ticked it once more.
        EXPECT_NEAR(copy->rotation.z, cob->rotation.z, std::fabs(cob->spin) * EnemyBench::STEP + 1e-4);
        EXPECT_GE(copy->spin, -PI / 8.0f);
        EXPECT_LE(copy->spin, PI / 8.0f);
        EXPECT_EQ(copy->spin, cob->spin);
        std::vector<float> offsets;
        for (ZeqBase* c = copy->circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
            auto* circle = dynamic_cast<CollisionCircle*>(c);
            ASSERT_NE(circle, nullptr);
            EXPECT_EQ(circle->baseRadius, 22.0f);
            EXPECT_EQ(circle->offset.y, 0.0f);
            offsets.push_back(circle->offset.x);
        }
        EXPECT_EQ(offsets, (std::vector<float>{-68.0f, -26.0f, 16.0f, 58.0f}));
    }
    EXPECT_EQ(bench->gc(Peer::CLIENT)->waveStatistics.destructionRemaining.get() - remaining, 1000);
    bench->game->expectSameRandom();
}

TEST_F(CornEnemyTest, TheCobHeatsInTheTopFifthCoolsInTheBottomFifthAndReddens)
{
    struct Case {
        float y;
        float heat;
        uint32_t colour;
    };
    // The view runs from -300 to 300: the bands begin at 180 and -180. Four steps of 0.125 s at 0.5
    // a second move the heat by 0.25.
    const Case cases[] = {
        {250.0f, 0.75f, 0xFFFF3F3Fu},
        {170.0f, 0.5f, 0xFFFF7F7Fu},
        {-170.0f, 0.5f, 0xFFFF7F7Fu},
        {-250.0f, 0.25f, 0xFFFFBFBFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        CornEnemy* cob = spawnCob(V3(0.0f, c.y, 0.0f), 0.0f, 0.0f, 1.0f, 0.5f);
        for (Peer peer : bench->peers())
            bench->twin(cob, peer)->heat = 0.5f;
        bench->step(4);
        for (Peer peer : bench->peers()) {
            CornEnemy* copy = bench->twin(cob, peer);
            EXPECT_EQ(copy->heat, c.heat);
            EXPECT_EQ(copy->color, c.colour);
            // The shake grows with the heat, about the cob's true place.
            EXPECT_LE(
                length(V3(copy->position.x - copy->cornPosition.x, copy->position.y - copy->cornPosition.y, 0.0f)),
                2.0f * c.heat + 1e-4f);
        }
        bench->onServer([&] { cob->bDead = true; });
        bench->step();
    }
}

TEST_F(CornEnemyTest, AColdCobInTheHotBandPopsAfterTwoSecondsIntoPopcornForItsLastHitter)
{
    struct Case {
        const char* name;
        bool bHit;
        bool bShipLost;
        int32_t points;
    };
    const Case cases[] = {
        {"hit, then held in the band", true, false, 10000},
        {"never hit", false, false, 0},
        {"hit by a player who then lost the ship", true, true, 0},
    };
    // Past the first seconds of the wave: no early-bird bonus joins the kill.
    bench->gc(Peer::SERVER)->waveStatistics.flightTime = 10.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CornEnemy* cob = spawnCob(V3(0.0f, 190.0f, 0.0f), 0.0f, 0.0f, 1.0f, 0.5f);
        if (c.bHit) {
            bench->hit(cob, bench->playerShot(1.0f, 100, Bullet::DAMAGE_ENERGY), V3(0.0f, 170.0f, 0.0f));
            for (Peer peer : bench->peers())
                EXPECT_EQ(bench->twin(cob, peer)->getLastHitter(), bench->player(peer));
            // Held where it was.
            bench->onServer([&] {
                cob->cornPosition = V3(0.0f, 190.0f, 0.0f);
                cob->cornVelocity = V3();
                cob->setMotion();
            });
        }
        if (c.bShipLost) bench->dropShip();
        for (Peer peer : bench->peers())
            bench->twin(cob, peer)->heat = 0.0f;
        const int32_t id = cob->objectUID;
        const int32_t scores[2] = {bench->player(Peer::SERVER)->score.get(), bench->player(Peer::CLIENT)->score.get()};
        const size_t popcorn = childrenOf<CollectiblePopcorn>(bench->gc(Peer::CLIENT)->layer(6)).size();
        bench->game->clearSentCalls();

        // 0.0625 of heat a step: sixteen steps, two seconds, from cold to the pop. The pop kills it
        // in the very tick it reaches full heat.
        int steps = 0;
        while (bench->game->sentCalls(Peer::SERVER, "RPCCornEnemyOverheat").empty() && steps < 40) {
            auto* live = dynamic_cast<CornEnemy*>(alive(id, Peer::SERVER));
            ASSERT_NE(live, nullptr) << steps;
            EXPECT_LT(live->heat, 1.0f);
            bench->step();
            ++steps;
        }
        EXPECT_EQ(steps, 16);
        EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, "RPCCornEnemyOverheat").size(), 1u);
        bench->step();
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            EXPECT_EQ(alive(id, peer), nullptr) << "the cob is still there";
            EXPECT_EQ(childrenOf<CollectiblePopcorn>(bench->gc(peer)->layer(6)).size() - popcorn, 32u);
        }
        EXPECT_EQ(bench->player(Peer::SERVER)->score.get() - scores[0], c.points);
        EXPECT_EQ(bench->player(Peer::CLIENT)->score.get() - scores[1], c.points);
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "cornPop").size(), 1u);
        EXPECT_TRUE(bench->sounds(Peer::SERVER, "cornPop").empty());
        bench->clearSounds();
        bench->game->expectSameObjects();
        bench->game->expectSameRandom();
        // The popcorn falls: gone before the next cob, it cannot reach the ship and score.
        bench->onServer([&] {
            for (CollectiblePopcorn* p : childrenOf<CollectiblePopcorn>(bench->gc(Peer::SERVER)->layer(6)))
                p->netDelete();
        });
        bench->step();
    }
}

TEST_F(CornEnemyTest, ThePopRingSpansTheCobsWidthAtItsScale)
{
    CornEnemy* cob = spawnCob(V3(50.0f, 250.0f, 0.0f), 0.0f, 0.0f, 0.75f, 4.0f);
    const int32_t id = cob->objectUID;
    ASSERT_TRUE(bench->stepUntil([&] { return alive(id, Peer::CLIENT) == nullptr; }, 2.0));
    const auto rings = childrenOf<ExpandingRing>(bench->gc(Peer::CLIENT)->effectsLayer);
    ASSERT_EQ(rings.size(), 1u);
    // The cob lies along x: about 176 units long.
    EXPECT_NEAR(rings[0]->radius, 176.0f * 0.75f, 1.0f);
    EXPECT_TRUE(childrenOf<ExpandingRing>(bench->gc(Peer::SERVER)->effectsLayer).empty());
}

TEST_F(CornEnemyTest, AShotPushesTheCobAlongTheLineToItsCentreAndSpinsItAcross)
{
    struct Case {
        const char* name;
        float speed;       // the cob's, along x
        float shotHeading; // radians
        V3 hitOffset;      // from the cob's centre
        V3 velocity;
        float spinChange;
    };
    const Case cases[] = {
        // Straight at the centre: the full push along the line, no spin.
        {"head-on", 0.0f, PI / 2.0f, V3(0.0f, -20.0f, 0.0f), V3(0.0f, 150.0f, 0.0f), 0.0f},
        // Across the line: spin, no push.
        {"grazing", 100.0f, 0.0f, V3(0.0f, -20.0f, 0.0f), V3(100.0f, 0.0f, 0.0f), 1.0f},
        // Nearly across: a small push, raised to the least speed.
        {"nearly tangential at rest", 0.0f, -0.2f, V3(0.0f, -20.0f, 0.0f), V3(0.0f, -75.0f, 0.0f), std::cos(-0.2f)},
        // From behind a fast cob: the push is cut to the greatest speed.
        {"from behind", 250.0f, 0.0f, V3(-20.0f, 0.0f, 0.0f), V3(256.0f, 0.0f, 0.0f), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CornEnemy* cob = spawnCob(V3(0.0f, 0.0f, 0.0f), c.speed, 0.0f, 1.0f, 0.0f);
        Bullet* shot = bench->playerShot(1.0f, 100, Bullet::DAMAGE_ENERGY);
        shot->travelAngle = c.shotHeading;
        const float spin = cob->spin;
        bench->clearSounds();
        const V3 at(cob->cornPosition.x + c.hitOffset.x, cob->cornPosition.y + c.hitOffset.y, 0.0f);
        bench->hit(cob, shot, at);
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            CornEnemy* copy = bench->twin(cob, peer);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->health.get(), 1000);
            EXPECT_NEAR(copy->cornVelocity.x, c.velocity.x, 0.01f);
            EXPECT_NEAR(copy->cornVelocity.y, c.velocity.y, 0.01f);
            EXPECT_NEAR(copy->spin - spin, c.spinChange, 0.01f);
        }
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "featherImpact").size(), 1u);
        EXPECT_TRUE(bench->sounds(Peer::SERVER, "featherImpact").empty());
        bench->onServer([&] { cob->bDead = true; });
        bench->step();
    }
}

TEST_F(CornEnemyTest, TheServerBouncesTheCobOffTheEdgesAndTellsTheClients)
{
    struct Case {
        V3 at;
        float direction;
        V3 velocity;
    };
    // Beyond an edge and moving away, it turns back; beyond it and already coming back, it goes on.
    const Case cases[] = {
        {V3(-480.0f, 0.0f, 0.0f), PI, V3(100.0f, 0.0f, 0.0f)},
        {V3(-480.0f, 0.0f, 0.0f), 0.0f, V3(100.0f, 0.0f, 0.0f)},
        {V3(480.0f, 0.0f, 0.0f), 0.0f, V3(-100.0f, 0.0f, 0.0f)},
        {V3(0.0f, 380.0f, 0.0f), PI / 2.0f, V3(0.0f, -100.0f, 0.0f)},
        {V3(0.0f, -380.0f, 0.0f), -PI / 2.0f, V3(0.0f, 100.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y << " heading " << c.direction);
        CornEnemy* cob = spawnCob(c.at, 100.0f, c.direction, 1.0f, 0.0f);
        bench->step();
        for (Peer peer : bench->peers()) {
            EXPECT_NEAR(bench->twin(cob, peer)->cornVelocity.x, c.velocity.x, 0.01f);
            EXPECT_NEAR(bench->twin(cob, peer)->cornVelocity.y, c.velocity.y, 0.01f);
        }
        bench->onServer([&] { cob->bDead = true; });
        bench->step();
    }
}

TEST_F(CornNetworkTest, ALateJoinerLearnsTheCobsHeatAndLastHitter)
{
    CornEnemy* cob = spawnCob(V3(0.0f, 250.0f, 0.0f), 0.0f, 0.0f, 1.0f, 0.25f);
    bench->hit(cob, bench->playerShot(1.0f, 100, Bullet::DAMAGE_ENERGY), V3(0.0f, 230.0f, 0.0f));
    bench->onServer([&] {
        cob->cornPosition = V3(0.0f, 250.0f, 0.0f);
        cob->cornVelocity = V3();
        cob->setMotion();
    });
    bench->step(4);
    ASSERT_TRUE(bench->game->join());
    // The joiner's own world looks up what the bench lacks: the ship, the backgrounds.
    lookUpsFromHereOn();
    bench->step();
    CornEnemy* late = bench->twin(cob, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    EXPECT_NEAR(late->heat, cob->heat, 0.001f);
    EXPECT_GT(late->heat, 0.0f);
    EXPECT_EQ(late->heatRate, 0.25f);
    EXPECT_EQ(late->getLastHitter(), bench->game->player(Peer::JOINER, Peer::CLIENT));
    EXPECT_NEAR(late->cornPosition.y, 250.0f, 0.01f);
    EXPECT_EQ(late->cornPosition.z, 0.0f);
    bench->game->expectSameObjects(Peer::JOINER);
}

} // namespace corn_enemy_test
