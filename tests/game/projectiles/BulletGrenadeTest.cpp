// The grenade: the same throw on every peer, bounces at the sides and the floor, the explosion when
// a floor bounce leaves it too slow, and the blast that hits only the first ship in reach.
#include "game/projectiles/BulletGrenade.h"

#include "tests/game/projectiles/EnemyShotTestBed.h"

using namespace projectiletest;
using testsupport::Peer;

namespace
{

struct BulletGrenadeTest : EnemyShotTest {
    BulletGrenade* throwAt(const V3& at)
    {
        return launch<BulletGrenade>([&](BulletGrenade* g) { g->launch(at); });
    }
    // On the server: no gravity, the given position and velocity.
    void place(BulletGrenade* grenade, const V3& at, const V3& velocity)
    {
        BulletGrenade* s = game->copyOn(Peer::SERVER, grenade);
        // Without gravity the velocity given here is still the one at the bounce, which lets the
        // tests compare speeds exactly.
        s->acceleration = V3();
        s->position = at;
        s->velocity = velocity;
        // Position was written directly, so the transform has to be brought in line by hand before
        // the next tick uses it.
        s->updateXform();
    }
    float floorY() const
    {
        GameController* c = gc(Peer::SERVER);
        // The floor lies above the bottom edge by an amount that grows with the pixel scale: at a
        // scale of 1 it is 12.5 * 2 = 25 units up.
        return c->visibleArea.bottom + 12.5f * (1.0f + c->pixelScale);
    }
};

TEST_F(BulletGrenadeTest, EveryPeerThrowsTheGrenadeTheSameWay)
{
    BulletGrenade* grenade = throwAt(V3(0.0f, 100.0f, 0.0f));
    game->frames(2);
    BulletGrenade* s = game->copyOn(Peer::SERVER, grenade);
    BulletGrenade* c = game->copyOn(Peer::CLIENT, grenade);
    ASSERT_NE(c, nullptr);
    // Exact equality is intended: both peers must arrive at the identical throw, not merely a
    // close one.
    EXPECT_EQ(s->velocity.x, c->velocity.x);
    EXPECT_EQ(s->velocity.y, c->velocity.y);
    const float speed = std::sqrt(s->velocity.x * s->velocity.x + s->velocity.y * s->velocity.y);
    EXPECT_GE(speed, 90.0f);
    EXPECT_LT(speed, 310.0f);
    game->expectSameRandom();
}

TEST_F(BulletGrenadeTest, AFloorBounceLeavingSixtyBouncesOnAndOneLeavingFortyExplodesWithoutABounce)
{
    struct Case {
        float fallSpeed;
        bool bExplodes;
    };
    // A floor bounce halves the fall speed: 120 leaves 60 and the grenade flies on, 80 leaves 40
    // and it explodes. The limit therefore lies somewhere between 40 and 60.
    for (const Case& c : {Case{-120.0f, false}, Case{-80.0f, true}}) {
        SCOPED_TRACE(c.fallSpeed);
        BulletGrenade* grenade = throwAt(V3(0.0f, 0.0f, 0.0f));
        game->frame();
        // Calls from the throw, and from the previous case, must not be counted with this one's.
        game->clearSentCalls();
        const int32_t id = grenade->objectUID;
        // One unit below the floor and still falling, so the floor is met on the next tick.
        place(grenade, V3(0.0f, floorY() - 1.0f, 0.0f), V3(0.0f, c.fallSpeed, 0.0f));
        game->frames(2);
        const auto bounces = game->sentCalls(Peer::SERVER, "RPCBulletGrenadeBounce");
        const auto blasts = game->sentCalls(Peer::SERVER, "RPCBulletGrenadeExplode");
        EXPECT_EQ(bounces.size(), c.bExplodes ? 0u : 1u);
        EXPECT_EQ(blasts.size(), c.bExplodes ? 1u : 0u);
        EXPECT_EQ(alive(Peer::SERVER, id), !c.bExplodes);
        if (!c.bExplodes) {
            // The arguments have to be read in the order they were written: x, y and vx are read
            // just to get to vy.
            auto args = bounces[0].readArguments();
            float x = 0.0f, y = 0.0f, vx = 0.0f, vy = 0.0f;
            args->doFloat16(x);
            args->doFloat16(y);
            args->doFloat16(vx);
            args->doFloat16(vy);
            EXPECT_EQ(vy, 60.0f);
            EXPECT_EQ(game->copyOn(Peer::SERVER, grenade)->velocity.y, 60.0f);
            // The grenade that bounced is still alive, so it is removed here and given two frames
            // to go before the next case starts.
            game->on(Peer::SERVER, [&] { game->copyOn(Peer::SERVER, grenade)->bDead = true; });
            game->frames(2);
        }
    }
}

TEST_F(BulletGrenadeTest, ASideBounceKeepsTheSpeedAndIsSent)
{
    BulletGrenade* grenade = throwAt(V3(0.0f, 0.0f, 0.0f));
    game->frame();
    game->clearSentCalls();
    const float right = gc(Peer::SERVER)->visibleArea.right;
    // The grenade starts one unit beyond the right side and moves outward. Its speed is turned
    // round whole, 150 to -150, unlike the halving at the floor, and once it heads inward the
    // second frame must not bounce it again.
    place(grenade, V3(right + 1.0f, 0.0f, 0.0f), V3(150.0f, 0.0f, 0.0f));
    game->frames(2);
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCBulletGrenadeBounce").size(), 1u);
    EXPECT_EQ(game->copyOn(Peer::SERVER, grenade)->velocity.x, -150.0f);
    // The helper changed the server's copy alone, so the client can have this velocity only by way
    // of the server.
    EXPECT_EQ(game->copyOn(Peer::CLIENT, grenade)->velocity.x, -150.0f);
}

TEST_F(BulletGrenadeTest, TheBlastHitsOnlyTheFirstShipWithinEightyUnits)
{
    // Both ships are within 80 units, and the second is the nearer one, at 60 against 70. The one
    // added first is hit, so the order of the ships decides and not the distance.
    Target* first = addShip(V3(-200.0f + 70.0f, 0.0f, 0.0f), 5.0f);
    Target* second = addShip(V3(-200.0f - 60.0f, 0.0f, 0.0f), 5.0f);
    BulletGrenade* grenade = throwAt(V3(200.0f, 200.0f, 0.0f));
    game->frame();
    const int32_t id = grenade->objectUID;
    // The blast is centred on the point passed in, far from the grenade thrown at (200, 200). It
    // is started on the server, and the client must show the same hit.
    game->on(Peer::SERVER, [&] { game->copyOn(Peer::SERVER, grenade)->explode(V3(-200.0f, 0.0f, 0.0f)); });
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(hitsOn(peer, first), 1u);
        EXPECT_EQ(hitsOn(peer, second), 0u);
        EXPECT_FALSE(alive(peer, id));
    }
}

