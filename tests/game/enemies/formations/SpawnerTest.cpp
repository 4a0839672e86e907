// The spawner on a server and a client: batches a separation apart and groups a group delay
// apart, every released enemy at the hatch with one flare per batch, the release budget and its
// refill, the hatch shared by the circle, the ring and the released enemies, the ring rippling only
// where the game is drawn, and leaving when its group is empty or the wave no longer needs it.
#include "game/enemies/formations/Spawner.h"

#include "engine/media/effects/FlareFlash.h"
#include "game/effects/SmokeEffects.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/level/CollisionCircle.h"
#include "game/shell/ResourceLookup.h"

#include "FormationFixture.h"

#include <cmath>
#include <vector>

namespace spawner_test
{

using namespace formationtest;

namespace
{

struct SpawnerTest : FormationFixture {
    SpawnerTest()
    {
        // As the content cuts it: two frames of 160 pixels, so the pod spans 80 world units.
        game().addSprite(u"spawner", 320, 160, 2);
        // What its vanishing smoke is made of, and its sounds.
        game().addSprite(u"smoke", 64, 64);
        game().addSprite(u"explosion", 64, 64);
        game().addSound(u"spawnerSpawn");
        game().addSound(u"vanish");
    }

    // A spawner at `at` holding `count` enemies, made as the spawner waves make it.
    Spawner* makeSpawner(int32_t count, int32_t groupSize, int32_t batch, double initial, double group,
                         double separation, const V3& at = V3(200.0f, 100.0f, 0.0f))
    {
        held.clear();
        for (int32_t i = 0; i < count; ++i)
            held.push_back(makeHeldEnemy<NavFollower>());
        Spawner* spawner = make<Spawner>([&](Spawner* s) {
            s->construct(groupSize, batch, initial, group, separation);
            s->getNavigator()->gotoPoint(at, 0.5f, nullptr);
        });
        server([&] {
            for (Enemy* e : held)
                spawner->add(e);
        });
        return spawner;
    }

    // Runs `steps` steps; the steps (from 1) in which the server's spawner let enemies out.
    std::vector<int> releaseSteps(Spawner* spawner, int steps)
    {
        std::vector<int> found;
        int32_t last = spawner->countHeld();
        for (int f = 1; f <= steps; ++f) {
            step();
            if (spawner->countHeld() != last) found.push_back(f);
            last = spawner->countHeld();
        }
        return found;
    }

    int flaresOn(Peer peer) const
    {
        int flares = 0;
        for (ZeqBase* c = gc(peer)->playerFlashLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (dynamic_cast<FlareFlash*>(c)) ++flares;
        return flares;
    }

    std::vector<Enemy*> held;
};

} // namespace

TEST_F(SpawnerTest, ItReleasesInBatchesAndGroupsEachEnemyAtTheHatchWithOneFlarePerBatch)
{
    Spawner* spawner = makeSpawner(10, 3, 1, 3.0, 1.0, 0.25);
    step();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        Spawner* s = on(peer, spawner);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->state, Spawner::STATE_RELEASING);
        EXPECT_EQ(s->countHeld(), 10);
        // What the formation log counts with the spawner: the held enemies, in the order held.
        std::vector<ZeqBase*> named;
        s->forEachHeldObject([&](ZeqBase* o) { named.push_back(o); });
        ASSERT_EQ(named.size(), held.size());
        for (size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(named[i], on(peer, held[i])) << i;
        EXPECT_EQ(s->pSkin, findOptionalSkin(u"spawner:0"));
        // The spawner and its hold list both keep the wave running.
        EXPECT_EQ(gc(peer)->primaryEnemyCount, 2);
    }
    // At 3.0, 3.25, 3.5, 4.5, 4.75, 5.0, 6.0, 6.25, 6.5 and 7.5 seconds of the spawner's ticks
    // (the first tick was the step above).
    const std::vector<int> steps = releaseSteps(spawner, 64);
    EXPECT_EQ(steps, (std::vector<int>{23, 25, 27, 35, 37, 39, 47, 49, 51, 59}));
    EXPECT_EQ(game().sentCalls(Peer::SERVER, "RPCSpawnerSpawnEffect").size(), 10u);
    step();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        SCOPED_TRACE(peer == Peer::SERVER ? "server" : "client");
        ZeqBase* member = on(peer, spawner)->getFirstChild();
        for (Enemy* e : held) {
            EXPECT_EQ(member, on(peer, e)) << "released in the order held";
            EXPECT_NEAR(on(peer, e)->position.x, 200.0f, 1e-3f);
            EXPECT_NEAR(on(peer, e)->position.y, 100.0f, 1e-3f);
            EXPECT_FALSE(on(peer, e)->bIntangible);
            member = member ? static_cast<ZeqBase*>(member->next) : nullptr;
        }
    }
    game().expectSameObjects();
}

