// The jellyfish boss on the two-peer bench: built equal on both twins and a late joiner, its bell
// pulsing only where it is drawn, the nine-state loop with its times and volleys, the lifted
// tentacles' bands, the school of small jellyfish, the weak spot, the tentacles' eased shapes and
// bolts (the same on both twins), the calls' wire forms and those aimed at the wrong object refused,
// and the death that takes everything it made with it.
#include "game/enemies/bosses/jellyfish/BossJellyfishScripted.h"

#include "engine/core/stream/Packet.h"
#include "engine/media/effects/FlareFlash.h"
#include "game/effects/MeshSkin.h"
#include "game/enemies/bosses/jellyfish/BossJellyfishTentacle.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/jellyfish/Jellyfish.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/player/weapons/Satellite.h"
#include "game/projectiles/BulletBolt.h"
#include "tests/game/enemies/bosses/PuppetBossBench.h"
#include "tests/game/enemies/jellyfish/JellyfishBench.h"

#include <cmath>
#include <vector>

namespace boss_jellyfish_test
{

using namespace puppetbosstest;
using jellyfishtest::knotPlaces;

namespace
{

constexpr float PI = 3.14159265f;

struct BossJellyfishTest : PuppetBossTest {
    // The jellyfish content is added before a test can spawn anything, because the boss and its
    // school are built from it.
    explicit BossJellyfishTest(const PeerGameOptions& options = {}) : PuppetBossTest(options)
    {
        bench->addContent(jellyfishtest::jellyfishResources());
        lookUpsFromHereOn();
    }
    BossJellyfishScripted* spawnBoss() { return bench->spawn<BossJellyfishScripted>(); }
    // The visible area of the bench's controller.
    float visibleWidth() const
    {
        const FloatRect r = bench->gc(Peer::SERVER)->getVisibleArea();
        return r.right - r.left;
    }
    // The top is the larger value, as y grows upwards, so the height comes out positive.
    float visibleHeight() const
    {
        const FloatRect r = bench->gc(Peer::SERVER)->getVisibleArea();
        return r.top - r.bottom;
    }
    // Every state line until the server logs `state` after `seconds` more at most.
    std::vector<StateLine> linesUntil(int state, double seconds)
    {
        // The log is emptied after each look, or lines already taken would be added again at the
        // next step. What was gathered is returned even when the time runs out, so a caller sees a
        // stalled script as a list that is too short.
        std::vector<StateLine> all;
        bench->stepUntil(
            [&] {
                for (const StateLine& l : stateLines())
                    all.push_back(l);
                forgetStateLines();
                // The last line decides, so a state that repeats, such as 3 or 8, ends the search
                // at its first new line.
                return !all.empty() && all.back().state == state;
            },
            seconds);
        return all;
    }
    // The first path a navigator holds (running or queued).
    static NavBezier* firstPath(Enemy* e)
    {
        // A missing enemy or navigator gives null, so the caller can fail with an assertion.
        Navigator* nav = e ? e->getNavigator() : nullptr;
        if (!nav) return nullptr;
        // A running path has left the queue's waiting list, so it is looked for first. The queue
        // is then searched from its front, passing over commands that are not paths.
        if (auto* running = dynamic_cast<NavBezier*>(nav->getActiveCommand())) return running;
        for (ZeqBase* c = nav->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* path = dynamic_cast<NavBezier*>(c)) return path;
        return nullptr;
    }
    // The school's jellyfish, held or released, in the order the queue lets them go.
    static std::vector<Jellyfish*> schoolOf(EnemyQueueTimed* queue)
    {
        std::vector<Jellyfish*> school;
        if (!queue) return school;
        // Members already let go come before those still held. The list therefore keeps its order
        // while the queue empties, and index i means the same jellyfish on both peers.
        queue->forEachMember([&](Enemy* e) {
            if (auto* j = dynamic_cast<Jellyfish*>(e)) school.push_back(j);
        });
        queue->forEachHeldObject([&](ZeqBase* o) {
            if (auto* j = dynamic_cast<Jellyfish*>(o)) school.push_back(j);
        });
        return school;
    }
};

struct JellyBossNetworkTest : BossJellyfishTest {
    JellyBossNetworkTest() : BossJellyfishTest(PuppetBossNetworkTest::network()) {}
};

// Tentacles 0 and 1 mirror each other across the boss's middle line, as do 2 and 3, which sit ten
// further back.
const V3 TENTACLE_AT[4] = {V3(-60, 50, 0), V3(-60, -50, 0), V3(-70, 25, 0), V3(-70, -25, 0)};
// The outer two lean an eighth of pi to either side of pi, the direction straight to the left. The
// inner two point exactly that way.
const float TENTACLE_BASE[4] = {7.0f * PI / 8.0f, 9.0f * PI / 8.0f, PI, PI};

} // namespace

TEST_F(JellyBossNetworkTest, IsBuiltEqualOnEveryTwinAndALateJoinerTakesTheLoopWhereItIs)
{
    BossJellyfishScripted* boss = spawnBoss();
    bench->step(4);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        BossJellyfishScripted* copy = bench->twin(boss, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->health.get(), 120000);
        EXPECT_EQ(copy->points, 100000);
        // The mask is compared as a whole, so an extra bit fails just as a missing one does.
        EXPECT_EQ(copy->weakMask, 4u);
        EXPECT_TRUE(copy->bCountsInStatistics);
        EXPECT_TRUE(copy->bRequired);
        const struct {
            float x, y, radius, factor;
        } circles[] = {{-10.0f, 0.0f, 90.0f, 1.0f}, {98.0f, 8.0f, 20.0f, 1.25f}};
        // The counter serves twice: the check inside the loop stops a third circle before it reads
        // past the table, and the check after the loop catches a missing one.
        int i = 0;
        for (ZeqBase* c = copy->circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next), ++i) {
            auto* circle = dynamic_cast<CollisionCircle*>(c);
            ASSERT_NE(circle, nullptr);
            ASSERT_LT(i, 2);
            // Order matters as well as content, since the damage test below picks its circle by
            // position in this list.
            EXPECT_EQ(circle->offset.x, circles[i].x);
            EXPECT_EQ(circle->offset.y, circles[i].y);
            EXPECT_EQ(circle->radius, circles[i].radius);
            EXPECT_EQ(circle->damageFactor, circles[i].factor);
        }
        EXPECT_EQ(i, 2);
        ZeqBase* container = copy->getTentacleContainer();
        ASSERT_NE(container, nullptr);
        // The tentacles hang in a container under the boss and not on the boss itself, so both
        // links of that chain are checked on each peer.
        EXPECT_EQ(container->parent, copy);
        for (int32_t t = 0; t < 4; ++t) {
            SCOPED_TRACE(t);
            BossJellyfishTentacle* tentacle = copy->tentacle(t);
            ASSERT_NE(tentacle, nullptr);
            EXPECT_EQ(tentacle->parent, container);
            EXPECT_EQ(tentacle->circles.getFirstChild(), nullptr) << "a tentacle cannot be hit";
            EXPECT_FALSE(tentacle->bCountsInStatistics);
            EXPECT_EQ(tentacle->baseAngle, TENTACLE_BASE[t]);
            // The phase has no fixed expected value. It has to equal the server's, or the
            // tentacles would wave differently on the two peers.
            EXPECT_EQ(tentacle->wavePhase, boss->tentacle(t)->wavePhase);
            // The place is read from the navigator, which holds it relative to the boss, and so it
            // does not change as the boss moves.
            EXPECT_EQ(tentacle->getNavigator()->position.x, TENTACLE_AT[t].x);
            EXPECT_EQ(tentacle->getNavigator()->position.y, TENTACLE_AT[t].y);
        }
    }
    EXPECT_TRUE(bench->twin(boss, Peer::CLIENT)->engineSound.isPlaying());
    EXPECT_FALSE(boss->engineSound.isPlaying()) << "the server hears nothing";

    // Join during the lifted volleys, with the tentacles on their way up.
    stepUntilState(3, 10.0);
    // Three steps are 0.375 s. The lifted volleys are a second apart, so the next is still to
    // come, and the tentacles, which need two seconds at rate 0.5, are not yet up.
    bench->step(3);
    ASSERT_TRUE(bench->game->join());
    lookUpsFromHereOn();
    bench->step();
    BossJellyfishScripted* late = bench->twin(boss, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    // Between two volleys the boss waits in state 0 for the next.
    EXPECT_EQ(late->state, boss->state);
    // The state to come must travel too. With the current state alone the newcomer would stand in
    // 0 and not know that 3 follows.
    EXPECT_EQ(late->stateGoto, 3);
    EXPECT_EQ(late->volleyCount, boss->volleyCount);
    EXPECT_EQ(late->health.get(), boss->health.get());
    EXPECT_EQ(late->getTentacleContainer()->parent, late);
    for (int32_t t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        BossJellyfishTentacle* mine = boss->tentacle(t);
        BossJellyfishTentacle* theirs = late->tentacle(t);
        ASSERT_NE(theirs, nullptr);
        // The tentacle found by its index must be the one found by its identity, or later calls
        // would move the wrong one on the newcomer.
        EXPECT_EQ(theirs, bench->twin(mine, Peer::JOINER));
        // The targets of the movement are compared, not the places reached so far. The margins
        // allow for what is lost in sending.
        EXPECT_NEAR(theirs->rootPoint.to.x, mine->rootPoint.to.x, 0.1f);
        EXPECT_NEAR(theirs->rootPoint.to.y, mine->rootPoint.to.y, 0.1f);
        EXPECT_EQ(theirs->rootPoint.rate, 0.5f) << "the root point's rate is the other two's";
        EXPECT_NEAR(theirs->tipAngle.to, mine->tipAngle.to, 0.01f);
        EXPECT_NEAR(theirs->baseAngle, mine->baseAngle, 0.01f);
    }
    bench->game->expectSameObjects(Peer::JOINER);
    // The join falls at about 6.5 s on the loop's clock and state 4 begins at 10 s, so the limit
    // of four seconds is just enough for the regular course.
    stepUntilState(4, 4.0);
    bench->step();
    EXPECT_EQ(late->state, 4);
}

