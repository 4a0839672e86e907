// The game logo: its discs grow during the second after the fade-in and follow its alpha.
#include "game/frontend/gui/GameLogo.h"

#include <gtest/gtest.h>

namespace
{

// Ticks a fresh logo up to each row's time and expects the discs at scale 0 until fadeIn, then
// growing evenly to 3 over one second and staying there: with fadeIn 1.0, time 1.5 gives 1.5.
TEST(GameLogoTest, TheDiscsGrowDuringTheSecondAfterTheFadeIn)
{
    struct Row {
        double fadeIn;
        double at;
        float scale;
    } rows[] = {
        {1.0, 0.5, 0.0f}, {1.0, 1.0, 0.0f}, {1.0, 1.5, 1.5f}, {1.0, 2.0, 3.0f},
        {1.0, 4.0, 3.0f}, {0.0, 0.5, 1.5f}, {0.0, 1.0, 3.0f},
    };
    for (const Row& row : rows) {
        GameLogo logo;
        logo.fadeIn = row.fadeIn;
        // Adding 0.5 rounds to the nearest step, so a quotient just under a whole number loses no
        // tick.
        const int steps = int(row.at / 0.05 + 0.5);
        for (int i = 0; i < steps; ++i)
            logo.tick(0.05 * (i + 1), 0.05);
        EXPECT_NEAR(logo.twirlSprite.scale.x, row.scale, 1e-3f) << row.fadeIn << " at " << row.at;
        EXPECT_NEAR(logo.twirlShadow.scale.y, row.scale, 1e-3f);
        EXPECT_EQ(logo.logoSprite.color >> 24, logo.color >> 24);
        EXPECT_EQ(logo.twirlShadow.color & 0x00FFFFFFu, 0u) << "the shadow disc stays black";
    }
}

TEST(GameLogoTest, TheDiscsSpinAQuarterRadianPerSecondAndFollowTheLogo)
{
    GameLogo logo;
    logo.tick(2.0, 0.05);
    // The angle comes from the absolute time, -0.25 * 2.0, not from the single 0.05 step.
    EXPECT_NEAR(logo.twirlSprite.rotation.z, -0.5f, 1e-6f);
    EXPECT_EQ(logo.twirlSprite.position, V3(0.0f, 10.0f, 0.0f));
    logo.setPosition(V3(30.0f, 40.0f, 0.0f));
    // Read without another tick: setPosition itself must update the matrix.
    EXPECT_FLOAT_EQ(logo.logoSprite.postMatrix[3][0], 30.0f);
    EXPECT_FLOAT_EQ(logo.logoSprite.postMatrix[3][1], 40.0f);
}

} // namespace