TEST_F(SpawnerTest, TheFlareAndItsSoundShowOnlyWhereTheGameIsDrawn)
{
    Spawner* spawner = makeSpawner(2, 1, 1, 0.05, 1.0, 1.0);
    ASSERT_TRUE(bench->stepUntil([&] { return spawner->countHeld() == 1; }, 1.0));
    ASSERT_TRUE(bench->stepUntil([&] { return flaresOn(Peer::CLIENT) == 1; }, 0.25));
    EXPECT_EQ(flaresOn(Peer::SERVER), 0);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        const std::vector<testsupport::HeardSound> heard = bench->sounds(peer, "spawnerSpawn");
        EXPECT_EQ(heard.size(), peer == Peer::CLIENT ? 1u : 0u);
    }
}

TEST_F(SpawnerTest, ABatchReleasesWhatIsLeftAndAnEmptyBatchShowsNothing)
{
    // Two places in a batch, one enemy: one out, one flare, one release from the budget.
    Spawner* spawner = makeSpawner(1, 1, 2, 0.05, 0.5, 0.5);
    step();
    EXPECT_EQ(spawner->countHeld(), 0);
    EXPECT_EQ(spawner->releasesLeft, 998);
    EXPECT_EQ(game().sentCalls(Peer::SERVER, "RPCSpawnerSpawnEffect").size(), 1u);
    // The next batch finds nobody: no flare, but the group goes on and the timer restarts.
    step(4);
    EXPECT_EQ(game().sentCalls(Peer::SERVER, "RPCSpawnerSpawnEffect").size(), 1u);
    EXPECT_EQ(spawner->groupCounter, 0);
    EXPECT_GT(spawner->releaseTimer, 0.0);
}

TEST_F(SpawnerTest, AfterItsBudgetItWaitsForTheRefillThresholdAndThenAllowsTheBudgetAgain)
{
    Spawner* spawner = makeSpawner(45, 1, 1, 0.05, 0.05, 0.05);
    server([&] { spawner->setLimits(0, 40); });
    ASSERT_TRUE(bench->stepUntil([&] { return spawner->countHeld() == 5; }, 8.0));
    step(8);
    EXPECT_EQ(spawner->countHeld(), 5);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(on(peer, spawner)->state, Spawner::STATE_WAITING_FOR_REFILL);
    // One member left is still above the threshold of 0.
    for (size_t i = 0; i + 1 < 40; ++i)
        server([&] { held[i]->onKilled(nullptr); });
    step(4);
    EXPECT_EQ(spawner->countHeld(), 5);
    server([&] { held[39]->onKilled(nullptr); });
    step();
    EXPECT_EQ(spawner->state, Spawner::STATE_RELEASING);
    EXPECT_EQ(spawner->releasesLeft, 40);
    EXPECT_TRUE(bench->stepUntil([&] { return spawner->countHeld() == 0; }, 2.0));
    step();
    EXPECT_EQ(twin(spawner)->state, Spawner::STATE_RELEASING);
}

TEST_F(SpawnerTest, TheCircleTheRingAndTheReleasedEnemiesShareTheHatch)
{
    // A sheet that moves frame 0's origin ten units off the frame's centre.
    findOptionalSkin(u"spawner:0")->origin = V3(10.0f, 0.0f, 0.0f);
    Spawner* spawner = makeSpawner(1, 1, 1, 0.2, 1.0, 1.0);
    ASSERT_TRUE(bench->stepUntil([&] { return spawner->countHeld() == 0; }, 1.0));
    step();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        SCOPED_TRACE(peer == Peer::SERVER ? "server" : "client");
        Spawner* s = on(peer, spawner);
        auto* circle = dynamic_cast<CollisionCircle*>(s->circles.getFirstChild());
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circle->next, nullptr) << "one circle";
        EXPECT_FLOAT_EQ(circle->baseRadius, Spawner::CIRCLE_RADIUS);
        EXPECT_NEAR(circle->position.x, 200.0f, 1e-3f);
        EXPECT_NEAR(circle->position.y, 100.0f, 1e-3f);
        EXPECT_NEAR(on(peer, held[0])->position.x, 200.0f, 1e-3f);
    }
    // The ring's middle, drawn through the spawner's matrix, lies on the hatch too.
    Spawner* drawn = twin(spawner);
    const V3 middle = drawn->ringPart.local2world(V3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(middle.x, 200.0f, 1e-2f);
    EXPECT_NEAR(middle.y, 100.0f, 1e-2f);
}

