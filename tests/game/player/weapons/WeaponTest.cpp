// Weapons: the held button's volley (start delay since the last shot, half heat for the first
// shot, one shot per interval), no shots while overheated or without a ship, and unknown types.
#include "game/player/weapons/Weapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/level/GameControllerView.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/player/weapons/CornWeapon.h"
#include "game/player/weapons/ForkWeapon.h"
#include "game/player/weapons/GatlingWeapon.h"
#include "game/player/weapons/HypergunWeapon.h"
#include "game/player/weapons/IonWeapon.h"
#include "game/player/weapons/NeutronWeapon.h"
#include "game/player/weapons/RailgunWeapon.h"
#include "game/player/weapons/SwarmWeapon.h"
#include "game/session/ProfileManager.h"
#include "support/NetHarness.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"
#include "tests/game/player/weapons/WeaponTestBed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <vector>

namespace
{

// Plays both parts a weapon needs of a ship: the GameObject whose state must be SHIP_ACTIVE, and
// the WeaponMount that holds the coolant. It starts active with 100 coolant, so a test changes
// just the one thing it is about.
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

// Replaces the volley by a record, so the tests see the timing kept by Weapon's own tick: shots
// holds the time of each shot, events the order of starts (s) and shots (f).
class TestGun : public Weapon
{
public:
    TestGun()
    {
        fireInterval = 0.5 - 1e-6; // clear of the frames' rounding
        heatPerShot = 10.0f;
    }
    void local_fire(const V3&, float) override
    {
        shots.push_back(now);
        events += 'f';
    }
    void startFiring() override
    {
        ++starts;
        events += 's';
    }
    void stopFiring() override { ++stops; }
    double now = 0.0;
    std::vector<double> shots;
    int starts = 0;
    int stops = 0;
    std::string events;
};

// The weapon finds its ship through its owner: gun to player, player to ship. Both links are set
// in the constructor body, once all members exist. The clock t is kept between calls of run, so
// one test is a single timeline.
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
        // The margin keeps a rounded t from running an extra frame at until itself: a run to 0.1
        // ticks at 0 and 0.05 only.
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
    // Half of the 10 heat per shot: 100 - 5 = 95.
    EXPECT_FLOAT_EQ(a.ship.coolant, 95.0f);
    EXPECT_EQ(a.gun.starts, 1);
    EXPECT_EQ(a.gun.events, "sf"); // a beam's emitters are on before the burst's first shot
    a.run(1.2, true);
    ASSERT_EQ(a.gun.shots.size(), 3u);
    EXPECT_NEAR(a.gun.shots[1], 0.65, 1e-9);
    EXPECT_NEAR(a.gun.shots[2], 1.15, 1e-9);
    // Two more shots at full heat: 95 - 10 - 10 = 75.
    EXPECT_FLOAT_EQ(a.ship.coolant, 75.0f);

    // Released: the volley ends at once; pressed again within 0.15 s of the last shot, the first
    // shot waits until 0.15 s have passed.
    a.run(1.25, false);
    EXPECT_EQ(a.gun.stops, 1);
    // Pressed at 1.25, 0.1 s after the shot at 1.15: the shot waits for 1.15 + 0.15 = 1.3 and, as
    // the first of a new burst, again costs 5.
    a.run(1.6, true);
    ASSERT_EQ(a.gun.shots.size(), 4u);
    EXPECT_NEAR(a.gun.shots[3], 1.3, 1e-9);
    EXPECT_FLOAT_EQ(a.ship.coolant, 70.0f);
}

// One timeline passes through three blocks on shooting, and shots is not cleared between them, so
// each check covers the earlier stretches too. The coolant at the end shows that a held button
// without a shot costs no heat.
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

// The Armed constructor sets playerOwner directly, which leaves the level at -1; setPlayerOwner
// also brings it to 0. Here netSetPowerLevel takes effect at once, without a frame being run.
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
    // Types run from 0 to 12, so 13 and -1 are the nearest values outside.
    EXPECT_FATAL(Weapon::createByType(13), "Unknown weapon type.");
    EXPECT_FATAL(Weapon::createByType(-1), "Unknown weapon type.");
}