TEST_F(BossJellyfishTest, ItsBellPulsesOnlyWhereItIsDrawn)
{
    // The centre falls in a straight line, 1.5 - 2c: at c = 0.25 it is 1.0 and at c = 1 it is
    // -0.5. It thus starts and ends half a unit outside the range from 0 to 1.
    const struct {
        float c, centre;
    } centres[] = {{0.0f, 1.5f}, {0.25f, 1.0f}, {0.5f, 0.5f}, {0.75f, 0.0f}, {1.0f, -0.5f}};
    for (const auto& c : centres)
        EXPECT_FLOAT_EQ(BossJellyfish::bulgeCentre(c.c), c.centre) << c.c;

    BossJellyfishScripted* boss = spawnBoss();
    BossJellyfishScripted* client = bench->twin(boss, Peer::CLIENT);
    // Both meshes are copied before the steps, since the same knots are changed in place later on.
    const std::vector<float> serverBell = knotPlaces(boss->bellMesh());
    const std::vector<float> clientBell = knotPlaces(client->bellMesh());
    const float phase = client->pulsePhase;
    bench->step(4);
    // The server draws nothing, so its knots and its phase must stay exactly as they were built.
    EXPECT_EQ(knotPlaces(boss->bellMesh()), serverBell);
    EXPECT_EQ(boss->pulsePhase, 0.0f);
    EXPECT_NE(knotPlaces(client->bellMesh()), clientBell);
    // The phase grows by 0.25 a second: four steps of 0.125 s add 0.125.
    EXPECT_NEAR(client->pulsePhase, phase + 4.0f * 0.25f * 0.125f, 1e-5f);
    // The bell hangs on the boss's own matrix, its middle at the boss's place.
    EXPECT_TRUE(client->body.postMatrix == client->xform);
}

