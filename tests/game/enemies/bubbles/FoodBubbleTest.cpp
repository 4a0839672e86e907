// The food bubble on the two-peer bench: the food it shows and drops by type, damaged types, the
// scale from its skins (a skin without a size, for both bubbles), and hits that only make it
// wobble.
#include "game/enemies/bubbles/FoodBubble.h"

#include "engine/media/images/Skin.h"
#include "game/enemies/bubbles/Bubble.h"
#include "game/enemies/bubbles/BubbleWobble.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/level/CollisionCircle.h"
#include "tests/game/enemies/saucers/SaucerBench.h"

#include <cmath>

namespace food_bubble_test
{

using namespace saucertest;

namespace
{

// Tests that run food bubbles on a server and a client together and check each peer's copy. A test
// spawns the bubble through the bench, finds the copies with twin, and reads skin, drops, health,
// wobble and scale from them. Log checks note how many lines there were before the spawn and count
// only those added after it. Time passes only through the bench's steps, so a wobble has to be
// checked before enough steps have run to end it. The squash formula and the wobble's timing are
// also tested alone, without a bench.
FoodBubble* spawnFoodBubble(EnemyBench& bench, int32_t type)
{
    return spawnWith<FoodBubble>(bench, [&](FoodBubble* b) { b->construct(type); });
}

// Counts lines, not occurrences: a text found twice in one line counts once. Callers pass the
// log's size from before the spawn as `from`, which keeps earlier messages out of the count.
size_t linesContaining(const std::vector<std::string>& lines, size_t from, const std::string& text)
{
    size_t n = 0;
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) ++n;
    return n;
}

} // namespace

using FoodBubbleTest = SaucerTest;

TEST_F(FoodBubbleTest, AFoodBubbleShowsAndDropsTheFoodOfItsType)
{
    // Indexed by food type, the value is the one drop kind that gets chance 1 and count 1. Type 3,
    // for example, drops one of kind 11, and its other kinds must stay at 0.
    const int32_t dropKinds[10] = {16, 2, 5, 11, 12, 13, 14, 10, 9, 8};
    for (int32_t type = 0; type < 10; ++type) {
        SCOPED_TRACE(type);
        FoodBubble* b = spawnFoodBubble(*bench, type);
        // Builds the name from a single character, so type 3 gives "food:3"; this holds only for
        // types 0 to 9.
        const std::u16string food = u"food:" + std::u16string(1, static_cast<char16_t>(u'0' + type));
        for (Peer peer : bench->peers()) {
            FoodBubble* copy = bench->twin(b, peer);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->foodSprite.pSkin, findOptionalSkin(food));
            for (int32_t k = 0; k < Enemy::DROP_KINDS; ++k) {
                EXPECT_FLOAT_EQ(copy->dropChance[k], k == dropKinds[type] ? 1.0f : 0.0f) << k;
                EXPECT_EQ(copy->dropCount[k], k == dropKinds[type] ? 1 : 0) << k;
            }
            EXPECT_EQ(copy->health.get(), 1);
            EXPECT_EQ(copy->pSkin, findOptionalSkin(u"bubble:0"));
            // Drawn half as large again as its food.
            const Skin* f = copy->foodSprite.pSkin;
            // The longer side of the food decides. A food of 40 by 20 in a bubble skin 120 high
            // would give 1.5 x 40 / 120 = 0.5.
            EXPECT_FLOAT_EQ(copy->baseScale, 1.5f * std::max(f->width, f->height) / copy->pSkin->height);
            auto* circle = dynamic_cast<CollisionCircle*>(copy->circles.getFirstChild());
            ASSERT_NE(circle, nullptr);
            EXPECT_FLOAT_EQ(circle->baseRadius, 50.0f);
            EXPECT_FLOAT_EQ(circle->damageFactor, 0.0f);
        }
        bench->onServer([&] { b->netDelete(); });
        bench->step();
    }
}

TEST_F(FoodBubbleTest, AFoodTypeOutsideTheTenIsLoggedAndShowsAndDropsNothing)
{
    // 10 and -1 lie just outside the range on either side, 1000000 far beyond it.
    for (int32_t type : {10, -1, 1000000}) {
        SCOPED_TRACE(type);
        const size_t from = engine.logLines().size();
        FoodBubble* b = spawnFoodBubble(*bench, type);
        // One line for each peer: the bad type reaches every copy, and each reports it.
        EXPECT_EQ(linesContaining(engine.logLines(), from, "Unknown type."), bench->peers().size());
        for (Peer peer : bench->peers()) {
            FoodBubble* copy = bench->twin(b, peer);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->foodSprite.pSkin, nullptr);
            for (int32_t k = 0; k < Enemy::DROP_KINDS; ++k)
                EXPECT_EQ(copy->dropChance[k], 0.0f) << k;
        }
        // Two steps run with a null food skin, so updating the bubble must cope with it too.
        bench->step(2);
        bench->onServer([&] { b->netDelete(); });
        bench->step();
    }
}

