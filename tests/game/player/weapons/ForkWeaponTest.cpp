// The fork weapon's fan: places, classes and angles by level, and the four-volley rhythm that
// opens and closes the pairs.
#include "game/player/weapons/ForkWeapon.h"

#include "tests/game/player/weapons/WeaponTestBed.h"

#include <gtest/gtest.h>

#include <numbers>

using weapontest::Launched;
using weapontest::Peer;
using weapontest::WeaponPeerTest;

namespace
{
constexpr float PI = std::numbers::pi_v<float>;
}

using ForkWeaponTest = WeaponPeerTest;

TEST_F(ForkWeaponTest, ForkFansByLevelAtTheWidestStepOfTheRhythm)
{
    freezeWorld();
    mountShip();
    Weapon* gun = arm(ForkWeapon::TYPE, 0);
    const std::string f = "BulletFork", f1 = "BulletFork1";
    // Counter 2 (t = +1): every pair at twice its base angle; heading 0 from the origin.
    struct Row {
        int32_t level;
        std::vector<std::string> classes;
        std::vector<std::pair<float, float>> offsets;
        std::vector<double> angles;
    };
    // Centre first, then the pairs from the inside out, negative side before positive. Each
    // further pair sits 5 further back and 10 further out. The offsets, classes and angles of a
    // row share one index.
    const std::vector<std::pair<float, float>> three = {{0, 0}, {-5, -10}, {-5, 10}, {-10, -20}, {-10, 20}};
    // At this step pair k stands at k * pi/16, twice its base of k * pi/32.
    const std::vector<double> threeAngles = {0, -PI / 16, PI / 16, -PI / 8, PI / 8};
    std::vector<std::pair<float, float>> four = three;
    // Adds the third pair, which makes seven shots.
    four.insert(four.end(), {{-15, -30}, {-15, 30}});
    std::vector<double> fourAngles = threeAngles;
    fourAngles.insert(fourAngles.end(), {-3 * PI / 16, 3 * PI / 16});
    // From level 5 to 10 the five places stay and BulletFork1 takes them over: the centre at 6,
    // the inner pair at 7, both of these at 8, both pairs without the centre at 9, all five at 10.
    // Level 1 has a pair but no centre, and levels 1 and 2 open half as wide as level 3.
    const Row rows[] = {
        {-1, {}, {}, {}},
        {0, {f}, {{0, 0}}, {PI / 64}},
        {1, {f, f}, {{0, -7}, {0, 7}}, {-PI / 32, PI / 32}},
        {2, {f, f, f}, {{0, 0}, {-5, -10}, {-5, 10}}, {0, -PI / 32, PI / 32}},
        {3, {f, f, f}, {{0, 0}, {-5, -10}, {-5, 10}}, {0, -PI / 16, PI / 16}},
        {4, {f1, f, f}, {{0, 0}, {-5, -10}, {-5, 10}}, {0, -PI / 16, PI / 16}},
        {5, {f, f, f, f, f}, three, threeAngles},
        {6, {f1, f, f, f, f}, three, threeAngles},
        {7, {f, f1, f1, f, f}, three, threeAngles},
        {8, {f1, f1, f1, f, f}, three, threeAngles},
        {9, {f, f1, f1, f1, f1}, three, threeAngles},
        {10, {f1, f1, f1, f1, f1}, three, threeAngles},
        {19, {f1, f1, f1, f1, f1}, three, threeAngles},
        {20, {f1, f1, f1, f1, f1, f, f}, four, fourAngles},
        {25, {f1, f1, f1, f1, f1, f, f}, four, fourAngles},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        // The counter is put back for every row, because each volley moves it to 3 and so to
        // another step of the rhythm.
        setLevelAndCounter(gun, row.level, 2);
        std::vector<Launched> shots = fireVolleyWithoutDraws(gun);
        expectShots(shots, row.classes, row.offsets);
        ASSERT_EQ(shots.size(), row.classes.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            EXPECT_NEAR(shots[i].angle, row.angles[i], 1e-6);
        }
        // Recoil and counter are expected for level -1 as well, where the volley holds no shots.
        ASSERT_EQ(ship.recoils.size(), 1u);
        EXPECT_EQ(ship.recoils[0], std::make_pair(-16.0f, 4.0f));
        EXPECT_EQ(gun->shotCounter, 3);
        EXPECT_DOUBLE_EQ(gun->fireInterval, 0.3);
        clearShots();
    }
}

TEST_F(ForkWeaponTest, ForkRhythmSweepsTheSingleShotAndBreathesThePairs)
{
    freezeWorld();
    Weapon* gun = arm(ForkWeapon::TYPE, 0);
    const float h = 0.4f;
    // Level 0: from the fire point itself, h - pi/64, h, h + pi/64, h.
    for (float step : {-1.0f, 0.0f, 1.0f, 0.0f}) {
        std::vector<Launched> shots = fireOnce(gun, V3(30.0f, 40.0f, 0.0f), h);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_FLOAT_EQ(shots[0].at.x, 30.0f);
        EXPECT_FLOAT_EQ(shots[0].at.y, 40.0f);
        EXPECT_FLOAT_EQ(shots[0].angle, h + step * PI / 64);
        clearShots();
    }
    // Level 20: the pairs fly parallel at n mod 4 = 0 and at their base angle at 1.
    game->on(Peer::SERVER, [&] { gun->netSetPowerLevel(20); });
    game->frame();
    // At the first step the pairs' angle is zero times their base, so the whole fan points along
    // the heading.
    for (const Launched& shot : fireOnce(gun, V3(), h))
        EXPECT_FLOAT_EQ(shot.angle, h);
    clearShots();
    // The second step shows the bases themselves, half of the widest angles: pi/32 for the inner
    // pair, pi/16 for the next and 3 * pi/32 for the outermost. The odd indices 1 and 5 are the
    // negative sides, 4 is a positive one.
    std::vector<Launched> open = fireOnce(gun, V3(), h);
    ASSERT_EQ(open.size(), 7u);
    EXPECT_FLOAT_EQ(open[0].angle, h);
    EXPECT_FLOAT_EQ(open[1].angle, h - PI / 32);
    EXPECT_FLOAT_EQ(open[4].angle, h + PI / 16);
    EXPECT_FLOAT_EQ(open[5].angle, static_cast<float>(h - 3 * std::numbers::pi / 32));
}