TEST_F(BossJellyfishTest, RunsItsNineStatesInALoopOfThirtyFourAndAHalfSeconds)
{
    BossJellyfishScripted* boss = spawnBoss();
    // The calls that built the boss are dropped from the record, which leaves the script's own
    // calls to be counted below.
    bench->game->clearSentCalls();
    // The first line is logged in the construct body.
    std::vector<StateLine> lines = stateLines();
    // The line already taken is removed from the log, or the search that follows would add it a
    // second time.
    forgetStateLines();
    bench->step();
    // The loop is followed in two parts, first to state 9 and then to the return to 1, so a stall
    // in the closing state shows within six seconds.
    const std::vector<StateLine> rest = linesUntil(9, 40.0);
    lines.insert(lines.end(), rest.begin(), rest.end());
    const std::vector<StateLine> again = linesUntil(1, 6.0);
    lines.insert(lines.end(), again.begin(), again.end());
    // A volley logs its state anew, which is why 3 appears four times, a second apart, and 8 eight
    // times, half a second apart. The last row is the second round's start, at 34.5 s.
    const struct {
        int state;
        double at;
    } expected[] = {{1, 0.0},  {2, 4.0},  {3, 6.0},  {3, 7.0},  {3, 8.0},  {3, 9.0},  {4, 10.0},
                    {5, 15.0}, {6, 20.0}, {7, 24.0}, {8, 26.0}, {8, 26.5}, {8, 27.0}, {8, 27.5},
                    {8, 28.0}, {8, 28.5}, {8, 29.0}, {8, 29.5}, {9, 30.5}, {1, 34.5}};
    // Equal lengths are required before the loop, which reads both lists with one index. This also
    // catches an additional state that the times alone would not show.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].className, "BossJellyfishScripted");
        EXPECT_EQ(lines[i].state, expected[i].state);
        // The margin is just over one step of 0.125 s, and it is applied to the time since the
        // start, so small delays may not add up over the loop.
        EXPECT_NEAR(lines[i].seconds, expected[i].at, 0.13);
    }
    // Sixteen bolts aimed straight in the lifted volleys, then thirty-two scattered ones.
    const std::vector<testsupport::SentCall> zaps = bench->game->sentCalls(Peer::SERVER, "RPCBossJellyfishTentacleZap");
    // Four tentacles fire in each volley: 4 times 4 makes 16 bolts, and 8 times 4 makes 32 more.
    ASSERT_EQ(zaps.size(), 48u);
    // The spread is the last argument of the call, so the final byte tells a straight bolt from a
    // scattered one.
    for (size_t i = 0; i < zaps.size(); ++i)
        EXPECT_EQ(zaps[i].arguments.back(), i < 16 ? '\x00' : '\x01') << i;
    // The count still stands at eight after the loop has begun again, so the return to state 1
    // does not clear it.
    EXPECT_EQ(boss->volleyCount, 8);
    EXPECT_EQ(bench->twin(boss, Peer::CLIENT)->state, 1);
    bench->game->expectSameRandom();
}

