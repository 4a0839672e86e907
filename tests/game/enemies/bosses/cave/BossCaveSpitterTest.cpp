// The cave boss on the two-peer bench: built alike on both peers and a late joiner, its script's
// states and times, the four attacks and their shared draws, the fire call's bytes, the gifts of
// its stages, the bulges of its body, and the death that leaves a satellite, no shots and none of
// its crystals.
#include "game/enemies/bosses/cave/BossCaveSpitter.h"

#include "game/effects/MeshSkin.h"
#include "game/effects/ScrollingBeam.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/crystals/CrystalThrown.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/player/weapons/Satellite.h"
#include "game/projectiles/BulletPollen.h"
#include "game/projectiles/pickups/CollectibleGift.h"
#include "game/session/GameController.h"
#include "tests/game/enemies/crystals/CaveBench.h"

#include <cmath>
#include <vector>

namespace boss_cave_spitter_test
{

using namespace cavetest;

namespace
{

// Holds what these tests share. spawnBoss gives the copy the tests treat as the server's, and twin
// finds the counterpart on another peer. crystalsOf searches the children of that peer's boss, not
// a layer of the level, so a crystal thrown by another boss is not counted.
struct BossCaveSpitterTest : CaveTest {
    BossCaveSpitter* spawnBoss() { return bench->spawn<BossCaveSpitter>(); }
    std::vector<CrystalThrown*> crystalsOf(BossCaveSpitter* boss, Peer peer)
    {
        return childrenOf<CrystalThrown>(bench->twin(boss, peer));
    }
};

// Adds nothing to its base. Google Test names a suite after its fixture and wants one fixture
// class per suite, so the joiner test gets a name of its own this way. It has no spawnBoss and
// spawns the boss directly.
struct CaveBossNetworkTest : CaveNetworkTest {
};

} // namespace

TEST_F(BossCaveSpitterTest, IsBuiltAlikeOnEveryPeer)
{
    BossCaveSpitter* boss = spawnBoss();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        BossCaveSpitter* copy = bench->twin(boss, peer);
        ASSERT_NE(copy, nullptr);
        // 160000 health over 4 damage stages makes 40000 a stage, which is where the thresholds of
        // the gift test come from. Changing either number moves those as well.
        EXPECT_EQ(copy->health.get(), 160000);
        EXPECT_EQ(copy->maxHealth, 160000);
        EXPECT_EQ(copy->points, 120000);
        EXPECT_EQ(copy->classprop_numDamageStages, 4);
        EXPECT_EQ(copy->weakMask, 16u);
        EXPECT_EQ(copy->resistMask, 0u);
        EXPECT_EQ(copy->dropChance[7], 1.0f);
        EXPECT_EQ(copy->dropCount[7], 20);
        EXPECT_TRUE(copy->bRequired);
        EXPECT_TRUE(copy->bCountsInStatistics);
        EXPECT_FALSE(copy->bRemoveWhenEmpty);
        EXPECT_EQ(copy->state, 0);
        // Held far below the screen until its entry.
        EXPECT_EQ(copy->getNavigator()->position.y, -4096.0f);
        const float circles[2][3] = {{35.0f, 0.0f, 80.0f}, {-65.0f, 40.0f, 50.0f}};
        int i = 0;
        // Walks the circles in list order against rows of x offset, y offset and base radius, so
        // the order of construction matters too. The ASSERT_LT stops a third circle from reading
        // past the table, and the count after the loop catches a missing one.
        for (ZeqBase* c = copy->circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next), ++i) {
            auto* circle = dynamic_cast<CollisionCircle*>(c);
            ASSERT_NE(circle, nullptr);
            ASSERT_LT(i, 2);
            EXPECT_EQ(circle->offset.x, circles[i][0]);
            EXPECT_EQ(circle->offset.y, circles[i][1]);
            EXPECT_EQ(circle->baseRadius, circles[i][2]);
        }
        EXPECT_EQ(i, 2);
        // The body is a mesh of 8 x 8 knots over the picture "bossCave:0", centred on the boss.
        MeshSkin* mesh = copy->mesh();
        EXPECT_EQ(mesh->_knotsX, 8);
        EXPECT_EQ(mesh->_knotsY, 8);
        EXPECT_EQ(mesh->restWidth, 240.0f);
        EXPECT_EQ(mesh->restHeight, 200.0f);
    }
    bench->game->expectSameObjects();
}

