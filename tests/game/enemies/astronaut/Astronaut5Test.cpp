// The astronaut on the two-peer bench: health, cap and stages by planet, the stage skins and the
// debris of the stage reached, the knockback of crashes and shots, the bolts every peer fires
// alike, the bursts' timing, the arms' detail and the death with its drops and effects.
#include "game/enemies/astronaut/Astronaut5.h"

#include "engine/media/effects/BendQuad.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/FallingFeather.h"
#include "game/effects/SparkEffects.h"
#include "game/player/PlayerObject.h"
#include "game/projectiles/BulletBolt.h"
#include "game/projectiles/pickups/Collectible.h"
#include "game/shell/ResourceLookup.h"
#include "tests/game/enemies/toys/ToyBench.h"

#include <cmath>
#include <string>
#include <vector>

namespace astronaut5_test
{

using namespace toytest;

namespace
{

// The tests put an astronaut on a bench with a server and a client, hit it on the server and
// compare its copies on each peer. Health, stage, skins, knockback and bolts have to agree
// everywhere, while debris, sparks and sounds are expected on the client alone. The usual path is
// to spawn and place the body, step the bench, apply damage, step again and then look at each
// twin. Skins are turned back into names so that a failed comparison can be read. The detail level
// is set back to 1 after each test, because one test lowers it.
struct Astronaut5Test : ToyTest {
    Astronaut5Test() { bench->setDetailLevel(1); }
    ~Astronaut5Test() override { bench->setDetailLevel(1); }

    Astronaut5* spawnAt(const V3& at)
    {
        auto* a = bench->spawn<Astronaut5>();
        bench->place(a, at);
        bench->step();
        return a;
    }
    // A player's shot of that damage at the astronaut's centre, taken on every peer.
    void damage(Astronaut5* a, int32_t amount)
    {
        bench->hit(a, bench->playerShot(1.0f, amount, Bullet::DAMAGE_ENERGY), a->position);
    }

    // Finds the name by comparing the part's skin pointer with each of the nine named skins. The
    // null check comes first because the lookup is optional: a part without a skin would otherwise
    // match the first name that is not found.
    static std::string skinName(const Renderable& part)
    {
        for (int32_t i = 0; i < 9; ++i) {
            const std::string name = "astronaut5:" + std::to_string(i);
            if (part.pSkin && part.pSkin == findOptionalSkin(UString(std::u16string(name.begin(), name.end()))))
                return name;
        }
        return "?";
    }
    static std::vector<std::string> skins(const Astronaut5* a)
    {
        return {skinName(a->bodyPart), skinName(a->sideParts[0]), skinName(a->sideParts[1])};
    }
};

float length(const V3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

TEST_F(Astronaut5Test, HealthStagesAndSkinsFollowThePlanetAndTheHitCap)
{
    struct Case {
        int32_t planet;
        std::vector<int32_t> hits;
        int32_t health, stage;
        std::vector<std::string> skins;
    };
    // Health is 250 x (planet + 8), so planet 11 gives 4750 and a stage every 950. The hit of 5000
    // is cut to 1000 and leaves 3750, just under the first step at 3800. Hits of 1000 and 900
    // leave exactly 2850, which shows that reaching a step is enough.
    const Case cases[] = {
        {0, {}, 2000, 0, {"astronaut5:0", "astronaut5:3", "astronaut5:4"}},
        {11, {}, 4750, 0, {"astronaut5:0", "astronaut5:3", "astronaut5:4"}},
        // A hit never takes more than 1000.
        {11, {5000}, 3750, 1, {"astronaut5:1", "astronaut5:3", "astronaut5:4"}},
        // 950 a stage: at 2850 the second stage.
        {11, {1000, 900}, 2850, 2, {"astronaut5:1", "astronaut5:5", "astronaut5:4"}},
        {11, {1000, 1000, 1000}, 1750, 3, {"astronaut5:1", "astronaut5:5", "astronaut5:6"}},
        {11, {1000, 1000, 1000, 1000}, 750, 4, {"astronaut5:2", "astronaut5:5", "astronaut5:6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "planet " << c.planet << ", " << c.hits.size() << " hits");
        bench->setPlanet(c.planet);
        Astronaut5* a = spawnAt(V3(0.0f, 100.0f, 0.0f));
        for (int32_t amount : c.hits)
            damage(a, amount);
        bench->step();
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            Astronaut5* copy = bench->twin(a, peer);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->maxHealth, 250 * (c.planet + 8));
            EXPECT_EQ(copy->health.get(), c.health);
            EXPECT_EQ(copy->damageStage, c.stage);
            EXPECT_EQ(skins(copy), c.skins);
        }
        // Removes this case's astronaut before the next one is placed at the same spot.
        bench->onServer([&] { a->bDead = true; });
        bench->step();
    }
}

TEST_F(Astronaut5Test, AHitThatSkipsAStageShowsBothStagesSkinsButOnlyTheLastStagesDebris)
{
    bench->setPlanet(11);
    Astronaut5* a = spawnAt(V3(0.0f, 100.0f, 0.0f));
    damage(a, 1000);
    // The two hits leave 2900, 50 above the second step, so the astronaut is still in stage 1.
    damage(a, 850);
    bench->step();
    // Debris from the first stage may still be in the layer, so only the growth after the next hit
    // is compared.
    const size_t debris = childrenOf<DebrisEffect>(bench->gc(Peer::CLIENT)->effectsLayer).size();
    bench->clearSounds();
    // 2900 to 1900: from the second stage straight to the fourth.
    damage(a, 1000);
    bench->step();
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(bench->twin(a, peer)->damageStage, 3);
        // Both side parts have changed after a single hit: the skin of the skipped stage is
        // applied as well as that of the stage reached.
        EXPECT_EQ(skins(bench->twin(a, peer)),
                  (std::vector<std::string>{"astronaut5:1", "astronaut5:5", "astronaut5:6"}));
    }
    EXPECT_EQ(childrenOf<DebrisEffect>(bench->gc(Peer::CLIENT)->effectsLayer).size() - debris, 1u);
    EXPECT_TRUE(childrenOf<DebrisEffect>(bench->gc(Peer::SERVER)->effectsLayer).empty());
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionMetals").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "glassShatterLight").empty());
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "explosionMetals").empty());
}

