// The bonus popup slides in from its side over half a second and is mirrored on the right.
#include "support/EffectFixture.h"

#include "game/effects/BonusPopup.h"

using effecttest::EffectFixture;

namespace
{

class BonusPopupTest : public EffectFixture
{
};

TEST_F(BonusPopupTest, SlidesInFromItsSideAndIsMirroredOnTheRight)
{
    float w = skin(u"hud:3")->width;
    for (int side : {-1, 1}) {
        auto* popup = new BonusPopup(0xFF2040FFu, side, u"BONUS", u"1000");
        popup->target = V3(100.0f, 50.0f, 0.0f);
        root->addChild(popup);
        EXPECT_EQ(popup->pSkin, skin(u"hud:3"));
        EXPECT_EQ(popup->scale.x, static_cast<float>(-side));
        run(0.125, 0.125); // d = 0.25
        EXPECT_FLOAT_EQ(popup->position.x, 100.0f + side * w * 0.5625f) << side;
        EXPECT_EQ(popup->position.y, 50.0f);
        run(0.375, 0.125);
        EXPECT_FLOAT_EQ(popup->position.x, 100.0f) << side;
        run(5.0, 0.5);
        EXPECT_FALSE(popup->bDead); // its creator removes it
        root->deleteChildren();
    }
}

} // namespace
