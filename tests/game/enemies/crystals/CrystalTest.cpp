// The crystals on the two-peer bench: the seven circles that go from the tip inwards stage by
// stage with one throw of shards per hit, the points of the scenery crystal and the placement it
// follows (and one the level lacks), and the thrown crystal's construct call, flight states, times
// that cannot be divided by, and a late joiner that continues the flight.
#include "game/effects/BurstShards.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/crystals/CrystalThrown.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "tests/game/enemies/crystals/CaveBench.h"

#include <cmath>
#include <vector>

namespace crystal_test
{

using namespace cavetest;

namespace
{

// The crystal's enabled circles, base first.
std::vector<bool> enabledCircles(const Crystal& c)
{
    std::vector<bool> enabled;
    // The null that follows the last circle ends the loop. The result is thus as long as the
    // number of circles, and comparing it with standing() checks that number too.
    for (int32_t i = 0; CollisionCircle* circle = c.circle(i); ++i)
        enabled.push_back(circle->bEnabled);
    return enabled;
}

// The expected pattern when n circles are left: the first n, from the base on, are enabled. For n
// = 5 circles 0 to 4 stand and the two at the tip are gone. More than CIRCLES is cut to all of
// them.
std::vector<bool> standing(int n)
{
    std::vector<bool> v(Crystal::CIRCLES, false);
    for (int i = 0; i < n && i < Crystal::CIRCLES; ++i)
        v[static_cast<size_t>(i)] = true;
    return v;
}

struct CrystalTest : CaveTest {
    explicit CrystalTest(int32_t crystalFrames = 7) : CaveTest({}, crystalFrames) {}
    // By id: the server's object may be gone already.
    bool clientHolds(int32_t id) { return bench->game->role(Peer::CLIENT).lookupObject(id) != nullptr; }
    // A scenery crystal bound to a placement at `at`.
    CrystalScenery* spawnScenery(int32_t uid, const V3& at = V3(0.0f, 0.0f, 0.0f))
    {
        // The placement must be in the level before construct looks it up by its id; otherwise the
        // crystal takes the path of a missing placement and goes.
        TestCrystalPlacement* p = addPlacement(uid);
        p->position = at;
        return bench->spawn<CrystalScenery>([&](CrystalScenery* c) { c->construct(uid); });
    }
    CrystalThrown* spawnThrown(const V3& target, float angle, float size, uint32_t colour, double delay, double thrust,
                               double hold, double retract)
    {
        // The whole flight is fixed by the construct call. The four times at the end are seconds,
        // in the order in which the crystal runs through them.
        return bench->spawn<CrystalThrown>(
            [&](CrystalThrown* c) { c->construct(target, angle, size, colour, delay, thrust, hold, retract); });
    }
    // Counts the effects that are in the layer now, not those ever thrown, so tests either read it
    // soon after the hit or compare it with an earlier count.
    size_t shardThrows(Peer peer) { return childrenOf<CrystalDebrisEffect>(bench->gc(peer)->effectsLayer).size(); }
};

// A sheet of nine frames: nine stages, so that the first two name circles 8 and 7, which the
// crystal lacks.
struct NineFrameCrystalTest : CrystalTest {
    // Nine frames make nine damage stages, while the number of circles stays seven.
    NineFrameCrystalTest() : CrystalTest(9) {}
};

struct CrystalNetworkTest : CaveNetworkTest {
};

} // namespace

TEST_F(CrystalTest, EachStageTakesOneMoreCircleFromTheTipOnBothTwins)
{
    CrystalScenery* c = spawnScenery(11);
    // Kept for the check after the kill, when the object itself can no longer be asked.
    const int32_t id = c->objectUID;
    for (Peer peer : bench->peers()) {
        CrystalScenery* copy = bench->twin(c, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->classprop_numDamageStages, 7);
        EXPECT_EQ(copy->health.get(), 6000);
        EXPECT_EQ(enabledCircles(*copy), standing(7));
        // Each row is x, y and radius. The x values grow from the base at 81 to the tip at 356, so
        // the circle with the highest index is the first to go.
        const float expected[7][3] = {{81, -3, 40},  {146, -13, 38}, {199, -17, 38}, {228, 23, 34},
                                      {265, -4, 51}, {319, -5, 31},  {356, -3, 20}};
        for (int32_t i = 0; i < 7; ++i) {
            EXPECT_EQ(copy->circle(i)->offset.x, expected[i][0]);
            EXPECT_EQ(copy->circle(i)->offset.y, expected[i][1]);
            EXPECT_EQ(copy->circle(i)->baseRadius, expected[i][2]);
        }
    }
    // The stages come every 6000 / 7 = 857 of damage: each one shows its frame and leaves circles
    // 0 to 6 - k; a hit that ends within a stage changes nothing.
    const struct {
        // Running totals against the steps of 857: 500 is still stage 0, 900 passes the first
        // step, 1757 passes 1714, and so on to 5185, past 5142 and stage 6. The last 100 makes
        // 5285, short of the next step, and breaks nothing.
        int32_t damage;
        int32_t stage;
        size_t breaks; // pieces broken off so far, each heard on the client
    } hits[] = {{500, 0, 0}, {400, 1, 1}, {857, 2, 2}, {857, 3, 3}, {857, 4, 4}, {857, 5, 5}, {857, 6, 6}, {100, 6, 6}};
    PlayerInfo* player = bench->player(Peer::SERVER);
    const int32_t scoreBefore = player->score.get();
    bench->clearSounds();
    for (const auto& h : hits) {
        SCOPED_TRACE(h.stage);
        damage(c, h.damage);
        for (Peer peer : bench->peers()) {
            CrystalScenery* copy = bench->twin(c, peer);
            EXPECT_EQ(copy->damageStage, h.stage);
            // Checked on both peers, because collisions depend on the circles as much as the
            // picture depends on the frame.
            EXPECT_EQ(enabledCircles(*copy), standing(7 - h.stage));
            EXPECT_EQ(copy->crystalPart.pSkin, creature::frameOf(copy->crystalSheet, h.stage));
        }
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "glassShatterLight").size(), h.breaks);
        EXPECT_EQ(shardThrows(Peer::SERVER), 0u) << "shards are the rendering peer's";
    }
    // 2500 a stage, then 25000 for the kill (at difficulty 0).
    EXPECT_EQ(player->score.get() - scoreBefore, 6 * 2500);
    bench->clearSounds();
    // Only 6000 - 5285 = 715 health is left, so this kills.
    damage(c, 6000);
    // 15000 for the six stages plus 25000 makes 40000: the killing hit adds no stage reward of its
    // own.
    EXPECT_EQ(player->score.get() - scoreBefore, 6 * 2500 + 25000);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "glassShatterHeavy").size(), 1u);
    bench->step();
    EXPECT_FALSE(clientHolds(id));
    bench->game->expectSameObjects();
}

