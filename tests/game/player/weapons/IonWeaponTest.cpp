// The ion weapon's volleys: where each shot starts and how far it turns, by level.
#include "game/player/weapons/IonWeapon.h"

#include "tests/game/player/weapons/WeaponTestBed.h"

#include <gtest/gtest.h>

#include <numbers>

using weapontest::Launched;
using weapontest::Peer;
using weapontest::WeaponPeerTest;

namespace
{

constexpr float ION_PI = std::numbers::pi_v<float>;

// Sets the level on the server and runs a frame before firing, so the volley is built at the new
// level. The shots are cleared afterwards, which lets one gun fire several volleys in a test
// without earlier bullets mixing in.
std::vector<Launched> volleyAt(WeaponPeerTest& t, Weapon* gun, int32_t level, const V3& at, float h)
{
    t.game->on(Peer::SERVER, [&] { gun->netSetPowerLevel(level); });
    t.game->frame();
    std::vector<Launched> shots = t.fireOnce(gun, at, h);
    t.clearShots();
    return shots;
}

void expectSameVolley(const std::vector<Launched>& a, const std::vector<Launched>& b)
{
    // Equal sizes are asserted first because the loop indexes b by a's length; the assertion
    // leaves only this helper, so the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].className, b[i].className);
        EXPECT_FLOAT_EQ(a[i].at.x, b[i].at.x);
        EXPECT_FLOAT_EQ(a[i].at.y, b[i].at.y);
        EXPECT_FLOAT_EQ(a[i].angle, b[i].angle);
    }
}

} // namespace

TEST_F(WeaponPeerTest, IonLevelFiveOuterShotStartsTurnedWithTheHeading)
{
    freezeWorld();
    Weapon* gun = arm(IonWeapon::TYPE, 0);
    std::vector<Launched> turned = volleyAt(*this, gun, 5, V3(100.0f, 200.0f, 0.0f), 0.5f);
    ASSERT_EQ(turned.size(), 5u);
    // Centre, the inner pair minus side first, then the outer pair: (-10, 20) is the last.
    EXPECT_NEAR(turned[4].at.x, 81.636f, 1e-3f);
    // Both coordinates come from the offset (-10, 20) turned by 0.5: x = 100 - 10 cos 0.5 - 20 sin
    // 0.5 = 100 - 8.776 - 9.589, y = 200 - 10 sin 0.5 + 20 cos 0.5 = 200 - 4.794 + 17.552.
    EXPECT_NEAR(turned[4].at.y, 212.757f, 1e-3f);
    EXPECT_FLOAT_EQ(turned[4].angle, 0.5f + ION_PI / 16.0f);
    EXPECT_FLOAT_EQ(turned[3].angle, 0.5f - ION_PI / 16.0f);
    EXPECT_FLOAT_EQ(turned[1].angle, 0.5f - ION_PI / 32.0f);

    std::vector<Launched> straight = volleyAt(*this, gun, 5, V3(100.0f, 200.0f, 0.0f), 0.0f);
    ASSERT_EQ(straight.size(), 5u);
    EXPECT_FLOAT_EQ(straight[4].at.x, 90.0f);
    EXPECT_FLOAT_EQ(straight[4].at.y, 220.0f);
    for (const Launched& shot : straight)
        EXPECT_EQ(shot.className, "BulletIon");
}

TEST_F(WeaponPeerTest, IonLevelTwentyAddsTheWidestPairWhereTheOuterPairStarts)
{
    freezeWorld();
    Weapon* gun = arm(IonWeapon::TYPE, 0);
    const float h = 0.3f;
    std::vector<Launched> top = volleyAt(*this, gun, 20, V3(10.0f, 20.0f, 0.0f), h);
    ASSERT_EQ(top.size(), 7u);
    for (const Launched& shot : top)
        EXPECT_EQ(shot.className, "BulletIon1");
    // Shots 5 and 6 are the widest pair; they leave from the points of the outer pair, 3 and 4, so
    // only the angle tells them apart.
    EXPECT_FLOAT_EQ(top[5].at.x, top[3].at.x);
    EXPECT_FLOAT_EQ(top[5].at.y, top[3].at.y);
    EXPECT_FLOAT_EQ(top[6].at.x, top[4].at.x);
    EXPECT_FLOAT_EQ(top[6].at.y, top[4].at.y);
    EXPECT_FLOAT_EQ(top[5].angle, static_cast<float>(h - 0.29452431946992874));
    EXPECT_FLOAT_EQ(top[6].angle, static_cast<float>(h + 0.29452431946992874));

    expectSameVolley(volleyAt(*this, gun, 35, V3(10.0f, 20.0f, 0.0f), h), top);
    // C++ does not fix which of the two argument calls runs first; each sets its own level before
    // firing, so either order gives the same result.
    expectSameVolley(volleyAt(*this, gun, 10, V3(10.0f, 20.0f, 0.0f), h),
                     volleyAt(*this, gun, 19, V3(10.0f, 20.0f, 0.0f), h));
}

TEST_F(WeaponPeerTest, IonStrongerShotsTakeOverShotByShot)
{
    freezeWorld();
    Weapon* gun = arm(IonWeapon::TYPE, 0);
    // Per level, from 3 on: the classes in volley order (1 = BulletIon1).
    const struct {
        int32_t level;
        std::vector<int> strong;
    } rows[] = {
        {3, {0, 0, 0}},       {4, {1, 0, 0}},       {5, {0, 0, 0, 0, 0}}, {6, {1, 0, 0, 0, 0}},
        {7, {0, 1, 1, 0, 0}}, {8, {1, 1, 1, 0, 0}}, {9, {0, 1, 1, 1, 1}}, {10, {1, 1, 1, 1, 1}},
    };
    // Strength does not only grow: level 5 adds the outer pair and drops the centre back to the
    // weak class, and levels 7 and 9 strengthen a pair while the centre is weak again.
    for (const auto& row : rows) {
        std::vector<Launched> shots = volleyAt(*this, gun, row.level, V3(), 0.0f);
        ASSERT_EQ(shots.size(), row.strong.size()) << row.level;
        for (size_t i = 0; i < shots.size(); ++i)
            EXPECT_EQ(shots[i].className, row.strong[i] ? "BulletIon1" : "BulletIon") << row.level << " " << i;
    }
    // Level 1 has no centre shot, level 2 its pair flies straight.
    std::vector<Launched> one = volleyAt(*this, gun, 1, V3(), 0.0f);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_FLOAT_EQ(one[0].at.y, -7.0f);
    EXPECT_FLOAT_EQ(one[1].at.y, 7.0f);
    for (const Launched& shot : volleyAt(*this, gun, 2, V3(), 0.0f))
        EXPECT_FLOAT_EQ(shot.angle, 0.0f);
}

TEST(IonWeaponTest, FireSoundRisesWithTheLevel)
{
    const struct {
        int32_t level;
        float factor;
    } rows[] = {{-3, 0.75f}, {0, 0.75f}, {1, 0.8f}, {5, 1.0f}, {10, 1.25f}, {19, 1.25f}, {40, 1.25f}};
    // The level is held to 0 to 10 and each step adds 0.05 to 0.75: level 5 gives 0.75 + 0.25 =
    // 1.0, level 40 counts as 10 and gives 1.25.
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(1.0f + Weapon::soundPitchOffset(row.level), row.factor) << row.level;
}
