// The corn weapon: the burst's size by level, three shared draws per corn in their order, the
// scatter they give, and the rhythm that quickens up to level 10.
#include "game/player/weapons/CornWeapon.h"

#include "game/projectiles/Bullet.h"
#include "support/TestGlobal.h"
#include "tests/game/player/weapons/WeaponTestBed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using weapontest::Launched;
using weapontest::Peer;
using weapontest::WeaponPeerTest;

namespace
{

// The shared generator's fraction of a range, drawn outside a body every peer runs.
float drawF(NetRandom& random, float range)
{
    // Scales a 32-bit draw to the range. The largest draw, 4294967295, gives x equal to the range,
    // and fmod folds that back to 0, so the upper end is not reached before the cast to float.
    const double x = static_cast<double>(random.next()) * range / 4294967295.0;
    return static_cast<float>(std::fmod(x, static_cast<double>(range)));
}

} // namespace

TEST(CornWeaponTest, RhythmAndHeatByLevel)
{
    // The interval drops by 0.075 s and the heat by 0.0275 a level: level 4 gives 1.0 - 0.3 = 0.7
    // and 0.4 - 0.11 = 0.29. Levels -1 and 30 expect the values of 0 and 10, so both ends are
    // clamped.
    const struct {
        int32_t level;
        double interval;
        float heat;
    } rows[] = {{-1, 1.0, 0.4f}, {0, 1.0, 0.4f}, {4, 0.7, 0.29f}, {10, 0.25, 0.125f}, {30, 0.25, 0.125f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        CornWeapon gun;
        gun.setPowerLevel(row.level);
        EXPECT_NEAR(gun.fireInterval, row.interval, 1e-6);
        // The start delay moves with the level too: 0.5 s at level 0, 0.125 s at level 10.
        EXPECT_DOUBLE_EQ(gun.startDelay, gun.fireInterval / 2);
        EXPECT_NEAR(gun.heatPerShot, row.heat, 1e-6f);
    }
}

TEST_F(WeaponPeerTest, CornBurstsDrawThreeNumbersPerCornInOrder)
{
    freezeWorld();
    mountShip();
    Weapon* gun = arm(CornWeapon::TYPE, 0);
    // The count grows by one at levels 3, 6 and 9. Nine corns belong to level 20 alone, as 21 and
    // 25 are back to seven.
    const struct {
        int32_t level;
        int32_t corns;
    } rows[] = {{-1, 0}, {0, 4}, {2, 4}, {3, 5}, {6, 6}, {9, 7}, {19, 7}, {20, 9}, {21, 7}, {25, 7}};
    const V3 at(40.0f, -30.0f, 0.0f);
    const float h = 0.5f;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        game->on(Peer::SERVER, [&] { gun->netSetPowerLevel(row.level); });
        game->frame();
        // A copy of the generator, taken after the frame that carries the level and before the
        // shot. Drawing from it replays the numbers the burst will use without moving the server's
        // own. The second copy stays at the start, because the first is advanced in the loop
        // below.
        NetRandom expected = game->server->netRandom;
        const NetRandom before = expected;
        ship.recoils.clear();
        const int32_t counter = gun->shotCounter;
        std::vector<Launched> shots = fireOnce(gun, at, h);
        // At level -1 this expects no draws at all, yet the recoil and the shot counter are still
        // checked for that row further down.
        EXPECT_EQ(drawsSince(before), 3 * row.corns);
        ASSERT_EQ(static_cast<int32_t>(shots.size()), row.corns);
        for (const Launched& shot : shots) {
            // Along the axis first (30), then the spread (1) and its side (2).
            const float d = drawF(expected, 30.0f) - 15.0f;
            const float r = drawF(expected, 1.0f);
            const float side = expected.next() % 2 ? 1.0f : -1.0f;
            EXPECT_EQ(shot.className, "BulletCorn0");
            EXPECT_NEAR(shot.at.x, at.x + d * std::cos(h), 1e-3f);
            EXPECT_NEAR(shot.at.y, at.y + d * std::sin(h), 1e-3f);
            // Cubing the fraction crowds the corns towards the heading: r = 0.5 turns by only
            // pi/64, an eighth of the widest angle pi/8.
            EXPECT_NEAR(shot.angle, h + std::numbers::pi_v<float> / 8 * r * r * r * side, 1e-5f);
            EXPECT_LE(std::abs(shot.angle - h), std::numbers::pi_v<float> / 8 + 1e-5f);
        }
        ASSERT_EQ(ship.recoils.size(), 1u);
        EXPECT_EQ(ship.recoils[0], std::make_pair(-32.0f, 1.0f));
        EXPECT_EQ(gun->shotCounter, counter + 1);
        game->expectSameRandom();
        clearShots();
    }
}

namespace
{

// Registers the sprites before a shot is fired. The configuration is a member, so it is already in
// place when the constructor's body runs.
struct CornEffectsTest : WeaponPeerTest {
    CornEffectsTest()
    {
        game->addSprite(u"smoke", 64, 32, 2);
        game->addSprite(u"explosion", 64, 32, 2);
        game->addSprite(u"sparkB", 64, 16, 2);
    }
    int32_t lowEffects(Peer peer) const { return game->controller(peer)->lowEffectLayer->countChildren(); }
    testsupport::TestGlobal configuration;
};

} // namespace

TEST_F(CornEffectsTest, SmokeAndSparksOnlyWhereTheGameIsDrawnAndNotAtDetailZero)
{
    freezeWorld();
    Weapon* gun = arm(CornWeapon::TYPE, 3);
    // With the detail at 0 from the start, the increase expected below could never appear, so the
    // test stops here.
    ASSERT_GE(gameDetailLevel(), 1);
    const int32_t server = lowEffects(Peer::SERVER);
    const int32_t client = lowEffects(Peer::CLIENT);
    fireOnce(gun, V3(), 0.0f);
    EXPECT_EQ(lowEffects(Peer::SERVER), server);
    // Two effects for the burst, not for each corn: level 3 fires five.
    EXPECT_EQ(lowEffects(Peer::CLIENT), client + 2);
    clearShots();
    configuration.configuration.detail = 0;
    // Counted afresh, since the first burst has already changed the layer.
    const int32_t before = lowEffects(Peer::CLIENT);
    // The corns still fly at detail zero; only the effects are left out.
    EXPECT_EQ(fireOnce(gun, V3(), 0.0f).size(), 5u);
    EXPECT_EQ(lowEffects(Peer::CLIENT), before);
}
