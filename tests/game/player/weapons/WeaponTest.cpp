// Weapons: the held button's volley (start delay since the last shot, half heat for the first
// shot, one shot per interval), no shots while overheated or without a ship, and unknown types.
#include "game/player/weapons/Weapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/level/GameControllerView.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/ProfileManager.h"
#include "support/NetHarness.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class TestShip : public GameObject, public WeaponMount
{
public:
    TestShip() { state = Weapon::SHIP_ACTIVE; }
    bool isOverheated() const override { return bOverheated; }
    float getCoolant() const override { return coolant; }
    void setCoolant(float value) override { coolant = value; }
    bool bOverheated = false;
    float coolant = 100.0f;
};

class TestGun : public Weapon
{
public:
    TestGun()
    {
        fireInterval = 0.5 - 1e-6; // clear of the frames' rounding
        heatPerShot = 10.0f;
    }
    void local_fire(const V3&, float) override { shots.push_back(now); }
    void startFiring() override { ++starts; }
    void stopFiring() override { ++stops; }
    double now = 0.0;
    std::vector<double> shots;
    int starts = 0;
    int stops = 0;
};

struct Armed {
    Armed()
    {
        player.ship.set(&ship);
        gun.playerOwner.set(&player);
    }
    // Frames of 0.05 s from t to `until`, fire held as given.
    void run(double until, bool fire)
    {
        player.bFire = fire;
        for (; t < until - 1e-9; t += 0.05) {
            gun.now = t;
            gun.tick(t, 0.05);
        }
    }
    PlayerInfo player;
    TestShip ship;
    TestGun gun;
    double t = 0.0;
};

} // namespace

TEST(WeaponTest, TheFirstShotComesAfterTheStartDelayAtHalfHeat)
{
    Armed a;
    a.run(0.1, false);
    a.run(0.5, true); // pressed at 0.1: the first shot 0.15 s after the last one (at 0)
    ASSERT_EQ(a.gun.shots.size(), 1u);
    EXPECT_NEAR(a.gun.shots[0], 0.15, 1e-9);
    EXPECT_FLOAT_EQ(a.ship.coolant, 95.0f);
    EXPECT_EQ(a.gun.starts, 1);
    a.run(1.2, true);
    ASSERT_EQ(a.gun.shots.size(), 3u);
    EXPECT_NEAR(a.gun.shots[1], 0.65, 1e-9);
    EXPECT_NEAR(a.gun.shots[2], 1.15, 1e-9);
    EXPECT_FLOAT_EQ(a.ship.coolant, 75.0f);

    // Released: the volley ends at once; pressed again within 0.15 s of the last shot, the first
    // shot waits until 0.15 s have passed.
    a.run(1.25, false);
    EXPECT_EQ(a.gun.stops, 1);
    a.run(1.6, true);
    ASSERT_EQ(a.gun.shots.size(), 4u);
    EXPECT_NEAR(a.gun.shots[3], 1.3, 1e-9);
    EXPECT_FLOAT_EQ(a.ship.coolant, 70.0f);
}

TEST(WeaponTest, NoShotsWhileOverheatedInactiveOrWithoutAShip)
{
    Armed a;
    a.ship.bOverheated = true;
    a.run(1.0, true);
    EXPECT_TRUE(a.gun.shots.empty());
    a.ship.bOverheated = false;
    a.ship.state = 5;
    a.run(2.0, true);
    EXPECT_TRUE(a.gun.shots.empty());
    a.ship.state = Weapon::SHIP_ACTIVE;
    a.player.ship.set(nullptr); // the player is dead: no ship
    a.run(3.0, true);
    EXPECT_TRUE(a.gun.shots.empty());
    EXPECT_FLOAT_EQ(a.ship.coolant, 100.0f);
}

TEST(WeaponTest, OwnerAndPowerLevel)
{
    Armed a;
    EXPECT_EQ(a.gun.getPowerLevel(), -1);
    PlayerInfo other;
    a.gun.setPlayerOwner(&other);
    EXPECT_EQ(a.gun.playerOwner.get(), &other);
    EXPECT_EQ(a.gun.getPowerLevel(), 0);
    a.gun.netSetPowerLevel(4);
    EXPECT_EQ(a.gun.getPowerLevel(), 4);
    EXPECT_FATAL(Weapon::createByType(13), "Unknown weapon type.");
    EXPECT_FATAL(Weapon::createByType(-1), "Unknown weapon type.");
}

TEST(WeaponTest, ASoloGameRecordsEachSecondOfUseAndKeepsThePowerLevel)
{
    testsupport::NetTestEngine engine("weapon-solo");
    testsupport::TestGlobal game;
    RuntimeClassManager::getInstance()->sortClasses();
    MyServer server(NetRole::GAME_LOCAL, 1, nullptr, u"KZ5", 0.01, u"host");
    NetRoleBase::setCurrent(&server);
    {
        GameControllerView gc;
        gc.difficulty = 1;
        gc.wave = 12;
        ProfileData& profile = global->profiles.getCurrentProfile();
        const GameStatistics before = profile.waveStatistics[STATISTICS_WAVE_COUNT + 12];
        Armed a;
        a.gun.weaponType = 3;
        a.gun.setPowerLevel(5);
        EXPECT_EQ(profile.powerLevel, 5);
        a.gun.setPowerLevel(0); // level 0 is not kept
        EXPECT_EQ(profile.powerLevel, 5);
        a.gun.setPowerLevel(4);
        // Use is counted whether or not the weapon can shoot (here it has no ship to shoot from).
        a.player.ship.set(nullptr);
        a.run(2.5, true);
        const GameStatistics& after = profile.waveStatistics[STATISTICS_WAVE_COUNT + 12];
        EXPECT_EQ(after.weaponSeconds[3] - before.weaponSeconds[3], 2);
        EXPECT_EQ(after.playSeconds - before.playSeconds, 2);
        EXPECT_DOUBLE_EQ(after.powerLevelSum - before.powerLevelSum, 8.0);
        EXPECT_EQ(after.weaponSeconds[0], before.weaponSeconds[0]);
    }
    NetRoleBase::setCurrent(nullptr);
}