TEST_F(SpawnerTest, TheRingRipplesOnlyWhereTheGameIsDrawn)
{
    Spawner* spawner = makeSpawner(1, 1, 1, 10.0, 1.0, 1.0);
    step(3);
    const MeshSkin* server = spawner->ringMesh;
    const MeshSkin* client = twin(spawner)->ringMesh;
    ASSERT_EQ(server->knots.size(), size_t(Spawner::RING_KNOTS * Spawner::RING_KNOTS));
    ASSERT_EQ(server->knots.size(), server->frozenGrid.size());
    int moved = 0;
    for (size_t i = 0; i < server->knots.size(); ++i) {
        EXPECT_EQ(server->knots[i].x, server->frozenGrid[i].x);
        EXPECT_EQ(server->knots[i].y, server->frozenGrid[i].y);
        if (std::fabs(client->knots[i].x - client->frozenGrid[i].x) > 0.1f ||
            std::fabs(client->knots[i].y - client->frozenGrid[i].y) > 0.1f)
            ++moved;
    }
    EXPECT_GT(moved, 10);
}

TEST_F(SpawnerTest, ItAbsorbsShotsAndLeavesWhenItsGroupIsEmpty)
{
    Spawner* spawner = makeSpawner(1, 1, 1, 0.05, 1.0, 1.0);
    step();
    const int32_t id = spawner->objectUID;
    auto* circle = dynamic_cast<CollisionCircle*>(spawner->circles.getFirstChild());
    ASSERT_NE(circle, nullptr);
    server([&] { circle->damageOwner(nullptr, 100000, 0, spawner->position); });
    step();
    EXPECT_FALSE(spawner->bDead) << "no health to lose";
    ASSERT_TRUE(bench->stepUntil([&] { return spawner->countHeld() == 0; }, 1.0));
    step(3);
    EXPECT_NE(game().server->lookupObject(id), nullptr) << "its member lives";
    server([&] { held[0]->onKilled(nullptr); });
    step();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(game().role(peer).lookupObject(id), nullptr);
}

TEST_F(SpawnerTest, AnOptionalSpawnerIsNeverEmptyAndVanishesOnceNothingIsRequired)
{
    Spawner* spawner = makeSpawner(0, 1, 1, 0.05, 1.0, 1.0);
    server([&] { spawner->setOptional(); });
    const int32_t id = spawner->objectUID;
    step(8);
    EXPECT_NE(game().server->lookupObject(id), nullptr) << "not removed by the group rule";
    auto smoking = [&](Peer peer) {
        for (ZeqBase* c = gc(peer)->effectsLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (dynamic_cast<SmokeExplosionEffect*>(c)) return true;
        return false;
    };
    // More than two seconds without a required enemy.
    ASSERT_TRUE(bench->stepUntil([&] { return smoking(Peer::CLIENT); }, 3.0));
    EXPECT_FALSE(smoking(Peer::SERVER));
    EXPECT_EQ(game().sentCalls(Peer::SERVER, "RPCSpawnerVanish").size(), 1u);
    step();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(game().role(peer).lookupObject(id), nullptr);
        // The vanish sound where the game is drawn.
        const std::vector<testsupport::HeardSound> heard = bench->sounds(peer, "vanish");
        ASSERT_EQ(heard.size(), peer == Peer::CLIENT ? 1u : 0u);
        if (!heard.empty()) {
            EXPECT_FLOAT_EQ(heard[0].volume, 1.0f);
        }
    }
}

TEST_F(SpawnerTest, TheIntangibleSwitchIsItsOwnCallAndReachesHeldAndReleasedEnemies)
{
    Spawner* spawner = makeSpawner(2, 1, 1, 0.2, 100.0, 100.0);
    ASSERT_TRUE(bench->stepUntil([&] { return spawner->countHeld() == 1; }, 1.0));
    game().clearSentCalls();
    server([&] { spawner->setIntangible(true); });
    EXPECT_EQ(game().sentCalls(Peer::SERVER).size(), 1u);
    EXPECT_EQ(game().sentCalls(Peer::SERVER, "RPCSpawnerSetIntangible").size(), 1u);
    step();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_TRUE(on(peer, spawner)->bIntangible);
        for (Enemy* e : held)
            EXPECT_TRUE(on(peer, e)->bIntangible);
    }
}

} // namespace spawner_test