TEST_F(Astronaut5Test, AtTheLowestDetailTheArmsBendInFourAndAStageThrowsNoDebris)
{
    // The level is lowered before the spawn, and the second astronaut is spawned after it is
    // raised again, so each shows the arm detail of its own level.
    bench->setDetailLevel(0);
    bench->setPlanet(0);
    Astronaut5* a = spawnAt(V3(0.0f, 100.0f, 0.0f));
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->twin(a, peer)->limbSkin(0)->segments, 4);
    bench->clearSounds();
    // 500 of 2000 leaves 1500, below the first step at 1600. The stage still plays its sound; only
    // the debris is left out.
    damage(a, 500);
    bench->step();
    EXPECT_TRUE(childrenOf<DebrisEffect>(bench->gc(Peer::CLIENT)->effectsLayer).empty());
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "glassShatterLight").size(), 1u);
    bench->setDetailLevel(1);
    Astronaut5* b = spawnAt(V3(100.0f, 100.0f, 0.0f));
    EXPECT_EQ(bench->twin(b)->limbSkin(0)->segments, 8);
    // The two arms share one shape, and the first is mirrored by its negative scale.
    EXPECT_EQ(bench->twin(b)->limbParts[0].scale.x, -1.0f);
    EXPECT_EQ(bench->twin(b)->limbParts[1].scale.x, 1.0f);
}

TEST_F(Astronaut5Test, CrashesPushSixUnitsAndShotsSixTimesTheirKnockback)
{
    struct Case {
        const char* name;
        bool bShot;
        float knockback;
        V3 hitOffset;
        float push;
    };
    const Case cases[] = {
        {"a crash", false, 1.0f, V3(0.0f, -30.0f, 0.0f), 6.0f},
        {"a shot of knockback 3", true, 3.0f, V3(20.0f, 0.0f, 0.0f), 18.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Astronaut5* a = spawnAt(V3(0.0f, 100.0f, 0.0f));
        // The offset gives the push its direction but not its length: the crash lands 30 units
        // away and still pushes 6. The shot pushes 6 x 3 = 18.
        const V3 at(a->position.x + c.hitOffset.x, a->position.y + c.hitOffset.y, 0.0f);
        bench->clearSounds();
        if (c.bShot)
            bench->hit(a, bench->playerShot(c.knockback, 10, Bullet::DAMAGE_ENERGY), at);
        else
            bench->damage(a, bench->ship(Peer::SERVER), 10, at, Bullet::DAMAGE_CRASH);
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            Astronaut5* copy = bench->twin(a, peer);
            EXPECT_NEAR(length(copy->knockbackOffset.from), c.push, 0.01f);
        }
        EXPECT_GT(bench->twin(a)->hitShake, 0.5f);
        EXPECT_EQ(a->hitShake, 0.0f) << "the server does not shake it";
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "quoblinPlucks").size(), 1u);
        bench->onServer([&] { a->bDead = true; });
        bench->step();
    }
}

