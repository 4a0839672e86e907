// The gatling's volleys: barrels by level, sides swapping every volley, stronger shots taking over
// barrel by barrel, and a rhythm that the level leaves alone.
#include "game/player/weapons/GatlingWeapon.h"

#include "tests/game/player/weapons/WeaponTestBed.h"

#include <gtest/gtest.h>

using weapontest::Launched;
using weapontest::Peer;
using weapontest::WeaponPeerTest;

using GatlingWeaponTest = WeaponPeerTest;

TEST_F(GatlingWeaponTest, GatlingVolleysByLevelOnTheFirstVolley)
{
    freezeWorld();
    mountShip();
    Weapon* gun = arm(GatlingWeapon::TYPE, 0);
    const std::string g = "BulletGatling", g1 = "BulletGatling1", g2 = "BulletGatling2";
    // Counter 0 (s = -1, t = -1): front pair 8 out, rear pair 16 out, centre across +2.
    const std::vector<std::pair<float, float>> four = {{10, 8}, {10, -8}, {-15, 16}, {-15, -16}};
    // Stronger shots take over from the front of the list: one more barrel a level from 4 to 7,
    // then again at 8 and 9, while 10 turns the last two at once. The centre barrel is listed
    // first at level 2 but last from level 20, and it is still there at 33.
    const struct {
        int32_t level;
        std::vector<std::string> classes;
        std::vector<std::pair<float, float>> offsets;
    } rows[] = {
        {-1, {}, {}},
        {0, {g}, {{10, 10}}},
        {1, {g, g}, {{10, 8}, {10, -8}}},
        {2, {g, g, g}, {{10, 2}, {10, 8}, {10, -8}}},
        {3, {g, g, g, g}, four},
        {4, {g1, g, g, g}, four},
        {5, {g1, g1, g, g}, four},
        {6, {g1, g1, g1, g}, four},
        {7, {g1, g1, g1, g1}, four},
        {8, {g2, g1, g1, g1}, four},
        {9, {g2, g2, g1, g1}, four},
        {10, {g2, g2, g2, g2}, four},
        {19, {g2, g2, g2, g2}, four},
        {20, {g2, g2, g2, g2, g2}, {{10, 8}, {10, -8}, {-15, 16}, {-15, -16}, {10, 2}}},
        {33, {g2, g2, g2, g2, g2}, {{10, 8}, {10, -8}, {-15, 16}, {-15, -16}, {10, 2}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        // Every volley swaps the sides, so the counter goes back to 0 for each row; otherwise the
        // offsets above would fit only every fourth volley.
        setLevelAndCounter(gun, row.level, 0);
        std::vector<Launched> shots = fireVolleyWithoutDraws(gun);
        expectShots(shots, row.classes, row.offsets);
        ASSERT_EQ(shots.size(), row.classes.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            // All barrels fire parallel to the heading; only their places differ.
            EXPECT_FLOAT_EQ(shots[i].angle, 0.0f);
        }
        // Level -1 passes through here too: a volley without shots still recoils once and counts.
        ASSERT_EQ(ship.recoils.size(), 1u);
        EXPECT_EQ(ship.recoils[0], std::make_pair(-8.0f, 4.0f));
        EXPECT_EQ(gun->shotCounter, 1);
        EXPECT_DOUBLE_EQ(gun->fireInterval, 0.095);
        EXPECT_FLOAT_EQ(gun->heatPerShot, 0.05f);
        clearShots();
    }
}

TEST_F(GatlingWeaponTest, GatlingBarrelsSwapSidesFromVolleyToVolley)
{
    freezeWorld();
    Weapon* gun = arm(GatlingWeapon::TYPE, 0);
    // Level 0: the single barrel alternates +10, -10 from counter 0.
    for (float across : {10.0f, -10.0f, 10.0f, -10.0f}) {
        // One shot at a time, so the sign of its y offset shows directly which side is due.
        std::vector<Launched> shots = fireOnce(gun, V3(), 0.0f);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_FLOAT_EQ(shots[0].at.y, across);
        clearShots();
    }
    // Level 2: the centre steps +2, 0, -2, 0 while the front pair goes 12, 8, 12, 8 out.
    game->on(Peer::SERVER, [&] { gun->netSetPowerLevel(2); });
    game->frame();
    // The two tables have different periods: the centre repeats after four volleys, the front pair
    // after two. The four volleys fired before this block are a full round for both, so the tables
    // begin at their first entries.
    const float centre[4] = {2.0f, 0.0f, -2.0f, 0.0f};
    const float front[4] = {8.0f, 12.0f, 8.0f, 12.0f};
    for (int32_t volley = 0; volley < 4; ++volley) {
        SCOPED_TRACE(volley);
        std::vector<Launched> shots = fireOnce(gun, V3(), 0.0f);
        ASSERT_EQ(shots.size(), 3u);
        EXPECT_FLOAT_EQ(shots[0].at.y, centre[volley]);
        // The front pair mirrors itself: positive side first, then the same distance on the
        // negative side.
        EXPECT_FLOAT_EQ(shots[1].at.y, front[volley]);
        EXPECT_FLOAT_EQ(shots[2].at.y, -front[volley]);
        clearShots();
    }
    // Turned with the heading: along it 10, across it the barrel.
    const float h = 0.7f;
    // Another four volleys have passed, so the centre is at +2 again.
    std::vector<Launched> shots = fireOnce(gun, V3(50.0f, 60.0f, 0.0f), h);
    ASSERT_EQ(shots.size(), 3u);
    // The offset (10, 2) is turned by h: 10 along (cos h, sin h) plus 2 along (-sin h, cos h). A
    // heading of 0 would not show a mix-up of the two axes.
    EXPECT_NEAR(shots[0].at.x, 50.0f + 10.0f * std::cos(h) - 2.0f * std::sin(h), 1e-4f);
    EXPECT_NEAR(shots[0].at.y, 60.0f + 10.0f * std::sin(h) + 2.0f * std::cos(h), 1e-4f);
    for (const Launched& shot : shots)
        EXPECT_FLOAT_EQ(shot.angle, h);
}