TEST_F(BossCaveSpitterTest, RunsItsScriptOnTime)
{
    BossCaveSpitter* boss = spawnBoss();
    // Entry at 4 s, pollen at 9 s, the first move at 12 s.
    const struct {
        int state;
        double at;
    } opening[] = {{1, 4.0}, {3, 9.0}, {2, 12.0}};
    for (const auto& s : opening) {
        SCOPED_TRACE(s.state);
        // The expected times are absolute seconds taken from the log line, while 14.0 only limits
        // each wait. The script thus spends 5 s between entry and pollen and 3 s between pollen
        // and the first move.
        EXPECT_NEAR(stepUntilState(s.state, 14.0), s.at, 0.13);
        // The wait ends as soon as the server has logged the state. One more step lets the change
        // reach the client before its copy is compared.
        bench->step();
        EXPECT_EQ(bench->twin(boss, Peer::CLIENT)->state, s.state);
    }
    // Then, from each arrival: the beam, the top crystal 1 s later, a move 5 s after that; the
    // burst on arrival, a move 6 s later; pollen on arrival.
    const struct {
        int state;
        double after; // seconds after the state before, or -1: on arrival, whenever that is
    } round[] = {{4, -1.0}, {5, 1.0}, {2, 5.0}, {6, -1.0}, {2, 6.0}, {3, -1.0}, {2, 3.0}};
    // Starts at the first move's nominal 12 s and then takes each logged time, also for the rows
    // marked -1. If the boss arrives and enters state 4 at 15 s, state 5 is due at 16 s and the
    // next move at 21 s, however long the flight took.
    double before = 12.0;
    for (const auto& s : round) {
        SCOPED_TRACE(s.state);
        const double at = stepUntilState(s.state, 30.0);
        ASSERT_GE(at, 0.0);
        if (s.after >= 0.0) {
            EXPECT_NEAR(at - before, s.after, 0.13);
        } else {
            EXPECT_TRUE(::boss::navigatorIdle(*boss)) << "entered when the boss has arrived";
        }
        before = at;
        bench->step();
        EXPECT_EQ(bench->twin(boss, Peer::CLIENT)->state, s.state);
        EXPECT_EQ(bench->twin(boss, Peer::CLIENT)->pathFraction, boss->pathFraction);
    }
    // The last row was a move, so the path fraction read here is the one drawn for it. It must lie
    // in the half-open range from 0.25 up to but not including 0.75.
    EXPECT_GE(boss->pathFraction, 0.25f);
    EXPECT_LT(boss->pathFraction, 0.75f);
    bench->game->expectSameRandom();
}

TEST_F(BossCaveSpitterTest, ThePollenSprayIsSixShotsDrawnAlikeOnEveryPeer)
{
    BossCaveSpitter* boss = spawnBoss();
    bench->clearSounds();
    stepUntilState(3, 12.0);
    bench->step();
    std::vector<std::vector<V3>> ends;
    for (Peer peer : bench->peers()) {
        std::vector<V3> e;
        for (BulletPollen* p : childrenOf<BulletPollen>(bench->gc(peer)->enemyShotLayer)) {
            e.push_back(p->end);
            // Thrown downwards: angles pi to 2 pi, 100 to 300 units.
            const V3 d(p->end.x - p->start.x, p->end.y - p->start.y, 0.0f);
            // The distance is recomputed from the two end points, with 0.1 of slack for rounding.
            // A shot at angle 3 pi / 2 and 200 units gives d = (0, -200), which passes both the
            // downward and the length check.
            const float length = std::sqrt(d.x * d.x + d.y * d.y);
            EXPECT_LE(d.y, 0.0f);
            EXPECT_GE(length, 99.9f);
            EXPECT_LT(length, 300.1f);
        }
        ends.push_back(e);
    }
    ASSERT_EQ(ends[0].size(), 6u);
    ASSERT_EQ(ends[1].size(), 6u);
    // Compared exactly and pairwise in layer order: both peers must take the same numbers from the
    // shared generator in the same order. A tolerance would hide a draw made on one peer only.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(ends[0][i].x, ends[1][i].x);
        EXPECT_EQ(ends[0][i].y, ends[1][i].y);
    }
    // One sound for the whole spray of six, and on the client alone.
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "pollenSpit").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "pollenSpit").empty());
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
    (void)boss;
}

