// The large feather on the two-peer bench: the launch, harmless hits that bat it about on every
// peer alike (the first shaking out its coin), the blast that alone destroys it, its kinds' points,
// leaving the view, and damaged launch data.
#include "game/enemies/hazards/Feather.h"

#include "engine/media/effects/FlareFlash.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/pickups/CollectibleCoin.h"
#include "tests/game/enemies/hazards/HazardBench.h"

#include <cmath>

namespace feather_test
{

using namespace hazardtest;

namespace
{

constexpr float PI = 3.14159265358979f;

// A template so that both kinds of feather share one launch helper. The speed helper takes the
// base type and works on the copy of any peer.
template <class T = Feather> struct FeatherBench : HazardTest {
    // The coin comes before the size here, the other way round from the feather's own launch,
    // since tests set the coin more often. A coin of 0 is also what a feather holds once it has
    // released its own.
    T* launch(const V3& at, float speed, float angle, int32_t coin = 0, float size = 1.0f)
    {
        return bench->spawn<T>([&](T* f) { f->launch(at, speed, angle, size, coin); });
    }
    float speedOf(const Feather* f) const { return std::hypot(f->velocity.x, f->velocity.y); }
};
using FeatherTest = FeatherBench<>;

} // namespace

TEST_F(FeatherTest, TheLaunchPlacesTurnsAndSpinsItAlikeWithThreeCirclesAlongTheQuill)
{
    // A speed of 40 at angle pi must come out as a velocity of (-40, 0), within what the angle's
    // rounding allows.
    Feather* f = launch(V3(-100.0f, 50.0f, 0.0f), 40.0f, PI, 2, 1.5f);
    bench->game->expectSameRandom();
    for (Peer peer : bench->peers()) {
        Feather* copy = bench->twin(f, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->health.get(), 10);
        EXPECT_EQ(copy->points, 999);
        EXPECT_EQ(copy->coinType, 2);
        EXPECT_NEAR(copy->velocity.x, -40.0f, 0.1f);
        EXPECT_NEAR(copy->velocity.y, 0.0f, 0.1f);
        EXPECT_NEAR(copy->scale.x, 1.5f, 1e-3f);
        // The spin is not an argument of the launch, so the test can only bound it and ask that
        // the copies agree.
        EXPECT_LE(std::fabs(copy->spin), PI / 8.0f);
        EXPECT_NEAR(copy->spin, f->spin, 1e-3f);
        EXPECT_NEAR(copy->rotation.z, f->rotation.z, 2e-3f);
        std::vector<float> radii;
        for (ZeqBase* c = copy->circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            radii.push_back(static_cast<CollisionCircle*>(c)->baseRadius);
        // The base radii stay as they are at a size of 1.5; the size shows in the scale. The list
        // is compared in order, so the order in which the circles are added matters too.
        EXPECT_EQ(radii, (std::vector<float>{30.0f, 30.0f, 25.0f}));
    }
}

TEST_F(FeatherTest, OrdinaryHitsBatItAboutAlikeOnEveryPeerAndOnlyTheFirstShakesOutTheCoin)
{
    // A wide view: the batted feather stays in it.
    bench->setZoom(4.0f);
    Feather* f = launch(V3(0.0f, 0.0f, 0.0f), 10.0f, 0.0f, 3);
    bench->clearSounds();
    // Shots from every side, at points all round the feather.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("hit " + std::to_string(i));
        // Both kinds of damage take turns, and each shot carries 50 against a health of 10, so a
        // single hit that counted would destroy the feather.
        Bullet* shot = bench->playerShot(1.0f, 50, i % 2 ? Bullet::DAMAGE_ENERGY : Bullet::DAMAGE_PIERCE);
        const float a = 0.7f * static_cast<float>(i);
        // The direction is set on each peer's copy of the shot, so that no peer works out the hit
        // from a different angle.
        for (Peer peer : bench->peers())
            bench->twin(shot, peer)->travelAngle = a;
        // The two offsets use different phases, so the shots do not all pass through the centre.
        // For the first one a is 0, which puts the hit at about (-20, 18) from the feather while
        // the shot flies right.
        const V3 at(f->position.x + 20.0f * std::cos(a + PI), f->position.y + 20.0f * std::sin(a + 2.0f), 0.0f);
        bench->hit(f, shot, at);
        // Repeated hits must not wind the spin up beyond one turn a second, and the speed must
        // never be left under 75.
        EXPECT_LE(std::fabs(f->spin), 2.0f * PI);
        EXPECT_GE(speedOf(f), 75.0f - 1e-3f);
        // The server decides the release; it keeps no coin to give once it has.
        EXPECT_EQ(f->coinType, 0);
        for (Peer peer : bench->peers()) {
            Feather* copy = bench->twin(f, peer);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->health.get(), 10);
            // The batted motion reaches the client as half floats.
            EXPECT_NEAR(copy->position.x, f->position.x, 0.5f);
            EXPECT_NEAR(copy->position.y, f->position.y, 0.5f);
            EXPECT_NEAR(copy->velocity.x, f->velocity.x, 0.5f);
            EXPECT_NEAR(copy->velocity.y, f->velocity.y, 0.5f);
            EXPECT_NEAR(copy->spin, f->spin, 0.01f);
        }
    }
    // One coin on each peer after ten hits, of the type given at the launch.
    for (Peer peer : bench->peers()) {
        const auto coins = childrenOf<CollectibleFloatingCoin>(bench->gc(peer)->pickupLayer);
        ASSERT_EQ(coins.size(), 1u);
        EXPECT_EQ(coins[0]->coinType, 3);
    }
    EXPECT_EQ(bench->sounds(Peer::SERVER, "featherImpact").size(), 0u);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "featherImpact").size(), 10u);
}