TEST(WeaponTest, ASoloGameRecordsEachSecondOfUseAndKeepsThePowerLevel)
{
    testsupport::NetTestEngine engine("weapon-solo");
    testsupport::TestGlobal game;
    RuntimeClassManager::getInstance()->sortClasses();
    MyServer server(NetRole::GAME_LOCAL, 1, nullptr, u"KZ5", 0.01, u"host");
    // The role stays current until the objects of the inner block are gone, and is set back to
    // null before the server itself goes out of scope.
    NetRoleBase::setCurrent(&server);
    {
        GameControllerView gc;
        gc.difficulty = 1;
        gc.wave = 12;
        ProfileData& profile = global->profiles.getCurrentProfile();
        // A copy, since the profile may hold counts already and the checks compare differences;
        // after, further down, is a reference. The index is the row of wave 12 at difficulty 1,
        // one block of STATISTICS_WAVE_COUNT rows in.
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
        // Two full seconds at level 4 add 4 each; the last half second of the 2.5 s is not
        // counted.
        EXPECT_DOUBLE_EQ(after.powerLevelSum - before.powerLevelSum, 8.0);
        EXPECT_EQ(after.weaponSeconds[0], before.weaponSeconds[0]);
    }
    NetRoleBase::setCurrent(nullptr);
}

TEST(WeaponTest, CreatesEachBuiltTypeAndNamesTheClassOfOneNotBuilt)
{
    testsupport::NetTestEngine engine("weapon-types");
    RuntimeClassManager::getInstance()->sortClasses();
    const struct {
        int32_t type;
        const char* className;
        double interval;
        float heat;
    } built[] = {
        {0, "IonWeapon", 0.25, 0.125f},     {1, "NeutronWeapon", 0.35, 0.15f},
        {10, "HypergunWeapon", 1.0, 0.0f}, // rhythm and heat come with the power level
        {3, "GatlingWeapon", 0.095, 0.05f}, {6, "ForkWeapon", 0.3, 0.125f},
        {7, "RailgunWeapon", 1.0, 0.0f},    {12, "CornWeapon", 1.0, 0.0f},
    };
    for (const auto& row : built) {
        SCOPED_TRACE(row.className);
        std::unique_ptr<Weapon> weapon(Weapon::createByType(row.type));
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(N(weapon->getClass()->name), row.className);
        EXPECT_EQ(weapon->weaponType, row.type);
        EXPECT_DOUBLE_EQ(weapon->fireInterval, row.interval);
        EXPECT_FLOAT_EQ(weapon->heatPerShot, row.heat);
        EXPECT_DOUBLE_EQ(weapon->startDelay, 0.15);
        // The ion and neutron weapons, 0 and 1, are the two in the table that keep no volley
        // counter.
        EXPECT_EQ(weapon->bHasShotCounter,
                  row.type == 10 || row.type == 3 || row.type == 6 || row.type == 7 || row.type == 12);
    }
    // Every one of the thirteen types is in the program, under the name its type gives.
    for (int32_t type = 0; type < Weapon::TYPE_COUNT; ++type) {
        std::unique_ptr<Weapon> weapon(Weapon::createByType(type));
        ASSERT_NE(weapon, nullptr) << type;
        EXPECT_EQ(N(weapon->getClass()->name), N(Weapon::className(type))) << type;
    }
    EXPECT_FATAL(Weapon::createByType(13), "Unknown weapon type.");
    EXPECT_FATAL(Weapon::createByType(-1), "Unknown weapon type.");
}

TEST(WeaponTest, StateCarriesThePlainLevelAndTheVolleyCounter)
{
    testsupport::NetTestEngine engine("weapon-state");
    HypergunWeapon sent;
    sent.setPowerLevel(12);
    sent.shotCounter = 37;
    // The same netSerializeState writes into a packet made with a capacity and reads from one made
    // over existing bytes, so both directions keep one field order.
    Packet packet(PACKET_NETWORK, 256);
    sent.netSerializeState(packet);
    Packet reader(PACKET_NETWORK, packet.data(), packet.getLength());
    HypergunWeapon joined;
    joined.netSerializeState(reader);
    ASSERT_FALSE(reader.hasReadError());
    EXPECT_EQ(reader.getLength(), packet.getLength());
    EXPECT_EQ(joined.getPowerLevel(), 12);
    EXPECT_EQ(joined.shotCounter, 37);
    EXPECT_NEAR(joined.heatPerShot, 0.075f, 1e-4f); // a 16-bit float

    // Without a counter the state ends with the heat.
    IonWeapon ion;
    Packet plain(PACKET_NETWORK, 256);
    // Set on purpose though the ion weapon does not send it: the copy staying at 0 shows that the
    // value was left out.
    ion.shotCounter = 37;
    ion.netSerializeState(plain);
    Packet shorter(PACKET_NETWORK, plain.data(), plain.getLength());
    IonWeapon copy;
    copy.netSerializeState(shorter);
    EXPECT_EQ(copy.shotCounter, 0);
    EXPECT_LT(plain.getLength(), packet.getLength());
}

