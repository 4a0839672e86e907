// The scrolling beam: its delay, lifetime and followed object, and drawing only after the delay.
#include "support/EffectFixture.h"

#include "engine/core/object/ZeqBase.h"
#include "game/effects/ScrollingBeam.h"

using effecttest::EffectFixture;

namespace
{

// Runs beams under a root object and checks when they draw, scroll and leave the tree. A beam ends
// either when its lifetime runs out or when the object it follows dies, and root drops it during a
// later tick.
class ScrollingBeamTest : public EffectFixture
{
};

TEST_F(ScrollingBeamTest, DelayedBeamIsInvisibleForItsDelayAndGoneAfterItsLifetime)
{
    startGraphics();
    auto* beam = new ScrollingBeam(1.0f, quad(u"beam:0"));
    beam->quad()->setLength(200.0f);
    beam->delay = 0.5;
    beam->lifetime = 1.0;
    beam->color = 0xFF00FF00u;
    root->addChild(beam);
    run(0.4, 0.1);
    EXPECT_EQ(count(*frame([&] { root->render(); }), 0xFF00FF00u), 0);
    run(0.2, 0.1);
    // At 0.6 s the delay is over; the beam covers about 200 × 8 = 1600 pixels.
    EXPECT_GT(count(*frame([&] { root->render(); }), 0xFF00FF00u), 1000);
    run(0.8, 0.1); // 1.4 s
    EXPECT_EQ(root->firstChild, beam);
    // Lifetime counts from the end of the delay, so the beam ends at 1.5 s, between 1.4 and 1.6.
    run(0.2, 0.1);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(ScrollingBeamTest, BeamGoesWithTheObjectItFollowsAndScrolls)
{
    auto* target = new ZeqBase();
    root->addChild(target);
    auto* beam = new ScrollingBeam(2.0f, quad(u"beam:0"));
    beam->quad()->setLength(64.0f);
    // Long enough that only the target's death can end the beam.
    beam->lifetime = 100.0;
    beam->follow(target);
    root->addChild(beam);
    float u = beam->quad()->vertexBuffer.vertices[0].u;
    run(0.5, 0.5);
    // Speed 2 for 0.5 s moves u by 1.
    EXPECT_FLOAT_EQ(beam->quad()->vertexBuffer.vertices[0].u, u + 1.0f);
    EXPECT_TRUE(root->firstChild->next == beam);
    target->bDead = true;
    run(0.01, 0.01);
    run(0.01, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

} // namespace