TEST_F(FeatherTest, AHitThatLeavesItAlmostStillSendsItOnAtTheLeastSpeed)
{
    struct Case {
        const char* name;
        float launchSpeed;
        float shotAngle;
        V3 at;
        float speed;
    };
    const Case cases[] = {
        // Head-on from the left at its left edge: pushed right at 150.
        {"head on", 0.0f, 0.0f, V3(-20.0f, 0.0f, 0.0f), 150.0f},
        // A glancing shot pushes nothing: the drift is raised to the least speed.
        {"glancing", 10.0f, PI / 2.0f, V3(-20.0f, 0.0f, 0.0f), 75.0f},
    };
    // In the first case the line from the hit to the centre runs along the shot's flight, in the
    // second at a right angle to it, which is why only the first gives a push.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feather* f = launch(V3(0.0f, 0.0f, 0.0f), c.launchSpeed, 0.0f);
        Bullet* shot = bench->playerShot();
        for (Peer peer : bench->peers())
            bench->twin(shot, peer)->travelAngle = c.shotAngle;
        // The point is taken from where the feather is now, since the one launched at speed 10 has
        // already drifted during the spawn's step.
        bench->hit(f, shot, V3(f->position.x + c.at.x, f->position.y + c.at.y, 0.0f));
        EXPECT_NEAR(speedOf(f), c.speed, 0.5f);
        EXPECT_NEAR(speedOf(bench->twin(f, Peer::CLIENT)), c.speed, 0.5f);
    }
}

TEST_F(FeatherTest, OnlyABlastDestroysItForItsPointsWithAPaleFlash)
{
    // Past the first seconds of the wave: no early-bird bonus joins the kill.
    bench->gc(Peer::SERVER)->waveStatistics.flightTime = 10.0;
    Feather* f = launch(V3(0.0f, 50.0f, 0.0f), 0.0f, 0.0f);
    Bullet* shot = bench->playerShot();
    // The kinds are single bits, with 32 left out, and 0 for a hit with no bit set. The damage of
    // 1000 is far above the health of 10, so only immunity can keep the feather whole.
    for (uint32_t kind : {0u, 1u, 2u, 4u, 8u, 16u, 64u, 128u, 256u}) {
        SCOPED_TRACE(kind);
        bench->damage(f, shot, 1000, f->position, static_cast<int32_t>(kind));
        EXPECT_EQ(bench->twin(f, Peer::CLIENT)->health.get(), 10);
    }
    // The score is read after the harmless hits, so the difference belongs to the one blast alone.
    const int32_t before = bench->player(Peer::CLIENT)->score.get();
    const int32_t featherId = f->objectUID;
    bench->damage(f, shot, 1000, f->position, 32);
    EXPECT_EQ(bench->player(Peer::CLIENT)->score.get() - before, 999);
    EXPECT_EQ(childrenOf<FlareFlash>(bench->gc(Peer::CLIENT)->effectsLayer).size(), 1u);
    EXPECT_EQ(childrenOf<FlareFlash>(bench->gc(Peer::SERVER)->effectsLayer).size(), 0u);
    bench->step();
    for (Peer peer : bench->peers())
        EXPECT_FALSE(alive(peer, featherId));
}