TEST_F(BossCaveSpitterTest, TheBeamWarnsOfTheCrystalFromTheTopEdge)
{
    BossCaveSpitter* boss = spawnBoss();
    stepUntilState(4, 40.0);
    bench->step();
    std::vector<ScrollingBeam*> beams = childrenOf<ScrollingBeam>(bench->gc(Peer::CLIENT)->lowEffectLayer);
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_FLOAT_EQ(beams[0]->rotation.z, -PI / 2.0f);
    EXPECT_EQ(beams[0]->color, 0xffff0000u);
    // One step has already run, so some of the second is used up. The beam's lifetime matches the
    // 1 s the script leaves between state 4 and the crystal of state 5.
    EXPECT_GT(beams[0]->lifetime, 0.5) << "a second's warning, counting down";
    EXPECT_LE(beams[0]->lifetime, 1.0);
    EXPECT_TRUE(childrenOf<ScrollingBeam>(bench->gc(Peer::SERVER)->lowEffectLayer).empty())
        << "the warning is the rendering peer's";
    stepUntilState(5, 2.0);
    bench->step();
    // The crystal aims at the top edge, which lies half the visible height above the centre. Both
    // peers are measured against the server's height, so the client's crystal may not go by a view
    // of its own.
    const float hh = bench->gc(Peer::SERVER)->halfVisibleHeight();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        std::vector<CrystalThrown*> crystals = crystalsOf(boss, peer);
        ASSERT_EQ(crystals.size(), 1u);
        EXPECT_EQ(crystals[0]->targetPosition.y, hh);
        EXPECT_NEAR(crystals[0]->axisAngle, -PI / 2.0f, 1e-3f);
        EXPECT_NEAR(crystals[0]->axisScale, 1.3f, 1e-3f);
        EXPECT_EQ(crystals[0]->thrustTime, 1.0);
        EXPECT_EQ(crystals[0]->retractTime, 4.0);
    }
    // The test has no fixed x to expect, so it asks only that the peers agree on it.
    EXPECT_EQ(crystalsOf(boss, Peer::CLIENT)[0]->targetPosition.x, crystalsOf(boss, Peer::SERVER)[0]->targetPosition.x);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "crystalThrust").size(), 1u);
    bench->game->expectSameObjects();
}

TEST_F(BossCaveSpitterTest, TheBurstThrustsFiveCrystalsAlikeOnEveryPeer)
{
    BossCaveSpitter* boss = spawnBoss();
    stepUntilState(6, 60.0);
    bench->step();
    // The top crystal of the attack before may still be retracting when the boss arrives for the
    // burst (how soon it arrives depends on the shared numbers drawn so far): the burst's are the others.
    auto burst = [&](Peer peer) {
        std::vector<CrystalThrown*> out;
        for (CrystalThrown* c : crystalsOf(boss, peer))
            if (c->state != CrystalThrown::RETRACT) out.push_back(c);
        return out;
    };
    std::vector<CrystalThrown*> server = burst(Peer::SERVER);
    std::vector<CrystalThrown*> client = burst(Peer::CLIENT);
    // Counts the retracting crystal too, if there is one: the peers must agree on leftovers as
    // well as on the burst.
    EXPECT_EQ(crystalsOf(boss, Peer::SERVER).size(), crystalsOf(boss, Peer::CLIENT).size());
    ASSERT_EQ(server.size(), 5u);
    ASSERT_EQ(client.size(), 5u);
    const float heading = boss->getNavigator()->heading;
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(server[i]->objectUID, client[i]->objectUID);
        EXPECT_EQ(server[i]->axisAngle, client[i]->axisAngle);
        EXPECT_EQ(server[i]->axisScale, client[i]->axisScale);
        // The range is 3 pi / 4 wide and centred on heading + 3 pi / 2. With heading 0 it runs
        // from 202.5 to 337.5 degrees around straight down at 270, so the burst fans out below the
        // boss.
        EXPECT_GE(server[i]->axisAngle, heading + 9.0f * PI / 8.0f - 1e-4f);
        EXPECT_LT(server[i]->axisAngle, heading + 15.0f * PI / 8.0f + 1e-4f);
        EXPECT_GE(server[i]->axisScale, 0.5f);
        EXPECT_LT(server[i]->axisScale, 0.9f);
        EXPECT_EQ(server[i]->holdTime, 10.0);
    }
    bench->game->expectSameRandom();
    bench->game->expectSameObjects();
}

