// The railgun: barrels and classes by level, the side barrels opening and closing every volley,
// and the rhythm and heat that follow the level.
#include "game/player/weapons/RailgunWeapon.h"

#include "engine/media/effects/FlareFlash.h"
#include "tests/game/player/weapons/WeaponTestBed.h"

#include <gtest/gtest.h>

using weapontest::Launched;
using weapontest::Peer;
using weapontest::WeaponPeerTest;

using RailgunWeaponTest = WeaponPeerTest;

// Each row fires one volley with the counter at 0 and checks classes, offsets, rhythm and heat
// together. From level 3 to 11 the four barrels take stronger classes one at a time, in volley
// order: at level 6 three of the four are m1, at level 9 two are m2 and the rest m1.
TEST_F(RailgunWeaponTest, RailgunVolleysByLevelOnTheFirstVolley)
{
    freezeWorld();
    mountShip();
    Weapon* gun = arm(RailgunWeapon::TYPE, 0);
    const std::string m0 = "BulletMachineGun0", m1 = "BulletMachineGun1", m2 = "BulletMachineGun2";
    // Counter 0 (s = -1): A = 8, B = 16.
    const std::vector<std::pair<float, float>> four = {{10, 8}, {10, -8}, {-15, 16}, {-15, -16}};
    // Level 20 adds the centre barrel to the four, and it comes first in the volley.
    const std::vector<std::pair<float, float>> five = {{15, 0}, {10, 8}, {10, -8}, {-15, 16}, {-15, -16}};
    const struct {
        int32_t level;
        std::vector<std::string> classes;
        std::vector<std::pair<float, float>> offsets;
        double interval;
        float heat;
    } rows[] = {
        {-1, {}, {}, 0.145, 0.07f},
        {0, {m0}, {{15, 0}}, 0.145, 0.07f},
        {1, {m0, m0}, {{10, 8}, {10, -8}}, 0.14, 0.068f},
        {2, {m0, m0, m0}, {{15, 0}, {-15, 16}, {-15, -16}}, 0.135, 0.066f},
        {3, {m0, m0, m0, m0}, four, 0.13, 0.064f},
        {4, {m1, m0, m0, m0}, four, 0.125, 0.062f},
        {5, {m1, m1, m0, m0}, four, 0.12, 0.06f},
        {6, {m1, m1, m1, m0}, four, 0.115, 0.058f},
        {7, {m1, m1, m1, m1}, four, 0.11, 0.056f},
        {8, {m2, m1, m1, m1}, four, 0.105, 0.054f},
        {9, {m2, m2, m1, m1}, four, 0.1, 0.052f},
        {10, {m2, m2, m2, m1}, four, 0.095, 0.05f},
        {11, {m2, m2, m2, m2}, four, 0.095, 0.05f},
        {19, {m2, m2, m2, m2}, four, 0.095, 0.05f},
        {20, {m2, m2, m2, m2, m2}, five, 0.095, 0.05f},
        {40, {m2, m2, m2, m2, m2}, five, 0.095, 0.05f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        // Setting the counter for each row matters: every volley raises it by one, and an odd
        // counter would put the side barrels at their wide offsets.
        setLevelAndCounter(gun, row.level, 0);
        // The interval falls by 0.005 and the heat by 0.002 a level, with the level held to 0 to
        // 10: level 4 gives 0.145 - 0.02 = 0.125 and 0.07 - 0.008 = 0.062. Level -1 has the values
        // of level 0.
        EXPECT_NEAR(gun->fireInterval, row.interval, 1e-6);
        EXPECT_NEAR(gun->heatPerShot, row.heat, 1e-6f);
        EXPECT_DOUBLE_EQ(gun->startDelay, 0.15);
        std::vector<Launched> shots = fireVolleyWithoutDraws(gun);
        expectShots(shots, row.classes, row.offsets);
        ASSERT_EQ(shots.size(), row.classes.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            EXPECT_FLOAT_EQ(shots[i].angle, 0.0f);
        }
        // At level -1 the volley has no shots but still recoils once and moves the counter on.
        ASSERT_EQ(ship.recoils.size(), 1u);
        EXPECT_EQ(ship.recoils[0], std::make_pair(-8.0f, 4.0f));
        EXPECT_EQ(gun->shotCounter, 1);
        clearShots();
    }
}

TEST_F(RailgunWeaponTest, RailgunSideBarrelsOpenAndCloseEveryVolley)
{
    freezeWorld();
    Weapon* gun = arm(RailgunWeapon::TYPE, 1);
    // The counter runs 0, 1, 2 over these volleys, so the even ones use 8 and the odd one 12.
    for (float across : {8.0f, 12.0f, 8.0f}) {
        std::vector<Launched> shots = fireOnce(gun, V3(), 0.0f);
        ASSERT_EQ(shots.size(), 2u);
        EXPECT_FLOAT_EQ(shots[0].at.y, across);
        EXPECT_FLOAT_EQ(shots[1].at.y, -across);
        clearShots();
    }
    // The rear pair goes 20 out on the odd volleys; the volley turns with the heading.
    game->on(Peer::SERVER, [&] { gun->netSetPowerLevel(3); });
    game->frame();
    const float h = -1.2f;
    // Three volleys have left the counter at 3 and the level change does not reset it, so this one
    // is odd: its first rear offset is (-15, 20), turned by h in the checks below.
    std::vector<Launched> shots = fireOnce(gun, V3(5.0f, 6.0f, 0.0f), h);
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_NEAR(shots[2].at.x, 5.0f - 15.0f * std::cos(h) - 20.0f * std::sin(h), 1e-4f);
    EXPECT_NEAR(shots[2].at.y, 6.0f - 15.0f * std::sin(h) + 20.0f * std::cos(h), 1e-4f);
    for (const Launched& shot : shots)
        EXPECT_FLOAT_EQ(shot.angle, h);
}

TEST_F(RailgunWeaponTest, RailgunFlashShowsOnlyWhereTheGameIsDrawnAndTakesTheHeroShipsColours)
{
    freezeWorld();
    Weapon* gun = arm(RailgunWeapon::TYPE, 0);
    auto flashes = [&](Peer peer) {
        std::vector<FlareFlash*> result;
        for (ZeqBase* c = game->controller(peer)->playerFlashLayer->getFirstChild(); c;
             c = static_cast<ZeqBase*>(c->next))
            if (auto* flash = dynamic_cast<FlareFlash*>(c)) result.push_back(flash);
        return result;
    };
    const struct {
        bool bHero;
        UColor colour;
        float size;
    } rows[] = {{false, 0xffffff80u, 1.0f}, {true, 0xffff4000u, 2.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bHero);
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            game->controller(peer)->unlockables[12] = row.bHero;
        // Flashes of an earlier row may still be in the layer, so the count after the volley is
        // compared with the one before it.
        const size_t before = flashes(Peer::CLIENT).size();
        // The volley itself does not change with the hero ship.
        const std::vector<Launched> shots = fireOnce(gun, V3(), 0.0f);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_FLOAT_EQ(shots[0].at.x, 15.0f);
        EXPECT_TRUE(flashes(Peer::SERVER).empty());
        const std::vector<FlareFlash*> shown = flashes(Peer::CLIENT);
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.back()->color, row.colour);
        EXPECT_FLOAT_EQ(shown.back()->size, row.size);
        // The flash sits 5 behind the point where the shot starts, 10 against 15.
        EXPECT_FLOAT_EQ(shown.back()->position.x, 10.0f);
        clearShots();
    }
}