TEST_F(Astronaut5Test, AHitAtTheCentreDoesNotPushAndAKillingHitDoesNotPluck)
{
    Astronaut5* a = spawnAt(V3(0.0f, 100.0f, 0.0f));
    // Hit points travel as half floats: only the body itself can name its exact centre.
    bench->game->on(Peer::CLIENT, [&] {
        Astronaut5* copy = bench->twin(a);
        // At the exact centre there is no direction to push in, so the offset has to stay zero.
        copy->local_onHit(nullptr, copy->position, false);
        EXPECT_EQ(length(copy->knockbackOffset.from), 0.0f);
    });
    // This takes half of the 2000 health, so the next hit of 1000 is the killing one. It lands off
    // centre, where a hit that did not kill would pluck.
    damage(a, 1000);
    bench->clearSounds();
    bench->hit(a, bench->playerShot(3.0f, 1000, Bullet::DAMAGE_ENERGY), V3(a->position.x + 20.0f, a->position.y, 0.0f));
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "quoblinPlucks").empty());
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionMedium").size(), 1u);
}

TEST_F(Astronaut5Test, EveryPeerFiresTheSameBoltsInBurstsOfThree)
{
    spawnAt(V3(0.0f, 100.0f, 0.0f));
    bench->game->clearSentCalls();
    std::vector<int> fired;
    // Notes the step at which each fire call was sent. The limit of 64 steps ends the loop if the
    // astronaut never fires, and the size check below then fails.
    for (int step = 0; step < 64 && fired.size() < 3; ++step) {
        bench->step();
        const size_t calls = bench->game->sentCalls(Peer::SERVER, "RPCAstronaut5Fire").size();
        while (fired.size() < calls)
            fired.push_back(step);
    }
    // The first burst within 1.25 x 5 s of the first tick, its shots at the first steps after
    // 0.25 s each.
    ASSERT_EQ(fired.size(), 3u);
    // A pause of 0.25 s ends between two steps, so each further shot comes at the third step after
    // the last.
    EXPECT_EQ(fired[1] - fired[0], 3);
    EXPECT_EQ(fired[2] - fired[1], 3);
    // One more step lets the last fire call reach the client before the bolts are counted.
    bench->step();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const auto bolts = childrenOf<BulletBolt3>(bench->gc(peer)->enemyShotLayer);
        ASSERT_EQ(bolts.size(), 3u);
        const auto serverBolts = childrenOf<BulletBolt3>(bench->gc(Peer::SERVER)->enemyShotLayer);
        for (size_t i = 0; i < bolts.size(); ++i) {
            // Ids and angles are compared with the server's bolts one by one, in layer order. Any
            // random choice in the firing must therefore come out alike on each peer, and the
            // check of the random state below confirms it.
            EXPECT_EQ(bolts[i]->objectUID, serverBolts[i]->objectUID);
            EXPECT_EQ(bolts[i]->travelAngle, serverBolts[i]->travelAngle);
            EXPECT_EQ(bolts[i]->speed, 256.0f);
            EXPECT_EQ(bolts[i]->playerOwner.get(), nullptr);
        }
    }
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "zap8").size(), 3u);
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "zap8").empty());
    bench->game->expectSameRandom();
    bench->game->expectSameObjects();
}

TEST_F(Astronaut5Test, ItsDeathDropsFiveFoodsOnEveryPeerAndShowsItsEffectsOnTheDrawingPeer)
{
    Astronaut5* a = spawnAt(V3(0.0f, 100.0f, 0.0f));
    bench->clearSounds();
    // Two hits at the cap of 1000 use up the 2000 health.
    damage(a, 1000);
    damage(a, 1000);
    bench->step();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        size_t items = childrenOf<Collectible>(bench->gc(peer)->layer(6)).size();
        // Five is the least that must be there; further items in the layer do not fail the test.
        EXPECT_GE(items, 5u);
    }
    EXPECT_EQ(childrenOf<SparkTrailEffect>(bench->gc(Peer::CLIENT)->effectsLayer).size(), 1u);
    EXPECT_EQ(childrenOf<FallingFeather>(bench->gc(Peer::CLIENT)->effectsLayer).size(), 5u);
    EXPECT_TRUE(childrenOf<SparkTrailEffect>(bench->gc(Peer::SERVER)->effectsLayer).empty());
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionMedium").size(), 1u);
    // The effects exist on the client alone, yet the objects shared by the peers must still match
    // after the death.
    bench->game->expectSameObjects();
}

} // namespace astronaut5_test
