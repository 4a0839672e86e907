// Cave plant fronds: their six draws and their path, which follows the plant.
#include "support/EffectFixture.h"

#include "engine/media/animation/Easing.h"
#include "game/effects/CavePlantFrond.h"

using effecttest::EffectFixture;

namespace
{

class CavePlantFrondTest : public EffectFixture
{
};

TEST_F(CavePlantFrondTest, SwaysOnItsPathAroundThePlantAndFollowsIt)
{
    Renderable plant;
    plant.setPosition(V3(100.0f, -50.0f, 0.0f));
    CavePlantFrond frond(&plant, 0xFF40A060u);
    EXPECT_EQ(frond.pSkin, skin(u"cavePlant:5"));
    EXPECT_GE(frond.radius, 10.0f);
    EXPECT_LE(frond.radius, 45.0f);
    EXPECT_GE(frond.timeRate, 0.125);
    EXPECT_LE(frond.timeRate, 0.25);
    EXPECT_GE(frond.scale.x, 0.7f);
    EXPECT_EQ(frond.color, 0xFF40A060u);
    // At a time where u is a whole number, x = radius cos(6π phase) and y = 0.
    double t = (1.0 - frond.timeOffset) / frond.timeRate;
    frond.tick(t, 0.0);
    EXPECT_NEAR(frond.position.x, frond.radius * std::cos(3.0 * TWO_PI_FLOAT * frond.phase), 1e-2f);
    EXPECT_NEAR(frond.position.y, 0.0f, 1e-2f);
    // Drawn about the plant: its world place is the plant's plus its own.
    V3 world = frond.local2world(V3());
    EXPECT_NEAR(world.x, 100.0f + frond.position.x, 1e-2f);
    EXPECT_NEAR(world.y, -50.0f + frond.position.y, 1e-2f);
}

} // namespace
