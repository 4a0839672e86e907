// The cracking obstacle on the two-peer bench, as the barrier sphere: a frame per damage stage with
// its sparks, bolts and clang on the clients, the bent strip, the turn, the vanish once its parent
// is gone (barriers too), and its death.
#include "engine/media/effects/BendQuad.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/images/Quad.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/SmokeEffects.h"
#include "game/effects/SparkEffects.h"
#include "game/player/PlayerInfo.h"
#include "game/waves/Wave.h"
#include "tests/game/enemies/obstacles/ObstacleBench.h"

#include <cmath>

namespace damage_skin_enemy_test
{

using namespace obstacletest;

namespace
{

// A sphere of 1500 health: each hit of 500 takes it a stage further.
BarrierSphere* spawnSphere(EnemyBench& bench, ZeqBase* parent = nullptr, float bend = 0.0f, float rotationOffset = 0.0f)
{
    // Only the parent, the bend and the rotation offset vary between the tests. The sphere is
    // constructed inside the spawn callback.
    return bench.spawn<BarrierSphere>(
        [&](BarrierSphere* s) { s->construct(parent, 0.25f, 1.0f, bend, rotationOffset); });
}

} // namespace

using DamageSkinEnemyTest = ObstacleTest;

TEST_F(DamageSkinEnemyTest, EachStageShowsTheNextFrameAndThrowsBoltsOnTheClients)
{
    struct Case {
        int32_t detail;
        size_t streaks;
    };
    // The detail level decides the spark streaks alone: one at level 1, none at level 0. The
    // debris and the sounds are expected at both.
    for (const Case& c : {Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.detail);
        bench->setDetailLevel(c.detail);
        BarrierSphere* sphere = spawnSphere(*bench);
        bench->place(sphere, V3(0.0f, 100.0f, 0.0f));
        bench->step();
        for (Peer peer : bench->peers())
            EXPECT_EQ(frameIn(bench->twin(sphere, peer)->pSkin, u"barrierSphere"), 0);
        // Two hits leave 500 of the 1500 health. A third would kill the sphere, so the loop stops
        // at stage 2.
        for (int32_t stage : {1, 2}) {
            SCOPED_TRACE(stage);
            // Forgets the sounds of the spawn and of the stage before, so the counts below belong
            // to this one hit.
            bench->clearSounds();
            bench->hit(sphere, bench->playerShot(1.0f, 500), sphere->position);
            for (Peer peer : bench->peers())
                EXPECT_EQ(frameIn(bench->twin(sphere, peer)->pSkin, u"barrierSphere"), stage);
            ZeqBase* clientEffects = bench->gc(Peer::CLIENT)->effectsLayer;
            EXPECT_EQ(addedInTheLastStep<DebrisEffect>(clientEffects).size(), 1u);
            EXPECT_EQ(addedInTheLastStep<SparkStreakEffect>(clientEffects).size(), c.streaks);
            // The server keeps the stage in step but creates no debris and plays no sound; those
            // belong to the clients.
            EXPECT_TRUE(addedInTheLastStep<DebrisEffect>(bench->gc(Peer::SERVER)->effectsLayer).empty());
            const std::vector<HeardSound> clang = bench->sounds(Peer::CLIENT, "impactMetal1");
            ASSERT_EQ(clang.size(), 1u);
            EXPECT_FLOAT_EQ(clang[0].frequency, 0.75f);
            // Every hit rings the armour, 0.4 to 0.3 below the sound's own pitch.
            const std::vector<HeardSound> hits = bench->sounds(Peer::CLIENT, "impactIrons");
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_GE(hits[0].frequency, 0.6f - 1e-5f);
            EXPECT_LE(hits[0].frequency, 0.7f + 1e-5f);
            EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
        }
    }
}

TEST_F(DamageSkinEnemyTest, ASpriteBentAtConstructionIsAStripOfTheStagesFrame)
{
    struct Case {
        float bend;
        int32_t detail;
        int32_t segments; // 0: the plain frame
    };
    // The number of segments depends on the detail level, 8 at level 1 and 4 at level 0, and not
    // on the size or sign of the bend.
    const Case cases[] = {{0.0f, 1, 0}, {0.5f, 1, 8}, {-0.75f, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bend);
        bench->setDetailLevel(c.detail);
        BarrierSphere* sphere = spawnSphere(*bench, nullptr, c.bend, 0.25f);
        bench->place(sphere, V3(50.0f, 100.0f, 0.0f), 0.3f);
        bench->step(2);
        // The hit comes after the bend was applied, so the strip has to change over to the frame
        // of stage 1 and keep its bend.
        bench->hit(sphere, bench->playerShot(1.0f, 500), sphere->position);
        const auto* frame = static_cast<Quad*>(findOptionalSkin(u"barrierSphere:1"));
        for (Peer peer : bench->peers()) {
            BarrierSphere* copy = bench->twin(sphere, peer);
            // A quarter turn on the heading, the offset added, half the bend taken off.
            EXPECT_NEAR(copy->rotation.z, 0.3f + PI / 2.0f + 0.25f - c.bend / 2.0f, 1e-3f);
            if (c.segments == 0) {
                // Without a bend the skin is the sheet's own frame, the very same object, so the
                // sphere must not own it.
                EXPECT_EQ(copy->pSkin, frame);
                EXPECT_FALSE(copy->bOwnsSkin);
                continue;
            }
            auto* strip = dynamic_cast<BendQuad*>(copy->pSkin);
            ASSERT_NE(strip, nullptr);
            EXPECT_TRUE(copy->bOwnsSkin);
            EXPECT_EQ(strip->segments, c.segments);
            EXPECT_FLOAT_EQ(strip->bend, c.bend);
            // The strip is a separate object, so it is tied to the stage through the texture and
            // the frame's left and right edges on it.
            EXPECT_EQ(strip->texture, frame->texture);
            EXPECT_FLOAT_EQ(strip->uv.uLeft, frame->uv.uLeft);
            EXPECT_FLOAT_EQ(strip->uv.uRight, frame->uv.uRight);
        }
    }
}

TEST_F(DamageSkinEnemyTest, AnObstacleWhoseParentIsGoneVanishesAsEscapedWithoutPoints)
{
    struct Case {
        const char* kind;
        bool bParent;
        bool bDeleteParent;
        bool bVanishes;
        const char* vanishCall;
    };
    // An obstacle that never had a parent must stay, as must one whose parent lives; only losing
    // the parent counts. The barrier reports its vanish by a call of its own, hence the last
    // column.
    const Case cases[] = {
        {"BarrierSphere", false, false, false, "RPCDamageSkinEnemyVanish"},
        {"BarrierSphere", true, false, false, "RPCDamageSkinEnemyVanish"},
        {"BarrierSphere", true, true, true, "RPCDamageSkinEnemyVanish"},
        {"Barrier5Type1", true, true, true, "RPCBarrier5Vanish"},
        {"Barrier5Type1", false, false, false, "RPCBarrier5Vanish"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.bParent ? " with a parent" : "") + (c.bDeleteParent ? " deleted" : ""));
        // A vanish sets this flag on every peer, so it is cleared before each row or an earlier
        // row would decide the check.
        for (Peer peer : bench->peers())
            bench->gc(peer)->currentWave->bCleanSweepExcluded = false;
        ZeqBase* parent = c.bParent ? bench->game->create<ZeqBase>({}, bench->gc(Peer::SERVER)->enemyLayer) : nullptr;
        Enemy* e = nullptr;
        if (std::string(c.kind) == "BarrierSphere")
            e = spawnSphere(*bench, parent);
        else
            e = bench->spawn<Barrier5Type1>([&](Barrier5Type1* b) { b->construct(parent, 1.0f, 1.0f, 0.0f, 0.0f); });
        bench->place(e, V3(0.0f, 100.0f, 0.0f));
        bench->step();
        // Taken while the obstacle exists: after the vanish the pointer is no longer valid, and
        // alive() asks by id.
        const int32_t id = e->objectUID;
        const int32_t score = bench->player(Peer::CLIENT)->score.get();
        bench->clearSounds();
        bench->game->clearSentCalls();
        if (c.bDeleteParent) bench->onServer([&] { parent->netDelete(); });
        // The next server tick finds the parent gone.
        bench->step();
        // Checked after a single step: the server has sent its call by then, exactly once.
        EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, c.vanishCall).size(), c.bVanishes ? 1u : 0u);
        // One more step is enough for the vanish to be carried out on every peer. An obstacle that
        // should stay is watched for 24 steps, so that a late vanish would show.
        bench->step(c.bVanishes ? 1 : 24);
        for (Peer peer : bench->peers()) {
            EXPECT_EQ(alive(peer, id), !c.bVanishes);
            EXPECT_EQ(bench->gc(peer)->currentWave->bCleanSweepExcluded, c.bVanishes);
            // Vanishing is not a kill, so no peer's score may move.
            EXPECT_EQ(bench->player(peer)->score.get(), score);
        }
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "vanish").size(), c.bVanishes ? 1u : 0u);
        EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
        EXPECT_TRUE(childrenOf<ParticleBurstEffect>(bench->gc(Peer::SERVER)->effectsLayer).empty());
        if (c.bVanishes) {
            EXPECT_EQ(childrenOf<ParticleBurstEffect>(bench->gc(Peer::CLIENT)->effectsLayer).size(), 1u);
        } else {
            // Clears the survivors away so that the next row starts without them. The parent is
            // deleted only if there is one and the row has not already done so.
            bench->onServer([&] { e->netDelete(); });
            if (parent && !c.bDeleteParent) bench->onServer([&] { parent->netDelete(); });
            bench->step();
        }
    }
}