TEST_F(FoodBubbleTest, ShotsOnlyMakeAFoodBubbleWobbleWithAGlop)
{
    FoodBubble* b = spawnFoodBubble(*bench, 4);
    bench->place(b, V3(0.0f, 100.0f, 0.0f));
    bench->step();
    for (Peer peer : bench->peers()) {
        const FoodBubble* copy = bench->twin(b, peer);
        EXPECT_FLOAT_EQ(copy->scale.x, copy->baseScale);
        EXPECT_FLOAT_EQ(copy->scale.y, copy->baseScale);
    }
    bench->clearSounds();
    bench->hit(b, bench->playerShot(1.0f, 500), b->position);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const FoodBubble* copy = bench->twin(b, peer);
        EXPECT_EQ(copy->health.get(), 1);
        EXPECT_EQ(copy->wobble.from, 1.0f);
        EXPECT_EQ(copy->wobble.to, 0.0f);
        EXPECT_GT(copy->wobble.value, 0.0f);
    }
    const std::vector<HeardSound> glops = bench->sounds(Peer::CLIENT, "bubbleGlop");
    ASSERT_EQ(glops.size(), 1u);
    EXPECT_GE(glops[0].frequency, 1.0f);
    EXPECT_LE(glops[0].frequency, 2.0f);
    EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
    // A hit while it wobbles starts it again at full strength.
    bench->step(3);
    bench->hit(b, bench->playerShot(1.0f, 500), b->position);
    EXPECT_EQ(bench->twin(b, Peer::CLIENT)->wobble.from, 1.0f);
    // A step is 0.125 s. Without a restart the three steps would have left the progress near
    // 0.375, so a value of at most one step shows that the second hit began anew.
    EXPECT_LE(bench->twin(b, Peer::CLIENT)->wobble.progress, 0.125f + 1e-6f);
    // After a second it is round again.
    bench->step(9);
    // Nine steps are 1.125 s, just past the end of the one-second wobble.
    for (Peer peer : bench->peers()) {
        const FoodBubble* copy = bench->twin(b, peer);
        EXPECT_FLOAT_EQ(copy->scale.x, copy->baseScale);
        EXPECT_FLOAT_EQ(copy->scale.y, copy->baseScale);
        EXPECT_EQ(copy->health.get(), 1);
    }
}

TEST(BubbleWobbleTest, TheSquashIsOneAtRestAndPeaksAtFullStrength)
{
    struct Case {
        float w;
        float squash;
    };
    // The expected values follow 1 + 0.1 w sin(32 w): 1 at rest, about 0.986 at w = 0.5 and about
    // 1.055 at w = 1.
    for (const Case& c :
         {Case{0.0f, 1.0f}, Case{1.0f, 1.0f + 0.1f * std::sin(32.0f)}, Case{0.5f, 1.0f + 0.05f * std::sin(16.0f)}})
        EXPECT_FLOAT_EQ(bubble::squash(c.w), c.squash) << c.w;
    InterpolatedValue wobble(bubble::WOBBLE_RATE, bubble::WOBBLE_EASING, false);
    wobble.rate = 1.0f;
    bubble::startWobble(wobble);
    EXPECT_EQ(wobble.value, 1.0f);
    EXPECT_EQ(wobble.progress, 0.0f);
    EXPECT_EQ(wobble.rate, 1.0f);
    // Eight ticks of 0.125 at rate 1 add up to exactly 1 in floating point, so the end value can
    // be compared with 0 without a tolerance.
    for (int i = 0; i < 8; ++i)
        wobble.tick(0.0, 0.125);
    EXPECT_EQ(wobble.value, 0.0f);
    EXPECT_EQ(bubble::squash(wobble.value), 1.0f);
}

struct NoBubbleSkinTest : SaucerTest {
    NoBubbleSkinTest() : SaucerTest({}, {"bubble"}) {}
};

TEST_F(NoBubbleSkinTest, ABubbleSkinWithoutASizeIsLoggedAndDrawnAtScaleOne)
{
    const size_t from = engine.logLines().size();
    FoodBubble* b = spawnFoodBubble(*bench, 2);
    EXPECT_EQ(linesContaining(engine.logLines(), from, "has no size"), bench->peers().size());
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->twin(b, peer)->baseScale, 1.0f);
    // The chained bubble alike: drawn at scale 1, its circle of no size.
    const size_t chainFrom = engine.logLines().size();
    // The log position was taken anew above, so the food bubble's lines do not count towards the
    // chained bubble's.
    auto* anchor = bench->spawn<Quobling>();
    Bubble* chained =
        spawnWith<Bubble>(*bench, [&](Bubble* c) { c->construct(anchor, nullptr, 50.0f, 999.0f, 999.0f, 1.0f); });
    EXPECT_EQ(linesContaining(engine.logLines(), chainFrom, "has no size"), bench->peers().size());
    bench->step(2);
    for (Peer peer : bench->peers()) {
        // Dividing by a height of zero can give infinity or NaN, and a NaN would carry through
        // later steps, so the scale is checked after two of them.
        EXPECT_FALSE(std::isnan(bench->twin(b, peer)->scale.x));
        EXPECT_EQ(bench->twin(chained, peer)->baseScale, 1.0f);
        EXPECT_FALSE(std::isnan(bench->twin(chained, peer)->scale.x));
    }
}

} // namespace food_bubble_test
