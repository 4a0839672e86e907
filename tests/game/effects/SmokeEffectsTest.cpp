// Smoke explosions in their layers (thinned at detail 0, a colour of 0 leaving its layer out,
// target layers), the fan's rounding, vent particles and bubble bursts, and a drawn frame.
#include "support/EffectFixture.h"
#include "support/TestGlobal.h"

#include "engine/media/animation/Easing.h"
#include "engine/media/effects/Particle.h"
#include "game/effects/AirBubble.h"
#include "game/effects/SmokeEffects.h"

using effecttest::EffectFixture;

namespace
{

// Builds smoke, vent and bubble bursts and checks how many pieces each creates, where they go and
// when they leave. A group creates its pieces in its constructor, so counts can be read without
// ticking. Each piece then lives for one divided by its rate, and a group removes itself once it
// holds no more pieces. Random values are checked by range, or pinned by passing equal limits.
class SmokeEffectsTest : public EffectFixture
{
};

TEST_F(SmokeEffectsTest, DetailZeroShowsOnlyLayersTwoAndThree)
{
    testsupport::TestGlobal game;
    const std::pair<int, int> rows[] = {{0, 0}, {1, 5}, {2, 5}};
    for (auto [detail, first] : rows) {
        // Set before the effect is built, because the detail decides how many pieces the
        // constructor makes. Only the first layer depends on it: none at 0, all five at 1 and 2.
        game.configuration.detail = detail;
        SmokeExplosionEffect smoke(5, V3(), 10, 20, 0, TWO_PI_FLOAT, 1, 2, 0xFF808080u, 0xFF404040u, 0xFFFF8000u,
                                   nullptr, nullptr, nullptr, 1.0, 2.0);
        EXPECT_EQ(smoke.layer1->countChildren(), first) << detail;
        EXPECT_EQ(smoke.layer2->countChildren(), 5) << detail;
        EXPECT_EQ(smoke.layer3->countChildren(), 5) << detail;
    }
}

TEST_F(SmokeEffectsTest, ColourZeroSuppressesItsLayerAndPiecesGoToTheTargets)
{
    // The three colours belong to layers one, two and three in that order, so the last 0 drops the
    // fire and keeps both smoke layers.
    SmokeExplosionEffect noFire(3, V3(), 10, 20, 0, TWO_PI_FLOAT, 1, 2, 0xFF808080u, 0xFF404040u, 0, nullptr, nullptr,
                                nullptr, 1.0, 2.0);
    EXPECT_EQ(noFire.layer1->countChildren(), 3);
    EXPECT_EQ(noFire.layer2->countChildren(), 3);
    EXPECT_EQ(noFire.layer3->countChildren(), 0);
    SmokeExplosionEffect noSmoke(3, V3(), 10, 20, 0, TWO_PI_FLOAT, 1, 2, 0, 0, 0xFFFF8000u, nullptr, nullptr, nullptr,
                                 1.0, 2.0);
    EXPECT_EQ(noSmoke.layer1->countChildren() + noSmoke.layer2->countChildren(), 0);
    EXPECT_EQ(noSmoke.layer3->countChildren(), 3);
    // The layers tint and skin their particles: smoke below, the explosion on top.
    auto* fire = static_cast<Particle*>(noSmoke.layer3->firstChild);
    EXPECT_EQ(fire->color, 0xFFFF8000u);
    EXPECT_EQ(fire->pSkinSet, skinSet(u"explosion"));
    // Given targets take the pieces; the group's own layers stay empty and it goes at once.
    LayeredEffectGroup targets;
    // The null second target leaves two pieces in the group's own layer2, while the other four go
    // to targets. Those are not under root, so they do not keep the group alive.
    auto* group = new SmokeExplosionEffect(2, V3(), 10, 20, 0, TWO_PI_FLOAT, 1, 2, 0xFF808080u, 0xFF404040u,
                                           0xFFFF8000u, targets.layer1, nullptr, targets.layer3, 1.0, 2.0);
    EXPECT_EQ(targets.layer1->countChildren(), 2);
    EXPECT_EQ(group->layer2->countChildren(), 2);
    EXPECT_EQ(targets.layer3->countChildren(), 2);
    EXPECT_EQ(static_cast<Particle*>(targets.layer1->firstChild)->pSkinSet, skinSet(u"smoke"));
    root->addChild(group);
    run(0.01);
    EXPECT_EQ(root->firstChild, group); // its own second layer still burns
    // Rates from 1 to 2 give lives of 0.5 to 1 s, so 1.1 s outlasts the slowest piece and the
    // emptied group goes with it.
    run(1.1);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(SmokeEffectsTest, CountZeroGroupsGoOnTheirFirstTick)
{
    // The colours are nonzero, so the count alone leaves this group empty.
    root->addChild(new SmokeExplosionEffect(0, V3(), 10, 20, 0, 1.0f, 1, 2, 1, 1, 1, nullptr, nullptr, nullptr, 1, 2));
    root->addChild(new VentBurstEffect(0, V3(), 10, 20, 0, 1.0f, 0xFFFFFFFFu, 1.0));
    root->addChild(new BubbleBurstEffect(0, V3(), 10, 20, 0, 1.0f, 1, 2, 0xFFFFFFFFu, 1.0, 2.0));
    // Empty groups are still added normally; they go during a tick, not on construction.
    EXPECT_EQ(root->countChildren(), 3);
    root->tick(0.0, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(SmokeEffectsTest, FanRoundsItsEdgesUnlessItIsAFullCircle)
{
    // Every vent particle of a narrow fan ends within the fan, nearer the further it is off-centre.
    VentBurstEffect fan(40, V3(), 100, 100, HALF_PI_FLOAT, 1.0f, 0xFFFFFFFFu, 1.0);
    for (BasicLink* c = fan.firstChild; c; c = c->next) {
        auto* p = static_cast<VentParticle*>(c);
        float angle = std::atan2(p->end.y, p->end.x);
        // Offset from the fan's middle as a fraction of its half width, -1 to 1 across the fan.
        float off = (angle - HALF_PI_FLOAT) / 0.5f;
        EXPECT_LE(std::fabs(off), 1.0f + 1e-5f);
        float length = std::hypot(p->end.x, p->end.y);
        // A cosine falloff: full length 100 in the middle, about 70.7 at half way to an edge, and
        // 0 at the edge itself.
        EXPECT_NEAR(length, 100.0f * std::cos(off * HALF_PI_FLOAT), 1e-3f);
    }
    VentBurstEffect circle(20, V3(), 100, 100, 0.0f, TWO_PI_FLOAT, 0xFFFFFFFFu, 1.0);
    for (BasicLink* c = circle.firstChild; c; c = c->next) {
        auto* p = static_cast<VentParticle*>(c);
        // A full circle has no edges to round, so every particle keeps the whole 100.
        EXPECT_NEAR(std::hypot(p->end.x, p->end.y), 100.0f, 1e-3f);
    }
}

TEST_F(SmokeEffectsTest, VentParticleSwirlsOutShrinksAndGoes)
{
    auto* p = new VentParticle(V3(), 100.0f, 0.0f, 0xFF00FFFFu, 2.0);
    root->addChild(p);
    EXPECT_EQ(p->pSkin, skin(u"particleVent:0"));
    // The change in phase is checked against this reading, so the test holds for any starting
    // phase.
    float swirl = p->swirlPhase;
    run(0.25, 0.25); // f = 0.5
    EXPECT_FLOAT_EQ(p->swirlPhase, swirl + 2.0f);
    // The way out is eased, fast at first: at half its life the particle has gone 1 - 0.5² = 0.75
    // of the 100 units. A circle of radius 10 is added on top.
    EXPECT_NEAR(p->position.x, 75.0f + 10.0f * std::cos(p->swirlPhase), 1e-3f);
    EXPECT_NEAR(p->position.y, 10.0f * std::sin(p->swirlPhase), 1e-3f);
    EXPECT_FLOAT_EQ(p->scale.x, 0.75f);
    // The total of 0.51 s passes the 0.5 s life that rate 2 gives; the short run after it leaves
    // root another tick to drop the particle.
    run(0.26, 0.26);
    run(0.01, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(SmokeEffectsTest, BubbleBurstGivesEachBubbleItsRateAsLifetime)
{
    BubbleBurstEffect burst(6, V3(5, 5, 0), 10, 30, 0.0f, TWO_PI_FLOAT, 0.5f, 4.0f, 0xFF0080FFu, 2.0, 4.0);
    EXPECT_EQ(burst.countChildren(), 6);
    for (BasicLink* c = burst.firstChild; c; c = c->next) {
        auto* b = static_cast<AirBubble*>(c);
        // Rates 2 to 4 turn into lives of 1/4 to 1/2 s.
        EXPECT_GE(b->lifetime, 0.25);
        EXPECT_LE(b->lifetime, 0.5);
        EXPECT_EQ(b->start, V3(5, 5, 0));
        // Only red, green and blue are compared; alpha is masked off.
        EXPECT_EQ(b->color & 0xFFFFFF, 0x0080FFu);
    }
}

TEST_F(SmokeEffectsTest, FrameShowsFireOverSmoke)
{
    startGraphics();
    // The first colour is 0 in both effects, so the layer that depends on detail plays no part in
    // the picture. Here only the second layer is left, in green.
    root->addChild(new SmokeExplosionEffect(12, V3(-150, 0, 0), 10, 40, 0, TWO_PI_FLOAT, 2.0f, 3.0f, 0, 0xFF00FF00u, 0,
                                            nullptr, nullptr, nullptr, 1.0, 1.0));
    root->addChild(new SmokeExplosionEffect(12, V3(150, 0, 0), 10, 40, 0, TWO_PI_FLOAT, 2.0f, 3.0f, 0, 0xFF00FF00u,
                                            0xFFFF0000u, nullptr, nullptr, nullptr, 1.0, 1.0));
    // Early in the pieces' 1 s life, so they are still there to be drawn.
    run(0.05);
    auto image = frame([&] { root->render(); });
    // Left: smoke alone. Right: the fire layer is drawn last, over the smoke.
    EXPECT_EQ(image->at(px(-150.0f), py(0.0f)), 0xFF00FF00u);
    // Both layers spread round the same centre, so red here shows the drawing order and not a gap
    // in the smoke.
    EXPECT_EQ(image->at(px(150.0f), py(0.0f)), 0xFFFF0000u);
    EXPECT_GT(count(*image, 0xFF00FF00u), 100);
    EXPECT_GT(count(*image, 0xFFFF0000u), 100);
}

} // namespace
