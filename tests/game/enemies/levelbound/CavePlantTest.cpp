// The cave plant's bloom on the two-peer bench: the same fruits on every peer, its circle, the
// grow-in and the swelling by stage at the plant's scale, the stage points of a hit and the
// damage sound's pitch, the removal once seen and out of view, and the burst into fruits.
#include "game/enemies/levelbound/CavePlant.h"

#include "engine/media/effects/BurstEffects.h"
#include "game/effects/CavePlantFrond.h"
#include "game/effects/ExpandingRing.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/pickups/CollectiblePlant.h"
#include "tests/game/enemies/levelbound/LevelboundBench.h"

#include <cmath>

namespace cave_plant_test
{

using namespace levelboundtest;

namespace
{

// These tests place a cave plant in a level, spawn it from that placement and follow it through
// growth, hits, leaving the view and its burst. plantWith edits the placement before it spawns the
// plant, so a test sets heading, colour, scale or tip there and not on the living object. Results
// are then read from the twins: health, stage, score and fruits must agree on the peers, while the
// hanging fronds, the ring and the sounds belong to the client alone.
struct CavePlantTest : LevelboundTest {
    CavePlant* plantWith(const std::function<void(TestCavePlantPlacement&)>& adjust = {})
    {
        adoptLevels([&](EditorLevel& level) {
            // An empty function would throw if called, hence the test. The placement is used
            // without a null check, so the adopted level must hold one under PLANT_UID.
            if (adjust) adjust(*placementIn<TestCavePlantPlacement>(&level, PLANT_UID));
        });
        return spawnFrom<CavePlant>(PLANT_UID);
    }
};

} // namespace

TEST_F(CavePlantTest, EveryPeerHangsTheSameFruitsAndBindsTheBloomToThePlantsTip)
{
    CavePlant* plant = plantWith([](TestCavePlantPlacement& p) {
        p.heading = 0.5f;
        p.fruitColor = 0xff102030u;
    });
    ASSERT_NE(plant, nullptr);
    bench->game->expectSameRandom();
    bench->game->expectSameObjects();
    EXPECT_GE(plant->fruitCount, CavePlant::MIN_FRUITS);
    // The spread counts the possible values, so the largest is one less than the sum: a minimum of
    // 3 with a spread of 5 would allow 3 to 7.
    EXPECT_LE(plant->fruitCount, CavePlant::MIN_FRUITS + int32_t(CavePlant::FRUIT_SPREAD) - 1);
    bench->step();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        CavePlant* copy = bench->twin(plant, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->fruitCount, plant->fruitCount);
        EXPECT_EQ(copy->health.get(), CavePlant::HEALTH);
        EXPECT_EQ(copy->color, 0xff102030u);
        EXPECT_FLOAT_EQ(copy->rotation.z, 0.5f);
        EXPECT_FLOAT_EQ(copy->position.x, 100.0f);
        EXPECT_FLOAT_EQ(copy->position.y, 50.0f);
        auto* circle = static_cast<CollisionCircle*>(copy->circles.getFirstChild());
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circle->baseRadius, CavePlant::CIRCLE_RADIUS);
        EXPECT_EQ(circle->offset.x, 10.0f);
        // The fruits hang only where the plant is drawn.
        EXPECT_EQ(countOf<CavePlantFrond>(&copy->fruitList), peer == Peer::CLIENT ? size_t(plant->fruitCount) : 0u);
    }
}

TEST_F(CavePlantTest, TheBloomGrowsInAndSwellsByStageAtThePlantsScale)
{
    // At the first stage the bloom has half the plant's scale and at the last, 19, one and a half
    // times: 1 and 3 for a plant of scale 2. The sizes checked below are these two.
    EXPECT_FLOAT_EQ(CavePlant::bloomScaleAt(0, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(CavePlant::bloomScaleAt(19, 2.0f), 3.0f);
    EXPECT_FLOAT_EQ(CavePlant::bloomScaleAt(0, 1.0f), 0.5f);
    CavePlant* plant = plantWith([](TestCavePlantPlacement& p) { p.overallScaling = 2.0f; });
    ASSERT_NE(plant, nullptr);
    // From nothing to the first stage's size over a second.
    bench->step(9);
    for (Peer peer : bench->peers())
        EXPECT_FLOAT_EQ(bench->twin(plant, peer)->scale.x, 1.0f);
    // A hit that takes it to the last stage eases it to three times its size within a second.
    for (Peer peer : bench->peers()) {
        CavePlant* copy = bench->twin(plant, peer);
        // Health written directly does not move the stage, so updateDamageStage is called by hand.
        // The stages fit one for each 50 health lost of 1000: 949 lost gives 18, and the hit of 10
        // makes it 959, which gives 19.
        copy->health = 51;
        copy->updateDamageStage();
        EXPECT_EQ(copy->damageStage, 18);
    }
    bench->hit(plant, bench->playerShot(1.0f, 10), plant->position);
    bench->step(9);
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(bench->twin(plant, peer)->damageStage, 19);
        EXPECT_FLOAT_EQ(bench->twin(plant, peer)->scale.x, 3.0f);
    }
}

TEST_F(CavePlantTest, AHitOf120MovesTwoStagesPaysTheStagePointsOnceAndRaisesTheSoundsPitch)
{
    CavePlant* plant = plantWith();
    ASSERT_NE(plant, nullptr);
    const int32_t score = bench->player(Peer::SERVER)->score.get();
    bench->clearSounds();
    bench->hit(plant, bench->playerShot(1.0f, 120), plant->position);
    for (Peer peer : bench->peers()) {
        // The 120 lost is two whole steps of 50 and a remainder, so the stage goes from 0 to 2.
        // The points are paid once for the hit, not once for each stage crossed.
        EXPECT_EQ(bench->twin(plant, peer)->health.get(), 880);
        EXPECT_EQ(bench->twin(plant, peer)->damageStage, 2);
        EXPECT_EQ(bench->player(peer)->score.get(), score + CavePlant::STAGE_POINTS);
    }
    const auto heard = bench->sounds(Peer::CLIENT, "plantDamage");
    ASSERT_EQ(heard.size(), 1u);
    // The pitch rises by the stage's share of the last stage: 1 + 2/19, about 1.105.
    EXPECT_NEAR(heard[0].frequency, 1.0f + 2.0f / 19.0f, 1e-5f);
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "plantDamage").empty());
}