using FeatherExtraTest = FeatherBench<FeatherExtra>;

TEST_F(FeatherExtraTest, TheExtraKindIsWorthOnePointAndStaysOutOfTheStatistics)
{
    // Read before the launch, so that the check at the end would notice this feather being
    // counted.
    const int32_t spawned = bench->gc(Peer::CLIENT)->waveStatistics.enemiesSpawned.get();
    FeatherExtra* f = launch(V3(0.0f, 50.0f, 0.0f), 0.0f, 0.0f);
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(bench->twin(f, peer)->points, 1);
        EXPECT_FALSE(bench->twin(f, peer)->bCountsInStatistics);
        // Each bit but 32 is set, so this kind shares the plain feather's weakness to the blast
        // alone.
        EXPECT_EQ(bench->twin(f, peer)->immuneMask, ~32u);
    }
    EXPECT_EQ(bench->gc(Peer::CLIENT)->waveStatistics.enemiesSpawned.get(), spawned);
}

TEST_F(FeatherTest, TheServerRemovesItOnlyOnceItHasLeftTheViewMovingAway)
{
    struct Case {
        V3 at;
        float angle;
        bool bRemoved;
    };
    // The view reaches 400 units either side and 300 up and down.
    const Case cases[] = {
        {V3(560.0f, 0.0f, 0.0f), 0.0f, true},        {V3(560.0f, 0.0f, 0.0f), PI, false},
        {V3(-560.0f, 0.0f, 0.0f), PI, true},         {V3(0.0f, 460.0f, 0.0f), PI / 2.0f, true},
        {V3(0.0f, -460.0f, 0.0f), PI / 2.0f, false}, {V3(0.0f, -460.0f, 0.0f), -PI / 2.0f, true},
        {V3(560.0f, 0.0f, 0.0f), PI / 4.0f, true},   {V3(0.0f, 0.0f, 0.0f), 0.0f, false},
    };
    // Being outside is not enough: at (0, -460) a feather moving up is on its way in and stays,
    // while one moving down goes. At (560, 0) a slanting course of pi/4 still leads away to the
    // right, so that one goes too.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y) + " at " + std::to_string(c.angle));
        // Its id from before the spawn's step: the server may remove it in that step already.
        int32_t id = 0;
        // The returned pointer is ignored, because the feather may be gone by the time spawn
        // returns; from here on it is looked up by its id.
        bench->spawn<Feather>([&](Feather* f) {
            id = f->objectUID;
            f->launch(c.at, 10.0f, c.angle, 1.0f, 0);
        });
        bench->step();
        EXPECT_EQ(alive(Peer::SERVER, id), !c.bRemoved);
        EXPECT_EQ(alive(Peer::CLIENT, id), !c.bRemoved);
    }
}

TEST_F(FeatherTest, ClientsRefuseALaunchWithACoinTypeNoFeatherHolds)
{
    Feather* f = launch(V3(0.0f, 50.0f, 0.0f), 0.0f, 0.0f);
    // These are the values just outside either end of 0 to 3, and one far beyond.
    for (int32_t coin : {-1, 4, 99}) {
        EXPECT_TRUE(bench->clientRefuses(u"RPCFeatherLaunch", f, [&](Packet& p) {
            float v = 0.0f;
            for (int i = 0; i < 5; ++i)
                p.doFloat16(v);
            p.doVarInt(coin);
        })) << coin;
    }
    // The same zero floats with coin 3, the highest type, are accepted, which shows that the
    // refusals above come from the coin type and not from the rest of the data.
    EXPECT_FALSE(bench->clientRefuses(u"RPCFeatherLaunch", f, [](Packet& p) {
        float v = 0.0f;
        int32_t coin = 3;
        for (int i = 0; i < 5; ++i)
            p.doFloat16(v);
        p.doVarInt(coin);
    }));
}

} // namespace feather_test
