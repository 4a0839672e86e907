// The hypergun: its rhythm and heat by level on the server's fire cycle, the start shot's place,
// and the side pairs' wobble from volley to volley.
#include "game/player/weapons/HypergunWeapon.h"

#include "game/projectiles/BulletStreaks.h"
#include "tests/game/player/weapons/WeaponTestBed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using weapontest::Launched;
using weapontest::Peer;
using weapontest::WeaponPeerTest;

TEST(HypergunWeaponTest, IntervalAndHeatByLevel)
{
    // Up to level 10 the interval drops by 0.005 s and the heat by 0.002 a level: level 5 gives
    // 0.195 - 0.025 = 0.17 and 0.095 - 0.01 = 0.085. From 10 to 19 both hold, level 20 drops them
    // once more, and -1 counts as 0.
    const struct {
        int32_t level;
        double interval;
        float heat;
    } rows[] = {
        {-1, 0.195, 0.095f}, {0, 0.195, 0.095f}, {5, 0.17, 0.085f},  {10, 0.145, 0.075f},
        {19, 0.145, 0.075f}, {20, 0.095, 0.06f}, {35, 0.095, 0.06f},
    };
    for (const auto& row : rows) {
        HypergunWeapon gun;
        gun.setPowerLevel(row.level);
        EXPECT_NEAR(gun.fireInterval, row.interval, 1e-6) << row.level;
        EXPECT_NEAR(gun.heatPerShot, row.heat, 1e-6f) << row.level;
        // Unlike the interval, the start delay is the same at all levels tested.
        EXPECT_DOUBLE_EQ(gun.startDelay, 0.15);
    }
}

TEST(HypergunWeaponTest, WobbleBreathesOverThirtyTwoVolleys)
{
    // The first argument is the shot counter; the second sets the pace. The values fit a sine of
    // height 0.05 that takes 64 / n volleys for one swing: 8 volleys at n = 8, with its peak at 2
    // and its trough at 6, and 32 volleys at n = 2, with its peak at 8.
    EXPECT_FLOAT_EQ(HypergunWeapon::wobble(2, 8), 0.05f);
    EXPECT_FLOAT_EQ(HypergunWeapon::wobble(6, 8), -0.05f);
    EXPECT_FLOAT_EQ(HypergunWeapon::wobble(4, 4), 0.05f);
    EXPECT_FLOAT_EQ(HypergunWeapon::wobble(8, 2), 0.05f);
    for (int32_t counter : {0, 16, 32, 48})
        for (int32_t n : {2, 4, 8})
            EXPECT_NEAR(HypergunWeapon::wobble(counter, n), 0.0f, 1e-6f) << counter << " " << n;
    // 32 volleys later the value is the same.
    EXPECT_FLOAT_EQ(HypergunWeapon::wobble(34, 8), HypergunWeapon::wobble(2, 8));
}

// The server's fire cycle held for `frames` frames of 1/60 s from t = 1: the frame numbers of
// the volleys and the coolant after each.
struct Rhythm {
    std::vector<int> volleys;
    std::vector<float> coolant;
};

// Finds the volleys from outside the weapon: it notes the length of the server's list of sent
// calls, ticks the gun once, and looks for RPCWeaponFire among the calls added since. It takes the
// fixture as a parameter because it is not a member of it.
static Rhythm holdFire(WeaponPeerTest& t, Weapon* gun, int frames)
{
    Rhythm r;
    // A reference, not a copy, so the list is seen to grow while the loop runs.
    const auto& sent = t.game->server->sent;
    for (int i = 0; i < frames; ++i) {
        const size_t before = sent.size();
        t.game->on(Peer::SERVER, [&] {
            t.game->player(Peer::SERVER)->bFire = true;
            gun->tick(1.0 + i * testsupport::PeerGame::FRAME, testsupport::PeerGame::FRAME);
        });
        for (size_t c = before; c < sent.size(); ++c) {
            if (sent[c].className != "RPCWeaponFire") continue;
            r.volleys.push_back(i);
            // Read straight after the tick and before the frame runs, so it is the coolant that
            // this volley left.
            r.coolant.push_back(t.ship.coolant);
        }
        t.game->frame();
    }
    return r;
}