TEST_F(DamageSkinEnemyTest, AKilledObstacleBurstsOnTheClientsAndPaysItsKiller)
{
    struct Case {
        const Kind& kind;
        int32_t detail;
        bool bExplosionBurst; // else a smoke explosion
        size_t streaks;
    };
    // The sphere bursts and the barrier goes up in smoke, never both. The streaks again follow the
    // detail level, and the sphere's burst appears even at level 0.
    const Case cases[] = {
        {kSphere, 1, true, 1},
        {kSphere, 0, true, 0},
        {kType3, 1, false, 1},
    };
    // Past the first seconds of the wave: no early-bird bonus joins the kill.
    bench->gc(Peer::SERVER)->waveStatistics.flightTime = 10.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + " detail " + std::to_string(c.detail));
        bench->setDetailLevel(c.detail);
        Enemy* e = spawnAt(c.kind, V3(0.0f, 100.0f, 0.0f));
        const int32_t score = bench->player(Peer::CLIENT)->score.get();
        // Read before the first hit, because the obstacle is gone by the time the score is
        // compared.
        const int32_t points = e->points;
        // The kill frees the obstacle: only its id is asked after it.
        const int32_t id = e->objectUID;
        const V3 at = e->position;
        bench->clearSounds();
        // Stops as soon as the server no longer has the obstacle, so e is not used after the kill;
        // a sphere takes three hits. The limit of 20 keeps an obstacle that will not die from
        // hanging the test.
        for (int i = 0; i < 20 && alive(Peer::SERVER, id); ++i)
            bench->hit(e, bench->playerShot(1.0f, 500), at);
        // The gain has to be exactly the obstacle's points, and the same on each peer.
        for (Peer peer : bench->peers())
            EXPECT_EQ(bench->player(peer)->score.get() - score, points);
        ZeqBase* clientEffects = bench->gc(Peer::CLIENT)->effectsLayer;
        // Only the last step counts, which is the killing one, so effects thrown by earlier stages
        // are left out.
        EXPECT_EQ(addedInTheLastStep<ParticleBurstEffect>(clientEffects).size(), c.bExplosionBurst ? 1u : 0u);
        EXPECT_EQ(addedInTheLastStep<SmokeExplosionEffect>(clientEffects).size(), c.bExplosionBurst ? 0u : 1u);
        EXPECT_EQ(addedInTheLastStep<SparkStreakEffect>(clientEffects).size(), c.streaks);
        EXPECT_TRUE(childrenOf<ParticleBurstEffect>(bench->gc(Peer::SERVER)->effectsLayer).empty());
        // Both kinds of death share one explosion sound, heard once on the client and not on the
        // server.
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionMedium").size(), 1u);
        EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
    }
}

} // namespace damage_skin_enemy_test
