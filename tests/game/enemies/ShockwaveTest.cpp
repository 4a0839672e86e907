// The shockwave on a server and a client: each enemy circle on screen at its start is hit once,
// with the damage of the wave's growth at that moment, strictly inside its reach; circles off
// screen at the start are never hit; the hits reach every peer.
#include "game/enemies/Shockwave.h"

#include "tests/game/projectiles/ProjectileTestBed.h"

namespace projectiletest
{
ZEQ_REGISTER_CLASS(Target, GameObject);
} // namespace projectiletest

namespace shockwave_test
{

using namespace projectiletest;

using testsupport::Peer;

namespace
{

struct ShockwaveTest : ProjectileTest {
    Shockwave* blast(PlayerInfo* owner, float radius, int32_t start, int32_t end, double rate)
    {
        Shockwave* wave = nullptr;
        game->on(Peer::SERVER, [&] { wave = Shockwave::launch(owner, V3(), radius, start, end, 32, rate); });
        return wave;
    }
};

} // namespace

TEST_F(ShockwaveTest, EachCircleIsHitOnceWithTheDamageOfTheWaveThere)
{
    Target* near = addTarget(V3(100.0f, 0.0f, 0.0f), 10.0f);
    Target* rim = addTarget(V3(0.0f, 280.0f, 0.0f), 10.0f);
    Target* offScreen = addTarget(V3(600.0f, 0.0f, 0.0f), 10.0f);
    ASSERT_NE(blast(game->player(Peer::SERVER), 1000.0f, 2000, 200, 1.0), nullptr);
    game->frames(70);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        Target* n = game->copyOn(peer, near);
        Target* r = game->copyOn(peer, rim);
        ASSERT_EQ(n->hits.size(), 1u);
        ASSERT_EQ(r->hits.size(), 1u);
        EXPECT_EQ(n->hits[0].kind, 32);
        // Reached at progress 0.09 and 0.27: the damage falls linearly with the growth.
        EXPECT_NEAR(n->hits[0].amount, 2000 - 1800 * 0.1, 30);
        EXPECT_NEAR(r->hits[0].amount, 2000 - 1800 * 0.28, 30);
        EXPECT_TRUE(game->copyOn(peer, offScreen)->hits.empty()) << "off screen at the start";
    }
    EXPECT_TRUE(game->objectsOf<Shockwave>(Peer::CLIENT).empty()) << "gone after one second";
}

TEST_F(ShockwaveTest, TheReachIsStrictAndAWaveWithoutOwnerHitsNothing)
{
    game->on(Peer::SERVER, [&] { EXPECT_EQ(Shockwave::launch(nullptr, V3(), 100.0f, 1, 1, 32, 1.0), nullptr); });
    Target* edge = addTarget(V3(110.0f, 0.0f, 0.0f), 10.0f);
    Shockwave* wave = nullptr;
    game->on(Peer::SERVER, [&] {
        wave = new Shockwave;
        game->server->registerObject(wave, 0);
        wave->construct(game->player(Peer::SERVER), V3(), 100.0f, 500, 500, 32, 0.0);
        wave->progress = 1.0f;
        wave->tick(0.0, 0.0);
        EXPECT_TRUE(wave->targets.getFirstChild() != nullptr) << "10 + 100 does not exceed 110";
        wave->position = V3(0.01f, 0.0f, 0.0f);
        wave->tick(0.0, 0.0);
        EXPECT_EQ(wave->targets.getFirstChild(), nullptr);
        wave->netDelete();
    });
    game->frames(2);
    ASSERT_EQ(edge->hits.size(), 1u);
    EXPECT_EQ(edge->hits[0].amount, 500);
    EXPECT_EQ(game->player(Peer::SERVER)->damageDealt, game->player(Peer::CLIENT)->damageDealt);
}

} // namespace shockwave_test