TEST_F(BossJellyfishTest, LiftedTentaclesRootInFourBandsWhateverTheDraws)
{
    // Each tentacle's root x lies in its own band of 100, [0] rightmost, then [2], [3] and [1].
    const float bandFrom[4] = {100.0f, -200.0f, 0.0f, -100.0f};
    // The ends of the random range are where a root could slip out of its band, and they would
    // seldom turn up by chance. Each test here picks raw 32-bit words; the lowest one accepts
    // about one in 4096.
    const struct {
        const char* name;
        bool (*fits)(uint32_t);
    } draws[] = {{"lowest", [](uint32_t w) { return w < 0x00100000u; }},
                 {"highest", [](uint32_t w) { return w > 0xFFE00000u; }},
                 {"middle", [](uint32_t w) { return w > 0x7FF00000u && w < 0x80100000u; }}};
    for (const auto& d : draws) {
        SCOPED_TRACE(d.name);
        BossJellyfishScripted* boss = spawnBoss();
        // State 2 begins at 4.0 s, so the random numbers are lined up at 3.8 s. Done much earlier,
        // other draws could use up the chosen word before the roots are placed.
        ASSERT_TRUE(bench->stepUntil([&] { return boss->timeInState > 3.8; }, 5.0));
        bench->advanceSharedRandomUntil(d.fits);
        ASSERT_GE(stepUntilState(2, 1.0), 0.0);
        bench->step();
        for (int32_t t = 0; t < 4; ++t) {
            SCOPED_TRACE(t);
            const float x = boss->tentacle(t)->rootPoint.to.x;
            EXPECT_GE(x, bandFrom[t]);
            // The upper bound is excluded, so even the highest draw leaves a root short of the
            // neighbouring band.
            EXPECT_LT(x, bandFrom[t] + 100.0f);
            EXPECT_EQ(boss->tentacle(t)->rootPoint.to.y, 200.0f);
            EXPECT_EQ(boss->tentacle(t)->tipAngle.to, PI / 2.0f);
            // The client's root is compared exactly, as both peers must arrive at the same number.
            EXPECT_EQ(bench->twin(boss->tentacle(t), Peer::CLIENT)->rootPoint.to.x, x);
        }
        // Each draw gets a fresh boss, so the old one has to be gone before its states mix with
        // the next one's.
        bench->onServer([&] { boss->bDead = true; });
        bench->step();
    }
}

