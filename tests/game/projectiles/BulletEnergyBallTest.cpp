// The energy ball stays after a hit and hurts on every tick it overlaps a ship; it draws its glow.
#include "game/projectiles/BulletEnergyBall.h"

#include "tests/game/projectiles/EnemyShotTestBed.h"

using namespace projectiletest;
using testsupport::Peer;

namespace
{

using BulletEnergyBallTest = EnemyShotTest;

TEST_F(BulletEnergyBallTest, ABallOverlappingAShipHitsItOnEveryTick)
{
    Target* ship = addShip(V3(55.0f, 0.0f, 0.0f), 10.0f);
    // Scale 1 reaches 50 units beyond the circle.
    auto* ball = launch<BulletEnergyBall>([](BulletEnergyBall* b) { b->launch(V3(), 0.0f, 0.0f, 1.0f, 0xff00ff00u); });
    game->frames(5);
    EXPECT_EQ(hitsOn(Peer::SERVER, ship), 5u);
    game->frames(5);
    EXPECT_EQ(hitsOn(Peer::SERVER, ship), 10u);
    EXPECT_TRUE(alive(Peer::SERVER, ball->objectUID));
    EXPECT_GE(hitsOn(Peer::CLIENT, ship), 9u);
    ASSERT_NE(game->copyOn(Peer::CLIENT, ball)->glow, nullptr);
    EXPECT_EQ(game->copyOn(Peer::CLIENT, ball)->color, 0xff00ff00u);
}

TEST_F(BulletEnergyBallTest, ABallOfHalfScaleReachesTwentyFiveUnits)
{
    Target* near = addShip(V3(-34.0f, 0.0f, 0.0f), 10.0f);
    Target* far = addShip(V3(36.0f, 0.0f, 0.0f), 10.0f);
    launch<BulletEnergyBall>([](BulletEnergyBall* b) { b->launch(V3(), 0.0f, 0.0f, 0.5f, 0xffffffffu); });
    game->frames(3);
    EXPECT_GT(hitsOn(Peer::SERVER, near), 0u);
    EXPECT_EQ(hitsOn(Peer::SERVER, far), 0u);
}

} // namespace
