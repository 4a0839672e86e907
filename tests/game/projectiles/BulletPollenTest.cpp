// The pollen: harmless while it swells, the same glide on every peer, and a hit once grown.
#include "game/projectiles/BulletPollen.h"

#include "tests/game/projectiles/EnemyShotTestBed.h"

using namespace projectiletest;
using testsupport::Peer;

namespace
{

using BulletPollenTest = EnemyShotTest;

TEST_F(BulletPollenTest, PollenIsHarmlessForASecondAndThenHitsAtTheSamePlaceOnBothPeers)
{
    // A large ship the pollen sits in from its launch on: the drift (64 u/s down) stays inside.
    Target* ship = addShip(V3(0.0f, 0.0f, 0.0f), 150.0f);
    auto* pollen = launch<BulletPollen>([](BulletPollen* p) { p->launch(V3(0.0f, 0.0f, 0.0f), 0.0f, 40.0f); });
    const int32_t id = pollen->objectUID;
    game->frames(2);
    BulletPollen* s = game->copyOn(Peer::SERVER, pollen);
    BulletPollen* c = game->copyOn(Peer::CLIENT, pollen);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(s->swayFrequency, c->swayFrequency);
    EXPECT_EQ(s->swayPhase, c->swayPhase);
    EXPECT_GE(s->swayFrequency, 2.0);
    EXPECT_LT(s->swayFrequency, 4.0);
    // Both peers compute the same place for the same time after the launch.
    for (double t : {0.25, 0.5, 1.0, 1.5}) {
        const V3 onServer = s->placeAt(t, nullptr);
        const V3 onClient = c->placeAt(t, nullptr);
        EXPECT_EQ(onServer.x, onClient.x) << t;
        EXPECT_EQ(onServer.y, onClient.y) << t;
    }
    double before = s->elapsed;
    for (int frames = 0; frames < 120; ++frames) {
        before = s->elapsed;
        game->frame();
        // Gone once it has struck.
        if (!alive(Peer::SERVER, id)) break;
        EXPECT_EQ(s->position.x, s->placeAt(s->elapsed, nullptr).x);
        if (s->elapsed <= 1.0) {
            ASSERT_EQ(hitsOn(Peer::SERVER, ship), 0u) << "at " << s->elapsed;
        }
    }
    EXPECT_GT(before + testsupport::PeerGame::FRAME, 1.0) << "struck only once past its swelling time";
    // The first tick past its swelling time strikes.
    EXPECT_EQ(hitsOn(Peer::SERVER, ship), 1u);
    game->frames(3);
    EXPECT_EQ(hitsOn(Peer::CLIENT, ship), 1u);
    EXPECT_FALSE(alive(Peer::SERVER, id));
    EXPECT_FALSE(alive(Peer::CLIENT, id));
}

TEST(BulletPollenGlide, TheGlideTakesOneSecondWhateverTheDistanceAndThenOnlySwaysAndSinks)
{
    BulletPollen pollen;
    pollen.start = V3(0.0f, 0.0f, 0.0f);
    pollen.end = V3(300.0f, 0.0f, 0.0f);
    pollen.swayFrequency = 0.0;
    pollen.swayPhase = std::numbers::pi / 2.0; // no sideways sway
    float g = 0.0f;
    EXPECT_NEAR(pollen.placeAt(0.5, &g).x, 225.0f, 1e-3f);
    EXPECT_FLOAT_EQ(g, 0.5f);
    EXPECT_NEAR(pollen.placeAt(1.0, &g).x, 300.0f, 1e-3f);
    EXPECT_NEAR(pollen.placeAt(2.0, &g).x, 300.0f, 1e-3f);
    EXPECT_NEAR(pollen.placeAt(2.0, &g).y, -128.0f, 1e-3f);
    EXPECT_FLOAT_EQ(g, 1.0f);
}

} // namespace

namespace
{

TEST_F(BulletPollenTest, AJoiningPeerTakesTheGlideFromTheState)
{
    auto* pollen = launch<BulletPollen>([](BulletPollen* p) { p->launch(V3(10.0f, 20.0f, 0.0f), 0.0f, 100.0f); });
    game->frames(12);
    game->on(Peer::SERVER, [&] {
        Packet packet(PACKET_NETWORK, 4096);
        pollen->netSerializeState(packet);
        packet.rewindToRead();
        BulletPollen copy;
        copy.netSerializeState(packet);
        EXPECT_FALSE(packet.hasReadError());
        EXPECT_EQ(copy.start.x, 10.0f);
        EXPECT_EQ(copy.end.x, 110.0f);
        EXPECT_EQ(copy.end.z, 0.0f);
        EXPECT_NEAR(copy.swayFrequency, pollen->swayFrequency, 2e-3);
        EXPECT_NEAR(copy.elapsed, pollen->elapsed, 1e-3);
        const V3 there = copy.placeAt(copy.elapsed, nullptr);
        EXPECT_NEAR(there.x, pollen->position.x, 0.1f);
        EXPECT_NEAR(there.y, pollen->position.y, 0.1f);
    });
}

} // namespace
