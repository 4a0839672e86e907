// Food: each kind's units and points, the big meal's bonus, and a kind that arrives out of range.
#include "game/projectiles/pickups/CollectibleFood.h"

#include "PickupTestBed.h"
#include "engine/core/stream/Packet.h"
#include "support/TestSupport.h"

using namespace pickuptest;

namespace
{

// Runs food pickups on a server and a client at once. foodOf() makes an item on the server through
// make(), which steps one frame so that the client holds its copy, and onBoth() then hands over
// the copy of either peer. Collecting goes through collect(), which steps two frames before the
// totals are compared. The last test uses no shared item: it passes bare objects through a packet
// by hand.
struct CollectibleFoodTest : PickupTest {
    CollectibleFood* foodOf(int32_t kind)
    {
        return make<CollectibleFood>([&](CollectibleFood* f) { f->spawn(kind, 250.0f, 200.0f); });
    }
};

} // namespace

TEST_F(CollectibleFoodTest, EveryKindCarriesItsUnitsAndPointsOnEveryPeer)
{
    // Both tables are indexed by kind, so the last entry, kind 9, stands for 5 units and 12800
    // points.
    const int32_t units[10] = {1, 10, 3, 1, 1, 1, 2, 3, 4, 5};
    const int32_t points[10] = {100, 1000, 1000, 200, 400, 800, 1600, 3200, 6400, 12800};
    int32_t spawnedUnits = 0;
    for (int32_t kind = 0; kind < 10; ++kind) {
        auto* food = foodOf(kind);
        spawnedUnits += units[kind];
        onBoth<CollectibleFood>(food, [&](CollectibleFood* copy) {
            EXPECT_EQ(copy->foodUnits, units[kind]) << kind;
            EXPECT_EQ(copy->points, points[kind]) << kind;
        });
        EXPECT_EQ(game->copyOn(Peer::CLIENT, food)->velocity.x, food->velocity.x);
    }
    // The counter adds units, not items: the ten items give 1+10+3+1+1+1+2+3+4+5 = 31.
    EXPECT_EQ(gc(Peer::SERVER)->waveStatistics.foodSpawned.get(), spawnedUnits);
    EXPECT_EQ(gc(Peer::CLIENT)->waveStatistics.foodSpawned.get(), spawnedUnits);
}

TEST_F(CollectibleFoodTest, TheBiggestMealFillsFiveUnitsAndGivesItsBonus)
{
    // Must come before collect(): popups() returns only what was added after this mark.
    watchPopups();
    const int32_t scoreBefore = player(Peer::SERVER)->score.get();
    const int32_t foodBefore = player(Peer::SERVER)->foodCounter.get();
    auto* food = foodOf(9);
    collect(food);
    const int32_t bonus = PlayerInfo::bonusPoints(8, 0, gc(Peer::SERVER)->planet);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(player(peer)->foodCounter.get(), foodBefore + 5);
        EXPECT_EQ(player(peer)->score.get(), scoreBefore + 12800 + bonus);
        EXPECT_EQ(gc(peer)->waveStatistics.foodCollected.get(), 5);
    }
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0].first, PlayerInfo::bonusColour(8));
}

TEST_F(CollectibleFoodTest, AKindOutsideTheTableIsFatalWhereMadeAndDroppedWhereReceived)
{
    game->on(Peer::SERVER, [&] {
        CollectibleFood food;
        // Kinds run from 0 to 9, so 10 is the first one outside.
        food.foodKind = 10;
        EXPECT_FATAL(food.netPostReplicate(), "Unknown type.");
    });
    game->on(Peer::CLIENT, [&] {
        CollectibleFood sent;
        sent.foodKind = 12;
        Packet packet(PACKET_NETWORK, 256);
        sent.netSerializeState(packet);
        packet.rewindToRead();
        CollectibleFood received;
        received.netSerializeState(packet);
        EXPECT_FALSE(packet.hasReadError());
        // Reading lets the bad kind through; netPostReplicate() turns it down, hiding the item and
        // leaving its units and the spawn count untouched.
        EXPECT_EQ(received.foodKind, 12);
        const int32_t spawned = gc(Peer::CLIENT)->waveStatistics.foodSpawned.get();
        received.netPostReplicate();
        EXPECT_TRUE(received.bHidden);
        EXPECT_EQ(received.foodUnits, 0);
        EXPECT_EQ(gc(Peer::CLIENT)->waveStatistics.foodSpawned.get(), spawned);
    });
}
