// The galaxy backdrop's glints: none on the first tick, then one every 0.1 to 0.5 s anywhere in
// three screens around the galaxy, each growing and shrinking back over one to two seconds.
#include "game/frontend/story/GalaxyBackdrop.h"

#include "engine/core/text/GameRandom.h"
#include "game/effects/GalaxyCutsceneContext.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

std::vector<GlintSprite*> glintsOf(GalaxyBackdrop& galaxy)
{
    std::vector<GlintSprite*> out;
    for (ZeqBase* c = galaxy.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* g = dynamic_cast<GlintSprite*>(c); g && !g->bDead) out.push_back(g);
    return out;
}

} // namespace

TEST(GalaxyBackdropTest, TheFirstTickOnlySchedulesThenGlintsComeEveryTenthToHalfSecond)
{
    testsupport::NetTestEngine engine("galaxy-glints");
    gameRandom.seed(1234);
    GalaxyBackdrop galaxy;
    galaxy.tick(1.0, 0.0);
    EXPECT_TRUE(glintsOf(galaxy).empty());
    EXPECT_GE(galaxy.nextGlintTime, 1.1);
    EXPECT_LE(galaxy.nextGlintTime, 1.5);

    int made = 0;
    double previous = galaxy.nextGlintTime;
    for (double t = 1.0; t < 11.0; t += 0.01) {
        galaxy.tick(t, 0.01);
        if (galaxy.nextGlintTime != previous) {
            EXPECT_GE(galaxy.nextGlintTime - t, 0.1 - 1e-9);
            EXPECT_LE(galaxy.nextGlintTime - t, 0.5 + 1e-9);
            previous = galaxy.nextGlintTime;
            ++made;
        }
    }
    // Ten seconds at one glint every 0.1 to 0.5 s, and each lives at most two seconds.
    EXPECT_GE(made, 20);
    EXPECT_LE(made, 100);
    for (GlintSprite* g : glintsOf(galaxy)) {
        EXPECT_LE(std::fabs(g->position.x), 3.0f * 800.0f / 2.0f);
        EXPECT_LE(std::fabs(g->position.y), 3.0f * 480.0f / 2.0f);
        EXPECT_GE(g->color >> 24, 128u);
    }
    EXPECT_LE(glintsOf(galaxy).size(), 20u);
}

TEST(GalaxyBackdropTest, AGlintGrowsAndShrinksBackWhileTurningThenGoes)
{
    testsupport::NetTestEngine engine("galaxy-glint");
    GlintSprite glint(V3(10.0f, 20.0f, 0.0f));
    glint.rate = 0.5f;
    glint.tick(0.0, 1.0);
    EXPECT_NEAR(glint.scale.x, 1.0f, 1e-5f);
    EXPECT_NEAR(glint.rotation.z, 2.5f, 1e-5f);
    EXPECT_FALSE(glint.bDead);
    glint.tick(1.0, 0.99);
    EXPECT_FALSE(glint.bDead);
    glint.tick(2.0, 0.01);
    EXPECT_TRUE(glint.bDead) << "a glint of rate 0.5 lives two seconds";
}

TEST(GalaxyBackdropTest, TheGalaxySceneHoldsTheGalaxyInItsBackdrop)
{
    testsupport::NetTestEngine engine("galaxy-scene");
    GalaxyCutsceneContext scene;
    ASSERT_NE(scene.galaxy, nullptr);
    EXPECT_EQ(scene.galaxy->parent, scene.backdrop);
}
