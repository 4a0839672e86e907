// Gifts and power-ups: the weapon and power level they leave the ship with, the bonuses they
// give, their colours and their drift away from the camera's heading.
#include "game/projectiles/pickups/CollectibleGift.h"

#include "PickupTestBed.h"
#include "support/TestSupport.h"

#include <cmath>
#include <numbers>

using namespace pickuptest;

namespace
{

// Arms the server's ship with a weapon and level, lets it take a gift or power-up, and compares
// weapon, score, popups and wave statistics on the peers. armShip() and collect() change state on
// the server and then step two frames, so expectWeapon() can demand the same result from server
// and client. The drift tests compare a pickup's velocity with the direction opposite to the
// camera heading, and the last tests make their pickups through the controller's own spawn calls
// rather than through make().
struct CollectibleGiftTest : PickupTest {
    void armShip(int32_t type, int32_t level)
    {
        game->on(Peer::SERVER, [&] { ship(Peer::SERVER)->setWeapon(type, level); });
        // The weapon is set on the server only; these frames bring the client's ship up to date.
        game->frames(2);
    }
    CollectibleGift* giftOf(int32_t type)
    {
        return make<CollectibleGift>([&](CollectibleGift* g) { g->spawn(type, 250.0f, 200.0f); });
    }
    void expectWeapon(int32_t type, int32_t level)
    {
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            EXPECT_EQ(ship(peer)->getWeaponType(), type);
            EXPECT_EQ(ship(peer)->getWeaponLevel(), level);
        }
    }
};

} // namespace

TEST_F(CollectibleGiftTest, AGiftRaisesTheCarriedWeaponOrSwitchesAndKeepsTheLevel)
{
    struct Case {
        int32_t carried, level, gift;
        int32_t newLevel;
        bool bTopBonus;
    };
    // The level rises by one only if the gift matches the carried type: type 0 at 19 becomes 20,
    // while type 0 at 7 with gift 1 becomes type 1, still at 7. The top bonus belongs to reaching
    // 20, not to being above it.
    const Case cases[] = {
        {0, 19, 0, 20, true},  // the twentieth level
        {0, 20, 0, 21, false}, // past it: no second top bonus
        {0, 7, 1, 7, false},   // another weapon keeps the level
        {1, 8, 10, 8, false},  // a weapon without a name text
    };
    for (const Case& c : cases) {
        armShip(c.carried, c.level);
        // Every round re-arms the ship and moves the popup mark, but the wave statistics keep
        // adding up, hence the 4 expected after the loop.
        watchPopups();
        collect(giftOf(c.gift));
        expectWeapon(c.gift, c.newLevel);
        std::vector<uint32_t> colours;
        for (const auto& p : popups())
            colours.push_back(p.first);
        std::vector<uint32_t> expected;
        // Order counts in the comparison: the top bonus shows before the gift's own popup, the
        // other way round from a power-up, whose own popup comes first.
        if (c.bTopBonus) expected.push_back(PlayerInfo::bonusColour(3));
        expected.push_back(PlayerInfo::bonusColour(4));
        EXPECT_EQ(colours, expected) << c.gift;
        // Weapons 10 to 12 have no name text: their gift shows no name line.
        ASSERT_FALSE(popupTitles().empty());
        EXPECT_EQ(popupTitles().back().empty(), c.gift >= 10) << c.gift;
    }
    EXPECT_EQ(gc(Peer::CLIENT)->waveStatistics.powerupsSpawned.get(), 4);
    EXPECT_EQ(gc(Peer::CLIENT)->waveStatistics.powerupsCollected.get(), 4);
}

TEST_F(CollectibleGiftTest, APowerupRaisesThePowerAndGivesTheTopBonusAtTwenty)
{
    // One below the top level, so a single power-up reaches 20 and pays two bonuses, its own and
    // the top one.
    armShip(1, 19);
    watchPopups();
    const int32_t before = player(Peer::SERVER)->score.get();
    auto* powerup = make<CollectiblePowerup>([&](CollectiblePowerup* p) { p->spawn(250.0f, 200.0f, nullptr); });
    collect(powerup);
    expectWeapon(1, 20);
    const int32_t planet = gc(Peer::SERVER)->planet;
    EXPECT_EQ(player(Peer::CLIENT)->score.get(),
              before + PlayerInfo::bonusPoints(5, 20, planet) + PlayerInfo::bonusPoints(3, 0, planet));
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_EQ(popups()[0].first, PlayerInfo::bonusColour(5));
    EXPECT_EQ(popups()[1].first, PlayerInfo::bonusColour(3));
    EXPECT_EQ(gc(Peer::SERVER)->waveStatistics.powerupsSpawned.get(), 1);
    EXPECT_EQ(gc(Peer::SERVER)->waveStatistics.powerupsCollected.get(), 1);
}

TEST_F(CollectibleGiftTest, AReservedPowerupIsNotCountedAndDriftsLikeAGift)
{
    auto* powerup =
        make<CollectiblePowerup>([&](CollectiblePowerup* p) { p->spawn(250.0f, 200.0f, player(Peer::SERVER)); });
    onBoth<CollectiblePowerup>(powerup, [&](CollectiblePowerup* copy) {
        const float heading = gc(Peer::SERVER)->heading.value + std::numbers::pi_v<float>;
        const float speed = std::hypot(copy->velocity.x, copy->velocity.y);
        EXPECT_GE(speed, 50.0f);
        EXPECT_LT(speed, 100.0f);
        // atan2 gives an angle within half a turn of zero, so the expected one is folded into the
        // same range: a heading of pi/2 gives 3pi/2, which becomes -pi/2, straight down.
        EXPECT_NEAR(std::atan2(copy->velocity.y, copy->velocity.x),
                    std::remainder(heading, 2.0f * std::numbers::pi_v<float>), 1e-3f);
    });
    EXPECT_EQ(game->copyOn(Peer::CLIENT, powerup)->velocity.x, powerup->velocity.x);
    EXPECT_EQ(powerup->reservedPlayer.get(), player(Peer::SERVER));
    // The reservation must name the client's own player object, not the server's.
    EXPECT_EQ(game->copyOn(Peer::CLIENT, powerup)->reservedPlayer.get(), player(Peer::CLIENT));
    EXPECT_EQ(gc(Peer::SERVER)->waveStatistics.powerupsSpawned.get(), 0);
    collect(powerup);
    // Being reserved keeps the item out of both counters, even once it has been collected.
    EXPECT_EQ(gc(Peer::SERVER)->waveStatistics.powerupsCollected.get(), 0);
}

