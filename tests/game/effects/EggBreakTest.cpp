// The cracking egg plays its sheet once and goes.
#include "support/EffectFixture.h"

#include "game/effects/EggBreak.h"

using effecttest::EffectFixture;

namespace
{

class EggBreakTest : public EffectFixture
{
};

TEST_F(EggBreakTest, PlaysItsFramesOnceAtItsRateAndGoes)
{
    EggBreak egg(10.0f, 20.0f, 5.0f);
    EXPECT_EQ(egg.position, V3(10, 20, 5));
    EXPECT_GE(egg.rate, 0.75f);
    EXPECT_LE(egg.rate, 1.5f);
    egg.rate = 1.0f;
    EXPECT_EQ(egg.pSkin, skin(u"eggBreak:0"));
    struct Step {
        double dt;
        const char16_t* frame;
        bool dead;
    };
    // Frame (4 − 1) × progress, truncated; gone once the progress reaches 1.
    const Step steps[] = {{0.5, u"eggBreak:1", false}, {0.25, u"eggBreak:2", false}, {0.25, u"eggBreak:3", true}};
    for (const Step& st : steps) {
        egg.tick(0.0, st.dt);
        EXPECT_EQ(egg.pSkin, skin(st.frame)) << egg.progress;
        EXPECT_EQ(egg.bDead, st.dead) << egg.progress;
    }
    // In a parent it is removed with its last frame.
    auto* other = new EggBreak(0.0f, 0.0f, 0.0f);
    root->addChild(other);
    run(1.4, 0.1);
    EXPECT_EQ(root->firstChild, nullptr);
}

} // namespace
