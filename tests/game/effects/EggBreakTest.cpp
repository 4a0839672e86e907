// The cracking egg plays its sheet once and goes.
#include "support/EffectFixture.h"

#include "game/effects/EggBreak.h"

using effecttest::EffectFixture;

namespace
{

// Steps one cracking egg through its sheet and checks that it leaves root just after the last
// frame.
class EggBreakTest : public EffectFixture
{
};

TEST_F(EggBreakTest, PlaysItsFramesOnceAtItsRateAndGoes)
{
    auto* egg = new EggBreak(10.0f, 20.0f, 5.0f);
    root->addChild(egg);
    EXPECT_EQ(egg->position, V3(10, 20, 5));
    EXPECT_GE(egg->rate, 0.75f);
    EXPECT_LE(egg->rate, 1.5f);
    // Replaces the varying rate so the frames are exact: after 0.9 s, 3 × 0.9 = 2.7 shows frame 2.
    egg->rate = 1.0f;
    EXPECT_EQ(egg->pSkin, skin(u"eggBreak:0"));
    run(0.5, 0.5); // frame 3 × 0.5 → 1
    EXPECT_EQ(egg->pSkin, skin(u"eggBreak:1"));
    run(0.4, 0.4);
    EXPECT_EQ(egg->pSkin, skin(u"eggBreak:2"));
    run(0.1, 0.1);
    EXPECT_EQ(egg->pSkin, skin(u"eggBreak:3"));
    run(0.01, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

} // namespace
