// Coins: their values, the same launch on every peer, bounces that the server shares and the
// slow floor bounce that removes them, and the item of a type the table lacks.
#include "game/projectiles/pickups/CollectibleCoin.h"

#include "PickupTestBed.h"
#include "engine/net/NetRole.h"
#include "support/TestSupport.h"

using namespace pickuptest;

namespace
{

// Coins are made on the server, and both peers' copies are then compared after frames, a
// collection or a forced position. Bounces are forced by putting both copies at the same place
// with the same velocity, so that any later difference comes from the coin's own motion or from
// the calls the server sends. The last test uses unregistered locals to run the type check
// directly under each role.
struct CollectibleCoinTest : PickupTest {
    CollectibleCoin* coinAt(int32_t type, const V3& at)
    {
        return make<CollectibleCoin>([&](CollectibleCoin* c) { c->spawn(type, at.x, at.y); });
    }
    // Both peers' copies put at the same place with the same velocity.
    void place(CollectibleCoin* coin, const V3& at, const V3& velocity)
    {
        // Both copies are changed, since a change on the server alone would leave the client's
        // coin on its old path until the next shared bounce.
        onBoth<CollectibleCoin>(coin, [&](CollectibleCoin* c) {
            c->position = at;
            c->velocity = velocity;
            c->updateXform();
        });
    }
};

} // namespace

TEST_F(CollectibleCoinTest, EachTypePaysItsPointsAtItsScaleOnEveryPeer)
{
    struct Case {
        int32_t type;
        int32_t points;
        float scale;
    };
    for (const Case& c : {Case{0, 100, 0.6f}, Case{1, 1000, 0.8f}, Case{2, 10000, 1.0f}}) {
        // Read anew for each type, as the score keeps what the earlier coins paid.
        const int32_t before = player(Peer::SERVER)->score.get();
        auto* coin = coinAt(c.type, V3(300.0f, 250.0f, 0.0f));
        onBoth<CollectibleCoin>(coin, [&](CollectibleCoin* copy) {
            EXPECT_EQ(copy->coinType, c.type);
            EXPECT_EQ(copy->points, c.points);
            EXPECT_FLOAT_EQ(copy->scale.x, c.scale);
            EXPECT_FLOAT_EQ(copy->scale.y, c.scale);
            EXPECT_EQ(static_cast<uint32_t>(copy->color), 0xFFFAD156u);
        });
        // Taken before the collection, which removes the coin.
        const int32_t id = coin->objectUID;
        collect(coin);
        EXPECT_EQ(game->server->lookupObject(id), nullptr) << "the server removes a taken coin";
        EXPECT_EQ(player(Peer::SERVER)->score.get(), before + c.points) << c.type;
        EXPECT_EQ(player(Peer::CLIENT)->score.get(), before + c.points) << c.type;
    }
    // One count for each of the three coins, so neither a spawn nor a collection is counted twice.
    EXPECT_EQ(gc(Peer::SERVER)->waveStatistics.coinsCollected.get(), 3);
    EXPECT_EQ(gc(Peer::SERVER)->waveStatistics.coinsSpawned.get(), 3);
}

TEST_F(CollectibleCoinTest, ASpawnedCoinFliesTheSameOnBothPeers)
{
    auto* coin = coinAt(1, V3(200.0f, 100.0f, 0.0f));
    auto* copy = game->copyOn(Peer::CLIENT, coin);
    ASSERT_NE(copy, nullptr);
    // The launch speed varies, so only its range can be checked: 90 is included, 310 is not.
    const float speed = std::hypot(coin->velocity.x, coin->velocity.y);
    EXPECT_GE(speed, 90.0f);
    EXPECT_LT(speed, 310.0f);
    // The comparison is exact, without tolerance: both peers must draw the same numbers at the
    // launch and step the motion in the same way, frame after frame.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(copy->velocity.x, coin->velocity.x);
        EXPECT_EQ(copy->velocity.y, coin->velocity.y);
        EXPECT_EQ(copy->position.x, coin->position.x);
        EXPECT_EQ(copy->position.y, coin->position.y);
        game->frame();
    }
    // A random number drawn on one peer alone would set later launches apart even if this coin
    // still matched.
    game->expectSameRandom();
}