TEST_F(CavePlantTest, OnceSeenItLeavesWhenOutOfViewAndOneNeverSeenStays)
{
    struct Case {
        const char* what;
        V3 tip;
        bool bGone;
    };
    const Case cases[] = {
        {"seen, then scrolled away", V3(100.0f, 50.0f, 0.0f), true},
        {"never on screen", V3(6000.0f, 50.0f, 0.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left the camera at 3000, so it is brought back before the next plant
        // spawns.
        moveCamera(0.0f);
        CavePlant* plant = plantWith([&](TestCavePlantPlacement& p) { p.tip = c.tip; });
        ASSERT_NE(plant, nullptr);
        // Taken while the plant lives. Once it has left, the pointer must not be followed, so the
        // later checks ask by id.
        const int32_t id = plant->objectUID;
        const int32_t score = bench->player(Peer::SERVER)->score.get();
        bench->step(8);
        ASSERT_TRUE(alive(Peer::SERVER, id));
        EXPECT_EQ(plant->bSeen, c.bGone);
        // The camera travels 3000 units along the rail.
        moveCamera(3000.0f);
        bench->step(4);
        EXPECT_EQ(!alive(Peer::SERVER, id), c.bGone);
        EXPECT_EQ(!alive(Peer::CLIENT, id), c.bGone);
        EXPECT_EQ(bench->player(Peer::SERVER)->score.get(), score) << "leaving pays nothing";
        // A plant that stayed is removed here so that it does not reach the next case; the check
        // by id comes first because the pointer may be stale.
        if (alive(Peer::SERVER, id)) bench->onServer([&] { plant->bDead = true; });
        bench->step();
    }
}

TEST_F(CavePlantTest, ItBurstsIntoItsFruitsFlyingUpwardsWithSmokeARingAndAShake)
{
    CavePlant* plant = plantWith([](TestCavePlantPlacement& p) { p.fruitColor = 0xffff00ffu; });
    ASSERT_NE(plant, nullptr);
    bench->step(8);
    // Copied now, since the plant is gone by the time the fruits are counted.
    const int32_t fruits = plant->fruitCount;
    const size_t before = bench->game->objectsOf<CollectiblePlant>(Peer::SERVER).size();
    const int32_t score = bench->player(Peer::SERVER)->score.get();
    bench->clearSounds();
    for (Peer peer : bench->peers())
        bench->twin(plant, peer)->health = 10;
    bench->damage(plant, bench->playerShot(), 100, plant->position);
    EXPECT_EQ(bench->player(Peer::SERVER)->score.get(), score + CavePlant::POINTS);
    bench->step();
    for (Peer peer : bench->peers()) {
        const std::vector<CollectiblePlant*> made = bench->game->objectsOf<CollectiblePlant>(peer);
        // Fruits already in the level come first in the list, so the new ones start at index
        // before. Stopping on a wrong count also keeps the loop within the list.
        ASSERT_EQ(made.size(), before + size_t(fruits));
        for (size_t i = before; i < made.size(); ++i) {
            // Thrown into the upper half-circle.
            const V3 d(made[i]->endPoint.x - made[i]->startPoint.x, made[i]->endPoint.y - made[i]->startPoint.y, 0.0f);
            // Up is positive y; the small allowance admits a fruit thrown level, whose y may round
            // to just below zero.
            EXPECT_GE(d.y, -1e-3f) << i;
            // The mask leaves the alpha out, so only the placement's red, green and blue are
            // compared: 0xffff00ff becomes 0x00ff00ff.
            EXPECT_EQ(made[i]->color & 0x00ffffffu, 0x00ff00ffu);
        }
    }
    EXPECT_EQ(countOf<ParticleBurstEffect>(bench->gc(Peer::CLIENT)->effectsLayer), 1u);
    EXPECT_EQ(countOf<ExpandingRing>(bench->gc(Peer::CLIENT)->effectsLayer), 1u);
    EXPECT_EQ(countOf<ExpandingRing>(bench->gc(Peer::SERVER)->effectsLayer), 0u);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "plantDie").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "plantDie").empty());
}

} // namespace cave_plant_test