TEST_F(BossCaveSpitterTest, TheFireCallCarriesThePointAndTheAttack)
{
    BossCaveSpitter* boss = spawnBoss();
    bench->game->clearSentCalls();
    // Calls fire directly, without waiting for the script, so the client's five crystals below can
    // come only from this call.
    bench->onServer([&] { boss->fire(V3(200.0f, 0.0f, 7.0f), BossCaveSpitter::ATTACK_BURST); });
    const auto sent = bench->game->sentCalls(Peer::SERVER, "RPCBossCaveSpitterFire");
    ASSERT_EQ(sent.size(), 1u);
    // Two 16-bit floats for x and y and one byte for the attack make 2 + 2 + 1 = 5 bytes; the z of
    // 7 is not sent. The length is passed to the string because the zero bytes would otherwise end
    // it early.
    EXPECT_EQ(sent[0].arguments, std::string("\x40\x5A\x00\x00\x03", 5));
    bench->step();
    EXPECT_EQ(crystalsOf(boss, Peer::CLIENT).size(), 5u);
    // Damaged data: a fire or state call aimed at an object of another class is refused.
    CrystalThrown* crystal = crystalsOf(boss, Peer::SERVER)[0];
    // Writes the arguments in the layout of a real fire call, so the refusal is due to the class
    // of the target and not to data that is too short or malformed.
    auto fireArgs = [](Packet& p) {
        float v = 0.0f;
        int32_t attack = 3;
        p.doFloat16(v);
        p.doFloat16(v);
        p.doVarInt(attack);
    };
    EXPECT_TRUE(bench->clientRefuses(u"RPCBossCaveSpitterFire", crystal, fireArgs));
    EXPECT_TRUE(bench->clientRefuses(u"RPCBossCaveSpitterOnStateChange", crystal, [](Packet&) {}));
    EXPECT_TRUE(bench->clientRefuses(u"RPCCrystalThrownOnStateChange", boss, [](Packet&) {}));
}

TEST_F(BossCaveSpitterTest, EachStageGivesAWeaponGift)
{
    BossCaveSpitter* boss = spawnBoss();
    bench->place(boss, V3(0.0f, 100.0f, 0.0f));
    bench->step();
    auto gifts = [&](Peer peer) { return childrenOf<CollectibleGift>(bench->gc(peer)->pickupLayer).size(); };
    // 160000 -> stages at 120000, 80000 and 40000.
    const struct {
        int32_t damage;
        size_t gifts;
    } hits[] = {{39999, 0}, {1, 1}, {30000, 1}, {10000, 2}, {40000, 3}, {39999, 3}};
    // The table pins the edges. 39999 leaves 120001 and no gift, and 1 more reaches 120000
    // exactly, which counts. 30000 leaves 90000 and changes nothing, 10000 reaches 80000, and
    // 40000 reaches 40000. The last 39999 leaves the boss alive with 1 health and still three
    // gifts.
    for (const auto& h : hits) {
        SCOPED_TRACE(h.gifts);
        damage(boss, h.damage);
        bench->step();
        EXPECT_EQ(gifts(Peer::SERVER), h.gifts);
        EXPECT_EQ(gifts(Peer::CLIENT), h.gifts);
    }
    EXPECT_EQ(bench->twin(boss, Peer::CLIENT)->damageStage, 3);
    bench->game->expectSameRandom();
}