TEST_F(BossJellyfishTest, TheSchoolIsEightOnePointJellyfishCrossingAtHeightsEqualOnBothTwins)
{
    BossJellyfishScripted* boss = spawnBoss();
    // The school is made on entering state 5, about 15 seconds into the loop.
    ASSERT_GE(stepUntilState(5, 20.0), 0.0);
    bench->step();
    const float wv = visibleWidth(), hv = visibleHeight();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        BossJellyfishScripted* copy = bench->twin(boss, peer);
        std::vector<EnemyQueueTimed*> queues = childrenOf<EnemyQueueTimed>(copy);
        ASSERT_EQ(queues.size(), 1u);
        EXPECT_EQ(queues[0]->batchCount, 1);
        EXPECT_TRUE(queues[0]->bForceSpawnIfEmpty);
        const std::vector<Jellyfish*> school = schoolOf(queues[0]);
        ASSERT_EQ(school.size(), 8u);
        // The server's list is built again for each peer and serves as the measure. On the
        // server's own pass it is compared with itself.
        const std::vector<Jellyfish*> serverSchool = schoolOf(childrenOf<EnemyQueueTimed>(boss)[0]);
        for (size_t i = 0; i < school.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(dynamic_cast<JellyfishExtra*>(school[i]), nullptr);
            EXPECT_EQ(school[i]->points, 1);
            EXPECT_FALSE(school[i]->bCountsInStatistics);
            // Some of the school may be moving and the rest still held, so the path is taken from
            // wherever the navigator has it.
            NavBezier* path = firstPath(school[i]);
            ASSERT_NE(path, nullptr);
            V3 from, to;
            path->curve.getVertex(0, &from, nullptr);
            path->curve.getVertex(1, &to, nullptr);
            // The path leads from right to left, 0.6 of the visible width from zero at both ends.
            // With a centred area 800 wide this is 480, or 80 beyond the edge, so a jellyfish
            // neither appears nor vanishes in view.
            EXPECT_NEAR(from.x, 0.6f * wv, 0.01f);
            EXPECT_NEAR(to.x, -0.6f * wv, 0.01f);
            // Start and end heights are drawn from the same range, 0.45 of the visible height to
            // either side of zero, with the upper end excluded.
            for (float y : {from.y, to.y}) {
                EXPECT_GE(y, -0.45f * hv);
                EXPECT_LT(y, 0.45f * hv);
            }
            V3 serverFrom;
            firstPath(serverSchool[i])->curve.getVertex(0, &serverFrom, nullptr);
            // The heights are random but must match exactly, or a ship would meet the jellyfish in
            // different places on the two peers.
            EXPECT_EQ(from.y, serverFrom.y);
        }
    }
    bench->game->expectSameRandom();
    // One leaves at once and one more every half second.
    bench->step(4);
    // Released members alone are counted. Half a second has gone by, so at least two are out; the
    // check is a lower bound, because the exact step of a release is not the point here.
    int released = 0;
    childrenOf<EnemyQueueTimed>(boss)[0]->forEachMember([&](Enemy*) { ++released; });
    EXPECT_GE(released, 2);
}

TEST_F(BossJellyfishTest, TheWeakSpotTakesAQuarterMoreDamage)
{
    const struct {
        int circle;
        int32_t loss;
    } cases[] = {{0, 1000}, {1, 1250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.circle);
        // The form without the script is enough, as nothing but the damage is tested.
        auto* boss = bench->spawn<BossJellyfish>();
        bench->place(boss, V3(0.0f, 50.0f, 0.0f));
        // A known health well above the damage makes the loss a plain difference and keeps the
        // boss alive.
        bench->onServer([&] { boss->setHealth(50000, -1); });
        bench->step();
        bench->onServer([&] {
            ZeqBase* circle = boss->circles.getFirstChild();
            // The circle is reached by its position in the list: 0 is the body, 1 the small circle
            // with the factor 1.25.
            for (int i = 0; i < c.circle && circle; ++i)
                circle = static_cast<ZeqBase*>(circle->next);
            // The damage is given before the factor. 1000 on the body takes 1000, and on the small
            // circle 1000 times 1.25, which is 1250.
            boss->takeDamage(bench->playerShot(), 1000, 0, boss->position, dynamic_cast<CollisionCircle*>(circle));
        });
        bench->step();
        EXPECT_EQ(boss->health.get(), 50000 - c.loss);
        bench->onServer([&] { boss->bDead = true; });
        bench->step();
    }
}