TEST_F(CollectibleCoinTest, TheServerSharesBouncesAndRemovesACoinTooSlowOffTheFloor)
{
    const FloatRect area = gc(Peer::SERVER)->visibleArea;
    // The height at which a coin meets the floor, above the bottom of the visible area; with a
    // pixelScale of 1 it would be 25 units.
    const float floor = area.bottom + 12.5f * (1.0f + gc(Peer::SERVER)->pixelScale);

    // Off the right side: turned back, shared, kept.
    auto* side = coinAt(0, V3(150.0f, 150.0f, 0.0f));
    // Placed 10 units beyond the right side and still moving outwards, at a height where the floor
    // plays no part.
    place(side, V3(area.right + 10.0f, 0.0f, 0.0f), V3(100.0f, 200.0f, 0.0f));
    game->clearSentCalls();
    game->frame();
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCCollectibleCoinSyncMotion").size(), 1u);
    game->frame();
    auto* sideCopy = game->copyOn(Peer::CLIENT, side);
    ASSERT_NE(sideCopy, nullptr);
    EXPECT_LT(side->velocity.x, 0.0f);
    EXPECT_NEAR(sideCopy->velocity.x, side->velocity.x, 0.5f);
    EXPECT_FALSE(side->bDead);

    // Onto the floor fast enough: bounced at half speed and shared.
    auto* bouncy = coinAt(0, V3(150.0f, 150.0f, 0.0f));
    place(bouncy, V3(-100.0f, floor - 1.0f, 0.0f), V3(40.0f, -300.0f, 0.0f));
    // Earlier coins still fly and their bounces would be counted too, so the count of one also
    // relies on their being clear of every edge in this frame.
    game->clearSentCalls();
    game->frame();
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCCollectibleCoinSyncMotion").size(), 1u);
    EXPECT_FALSE(bouncy->bDead);
    // Gravity acts before the bounce: 256 / 60 adds about 4.27 to the fall of 300, and half of
    // 304.27 leaves 152.13 upwards. The sideways speed is halved as well, from 40 to 20.
    EXPECT_NEAR(bouncy->velocity.y, (300.0f + 256.0f / 60.0f) / 2.0f, 0.01f);
    EXPECT_NEAR(bouncy->velocity.x, 20.0f, 0.01f);

    // Onto the floor leaving vy below 50: removed without a call.
    auto* slow = coinAt(0, V3(150.0f, 150.0f, 0.0f));
    // The fall of 60 grows to 64.27 in the tick and half of it, about 32.1, is below 50, so the
    // coin goes instead of bouncing.
    place(slow, V3(100.0f, floor - 1.0f, 0.0f), V3(0.0f, -60.0f, 0.0f));
    game->clearSentCalls();
    const int32_t id = slow->objectUID;
    game->frames(3);
    EXPECT_TRUE(game->sentCalls(Peer::SERVER, "RPCCollectibleCoinSyncMotion").empty());
    EXPECT_EQ(game->server->lookupObject(id), nullptr);
    EXPECT_EQ(game->client->lookupObject(id), nullptr);
}

TEST_F(CollectibleCoinTest, FloatingCoinsDriftWithTheirOwnValuesAndLifetime)
{
    struct Case {
        int32_t type;
        int32_t points;
        float scale;
    };
    // Floating coins number their types from 1 to 3 where the others use 0 to 2, with the same
    // points and scales in the same order.
    for (const Case& c : {Case{1, 100, 0.6f}, Case{2, 1000, 0.8f}, Case{3, 10000, 1.0f}}) {
        auto* coin = make<CollectibleFloatingCoin>(
            [&](CollectibleFloatingCoin* f) { f->spawn(c.type, 250.0f, 200.0f, 30.0f, -12.0f); });
        onBoth<CollectibleFloatingCoin>(coin, [&](CollectibleFloatingCoin* copy) {
            EXPECT_EQ(copy->points, c.points);
            EXPECT_FLOAT_EQ(copy->scale.x, c.scale);
            EXPECT_FLOAT_EQ(copy->velocity.x, 30.0f);
            EXPECT_FLOAT_EQ(copy->velocity.y, -12.0f);
        });
    }
    auto* old =
        make<CollectibleFloatingCoin>([&](CollectibleFloatingCoin* f) { f->spawn(1, -250.0f, 200.0f, 0.0f, 0.0f); });
    // Shortened on the server's coin only, to a little more than one frame of 1/60 s; the frames
    // below let it run out and let the removal reach the client.
    old->lifetime = 0.02;
    const int32_t id = old->objectUID;
    game->frames(4);
    EXPECT_EQ(game->client->lookupObject(id), nullptr) << "a floating coin goes when its lifetime is over";
}

TEST_F(CollectibleCoinTest, ATypeOutsideTheTableIsFatalWhereMadeAndDroppedWhereReceived)
{
    game->on(Peer::SERVER, [&] {
        CollectibleCoin coin;
        // The first value above the valid 0 to 2.
        coin.coinType = 3;
        EXPECT_FATAL(coin.netPostReplicate(), "Unknown type.");
        CollectibleFloatingCoin floating;
        // Valid for an ordinary coin but just below the floating range of 1 to 3.
        floating.coinType = 0;
        EXPECT_FATAL(floating.netPostReplicate(), "Unknown type.");
    });
    // The same method under the client's role: a bad type from the network must not stop the game,
    // so the coin stays hidden and is worth nothing.
    game->on(Peer::CLIENT, [&] {
        CollectibleCoin coin;
        coin.coinType = 7;
        coin.netPostReplicate();
        EXPECT_TRUE(coin.bHidden);
        EXPECT_EQ(coin.points, 0);
        CollectibleFloatingCoin floating;
        floating.coinType = -2;
        floating.netPostReplicate();
        EXPECT_TRUE(floating.bHidden);
    });
}