TEST_F(CrystalTest, AHitAcrossTwoStagesTakesBothCirclesButThrowsShardsOnce)
{
    CrystalScenery* c = spawnScenery(12);
    bench->clearSounds();
    // Two steps of 857 make 1714, so 1800 lands in stage 2 with one hit. The circles are taken for
    // each stage passed, the shards and the shattering sound once for the hit.
    damage(c, 1800);
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(bench->twin(c, peer)->damageStage, 2);
        EXPECT_EQ(enabledCircles(*bench->twin(c, peer)), standing(5));
    }
    EXPECT_EQ(shardThrows(Peer::CLIENT), 1u);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "glassShatterLight").size(), 1u);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "impactCrystals").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "glassShatterLight").empty());
}

TEST_F(NineFrameCrystalTest, StagesBeyondTheSevenCirclesThrowNoShards)
{
    CrystalScenery* c = spawnScenery(13);
    EXPECT_EQ(c->classprop_numDamageStages, 9);
    // Whole-number division gives 666, and the damage below is counted in multiples of it.
    const int32_t step = 6000 / 9;
    const struct {
        int32_t stage;
        size_t throws;
        int enabled;
    } cases[] = {{1, 0, 7}, {2, 0, 7}, {3, 1, 6}, {8, 1, 1}};
    // The stages are totals but a hit is an amount, so each hit deals only what is still lacking.
    // From stage 3 to 8 that is 5 * 666 = 3330, which takes circles 5 to 1 in one throw.
    int32_t done = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stage);
        // The shards of an earlier case may still be in the layer, so only the increase counts.
        const size_t before = shardThrows(Peer::CLIENT);
        damage(c, k.stage * step - done);
        done = k.stage * step;
        EXPECT_EQ(c->damageStage, k.stage);
        EXPECT_EQ(shardThrows(Peer::CLIENT) - before, k.throws);
        EXPECT_EQ(enabledCircles(*bench->twin(c, Peer::CLIENT)), standing(k.enabled));
    }
}

