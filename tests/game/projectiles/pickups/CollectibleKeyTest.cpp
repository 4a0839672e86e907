// Keys: the profile's key count grows once, on the collecting player's own machine, and only
// while that player is still in the game; every peer shows the key bonus with its own count.
#include "game/projectiles/pickups/CollectibleKey.h"

#include "PickupTestBed.h"
#include "game/session/ProfileManager.h"
#include "support/TestGlobal.h"

using namespace pickuptest;

namespace
{

struct CollectibleKeyTest : PickupTest {
    CollectibleKey* key()
    {
        return make<CollectibleKey>([&](CollectibleKey* k) { k->spawn(250.0f, 200.0f); });
    }
    int32_t profileKeys() { return profiles.profiles.getCurrentProfile().keyCount.counter.get(); }
    testsupport::TestGlobal profiles;
};

} // namespace

TEST_F(CollectibleKeyTest, TheOwnMachineCountsTheKeyOnceAndShowsTheCount)
{
    const int32_t before = profileKeys();
    watchPopups();
    auto* item = key();
    EXPECT_EQ(item->points, 11111);
    EXPECT_EQ(gc(Peer::CLIENT)->waveStatistics.keysSpawned.get(), 1);
    collect(item);
    EXPECT_EQ(profileKeys(), before + 1) << "the server's body of the solo game adds nothing";
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0].first, PlayerInfo::bonusColour(12));
    EXPECT_EQ(popups()[0].second, PlayerInfo::bonusSecondLine(12, before + 1, 0));
    EXPECT_EQ(gc(Peer::SERVER)->waveStatistics.keysCollected.get(), 1);
    EXPECT_EQ(gc(Peer::CLIENT)->waveStatistics.keysCollected.get(), 1);
}

TEST_F(CollectibleKeyTest, APlayerOutOfTheGameAddsNoKey)
{
    const int32_t before = profileKeys();
    player(Peer::CLIENT)->bOutOfLives = true;
    collect(key());
    EXPECT_EQ(profileKeys(), before);
    player(Peer::CLIENT)->bOutOfLives = false;
}