TEST_F(BossJellyfishTest, AShapeTakesOneOverItsRateAndTheNextStartsWhereItGot)
{
    BossJellyfishScripted* boss = spawnBoss();
    BossJellyfishTentacle* t = boss->tentacle(0);
    // The starting shape is expressed in the image's length, so the expected values follow the
    // picture if it is exchanged.
    const float l = t->imageLength();
    ASSERT_GT(l, 0.0f);
    EXPECT_EQ(t->rootPoint.value.x, -l);
    EXPECT_EQ(t->tipAngle.value, PI);
    EXPECT_EQ(t->tipLength.value, l / 3.0f);
    // At a rate of 0.5 the change takes 1 / 0.5 = 2 seconds, or 16 steps. The first eight
    // therefore end on the way and the next eight at the target.
    bench->onServer([&] { t->setShape(V3(0.0f, 100.0f, 0.0f), 2.0f * PI, l, 0.5f); });
    bench->step(8);
    for (Peer peer : bench->peers()) {
        BossJellyfishTentacle* copy = bench->twin(t, peer);
        EXPECT_LT(copy->rootPoint.value.y, 99.0f) << "not there after 1 s";
        // A full turn and zero are the same direction, but the angle must pass through the values
        // between pi and 2 pi. Brought down to zero first, it would turn the other way round.
        EXPECT_GT(copy->tipAngle.value, PI) << "turning towards 2 pi, not 0";
    }
    bench->step(8);
    for (Peer peer : bench->peers()) {
        BossJellyfishTentacle* copy = bench->twin(t, peer);
        EXPECT_NEAR(copy->rootPoint.value.x, 0.0f, 1e-3f);
        EXPECT_NEAR(copy->rootPoint.value.y, 100.0f, 1e-3f);
        // The angle travels as a 16-bit float.
        EXPECT_NEAR(copy->tipAngle.value, 2.0f * PI, 0.004f);
        // The server uses the rounded angle as well, so the two peers agree exactly even though
        // both are slightly off the angle asked for.
        EXPECT_EQ(copy->tipAngle.value, t->tipAngle.value);
        EXPECT_NEAR(copy->tipLength.value, l, 1e-4f);
    }
    bench->step(2);
    // A later shape starts from the middle of the way.
    bench->onServer([&] { t->setShape(V3(-l, 0.0f, 0.0f), 0.0f, l / 3.0f, 1.0f); });
    // At a rate of 1.0 the shape needs eight steps, so after four it is halfway.
    bench->step(4);
    const V3 halfway = t->rootPoint.value;
    bench->onServer([&] { t->setShape(V3(50.0f, 50.0f, 0.0f), PI, l / 2.0f, 2.0f); });
    // The start is read right after the call, before a step can move it. Taken from the old target
    // instead of the present value, it would make the tentacle jump.
    EXPECT_EQ(t->rootPoint.from.x, halfway.x);
    EXPECT_EQ(t->rootPoint.from.y, halfway.y);
    EXPECT_EQ(t->rootPoint.progress, 0.0f);
    EXPECT_EQ(t->rootPoint.rate, 2.0f);
    // The tip end of the mesh is where the bolts leave.
    bench->step();
    const V3 tip = t->getTipPosition();
    const MeshSkin* mesh = t->mesh();
    // The index picks the last knot of the second row. For rows of five knots it would be 5 - 1 +
    // 5 = 9.
    const V3 lastColumn(mesh->knots[size_t(mesh->_knotsX - 1 + mesh->_knotsX)].x,
                        mesh->knots[size_t(mesh->_knotsX - 1 + mesh->_knotsX)].y, 0.0f);
    // The tip lies half the image's length along the tentacle's own x axis. Turning it into world
    // coordinates adds the place and the turn of the tentacle and its parents.
    const V3 expected = t->local2world(V3(l / 2.0f, 0.0f, 0.0f));
    EXPECT_EQ(tip.x, expected.x);
    EXPECT_NE(lastColumn.x, 0.0f);
}

