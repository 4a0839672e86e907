// Commands that hold a spot of the level while its camera travels along the rail.
#include "game/enemies/navigation/NavLevelCommands.h"

#include "engine/media/animation/Camera.h"

#include "NavTestSupport.h"

namespace nav_level_commands_test
{

using namespace navtest;

TEST(NavLevelCommandsTest, ALevelPointStaysOnItsSpotOfTheLevelAsTheCameraMoves)
{
    GameControllerView gc;
    Camera camera;
    camera.eye = V3(1000, 0, -400);
    gc.levelCamera = &camera;
    Moved m;
    auto* point = new NavLevelPoint;
    point->setup(V3(0, 100, 0), 0.3f);
    m.navigator.addCommand(point);
    m.navigator.tick(0.0, 0.1);
    expectNear(m.navigator.position, V3(0, 100, 0));
    camera.eye.x += 300.0f;
    m.navigator.tick(0.0, 0.1);
    // The spot is noted with the camera at x 1000. With the camera at 1300 the same spot lies 300
    // further left on the screen, so x goes from 0 to -300.
    expectNear(m.navigator.position, V3(-300, 100, 0));
    EXPECT_NEAR(m.navigator.direction, 0.3f, 1e-6f);
    EXPECT_EQ(levelCameraPosition().z, 0.0f) << "only the camera's x and y count";
}

TEST(NavLevelCommandsTest, AnOrientHoldsWhereTheNavigatorStoodWithItsHeading)
{
    GameControllerView gc;
    Camera camera;
    gc.levelCamera = &camera;
    Moved m;
    m.navigator.gotoPoint(V3(40, 50, 0), 1.25f, nullptr);
    auto* orient = new NavOrient;
    orient->setup(2.0f);
    m.navigator.addCommand(orient);
    m.navigator.tick(0.0, 0.1);
    expectNear(m.navigator.position, V3(40, 50, 0));
    EXPECT_NEAR(m.navigator.direction, 1.25f, 1e-6f) << "the begin replaces the angle of the parameters";
    camera.eye.y += 50.0f;
    m.navigator.tick(0.0, 0.1);
    // Where the camera started does not matter, only its move since the begin: 50 up takes y from
    // 50 to 0.
    expectNear(m.navigator.position, V3(40, 0, 0));
}

TEST(NavLevelCommandsTest, WithoutALevelTheCameraStandsAtTheOrigin)
{
    // No view exists in this test, those of the tests above having ended with their scope, so the
    // camera position falls back to zero and a level point is simply its own coordinates.
    EXPECT_EQ(levelCameraPosition(), V3());
    Moved m;
    auto* point = new NavLevelPoint;
    point->setup(V3(7, 8, 0), 0.0f);
    m.navigator.addCommand(point);
    m.navigator.tick(0.0, 0.1);
    expectNear(m.navigator.position, V3(7, 8, 0));
}

} // namespace nav_level_commands_test
