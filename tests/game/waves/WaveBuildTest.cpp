// What wave formations measure their positions against: half the visible width and height from
// the screen and the controller's zoom, and fractions of them multiplied in double precision.
#include "game/waves/WaveBuild.h"

#include "engine/net/NetRole.h"
#include "game/online/MyServer.h"
#include "game/session/GameController.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace wave_build_test
{

using namespace testsupport;

TEST(WaveBuildTest, HalfVisibleSizesHalveTheScreenTowardZeroThenScaleByTheZoom)
{
    struct Case {
        int32_t pixels;
        float zoom;
        float half;
    };
    for (const Case& c : {Case{480, 1.0f, 240.0f}, Case{481, 1.0f, 240.0f}, Case{800, 1.0f, 400.0f},
                          Case{600, 1.25f, 375.0f}, Case{801, 1.25f, 500.0f}, Case{480, 2.0f, 480.0f}})
        EXPECT_EQ(GameController::halfVisibleSize(c.pixels, c.zoom), c.half) << c.pixels << " at " << c.zoom;
}

TEST(WaveBuildTest, FractionsOfAHalfSizeAreMultipliedInDouble)
{
    struct Case {
        double factor;
        float half;
        float expected;
    };
    // 2.1f × 240 in float is 503.99997; the double product rounds to 504.
    for (const Case& c : {Case{1.15, 240.0f, 276.0f}, Case{0.35, 300.0f, 105.0f}, Case{0.9, 400.0f, 360.0f},
                          Case{2.1, 240.0f, 504.0f}, Case{1.05, 400.0f, 420.0f}, Case{-1.5, 375.0f, -562.5f}})
        EXPECT_EQ(wavebuild::scaled(c.factor, c.half), c.expected) << c.factor << " x " << c.half;
    EXPECT_NE(2.1f * 240.0f, 504.0f) << "the float product would differ";
}

TEST(WaveBuildTest, TheControllersHalfSizesFollowItsZoomAtTheMomentOfUse)
{
    NetTestEngine engine("wavebuild-half");
    auto role = std::make_unique<MyClient>(NetRole::GAME_LOCAL, nullptr, u"KZ5", 0.01, u"Ace");
    NetRoleBase::setCurrent(role.get());
    {
        GameController gc;
        // Without a graphics device the screen is 800 x 600.
        gc.zoom = 1.0f;
        EXPECT_EQ(wavebuild::halfVisibleWidth(), 400.0f);
        EXPECT_EQ(wavebuild::halfVisibleHeight(), 300.0f);
        gc.zoom = 1.25f;
        EXPECT_EQ(gc.halfVisibleWidth(), 500.0f);
        EXPECT_EQ(gc.halfVisibleHeight(), 375.0f);
        EXPECT_EQ(wavebuild::halfVisibleHeight(), 375.0f);
    }
    NetRoleBase::setCurrent(nullptr);
}

} // namespace wave_build_test