TEST_F(BossJellyfishTest, BoltsFlyAtTheirAngleOrWithinAnEighthTurnOfIt)
{
    BossJellyfishScripted* boss = spawnBoss();
    BossJellyfishTentacle* t = boss->tentacle(2);
    // The angle as it travels: the server fires along it too.
    const float pi16 = Packet::halfToFloat(Packet::floatToHalf(PI));
    // A straight bolt is the same each time, so three shots will do. Scattered ones are random,
    // and twelve give the limits a better trial.
    const struct {
        int32_t spread;
        int shots;
    } cases[] = {{0, 3}, {1, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spread);
        for (int i = 0; i < c.shots; ++i) {
            // Clearing the log before each shot makes the sound count below that of one bolt.
            bench->clearSounds();
            bench->onServer([&] { t->zap(V3(0.0f, 50.0f, 0.0f), PI, c.spread); });
            bench->step();
            for (Peer peer : bench->peers()) {
                std::vector<BulletBolt5*> bolts = childrenOf<BulletBolt5>(bench->gc(peer)->enemyShotLayer);
                ASSERT_FALSE(bolts.empty());
                // Bolts from earlier shots may still be flying, so the newest is taken, which is
                // the last in the layer.
                const float angle = bolts.back()->travelAngle;
                if (c.spread == 0) {
                    EXPECT_EQ(angle, pi16);
                } else {
                    // The scatter is pi / 8 to either side, an eighth of a full turn in width,
                    // with the upper end excluded.
                    EXPECT_GE(angle, pi16 - PI / 8.0f);
                    EXPECT_LT(angle, pi16 + PI / 8.0f);
                }
                // A scattered angle is drawn at random and must still be identical on both peers,
                // so it is compared with the server's newest bolt without a margin.
                EXPECT_EQ(angle, childrenOf<BulletBolt5>(bench->gc(Peer::SERVER)->enemyShotLayer).back()->travelAngle);
                EXPECT_EQ(bolts.back()->color, 0xffff0000u);
            }
            EXPECT_EQ(bench->sounds(Peer::CLIENT, "zap5").size(), 1u);
            EXPECT_TRUE(bench->sounds(Peer::SERVER, "zap5").empty());
        }
    }
    // The flash is looked for on the client, in the layer for effects.
    EXPECT_FALSE(childrenOf<FlareFlash>(bench->gc(Peer::CLIENT)->effectsLayer).empty());
    bench->game->expectSameRandom();
}

TEST_F(BossJellyfishTest, TentacleCallsTravelInTheirWireFormAndDamagedOnesAreRefused)
{
    BossJellyfishScripted* boss = spawnBoss();
    BossJellyfishTentacle* t = boss->tentacle(1);
    // The calls that built the tentacles are dropped, so each name below has exactly one call to
    // show.
    bench->game->clearSentCalls();
    bench->onServer([&] {
        t->setShape(V3(100.0f, 200.0f, 0.0f), PI, 32.0f, 0.5f);
        t->zap(V3(200.0f, 0.0f, 0.0f), PI, 1);
    });
    const auto shapes = bench->game->sentCalls(Peer::SERVER, "RPCBossJellyfishTentacleSetShape");
    ASSERT_EQ(shapes.size(), 1u);
    // The bytes are compared one for one, so a change in order, width or rounding of the arguments
    // fails here. The length is given because the data contains zero bytes, at which a plain
    // literal would be cut off.
    EXPECT_EQ(shapes[0].arguments, std::string("\x40\x56\x40\x5A\x48\x42\x00\x50\x00\x38", 10));
    const auto zaps = bench->game->sentCalls(Peer::SERVER, "RPCBossJellyfishTentacleZap");
    ASSERT_EQ(zaps.size(), 1u);
    // Here too the explicit length keeps the zero bytes inside the string.
    EXPECT_EQ(zaps[0].arguments, std::string("\x40\x5A\x00\x00\x48\x42\x01", 7));

    // A tentacle's call aimed at anything but a tentacle is damaged data.
    const std::u16string tentacleCalls[] = {u"RPCBossJellyfishTentacleConstruct", u"RPCBossJellyfishTentacleSetShape",
                                            u"RPCBossJellyfishTentacleZap"};
    for (const std::u16string& name : tentacleCalls) {
        SCOPED_TRACE(wideToUtf8(name));
        // One payload serves the three calls: five 16-bit floats and an integer are enough data
        // for each of them.
        auto write = [](Packet& p) {
            float v = 1.0f;
            int32_t spread = 1;
            for (int i = 0; i < 5; ++i)
                p.doFloat16(v);
            p.doVarInt(spread);
        };
        // The same bytes go first to the boss and then to a tentacle. As the second is accepted,
        // the refusal can come only from the kind of object and not from the data.
        EXPECT_TRUE(bench->clientRefuses(name.c_str(), boss, write));
        EXPECT_FALSE(bench->clientRefuses(name.c_str(), t, write));
    }
    // An override call aimed at another enemy is damaged data.
    EXPECT_TRUE(bench->clientRefuses(u"RPCBossJellyfishScriptedOnStateChange", t, [](Packet&) {}));
    // The counterpart to the refusal above: sent to the boss, the same empty call goes through.
    EXPECT_FALSE(bench->clientRefuses(u"RPCBossJellyfishScriptedOnStateChange", boss, [](Packet&) {}));
}