TEST_F(CrystalTest, TheSceneryCrystalKeepsToItsPlacementAndLeavesPastItsRail)
{
    TestCrystalPlacement* p = addPlacement(21);
    p->position = V3(120.0f, -40.0f, 0.0f);
    p->rotation = V3(0.0f, 0.0f, 0.5f);
    p->scale = V3(1.5f, 1.5f, 1.0f);
    p->colour = 0xFF40C0FFu;
    p->disappearRail = 0.0f;
    CrystalScenery* c = bench->spawn<CrystalScenery>([&](CrystalScenery* s) { s->construct(21); });
    const int32_t id = c->objectUID;
    bench->step(2);
    for (Peer peer : bench->peers()) {
        CrystalScenery* copy = bench->twin(c, peer);
        ASSERT_NE(copy, nullptr);
        // Both peers live in this process and share the lookup that the fixture installs, so they
        // must find the very same placement object.
        EXPECT_EQ(copy->getPlacement(), p);
        EXPECT_EQ(copy->position.x, 120.0f);
        EXPECT_EQ(copy->position.y, -40.0f);
        EXPECT_EQ(copy->rotation.z, 0.5f);
        EXPECT_EQ(copy->scale.x, 1.5f);
        EXPECT_EQ(copy->crystalPart.color, 0xFF40C0FFu);
    }
    // Rail 0 never removes it, however far the camera travels.
    for (Peer peer : bench->peers())
        bench->gc(peer)->cameraRailDistanceTravelledTotal = 5000.0f;
    bench->step(4);
    ASSERT_NE(bench->twin(c, Peer::CLIENT), nullptr);
    // The placement moves on the level: the crystal with it.
    p->position = V3(100.0f, -40.0f, 0.0f);
    // The camera is already at 5000, so a rail of 6000 has yet to be reached; the later 6000.5
    // lies just beyond it.
    p->disappearRail = 6000.0f;
    bench->step();
    // Nothing was sent to the crystal: it reads its placement again as it steps, which is how it
    // follows a level that moves.
    EXPECT_EQ(c->position.x, 100.0f);
    ASSERT_NE(bench->twin(c, Peer::CLIENT), nullptr) << "the rail is not yet past";
    for (Peer peer : bench->peers())
        bench->gc(peer)->cameraRailDistanceTravelledTotal = 6000.5f;
    bench->step(2);
    EXPECT_FALSE(clientHolds(id));
    bench->game->expectSameObjects();
}

TEST_F(CrystalTest, APlacementTheLevelLacksIsLoggedAndTheCrystalGoes)
{
    // Log lines from before this point belong to the setup and are left out of the count.
    const size_t from = engine.logLines().size();
    // The server lets it go at once: its id is kept before.
    int32_t id = 0;
    bench->spawn<CrystalScenery>([&](CrystalScenery* s) {
        id = s->objectUID;
        s->construct(404);
    });
    int logged = 0;
    for (size_t i = from; i < engine.logLines().size(); ++i)
        if (engine.logLines()[i].find("CrystalScenery: no crystal placement with editor UID 404") != std::string::npos)
            ++logged;
    EXPECT_EQ(logged, 2) << "once on each peer";
    bench->step(2);
    // The client found no placement either, but it has to wait for the server to remove its copy.
    EXPECT_FALSE(clientHolds(id)) << "the server's delete reached the inert client";
    bench->game->expectSameObjects();
}