TEST_F(BulletGrenadeTest, TouchingAShipExplodesTheGrenade)
{
    Target* ship = addShip(V3(0.0f, 0.0f, 0.0f), 10.0f);
    BulletGrenade* grenade = throwAt(V3(200.0f, 200.0f, 0.0f));
    game->frame();
    const int32_t id = grenade->objectUID;
    game->clearSentCalls();
    // At 19 units from the centre of a circle of radius 10, the grenade touches only because its
    // own reach is added. With no velocity it stays there and meets neither floor nor side.
    place(grenade, V3(19.0f, 0.0f, 0.0f), V3());
    game->frames(2);
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCBulletGrenadeExplode").size(), 1u);
    EXPECT_EQ(hitsOn(Peer::CLIENT, ship), 1u);
    EXPECT_FALSE(alive(Peer::CLIENT, id));
}

TEST(BulletGrenadeSound, ABounceAtRestPlaysAtHalfPitchAndFromThreeHundredAtFullPitch)
{
    // The result is an offset from normal pitch that rises evenly with speed: 0 gives -0.5, 150
    // gives half of that, and 500 is past the limit of 300 and stays at 0.
    EXPECT_EQ(BulletGrenade::bouncePitch(V3()), -0.5f);
    EXPECT_EQ(BulletGrenade::bouncePitch(V3(0.0f, 150.0f, 0.0f)), -0.25f);
    EXPECT_EQ(BulletGrenade::bouncePitch(V3(300.0f, 400.0f, 0.0f)), 0.0f);
}

} // namespace