TEST_F(BossJellyfishTest, ItsDeathClearsTheShotsAndTakesTentaclesQueueAndSchoolAlong)
{
    GameStatistics& statistics = bench->gc(Peer::SERVER)->waveStatistics;
    // The counters are noted before the boss is made, so the differences at the end cover this
    // boss and whatever it brought along.
    const int32_t spawnedBefore = statistics.enemiesSpawned.get();
    const int32_t killedBefore = statistics.enemiesKilled.get();
    BossJellyfishScripted* boss = spawnBoss();
    ASSERT_GE(stepUntilState(5, 20.0), 0.0);
    // After 0.75 s part of the school is swimming and part is still held by the queue, so the
    // death has to deal with both kinds.
    bench->step(6);
    // A bolt is fired on purpose, so there is a shot to be cleared.
    bench->onServer([&] { boss->tentacle(0)->zap(V3(0.0f, 0.0f, 0.0f), PI, 0); });
    bench->step();
    // The ids are collected while the objects exist. After the death the pointers may no longer be
    // used, but the numbers can still be searched for.
    std::vector<int32_t> parts;
    for (int32_t t = 0; t < 4; ++t)
        parts.push_back(boss->tentacle(t)->objectUID);
    parts.push_back(boss->getTentacleContainer()->objectUID);
    EnemyQueueTimed* queue = childrenOf<EnemyQueueTimed>(boss).at(0);
    parts.push_back(queue->objectUID);
    for (Jellyfish* j : schoolOf(queue))
        parts.push_back(j->objectUID);
    // Four tentacles, their container, the queue and eight jellyfish make 14. A smaller list would
    // let the search below pass without looking for everything.
    ASSERT_EQ(parts.size(), 14u);
    for (Peer peer : bench->peers())
        ASSERT_FALSE(childrenOf<Bullet>(bench->gc(peer)->enemyShotLayer).empty());
    const int32_t id = boss->objectUID;
    // Into the middle of the screen, where its drops can fall.
    bench->place(boss, V3(0.0f, 0.0f, 0.0f));
    bench->step();
    bench->clearSounds();
    // The damage is far above the boss's 120000, so a single hit kills it.
    bench->damage(boss, bench->playerShot(), 10000000, boss->position);
    bench->step(2);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_TRUE(childrenOf<Bullet>(bench->gc(peer)->enemyShotLayer).empty());
        // Neither the boss nor one of its 14 parts may remain on either peer. A tentacle or
        // jellyfish left over would go on without its owner.
        EXPECT_FALSE(holdsAnythingOf(peer, id, parts));
        // One satellite on each peer: the drop is neither missing on the client nor made twice.
        EXPECT_EQ(childrenOf<Satellite>(bench->gc(peer)->satelliteLayer).size(), 1u);
    }
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionUnderwaterLarge").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "impactSquishes").empty()) << "the killing hit does not squish";
    // Only the boss counted, and it was killed: the wave can still be swept clean.
    EXPECT_EQ(statistics.enemiesSpawned.get() - spawnedBefore, 1);
    // Both differences are one, since the tentacles and the small jellyfish are kept out of the
    // statistics. Counted as spawned but not as killed, they would leave the wave incomplete.
    EXPECT_EQ(statistics.enemiesKilled.get() - killedBefore, 1);
    bench->game->expectSameObjects();
}

} // namespace boss_jellyfish_test