TEST_F(CrystalTest, TheThrownCrystalsConstructCallCarriesItsFlight)
{
    bench->game->clearSentCalls();
    // The angle of minus a quarter turn points down, so the crystal comes from above: its start
    // lies 1.3 * 400 = 520 over the target, at y = 760.
    CrystalThrown* c = spawnThrown(V3(100.0f, 240.0f, 0.0f), -PI / 2.0f, 1.3f, 0xFF80C0FFu, 0.0, 1.0, 1.0, 4.0);
    const auto sent = bench->game->sentCalls(Peer::SERVER, "RPCCrystalThrownConstruct");
    ASSERT_EQ(sent.size(), 1u);
    // The expected string contains zero bytes, so its length of 20 has to be given.
    EXPECT_EQ(sent[0].arguments,
              std::string("\x40\x56\x80\x5B\x48\xBE\x33\x3D\xFF\xC0\x80\xFF\x00\x00\x00\x3C\x00\x3C\x00\x44", 20));
    for (Peer peer : bench->peers()) {
        CrystalThrown* copy = bench->twin(c, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_FLOAT_EQ(copy->crystalLength, 400.0f) << "the width of the first frame";
        EXPECT_EQ(copy->crystalPart.color, 0xFF80C0FFu);
        EXPECT_FALSE(copy->bCountsInStatistics);
        // 1.3 crystal lengths behind the target, against the axis (as the wire rounds them).
        EXPECT_NEAR(copy->startPoint().x, 100.0f, 0.5f);
        // The size is rounded on its way to the peers, and an error of 0.0005 in it moves the
        // start by 400 * 0.0005 = 0.2 along the axis. An error in the angle moves it sideways
        // instead, hence the wider tolerance for x.
        EXPECT_NEAR(copy->startPoint().y, 240.0f + 1.3f * 400.0f, 0.2f);
        EXPECT_NEAR(copy->scale.x, 1.3f, 1e-3f);
        EXPECT_NEAR(copy->rotation.z, -PI / 2.0f, 1e-3f);
    }
    // Both twins fly from the values the wire carries.
    CrystalThrown* client = bench->twin(c, Peer::CLIENT);
    EXPECT_EQ(c->axisAngle, client->axisAngle);
    EXPECT_EQ(c->axisScale, client->axisScale);
    EXPECT_EQ(c->startPoint().x, client->startPoint().x);
    EXPECT_EQ(c->startPoint().y, client->startPoint().y);
}

TEST_F(CrystalTest, TheThrownCrystalThrustsHoldsAndPullsBackOnTime)
{
    CrystalThrown* c = spawnThrown(V3(100.0f, 240.0f, 0.0f), -PI / 2.0f, 1.3f, 0xFF80C0FFu, 0.0, 1.0, 1.0, 4.0);
    // Seconds of each state as the server ran it, and where the crystal stood at its end.
    std::vector<std::pair<int32_t, double>> spans;
    int32_t last = c->state;
    double lastTime = 0.0;
    const int32_t id = c->objectUID;
    bench->stepUntil(
        [&] {
            // Looked up by id at each step, because the server removes the crystal at the end of
            // its flight and c then points to nothing usable.
            auto* now = dynamic_cast<CrystalThrown*>(bench->game->role(Peer::SERVER).lookupObject(id));
            if (!now) {
                // The last state has no successor to close its span, so the disappearance does it.
                spans.emplace_back(last, lastTime);
                return true;
            }
            // A change is seen one step late, so the span is closed with the time recorded on the
            // step before, the last one known for the old state.
            if (now->state != last) spans.emplace_back(last, lastTime);
            if (now->state == CrystalThrown::HOLD) {
                // An exact comparison: while holding, the crystal stands on the target itself, not
                // on a value that the thrust nearly reached.
                EXPECT_EQ(now->position.x, 100.0f);
                EXPECT_EQ(now->position.y, 240.0f);
            }
            last = now->state;
            lastTime = now->timeInState;
            return false;
        },
        10.0);
    ASSERT_GE(spans.size(), 3u);
    EXPECT_EQ(spans[0].first, CrystalThrown::THRUST);
    EXPECT_EQ(spans[0].second, 1.0) << "the thrust ends in the tick that reaches one second";
    EXPECT_EQ(spans[1].first, CrystalThrown::HOLD);
    // The change of state is seen only at steps, so the hold may appear about an eighth of a
    // second off.
    EXPECT_NEAR(spans[1].second, 1.0, 0.126);
    EXPECT_EQ(spans[2].first, CrystalThrown::RETRACT);
    EXPECT_EQ(spans[2].second, 4.0);
    EXPECT_FALSE(clientHolds(id)) << "gone with state 4";
}

TEST_F(CrystalTest, FlightTimesThatCannotBeDividedByEndTheirStateAtOnce)
{
    const struct {
        double thrust, retract;
        int32_t stateAfterOneStep;
    } cases[] = {{0.0, 1.0, CrystalThrown::HOLD}, {-2.0, 1.0, CrystalThrown::HOLD}};
    // A thrust time of 0 or less cannot give a share of the way flown by division. The state must
    // end at once with the crystal on its target, rather than at a place that is not a number.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.thrust);
        CrystalThrown* c = spawnThrown(V3(0.0f, 100.0f, 0.0f), 0.0f, 1.0f, 0xFFFFFFFFu, 0.0, k.thrust, 0.25, k.retract);
        EXPECT_EQ(c->state, k.stateAfterOneStep);
        EXPECT_EQ(c->position.x, 0.0f);
        EXPECT_EQ(c->position.y, 100.0f);
        // Clears the crystal away before the next case spawns another on the same spot.
        bench->onServer([&] { c->bDead = true; });
        bench->step();
    }
    // A pull-back of no time ends in the first tick of state 3.
    CrystalThrown* c = spawnThrown(V3(0.0f, 100.0f, 0.0f), 0.0f, 1.0f, 0xFFFFFFFFu, 0.0, 0.5, 0.25, 0.0);
    const int32_t id = c->objectUID;
    // The thrust and the hold take 0.5 + 0.25 = 0.75 seconds, so 1.5 is ample if the pull-back
    // adds nothing. A crystal stuck in it would run into the limit.
    EXPECT_TRUE(bench->stepUntil([&] { return bench->game->role(Peer::SERVER).lookupObject(id) == nullptr; }, 1.5));
}