using weapontest::Launched;
using weapontest::Peer;
using weapontest::WeaponPeerTest;

TEST_F(WeaponPeerTest, PowerLevelsTravelAsPlainSignedVariableLengthIntegers)
{
    Weapon* weapon = arm(HypergunWeapon::TYPE, 0);
    // Arming may have sent calls of its own; clearing them lets each row expect exactly one.
    game->clearSentCalls();
    const struct {
        int32_t level;
        std::string bytes;
    } rows[] = {{20, "\x14"}, {-1, "\x41"}, {64, std::string("\x80\x01", 2)}, {0, std::string("\x00", 1)}};
    // The bytes of level 0 are given with a length, because a C string would end at the zero and
    // compare as empty. Level 64 takes two bytes where 20 takes one.
    for (const auto& row : rows) {
        game->on(Peer::SERVER, [&] { weapon->netSetPowerLevel(row.level); });
        game->frame();
        auto calls = game->sentCalls(Peer::SERVER, "RPCWeaponSetPowerLevel");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].arguments, row.bytes) << row.level;
        EXPECT_EQ(game->copyOn(Peer::CLIENT, weapon)->getPowerLevel(), row.level);
        game->clearSentCalls();
    }
}

TEST_F(WeaponPeerTest, EveryVolleyIsBuiltAlikeOnBothPeersAtEveryLevel)
{
    freezeWorld();
    // Neither the position nor the heading is a 16-bit float: the client builds from the rounded values.
    const V3 at(100.3f, 200.7f, 7.0f);
    const float heading = 0.51f;
    const struct {
        int32_t type;
        int32_t counts[12]; // levels 0 to 9, 10 to 19, 20 and above
    } weapons[] = {
        {HypergunWeapon::TYPE, {1, 2, 3, 3, 4, 4, 5, 6, 6, 7, 7, 7}},
        {IonWeapon::TYPE, {1, 2, 3, 3, 3, 5, 5, 5, 5, 5, 5, 7}},
        {NeutronWeapon::TYPE, {1, 1, 2, 3, 3, 3, 3, 3, 5, 5, 5, 5}},
    };
    for (const auto& row : weapons) {
        Weapon* weapon = arm(row.type, 0);
        for (int32_t level = 0; level <= 25; ++level) {
            SCOPED_TRACE(testing::Message() << "type " << row.type << " level " << level);
            game->on(Peer::SERVER, [&] { weapon->netSetPowerLevel(level); });
            game->frame();
            // The id is read before firing, and both peers give a shot the same id, so the
            // client's shots of this volley can be picked by it.
            const int32_t firstId = game->server->nextObjectUID;
            const std::vector<Launched> server = fireOnce(weapon, at, heading, Peer::SERVER);
            const std::vector<Launched> client = shotsFrom(Peer::CLIENT, firstId);
            // Levels from 10 to 19 share entry 10 and those from 20 up share entry 11: ion level
            // 14 expects 5 shots, level 25 expects 7.
            EXPECT_EQ(static_cast<int32_t>(server.size()), row.counts[level < 10 ? level : level < 20 ? 10 : 11]);
            ASSERT_EQ(server.size(), client.size());
            for (size_t i = 0; i < server.size(); ++i) {
                EXPECT_EQ(server[i].id, client[i].id);
                EXPECT_EQ(server[i].className, client[i].className);
                // Near 200 neighbouring 16-bit floats lie 0.125 apart, so rounding to the nearest
                // shifts the client's start by up to 0.0625, within the 0.1 allowed.
                EXPECT_NEAR(server[i].at.x, client[i].at.x, 0.1f);
                EXPECT_NEAR(server[i].at.y, client[i].at.y, 0.1f);
                // The fire position has z = 7, but the shots lie in the plane z = 0 on both peers.
                EXPECT_EQ(server[i].at.z, 0.0f);
                EXPECT_EQ(client[i].at.z, 0.0f);
                EXPECT_NEAR(server[i].angle, client[i].angle, 0.001f);
            }
            game->expectSameObjects();
            game->expectSameRandom();
            EXPECT_EQ(weapon->shotCounter, game->copyOn(Peer::CLIENT, weapon)->shotCounter);
            clearShots();
        }
    }
}

