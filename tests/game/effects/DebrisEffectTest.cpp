// Debris: the kinds' art, pieces that fall, tumble through their frames and shrink away,
// fragments that spin, the spawner's sizes and speeds going together, and a drawn frame.
#include "support/EffectFixture.h"

#include "engine/media/animation/Easing.h"
#include "game/effects/DebrisEffect.h"

#include <set>

using effecttest::EffectFixture;

namespace
{

// Creates debris pieces both singly and through the spawner, and checks their start values,
// motion, frames and removal. Objects on the stack are inspected or ticked by hand and stay valid
// throughout the test. Those allocated with new go under root, which drops them when they end, so
// their fields are read only before the tick that may remove them.
class DebrisEffectTest : public EffectFixture
{
};

TEST_F(DebrisEffectTest, KindsNameTheirArtAndMixedKindsDrawPerPiece)
{
    // Kinds 2 and 6 both give the panel art.
    const std::pair<int, const char16_t*> fixed[] = {{0, u"debrisNut"},   {1, u"debrisScrew"},  {2, u"debrisPanel"},
                                                     {3, u"debrisGlass"}, {4, u"debrisGlass2"}, {5, u"debrisEggshell"},
                                                     {6, u"debrisPanel"}};
    for (auto [kind, name] : fixed)
        EXPECT_EQ(getDebrisSkin(kind), skinSet(name)) << kind;
    struct Mix {
        int kind;
        std::set<Texture*> allowed;
    };
    const Mix mixes[] = {
        {7, {skinSet(u"debrisNut"), skinSet(u"debrisScrew"), skinSet(u"debrisPanel")}},
        {8, {skinSet(u"debrisGlass"), skinSet(u"debrisGlass2")}},
        {9,
         {skinSet(u"debrisNut"), skinSet(u"debrisScrew"), skinSet(u"debrisPanel"), skinSet(u"debrisGlass"),
          skinSet(u"debrisGlass2"), skinSet(u"debrisEggshell")}},
    };
    // With 200 pieces an evenly drawn kind is practically certain to show each of its sheets, so
    // the set comparison catches a missing sheet as well as a foreign one.
    for (const Mix& m : mixes) {
        DebrisEffect effect(m.kind, 200, V3(), 0, TWO_PI_FLOAT, 10, 20, 1, 2, false, 1.0, 0.0);
        std::set<Texture*> seen;
        for (BasicLink* c = effect.firstChild; c; c = c->next)
            seen.insert(static_cast<DebrisPiece*>(c)->frames);
        EXPECT_EQ(seen, m.allowed) << m.kind;
    }
}

TEST_F(DebrisEffectTest, LargerPiecesFlyFasterAndCountZeroGoesOnTheFirstTick)
{
    DebrisEffect effect(0, 30, V3(), HALF_PI_FLOAT, 1.0f, 100, 200, 1, 3, false, 1.0, 0.0);
    for (BasicLink* c = effect.firstChild; c; c = c->next) {
        auto* p = static_cast<DebrisPiece*>(c);
        float speed = std::hypot(p->velocity.x, p->velocity.y);
        // Both sides are fractions of their range: size 2 lies half way from 1 to 3, so its speed
        // must be 150, half way from 100 to 200.
        EXPECT_NEAR((speed - 100.0f) / 100.0f, (p->size - 1.0f) / 2.0f, 1e-4f);
        float angle = std::atan2(p->velocity.y, p->velocity.x);
        // The spread of 1.0 is the full width, so a piece may deviate by 0.5 to either side.
        EXPECT_LE(std::fabs(angle - HALF_PI_FLOAT), 0.5f + 1e-5f);
    }
    root->addChild(new DebrisEffect(0, 0, V3(), 0, 1, 1, 1, 1, 1, false, 1.0, 0.0));
    root->tick(0.0, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(DebrisEffectTest, PieceFallsAndWithTheFadeFlagShrinksAway)
{
    auto* p = new DebrisPiece(skinSet(u"debrisNut"), V3(), 100.0f, 2.0f, true, 2.0, 0.5, 0.0f);
    // The head start is not multiplied by the time scale of 2: 100 × 0.5 = 50. It applies no fall
    // either, as y is still 0.
    EXPECT_EQ(p->position, V3(50.0f, 0.0f, 0.0f)); // pre-advanced half a second
    root->addChild(p);
    run(0.25, 0.25); // scaled step 0.5: falls at 256 × 2 units/s²
    EXPECT_FLOAT_EQ(p->velocity.y, -128.0f);
    EXPECT_FLOAT_EQ(p->position.x, 100.0f);
    // Velocity is updated before position: −128 × 0.5 = −64. Moving with the old velocity would
    // leave y at 0.
    EXPECT_FLOAT_EQ(p->position.y, -64.0f);
    EXPECT_EQ(p->scale.x, 2.0f);
    // Full until 1 / fade rate, nothing at 1.5 / fade rate.
    double full = 1.0 / p->fadeRate;
    // The 0.25 s already run counts towards the fade, so it is subtracted here. The next two steps
    // reach 1.25 and 1.55 times the full time: half size, then past the end at 1.5.
    run(full - 0.25, full - 0.25);
    EXPECT_NEAR(p->displayedSize(), 2.0f, 1e-3f);
    run(0.25 * full, 0.25 * full);
    EXPECT_NEAR(p->displayedSize(), 1.0f, 1e-3f);
    run(0.3 * full, 0.3 * full);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(DebrisEffectTest, PieceAnimatesThroughItsFramesAndFragmentSpinsWithTime)
{
    DebrisPiece p(skinSet(u"debrisScrew"), V3(), 0.0f, 1.0f, false, 1.0, 0.0, 0.0f);
    // Phase and speed are overwritten to make the frame predictable: 0.5 × 0.5 s gives phase 0.25,
    // which shows frame 1.
    p.animPhase = 0.0f;
    p.animSpeed = 0.5f;
    p.tick(0.0, 0.5);
    EXPECT_EQ(p.pSkin, skinSet(u"debrisScrew")->skins[1]);
    p.animSpeed = -0.5f;
    p.tick(0.0, 1.0); // wraps upward from −0.25
    EXPECT_FLOAT_EQ(p.animPhase, 0.75f);
    EXPECT_EQ(p.pSkin, skinSet(u"debrisScrew")->skins[3]);
    FallingFragment f(skin(u"debrisPanel:0"), V3(), 10.0f, 1.0f, 1.0, 0.0, 0.0f);
    EXPECT_FALSE(f.bFade);
    f.tick(3.0, 0.1);
    // Rotation comes from the absolute time, the first argument, and not from adding up the 0.1
    // step.
    EXPECT_FLOAT_EQ(f.rotation.z, f.spinRate * 3.0f);
    EXPECT_GE(std::fabs(f.spinRate), 0.25f);
    EXPECT_LE(std::fabs(f.spinRate), 1.0f);
}

TEST_F(DebrisEffectTest, PieceThatLeftTheViewIsRemoved)
{
    auto* p = new DebrisPiece(skinSet(u"debrisNut"), V3(), 0.0f, 1.0f, false, 1.0, 0.0, 0.0f);
    root->addChild(p);
    root->tick(0.0, 0.01);
    // A visible piece must survive a tick first, otherwise the removal below would prove nothing
    // about visibility.
    EXPECT_EQ(root->firstChild, p);
    p->bVisible = false; // as the last frame's view test left it
    root->tick(0.0, 0.01);
    root->tick(0.0, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(DebrisEffectTest, FrameShowsThePiecesInTheirTint)
{
    startGraphics();
    auto* effect = new DebrisEffect(9, 20, V3(0, 100, 0), HALF_PI_FLOAT, 1.0f, 50, 100, 2, 4, false, 1.0, 0.0);
    // One exact colour for all pieces lets the pixel checks find them whatever art each one drew.
    for (BasicLink* c = effect->firstChild; c; c = c->next)
        static_cast<Renderable*>(c)->color = 0xFFFFFF00u;
    root->addChild(effect);
    run(0.1);
    auto image = frame([&] { root->render(); });
    EXPECT_GT(count(*image, 0xFFFFFF00u), 200);
    // Screen rows grow downward, so this covers everything below world height 80. The pieces start
    // at 100, which leaves 20 units for their own extent.
    for (int y = py(80.0f); y < 480; ++y)
        for (int x = 0; x < 800; ++x)
            EXPECT_NE(image->at(x, y), 0xFFFFFF00u) << x << "," << y; // all flew upward
}

} // namespace