TEST_F(CrystalTest, TheThrownCrystalPaysOnePointAStageAndForTheKill)
{
    // The hold of 10 seconds keeps the crystal in place while both hits are dealt.
    CrystalThrown* c = spawnThrown(V3(0.0f, 100.0f, 0.0f), 0.0f, 1.0f, 0xFFFFFFFFu, 0.0, 0.5, 10.0, 1.0);
    PlayerInfo* player = bench->player(Peer::SERVER);
    const int32_t before = player->score.get();
    // 1800 passes two steps of 857, yet pays a single point, since the reward goes with the hit
    // that changes the stage.
    damage(c, 1800);
    EXPECT_EQ(player->score.get() - before, 1) << "one stage change, however many stages it crossed";
    damage(c, 6000);
    EXPECT_EQ(player->score.get() - before, 2);
}

TEST_F(CrystalNetworkTest, ALateJoinerContinuesTheFlight)
{
    // Spawned directly, because this fixture does not derive from CrystalTest and so lacks
    // spawnThrown.
    auto* c = bench->spawn<CrystalThrown>([&](CrystalThrown* t) {
        t->construct(V3(-50.0f, 150.0f, 0.0f), PI / 4.0f, 0.75f, 0xFF2080FFu, 0.0, 0.5, 10.0, 2.0);
    });
    // Long enough for the half-second thrust to be over, so the joiner meets the crystal in the
    // middle of its hold.
    bench->step(6);
    // 1000 passes the first step of 857 but not the second at 1714. The joiner must therefore show
    // stage 1 with six circles, although it saw no hit.
    damage(c, 1000);
    ASSERT_TRUE(bench->game->join());
    lookUpsFromHereOn();
    bench->step();
    CrystalThrown* late = bench->twin(c, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->state, CrystalThrown::HOLD);
    EXPECT_EQ(late->targetPosition.x, -50.0f);
    EXPECT_EQ(late->targetPosition.y, 150.0f);
    EXPECT_EQ(late->axisAngle, c->axisAngle);
    EXPECT_EQ(late->axisScale, c->axisScale);
    EXPECT_EQ(late->crystalPart.color, 0xFF2080FFu);
    EXPECT_EQ(late->holdTime, 10.0);
    EXPECT_EQ(late->damageStage, 1);
    EXPECT_EQ(enabledCircles(*late), standing(6));
    // The joiner never ran the thrust, so standing exactly on the target shows that it placed the
    // crystal from the state it received.
    EXPECT_EQ(late->position.x, -50.0f);
    EXPECT_EQ(late->position.y, 150.0f);
    bench->game->expectSameObjects(Peer::JOINER);
}

} // namespace crystal_test