TEST_F(BossCaveSpitterTest, ItsBodyBulgesWhileItMoves)
{
    BossCaveSpitter* boss = spawnBoss();
    stepUntilState(2, 14.0);
    bench->step();
    BossCaveSpitter* client = bench->twin(boss, Peer::CLIENT);
    ASSERT_FALSE(client->pulses.empty()) << "a bulge at once when a move begins";
    EXPECT_EQ(client->pulses.back().bReverse, client->bPulseReverse);
    EXPECT_TRUE(boss->pulses.empty()) << "the server twin draws nothing";
    EXPECT_FALSE(bench->sounds(Peer::CLIENT, "vasePolypSpawn").empty());
}

TEST_F(BossCaveSpitterTest, ItsDeathLeavesASatelliteAndClearsShotsAndCrystals)
{
    BossCaveSpitter* boss = spawnBoss();
    stepUntilState(6, 60.0);
    bench->step();
    // A shot of another's in flight as well.
    auto* other = bench->spawn<BossCaveSpitter>();
    // The burst consists of crystals, which hang on the boss and not in the shot layer. Without
    // this pollen the layer could be empty already, and finding it empty after the death would
    // prove nothing.
    bench->onServer([&] { other->fire(V3(0.0f, 0.0f, 0.0f), BossCaveSpitter::ATTACK_POLLEN); });
    bench->step();
    ASSERT_FALSE(childrenOf<BulletPollen>(bench->gc(Peer::CLIENT)->enemyShotLayer).empty());
    // Keeps ids instead of pointers, because the crystals are expected to be gone by the time they
    // are looked up again on each peer.
    std::vector<int32_t> crystals;
    for (CrystalThrown* c : crystalsOf(boss, Peer::SERVER))
        crystals.push_back(c->objectUID);
    ASSERT_EQ(crystals.size(), 5u);
    const size_t satellitesBefore = childrenOf<Satellite>(bench->gc(Peer::SERVER)->satelliteLayer).size();
    const int32_t id = boss->objectUID;
    bench->clearSounds();
    damage(boss, 1000000);
    bench->step(2);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // Asks for the base class Bullet, so a leftover shot of any derived kind fails the test,
        // including those of the other boss, which is still alive.
        EXPECT_TRUE(childrenOf<Bullet>(bench->gc(peer)->enemyShotLayer).empty());
        EXPECT_FALSE(holdsAnythingOf(peer, id, crystals));
        EXPECT_EQ(childrenOf<Satellite>(bench->gc(peer)->satelliteLayer).size(), satellitesBefore + 1);
    }
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionBoss").size(), 1u);
    bench->game->expectSameObjects();
}

TEST_F(CaveBossNetworkTest, ALateJoinerTakesTheScriptWhereItIs)
{
    auto* boss = bench->spawn<BossCaveSpitter>();
    stepUntilState(6, 60.0);
    bench->step(2);
    // 160000 - 45000 = 115000, just below the first threshold of 120000, so the joiner must arrive
    // at stage 1 with reduced health.
    damage(boss, 45000);
    ASSERT_TRUE(bench->game->join());
    lookUpsFromHereOn();
    bench->step();
    BossCaveSpitter* late = bench->twin(boss, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->state, 6);
    EXPECT_NEAR(late->pathFraction, boss->pathFraction, 1e-3f);
    EXPECT_EQ(late->health.get(), boss->health.get());
    EXPECT_EQ(late->damageStage, 1);
    EXPECT_EQ(childrenOf<CrystalThrown>(late).size(), 5u);
    bench->game->expectSameObjects(Peer::JOINER);
    // It follows the script on from there.
    stepUntilState(2, 8.0);
    // The move is due 6 s after the burst began, so the 8 s limit of the wait is enough. The extra
    // step again gives the change time to reach the joiner.
    bench->step();
    EXPECT_EQ(late->state, 2);
}

} // namespace boss_cave_spitter_test