TEST_F(WeaponPeerTest, LevelZeroFiresOneStrongShotFromTheNoseEveryTwelveFrames)
{
    freezeWorld();
    mountShip();
    ship.position = V3(100.0f, 200.0f, 0.0f);
    ship.travelAngle = 0.0f;
    Weapon* gun = arm(HypergunWeapon::TYPE, 0);
    // The id the server will give out next. Objects made from here on have this id or a higher
    // one, which lets shotsFrom() tell the shots from what already exists.
    const int32_t firstId = game->server->nextObjectUID;
    const Rhythm r = holdFire(*this, gun, 40);
    // 0.195 s is reached on the 12th frame of 1/60 s; what is left over is dropped.
    EXPECT_EQ(r.volleys, (std::vector<int>{0, 12, 24, 36}));
    ASSERT_EQ(r.coolant.size(), 4u);
    // The first volley costs half its heat, 0.0475 instead of 0.095; the second costs the full
    // amount.
    EXPECT_FLOAT_EQ(r.coolant[0], 1.0f - 0.0475f);
    EXPECT_FLOAT_EQ(r.coolant[1], 1.0f - 0.0475f - 0.095f);
    EXPECT_EQ(ship.recoils.size(), 4u);
    EXPECT_EQ(ship.recoils[0], std::make_pair(-8.0f, 4.0f));
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        const std::vector<Launched> shots = shotsFrom(peer, firstId);
        ASSERT_EQ(shots.size(), 4u);
        for (const Launched& shot : shots) {
            EXPECT_EQ(shot.className, "BulletHyperGun1");
            // The shots start 15 ahead of the ship, 100 + 15, and level with it, because the
            // heading is 0.
            EXPECT_FLOAT_EQ(shot.at.x, 115.0f);
            EXPECT_FLOAT_EQ(shot.at.y, 200.0f);
            EXPECT_FLOAT_EQ(shot.angle, 0.0f);
        }
    }
    // Every volley flashes at the muzzle on the drawing peer only.
    EXPECT_EQ(game->controller(Peer::SERVER)->playerFlashLayer->getFirstChild(), nullptr);
    EXPECT_NE(game->controller(Peer::CLIENT)->playerFlashLayer->getFirstChild(), nullptr);
}

TEST_F(WeaponPeerTest, FromLevelTwentyOnlyTheRhythmQuickens)
{
    freezeWorld();
    mountShip();
    Weapon* gun = arm(HypergunWeapon::TYPE, 20);
    const Rhythm r = holdFire(*this, gun, 20);
    // 0.095 s is passed on the 6th frame: five frames make 0.083 s, six make 0.1 s.
    EXPECT_EQ(r.volleys, (std::vector<int>{0, 6, 12, 18}));
    ASSERT_GE(r.coolant.size(), 2u);
    EXPECT_FLOAT_EQ(r.coolant[0], 1.0f - 0.03f);
    EXPECT_FLOAT_EQ(r.coolant[1], 1.0f - 0.03f - 0.06f);

    // Levels 10 and 20 fire the same seven shots (at the same volley count).
    clearShots();
    // Sets the counter on both peers' copies, so that they wobble alike. Counter 0 would hide a
    // difference between the levels, since the wobble is 0 there whatever the pace.
    auto restartCount = [&] { gun->shotCounter = game->copyOn(Peer::CLIENT, gun)->shotCounter = 3; };
    restartCount();
    std::vector<Launched> top = fireOnce(gun, V3(), 0.0f);
    clearShots();
    game->on(Peer::SERVER, [&] { gun->netSetPowerLevel(10); });
    game->frame();
    // Needed a second time: the volley at level 20 has moved the counter on, and the angles
    // compare only at the same count.
    restartCount();
    std::vector<Launched> ten = fireOnce(gun, V3(), 0.0f);
    ASSERT_EQ(top.size(), 7u);
    ASSERT_EQ(ten.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(top[i].className, ten[i].className);
        EXPECT_FLOAT_EQ(top[i].at.x, ten[i].at.x);
        EXPECT_FLOAT_EQ(top[i].at.y, ten[i].at.y);
        EXPECT_FLOAT_EQ(top[i].angle, ten[i].angle);
    }
}

TEST_F(WeaponPeerTest, TheInnerPairSpreadsAtTheThirdVolleyAndClosesAtTheSeventh)
{
    freezeWorld();
    Weapon* gun = arm(HypergunWeapon::TYPE, 1);
    const float h = 0.5f;
    std::vector<std::vector<Launched>> volleys;
    for (int i = 0; i < 7; ++i) {
        // Volley i is fired at counter i, which the check after the loop confirms by the total of
        // 7. The angles below can therefore be read as wobble values.
        volleys.push_back(fireOnce(gun, V3(0.0f, 0.0f, 0.0f), h));
        clearShots();
    }
    EXPECT_EQ(gun->shotCounter, 7);
    // Level 1: two weak shots from (10, +10) then (10, -10), no centre shot.
    for (const auto& v : volleys) {
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0].className, "BulletHyperGun0");
        // The offset (10, 10) turned by the heading; the second shot differs only in the sign of
        // its sideways part.
        EXPECT_NEAR(v[0].at.x, 10.0f * std::cos(h) - 10.0f * std::sin(h), 1e-4f);
        EXPECT_NEAR(v[0].at.y, 10.0f * std::sin(h) + 10.0f * std::cos(h), 1e-4f);
        EXPECT_NEAR(v[1].at.y, 10.0f * std::sin(h) - 10.0f * std::cos(h), 1e-4f);
    }
    // At counter 0 the wobble is 0 and the pair flies parallel. At counter 2 it is wobble(2, 8) =
    // 0.05, added for the shot on the positive side and taken from the other, so they spread; at 6
    // it is -0.05 and they close in.
    EXPECT_FLOAT_EQ(volleys[0][0].angle, h);
    EXPECT_FLOAT_EQ(volleys[2][0].angle, h + 0.05f);
    EXPECT_FLOAT_EQ(volleys[2][1].angle, h - 0.05f);
    EXPECT_FLOAT_EQ(volleys[6][0].angle, h - 0.05f);
    EXPECT_FLOAT_EQ(volleys[6][1].angle, h + 0.05f);
}
