// The safebox on the two-peer bench: the spin every peer draws alike (its direction first), each
// stage's frame, bolts, clang and shake on the clients, and the break that lets out a satellite per
// player on every peer.
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/Context.h"
#include "engine/net/NetRandom.h"
#include "engine/net/NetRole.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/SparkEffects.h"
#include "game/player/weapons/Satellite.h"
#include "game/session/GameHelpers.h"
#include "tests/game/enemies/obstacles/ObstacleBench.h"

#include <cmath>

namespace safebox_test
{

using namespace obstacletest;

namespace
{

// The amplitude of the shake the world camera of the peer is in.
double shakeOf(EnemyBench& bench, Peer peer)
{
    // A peer without a world context, or whose camera is not a BlenderCamera (a null camera
    // included), gives -1.0 and not a crash. A check for more than 0 then fails, while a check for
    // at most 0 passes for a still camera and for none alike.
    Context* world = bench.gc(peer)->worldContext;
    auto* camera = world ? dynamic_cast<BlenderCamera*>(world->camera) : nullptr;
    return camera ? camera->shakeAmplitude : -1.0;
}

} // namespace

using SafeboxTest = ObstacleTest;

TEST_F(SafeboxTest, ASafeboxSpinsAlikeOnEveryPeerItsDirectionDrawnFirst)
{
    // Starts once from a state whose next word is odd and once from one whose next word is even,
    // so the result does not hang on the parity of a single word.
    for (bool bOdd : {true, false}) {
        SCOPED_TRACE(bOdd ? "first word odd" : "first word even");
        bench->advanceSharedRandomUntil([&](uint32_t next) { return (next % 2 == 1) == bOdd; });
        // The draws of a copy of the shared generator, as a body that every peer runs makes them.
        float expected = 0.0f, swappedOrder = 0.0f;
        bench->onServer([&] {
            NetRole& server = *bench->game->server;
            const bool bSavedServer = server.bExecutesOnServer, bSavedClient = server.bExecutesOnClient;
            // Both flags are raised just for the draws below and put back afterwards; left raised,
            // the server's role would go on with them into the spawn.
            server.bExecutesOnServer = server.bExecutesOnClient = true;
            // NetRandom is copied by value, so drawing here leaves the shared generator where it
            // was and the safebox spawned below starts from the same state. The second copy is
            // taken before the first is used, so both orders begin alike.
            NetRandom draws = server.netRandom;
            NetRandom swapped = draws;
            // A draw of 0 gives -1 and a draw of 1 gives +1.
            const float direction = 2.0f * static_cast<float>(draws.getI(2)) - 1.0f;
            // The draw from 0 to PI is shifted to run from -PI/2 to PI/2: a draw of 3PI/4 with
            // direction -1 gives a spin of -PI/4.
            expected = direction * (draws.getF(PI) - PI / 2.0f);
            const float speedFirst = swapped.getF(PI) - PI / 2.0f;
            swappedOrder = (2.0f * static_cast<float>(swapped.getI(2)) - 1.0f) * speedFirst;
            server.bExecutesOnServer = bSavedServer;
            server.bExecutesOnClient = bSavedClient;
        });
        // If both orders gave the same number, a safebox drawing its speed first would pass as
        // well, so the test stops here instead of proving nothing.
        ASSERT_NE(swappedOrder, expected) << "the state tells the two orders of the draws apart";
        auto* safebox = static_cast<Safebox*>(kSafebox.spawn(*bench));
        bench->game->expectSameRandom();
        for (Peer peer : bench->peers())
            EXPECT_FLOAT_EQ(bench->twin(safebox, peer)->spinRate, expected);
        const float before = safebox->rotation.z;
        // Two steps of 0.125 seconds make the 0.25 below: a spin rate of 1.0 turns the safebox by
        // 0.25 radians.
        bench->step(2);
        EXPECT_NEAR(angleDifference(before, safebox->rotation.z), expected * 0.25f, 1e-4f);
        EXPECT_NEAR(angleDifference(bench->twin(safebox, Peer::CLIENT)->rotation.z, safebox->rotation.z), 0.0f, 0.01f);
    }
}

TEST_F(SafeboxTest, EachStageOfTheSafeShowsItsFrameThrowsBoltsAndShakesTheCamera)
{
    // The number of spark streaks goes with the detail level: one at level 1, none at level 0. The
    // debris, sounds and shake are expected at both.
    struct Case {
        int32_t detail;
        size_t streaks;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.detail);
        bench->setDetailLevel(c.detail);
        // 5000 health in four stages of 1250.
        Enemy* safebox = spawnAt(kSafebox, V3(0.0f, 100.0f, 0.0f));
        // Each hit takes one whole stage, leaving 3750, 2500 and then 1250 health, and the frame
        // index equals the number of stages lost. A fourth hit would break the safe, which the
        // next test covers.
        for (int32_t stage = 1; stage <= 3; ++stage) {
            SCOPED_TRACE(stage);
            bench->clearSounds();
            bench->hit(safebox, bench->playerShot(1.0f, 1250), safebox->position);
            for (Peer peer : bench->peers())
                EXPECT_EQ(frameIn(bench->twin(safebox, peer)->pSkin, u"safebox"), stage);
            // Effects are looked up by the step they were added in, so no further step may come
            // between the hit and these checks.
            ZeqBase* clientEffects = bench->gc(Peer::CLIENT)->effectsLayer;
            EXPECT_EQ(addedInTheLastStep<DebrisEffect>(clientEffects).size(), 1u);
            EXPECT_EQ(addedInTheLastStep<SparkStreakEffect>(clientEffects).size(), c.streaks);
            EXPECT_EQ(bench->sounds(Peer::CLIENT, "impactMetal1").size(), 1u);
            const std::vector<HeardSound> ricochet = bench->sounds(Peer::CLIENT, "ricochets");
            ASSERT_EQ(ricochet.size(), 1u);
            EXPECT_GE(ricochet[0].frequency, 0.75f - 1e-5f);
            EXPECT_LE(ricochet[0].frequency, 1.25f + 1e-5f);
            EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
            EXPECT_GT(shakeOf(*bench, Peer::CLIENT), 0.0);
            // The same 0.025 is the ceiling here and the floor for the breaking hit in the next
            // test, which keeps the two strengths of shake apart.
            EXPECT_LE(shakeOf(*bench, Peer::CLIENT), 0.025 + 1e-6);
            EXPECT_LE(shakeOf(*bench, Peer::SERVER), 0.0);
        }
        bench->onServer([&] { safebox->netDelete(); });
        bench->step(20);
    }
}