TEST_F(WeaponPeerTest, ANegativeLevelFiresNothingButStillRecoils)
{
    freezeWorld();
    mountShip();
    Weapon* weapon = arm(IonWeapon::TYPE, 0);
    game->on(Peer::SERVER, [&] { weapon->netSetPowerLevel(-1); });
    game->frame();
    EXPECT_TRUE(fireOnce(weapon, V3(0.0f, 0.0f, 0.0f), 0.0f).empty());
    // A level that yields no shots does not stop the rest of the volley: the mount is still pushed
    // once.
    ASSERT_EQ(ship.recoils.size(), 1u);
    EXPECT_EQ(ship.recoils[0], std::make_pair(-16.0f, 4.0f));
    game->expectSameObjects();
}

TEST_F(WeaponPeerTest, CountingAndScatteringWeaponsAgreeOnBothPeersAfterEveryVolley)
{
    freezeWorld();
    mountShip();
    const V3 at(-120.6f, 33.3f, 0.0f);
    const float heading = 2.3f;
    const struct {
        int32_t type;
        // How many random numbers a volley must take at a level. The count matters because the
        // peers keep their generators in step: one draw more on either side would change
        // everything drawn after it.
        int32_t (*draws)(int32_t level);
    } weapons[] = {
        {GatlingWeapon::TYPE, [](int32_t) { return 0; }},
        {ForkWeapon::TYPE, [](int32_t) { return 0; }},
        {RailgunWeapon::TYPE, [](int32_t) { return 0; }},
        {CornWeapon::TYPE, [](int32_t level) { return 3 * CornWeapon::cornCount(level); }},
        {SwarmWeapon::TYPE, [](int32_t level) { return level < 0 ? 0 : 12; }},
    };
    for (const auto& row : weapons) {
        Weapon* weapon = arm(row.type, 0);
        for (int32_t level = -1; level <= 25; ++level) {
            game->on(Peer::SERVER, [&] { weapon->netSetPowerLevel(level); });
            game->frame();
            // Two volleys: the alternating patterns show both of their sides.
            for (int32_t volley = 0; volley < 2; ++volley) {
                SCOPED_TRACE(testing::Message() << "type " << row.type << " level " << level << " volley " << volley);
                const int32_t firstId = game->server->nextObjectUID;
                const NetRandom before = game->server->netRandom;
                // The mount's recoils pile up over the whole test, so the check below asks for one
                // more than before, not for one.
                const size_t recoils = ship.recoils.size();
                const std::vector<Launched> server = fireOnce(weapon, at, heading, Peer::SERVER);
                const std::vector<Launched> client = shotsFrom(Peer::CLIENT, firstId);
                EXPECT_EQ(drawsSince(before), row.draws(level));
                EXPECT_EQ(ship.recoils.size(), recoils + 1);
                EXPECT_TRUE(level >= 0 || server.empty());
                ASSERT_EQ(server.size(), client.size());
                for (size_t i = 0; i < server.size(); ++i) {
                    EXPECT_EQ(server[i].id, client[i].id);
                    EXPECT_EQ(server[i].className, client[i].className);
                    EXPECT_NEAR(server[i].at.x, client[i].at.x, 0.1f);
                    EXPECT_NEAR(server[i].at.y, client[i].at.y, 0.1f);
                    // Wider than for the heading 0.51 above: near 2.3 neighbouring 16-bit floats
                    // lie about 0.002 apart, so rounding alone is off by up to 0.001.
                    EXPECT_NEAR(server[i].angle, client[i].angle, 0.002f);
                }
                game->expectSameObjects();
                game->expectSameRandom();
                // The counter picks the side of the alternating patterns, so peers that disagree
                // here would build the next volley differently.
                EXPECT_EQ(weapon->shotCounter, game->copyOn(Peer::CLIENT, weapon)->shotCounter);
                clearShots();
            }
        }
    }
}
