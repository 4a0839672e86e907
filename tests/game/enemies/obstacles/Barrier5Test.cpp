// The barrier pieces on the two-peer bench: the strip of lights going from green through yellow
// to red a frame per stage on every peer (and staying green on a sheet of one frame), the lights
// straight and sized by kind over a bent barrier, and each kind's circles.
#include "game/level/CollisionCircle.h"
#include "tests/game/enemies/obstacles/ObstacleBench.h"

#include <cmath>

namespace barrier5_test
{

using namespace obstacletest;

using Barrier5Test = ObstacleTest;

TEST_F(Barrier5Test, TheLightsGoFromGreenThroughYellowToRedAFramePerStage)
{
    // 500 health in five stages of 100.
    Enemy* barrier = spawnAt(kType0, V3(0.0f, 100.0f, 0.0f));
    // Red rises at full green over the first half, then green falls at full red. Stage 1 is a
    // quarter of the way, so red stands at half, 0x7F, and stage 2 has both at 0xFF.
    const uint32_t colours[] = {0xFF00FF00u, 0xFF7FFF00u, 0xFFFFFF00u, 0xFFFF7F00u, 0xFFFF0000u};
    for (int32_t stage = 0; stage < 5; ++stage) {
        SCOPED_TRACE(stage);
        // Stage 0 checks the untouched barrier and each later stage adds one hit of 100. The last
        // stage leaves 100 health, so the barrier is still alive to be looked at.
        if (stage > 0) bench->hit(barrier, bench->playerShot(1.0f, 100), barrier->position);
        for (Peer peer : bench->peers()) {
            auto* copy = static_cast<Barrier5*>(bench->twin(barrier, peer));
            EXPECT_EQ(copy->damageStage, stage);
            EXPECT_EQ(frameIn(copy->ledPart.pSkin, u"barrier5damageLeds"), stage);
            EXPECT_EQ(copy->ledPart.color, colours[stage]);
            // The barrier's own sprite never changes.
            EXPECT_EQ(frameIn(copy->pSkin, u"barrier5"), 0);
        }
    }
}

namespace
{

// The same bench with the sheet of lights cut to one frame; the number of stages is expected to
// follow from the frames.
struct OneLightFrameTest : ObstacleTest {
    OneLightFrameTest() : ObstacleTest({}, {{"barrier5damageLeds", 1}}) {}
};

} // namespace

TEST_F(OneLightFrameTest, ASheetOfOneLightFrameIsOneGreenStage)
{
    Enemy* barrier = spawnAt(kType0, V3(0.0f, 100.0f, 0.0f));
    // Three hits take 300 of the 500 health. On the full sheet that would be stage 3 in orange;
    // with a single stage the lights have nowhere to go and stay green.
    for (int i = 0; i < 3; ++i) {
        bench->hit(barrier, bench->playerShot(1.0f, 100), barrier->position);
        for (Peer peer : bench->peers()) {
            auto* copy = static_cast<Barrier5*>(bench->twin(barrier, peer));
            EXPECT_EQ(copy->classprop_numDamageStages, 1);
            EXPECT_EQ(copy->damageStage, 0);
            EXPECT_EQ(copy->ledPart.color, 0xFF00FF00u);
        }
    }
}

TEST_F(Barrier5Test, TheLightsSitStraightOverTheBarrierAtTheKindsSize)
{
    struct Case {
        const Kind& kind;
        float bend, rotationOffset, heading, scale;
        float ledScale;
    };
    const Case cases[] = {
        {kType0, 0.0f, 0.0f, PI / 2.0f, 1.0f, 0.75f},
        {kType2, 0.6f, 0.25f, 0.3f, 1.0f, 0.75f},
        {kType3, -0.4f, 0.0f, 1.0f, 0.5f, 1.0f},
        {kType4, 0.8f, -0.5f, 0.0f, 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + " bent " + std::to_string(c.bend));
        Enemy* barrier = nullptr;
        // Each kind is a class of its own and spawn needs the type at compile time, so one generic
        // lambda serves all four branches.
        auto construct = [&](auto* b) { b->construct(nullptr, 1.0f, c.scale, c.bend, c.rotationOffset); };
        // Kinds are told apart by address. This works because the rows hold references to the
        // shared constants, not copies.
        if (&c.kind == &kType0)
            barrier = bench->spawn<Barrier5Type0>(construct);
        else if (&c.kind == &kType2)
            barrier = bench->spawn<Barrier5Type2>(construct);
        else if (&c.kind == &kType3)
            barrier = bench->spawn<Barrier5Type3>(construct);
        else
            barrier = bench->spawn<Barrier5Type4>(construct);
        bench->place(barrier, V3(-40.0f, 80.0f, 0.0f), c.heading);
        bench->step(2);
        auto* copy = static_cast<Barrier5*>(bench->twin(barrier, Peer::CLIENT));
        // The barrier is turned back by half its bend and the lights are not. For the kType2 row
        // the lights stand at 0.3 + 1.571 + 0.25 = 2.121 and the barrier at 2.121 - 0.3 = 1.821.
        const float straight = c.heading + PI / 2.0f + c.rotationOffset;
        EXPECT_NEAR(copy->rotation.z, straight - c.bend / 2.0f, 1e-3f);
        EXPECT_NEAR(copy->ledPart.rotation.z, straight, 1e-3f);
        EXPECT_NEAR(copy->ledPart.position.x, copy->position.x, 1e-3f);
        EXPECT_NEAR(copy->ledPart.position.y, copy->position.y, 1e-3f);
        // The kind's light size multiplies the barrier's scale: kType3 at 0.5 gives 0.5 * 1.0 =
        // 0.5, and kType0 at 1.0 gives 0.75.
        EXPECT_FLOAT_EQ(copy->ledPart.scale.x, c.scale * c.ledScale);
        EXPECT_FLOAT_EQ(copy->ledPart.scale.y, c.scale * c.ledScale);
        // A bent barrier has a skin made for it alone, which it owns; a straight one does not own
        // its skin.
        EXPECT_EQ(copy->bOwnsSkin, c.bend != 0.0f);
    }
}

TEST_F(Barrier5Test, EachKindHasItsThreeCirclesInARow)
{
    struct Case {
        const Kind& kind;
        float radius[3];
        float y[3];
    };
    const Case cases[] = {
        {kType0, {12.0f, 12.0f, 12.0f}, {2.0f, 0.0f, 0.0f}}, {kType1, {16.0f, 12.0f, 12.0f}, {2.0f, 0.0f, 0.0f}},
        {kType2, {16.0f, 12.0f, 12.0f}, {2.0f, 0.0f, 0.0f}}, {kType3, {12.0f, 12.0f, 12.0f}, {0.0f, 0.0f, 0.0f}},
        {kType4, {20.0f, 16.0f, 16.0f}, {0.0f, 0.0f, 0.0f}},
    };
    // The order is middle, left, right. The circles are compared by index, so the order in which a
    // barrier adds them matters as well as their places.
    const float x[3] = {0.0f, -22.0f, 22.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        Enemy* barrier = c.kind.spawn(*bench);
        for (Peer peer : bench->peers()) {
            std::vector<CollisionCircle*> circles = childrenOf<CollisionCircle>(&bench->twin(barrier, peer)->circles);
            // Stops the test on a wrong count, since the loop below indexes three circles.
            ASSERT_EQ(circles.size(), 3u);
            for (int i = 0; i < 3; ++i) {
                EXPECT_FLOAT_EQ(circles[i]->baseRadius, c.radius[i]);
                EXPECT_FLOAT_EQ(circles[i]->offset.x, x[i]);
                EXPECT_FLOAT_EQ(circles[i]->offset.y, c.y[i]);
            }
        }
    }
}

} // namespace barrier5_test