TEST_F(CollectibleGiftTest, PickupsMadeWhileTheViewTurnsDriftIntoTheViewItTurnsTo)
{
    // A wave's start turns the view and tops up the ship's power at once: the pickups appear
    // beyond the edge the view turns to and must drift in from there, or they leave unseen.
    constexpr float pi = std::numbers::pi_v<float>;
    struct Case {
        float from, to;
        bool bGift;
    };
    const Case cases[] = {
        {pi / 2.0f, -pi / 2.0f, false}, // up to down: a half turn
        {-pi / 2.0f, pi / 2.0f, true},  // and back
        {pi / 2.0f, 0.0f, false},       // up to right: a quarter turn
        {0.0f, pi, true},               // right to left
    };
    for (const Case& c : cases) {
        game->on(Peer::SERVER, [&] { gc(Peer::SERVER)->setCameraHeading(c.from, 100.0f); });
        // Lets the view settle at the starting heading, so that the turn below really begins
        // there.
        game->frames(30);
        // Items of earlier rounds may still be listed, so the new one is recognised by the count
        // growing by one and taken from the end of the list.
        const size_t powerups = game->objectsOf<CollectiblePowerup>(Peer::SERVER).size();
        const size_t gifts = game->objectsOf<CollectibleGift>(Peer::SERVER).size();
        game->on(Peer::SERVER, [&] {
            GameController* controller = gc(Peer::SERVER);
            // The turn is ordered and the pickup made in the same server call, with no frame in
            // between: the view has hardly moved, yet the drift must already suit the heading it
            // is turning to.
            controller->setCameraHeading(c.to, 1.0f / 3.0f);
            if (c.bGift)
                controller->spawnGift(2, false);
            else
                controller->spawnPowerup(player(Peer::SERVER), false);
        });
        game->frames(2);
        Collectible* item = nullptr;
        if (c.bGift) {
            auto made = game->objectsOf<CollectibleGift>(Peer::SERVER);
            ASSERT_EQ(made.size(), gifts + 1) << c.to;
            item = made.back();
        } else {
            auto made = game->objectsOf<CollectiblePowerup>(Peer::SERVER);
            ASSERT_EQ(made.size(), powerups + 1) << c.to;
            item = made.back();
        }
        // bGift decided which list the item came from, so it also decides which cast is valid.
        const V3 velocity =
            c.bGift ? static_cast<CollectibleGift*>(item)->velocity : static_cast<CollectiblePowerup*>(item)->velocity;
        // The difference is folded so that whole turns vanish: turning to pi expects a drift along
        // 2pi, which atan2 reports as about 0, and the two must count as equal.
        EXPECT_NEAR(std::remainder(std::atan2(velocity.y, velocity.x) - (c.to + pi), 2.0f * pi), 0.0f, 1e-3f) << c.to;
        game->frames(10);
        EXPECT_FALSE(item->bDead) << c.to;
        // Retires the item so that it plays no part in the next round.
        item->bDead = true;
    }
}

TEST_F(CollectibleGiftTest, GiftsWearTheirWeaponsColoursAndTheControllerMakesRealPickups)
{
    auto* gift = giftOf(8);
    onBoth<CollectibleGift>(gift, [&](CollectibleGift* copy) {
        EXPECT_EQ(static_cast<uint32_t>(copy->color), 0xFF0080FFu);
        EXPECT_EQ(static_cast<uint32_t>(copy->bow.color), 0xFF80C0FFu);
    });
    game->on(Peer::SERVER, [&] {
        CollectibleGift bad;
        bad.weaponType = 13;
        EXPECT_FATAL(bad.netPostReplicate(), "Unknown type.");
    });
    game->on(Peer::CLIENT, [&] {
        CollectibleGift bad;
        // The same call that is fatal on the server has to return on the client, with the gift
        // merely hidden.
        bad.weaponType = 40;
        bad.netPostReplicate();
        EXPECT_TRUE(bad.bHidden);
    });
    // The gift made at the top of this test is already on the client, so the new one is counted
    // relative to it; no power-up was made here before, so that count can be exact.
    const size_t before = game->objectsOf<CollectibleGift>(Peer::CLIENT).size();
    game->on(Peer::SERVER, [&] { gc(Peer::SERVER)->spawnGift(5, false); });
    game->frames(2);
    auto gifts = game->objectsOf<CollectibleGift>(Peer::CLIENT);
    ASSERT_EQ(gifts.size(), before + 1);
    EXPECT_EQ(gifts.back()->weaponType, 5);
    game->on(Peer::SERVER, [&] { gc(Peer::SERVER)->spawnPowerup(player(Peer::SERVER), false); });
    game->frames(2);
    auto powerups = game->objectsOf<CollectiblePowerup>(Peer::CLIENT);
    ASSERT_EQ(powerups.size(), 1u);
    EXPECT_EQ(powerups[0]->reservedPlayer.get(), player(Peer::CLIENT));
}