TEST_F(SafeboxTest, ABrokenSafeLetsOutOneSatellitePerPlayerOnEveryPeer)
{
    Enemy* safebox = spawnAt(kSafebox, V3(20.0f, 120.0f, 0.0f));
    // Copied before the hit, because the safe breaks on it and its position is needed afterwards
    // as the satellite's starting point.
    const V3 at = safebox->position;
    const size_t before = childrenOf<Satellite>(bench->gc(Peer::CLIENT)->satelliteLayer).size();
    bench->clearSounds();
    bench->hit(safebox, bench->playerShot(1.0f, 100000), safebox->position);
    bench->step();
    bench->game->expectSameRandom();
    bench->game->expectSameObjects();
    std::vector<Satellite*> made = childrenOf<Satellite>(bench->gc(Peer::SERVER)->satelliteLayer);
    ASSERT_EQ(made.size() - before, 1u);
    Satellite* satellite = made.back();
    for (Peer peer : bench->peers()) {
        Satellite* copy = bench->twin(satellite, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->parent, bench->gc(peer)->satelliteLayer);
        EXPECT_EQ(copy->getClass(), satellite->getClass());
        EXPECT_NEAR(copy->velocity.x, satellite->velocity.x, 1e-3f);
        EXPECT_NEAR(copy->velocity.y, satellite->velocity.y, 1e-3f);
        // Let out where the safe broke, drifting from there.
        const float travelled = std::hypot(copy->position.x - at.x, copy->position.y - at.y);
        // Allows two steps of flight at the satellite's own speed plus one unit of slack: at a
        // speed of 40 it may be at most 11 units from where the safe broke.
        EXPECT_LE(travelled, std::hypot(copy->velocity.x, copy->velocity.y) * 2.0f * 0.125f + 1.0f);
    }
    EXPECT_EQ(childrenOf<SparkTrailEffect>(bench->gc(Peer::CLIENT)->playerFlashLayer).size(), 1u);
    EXPECT_TRUE(childrenOf<SparkTrailEffect>(bench->gc(Peer::SERVER)->playerFlashLayer).empty());
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionMetalLarge").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "ricochets").empty()) << "the breaking hit rings nothing";
    EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
    EXPECT_GT(shakeOf(*bench, Peer::CLIENT), 0.025);
}

} // namespace safebox_test
