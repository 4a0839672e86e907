// The neutron weapon's volleys: parallel shots whose pairs widen and strengthen with the level.
#include "game/player/weapons/NeutronWeapon.h"

#include "tests/game/player/weapons/WeaponTestBed.h"

#include <gtest/gtest.h>

using weapontest::Launched;
using weapontest::Peer;
using weapontest::WeaponPeerTest;

using NeutronWeaponTest = WeaponPeerTest;

TEST_F(NeutronWeaponTest, NeutronVolleysFlyParallelAndWidenWithTheLevel)
{
    freezeWorld();
    Weapon* gun = arm(NeutronWeapon::TYPE, 0);
    const float h = 1.1f;
    // Heading 0 from the origin: the start points are the offsets themselves.
    const struct {
        int32_t level;
        std::vector<std::string> classes;
        std::vector<std::pair<float, float>> offsets;
    } rows[] = {
        {0, {"BulletNeutron"}, {{0, 0}}},
        {2, {"BulletNeutron", "BulletNeutron"}, {{-5, -10}, {-5, 10}}},
        {6, {"BulletNeutron2", "BulletNeutron1", "BulletNeutron1"}, {{0, 0}, {-5, -14}, {-5, 14}}},
        {8,
         {"BulletNeutron2", "BulletNeutron1", "BulletNeutron1", "BulletNeutron", "BulletNeutron"},
         {{5, 0}, {-5, -14}, {-5, 14}, {-10, -24}, {-10, 24}}},
        {19,
         {"BulletNeutron2", "BulletNeutron2", "BulletNeutron2", "BulletNeutron1", "BulletNeutron1"},
         {{5, 0}, {-5, -14}, {-5, 14}, {-10, -24}, {-10, 24}}},
        {20,
         {"BulletNeutron2", "BulletNeutron2", "BulletNeutron2", "BulletNeutron2", "BulletNeutron2"},
         {{5, 0}, {-5, -14}, {-5, 14}, {-10, -26}, {-10, 26}}},
    };
    // The last two rows pin both sides of a step: from level 19 to 20 the outer pair moves from 24
    // to 26 out and takes the class of the other three shots, while the inner pair stays at 14.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        game->on(Peer::SERVER, [&] { gun->netSetPowerLevel(row.level); });
        game->frame();
        std::vector<Launched> shots = fireOnce(gun, V3(), 0.0f);
        // Cleared before the second volley of the row, so that its shots are the only ones out.
        clearShots();
        // Stops here on a wrong count, since the loop below indexes the row's lists by shot.
        ASSERT_EQ(shots.size(), row.classes.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            EXPECT_EQ(shots[i].className, row.classes[i]);
            EXPECT_FLOAT_EQ(shots[i].at.x, row.offsets[i].first);
            EXPECT_FLOAT_EQ(shots[i].at.y, row.offsets[i].second);
        }
        // A second volley at a turned heading checks that every shot flies at h, pairs included:
        // the start points are offset, the angles are not. The temporary vector lives as long as
        // the loop.
        for (const Launched& shot : fireOnce(gun, V3(3.0f, 4.0f, 0.0f), h))
            EXPECT_FLOAT_EQ(shot.angle, h);
        clearShots();
    }
}
