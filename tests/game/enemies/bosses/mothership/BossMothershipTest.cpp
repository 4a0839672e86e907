// The space-ship boss on the two-peer bench: what each fight is built with on every peer, the fire
// call's bytes, the attacks (the same objects and shared draws on both peers), the aimed ball and
// its missing target, hits, the engine's pitch, and the kill that clears the shot list and leaves
// one wreck.
#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Egg5.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/hazards/Feather.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletBolt.h"
#include "game/projectiles/BulletElectricityArc.h"
#include "game/projectiles/BulletEnergyBall.h"
#include "game/projectiles/BulletTaper.h"
#include "game/session/GameHelpers.h"
#include "tests/game/enemies/bosses/mothership/MothershipBench.h"

#include <cmath>
#include <functional>
#include <set>

namespace boss_mothership_test
{

using namespace mothershiptest;

// One row of expected values per fight. The test spawns the boss through the row and then compares
// each peer's copy with these numbers, so a changed boss property must be changed here too.
struct Fight {
    const char* name;
    // Takes the fixture as an argument because the table stands at namespace scope, where a lambda
    // has no test object to capture. The three boss classes come back as their common base, so one
    // loop can handle them.
    std::function<BossMothership*(MothershipTest&)> spawn;
    // The points are what the killing player's score gains: the kill test below sees A's 25000
    // arrive there. The stages are compared with classprop_numDamageStages.
    int32_t health, points, stages;
    // Direction from the middle of the view to the edge the boss starts at, with one of the two
    // always 0 in this table: (0, 1) is the top edge, (-1, 0) the left one.
    int32_t sideX, sideY;
    // Expected headingOffset in radians: 0 for the top edge, a quarter turn for B's side edge.
    float heading;
};

const Fight kFights[] = {
    {"A", [](MothershipTest& t) { return t.spawnBoss<BossMothershipA>(); }, 60000, 25000, 1, 0, 1, 0.0f},
    {"B", [](MothershipTest& t) { return t.spawnBoss<BossMothershipB>(); }, 180000, 180000, 4, -1, 0, PI / 2.0f},
    {"C", [](MothershipTest& t) { return t.spawnBoss<BossMothershipC>(); }, 1000000, 1000000, 5, 0, 1, 0.0f},
};

// Objects of the class the peer holds, by id.
template <class T> size_t countOn(EnemyBench& bench, Peer peer)
{
    return bench.game->objectsOf<T>(peer).size();
}

using BossMothershipTest = MothershipTest;

// Runs the three fights one after another on the same bench. Each boss is deleted before the next
// is spawned, so the counts at the end also catch something an earlier fight left behind.
TEST_F(BossMothershipTest, EachFightIsBuiltAlikeOnEveryPeer)
{
    for (const Fight& f : kFights) {
        SCOPED_TRACE(f.name);
        BossMothership* boss = f.spawn(*this);
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            // The checks read the copy that this peer holds, not the server's pointer, so a value
            // that was set on the server but did not reach the client fails here.
            BossMothership* copy = bench->twin(boss, peer);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->health.get(), f.health);
            EXPECT_EQ(copy->maxHealth, f.health);
            EXPECT_EQ(copy->points, f.points);
            EXPECT_EQ(copy->classprop_numDamageStages, f.stages);
            EXPECT_EQ(copy->sideX, f.sideX);
            EXPECT_EQ(copy->sideY, f.sideY);
            EXPECT_FLOAT_EQ(copy->headingOffset, f.heading);
            EXPECT_FLOAT_EQ(copy->scale.x, 2.0f);
            EXPECT_TRUE(copy->bRequired);
            EXPECT_TRUE(copy->bCountsInStatistics);
            EXPECT_EQ(copy->state, 1);
            EXPECT_EQ(copy->pSkin, findOptionalSkin(u"bossMothershipFront:0"));
            // One circle: radius 700 at 600 above the boss, in its own units.
            std::vector<CollisionCircle*> circles = childrenOf<CollisionCircle>(&copy->circles);
            // An assertion that stops the test, since the next lines index the first circle.
            ASSERT_EQ(circles.size(), 1u);
            EXPECT_FLOAT_EQ(circles[0]->baseRadius, 700.0f);
            EXPECT_FLOAT_EQ(circles[0]->offset.y, 600.0f);
            // The back part waits in the rear effect list.
            MothershipBackPart* back = copy->backPart();
            // The back part is no child of the boss but stands in a layer of its own. It therefore
            // has to be moved and deleted along with the boss, which the position checks and the
            // final counts below look at.
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->getParent(), bench->gc(peer)->lowEffectLayer);
            EXPECT_FLOAT_EQ(back->scale.x, 2.0f);
            EXPECT_EQ(back->pSkin, findOptionalSkin(u"bossMothershipBack:0"));
        }
        bench->step();
        // It starts beyond its own edge (the entry has begun), and the back part follows it.
        for (Peer peer : bench->peers()) {
            BossMothership* copy = bench->twin(boss, peer);
            // Multiplying by the side's sign makes the distance beyond the edge positive on either
            // side. For B, with sideX -1 and x = -(hw + 500), it gives hw + 500 - hw = 500. The
            // range of 400 to 550 leaves room for the part of the entry flown in one step.
            const float hw = bench->gc(peer)->halfVisibleWidth(), hh = bench->gc(peer)->halfVisibleHeight();
            const float outside = f.sideX != 0 ? f.sideX * copy->position.x - hw : f.sideY * copy->position.y - hh;
            EXPECT_GT(outside, 400.0f);
            EXPECT_LE(outside, 550.0f);
            EXPECT_FLOAT_EQ(copy->backPart()->position.x, copy->position.x);
            EXPECT_FLOAT_EQ(copy->backPart()->rotation.z, copy->rotation.z);
        }
        // Deleted on the server, with the steps after it to carry the deletion to the client
        // before the next fight spawns its boss.
        bench->onServer([&] { boss->netDelete(); });
        bench->step(2);
    }
    // Nothing of the bosses is left on either peer: the back parts went with them.
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(countOn<BossMothership>(*bench, peer), 0u);
        EXPECT_EQ(countOn<MothershipBackPart>(*bench, peer), 0u);
    }
    bench->game->expectSameObjects();
}

TEST_F(BossMothershipTest, TheFireCallCarriesThePointWithItsDepthThenTheKind)
{
    auto* boss = spawnBoss<BossMothershipA>();
    // Drops the calls sent while the boss was spawned, so the single call expected below is the
    // one made by fire().
    bench->game->clearSentCalls();
    bench->onServer([&] { boss->fire(V3(0.0f, 240.0f, 0.0f), 1); });
    const std::vector<testsupport::SentCall> calls = bench->game->sentCalls(Peer::SERVER, "RPCBossMothershipFire");
    ASSERT_EQ(calls.size(), 1u);
    // The length 7 must be given: the literal begins with a zero byte, and a std::string built
    // from the bare pointer would end there and be empty. The last byte is the kind, 1.
    EXPECT_EQ(calls[0].arguments, std::string("\x00\x00\x80\x5B\x00\x00\x01", 7));
}

TEST_F(BossMothershipTest, EveryKindMakesTheSameObjectsOnBothPeers)
{
    struct Case {
        int32_t kind;
        // Null means that the kind must add no object at all, not merely none of some class.
        const ClassRecord* made;
        size_t count;
        // True where the objects hang under the boss itself. Their number is then also counted in
        // the boss's child list on each peer.
        bool bChildrenOfTheBoss;
    };
    const Case cases[] = {
        {0, nullptr, 0, false},
        {1, BulletElectricityArc5::staticClass(), 1, false},
        {2, FeatherExtra::staticClass(), 20, true},
        {3, Egg5::staticClass(), 2, false},
        {4, BulletBolt4::staticClass(), 8, false},
        {5, QuoblingExtra::staticClass(), 4, true},
        {6, QuoblinArmoredExtra::staticClass(), 4, true},
        {7, nullptr, 0, false},
        {8, BulletTaperPink::staticClass(), 2, false},
        {9, nullptr, 0, false},
        {10, BulletTaperPink::staticClass(), 8, false},
        // Outside the table: nothing.
        {12, nullptr, 0, false},
        {-1, nullptr, 0, false},
    };
    auto* boss = spawnBoss<BossMothershipA>();
    bench->step(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A snapshot before the shot. What the kind made is the later list minus this one, so the
        // boss and its parts do not count. It is taken on the server alone; expectSameObjects
        // below extends the result to the client.
        const std::vector<testsupport::ObjectEntry> before = bench->game->objects(Peer::SERVER);
        bench->onServer([&] { boss->fire(boss->position, c.kind); });
        bench->step();
        const std::vector<testsupport::ObjectEntry> after = bench->game->objects(Peer::SERVER);
        std::vector<testsupport::ObjectEntry> added;
        for (const auto& e : after)
            if (std::find(before.begin(), before.end(), e) == before.end()) added.push_back(e);
        // Counts by class name, as that is what the entries hold. Objects of another class may
        // appear beside the expected ones, since the test demands an empty difference just for the
        // kinds that make nothing.
        size_t ofKind = 0;
        for (const auto& e : added)
            if (c.made && e.className == wideToUtf8(c.made->getReadableName())) ++ofKind;
        EXPECT_EQ(ofKind, c.count);
        if (!c.made) {
            EXPECT_TRUE(added.empty());
        }
        if (c.bChildrenOfTheBoss)
            for (Peer peer : bench->peers()) {
                size_t children = 0;
                for (ZeqBase* child = bench->twin(boss, peer)->getFirstChild(); child;
                     child = static_cast<ZeqBase*>(child->next))
                    if (child->getClass() == c.made) ++children;
                EXPECT_EQ(children, c.count) << "peer " << static_cast<int>(peer);
            }
        bench->game->expectSameObjects();
        // Matching objects are not enough: a peer that drew a different number of shared random
        // values during the attack would disagree with the other on later draws.
        bench->game->expectSameRandom();
        // Clear the stage for the next kind.
        bench->onServer([&] {
            // Two deletions because attacks leave their objects in two places: shots in the enemy
            // shot list, and feathers and creatures under the boss.
            bench->gc(Peer::SERVER)->enemyShotLayer->netDeleteChildren();
            boss->netDeleteChildren();
        });
        bench->step();
    }
}

TEST_F(BossMothershipTest, AttacksFlyAsThePartsSay)
{
    auto* boss = spawnBoss<BossMothershipA>();
    bench->step(4);
    // The bolt fan: 8 bolts at 256.
    bench->onServer([&] { boss->fire(boss->position, BossMothership::FIRE_BOLT_FAN); });
    bench->step();
    for (Peer peer : bench->peers()) {
        std::vector<BulletBolt4*> bolts = bench->game->objectsOf<BulletBolt4>(peer);
        ASSERT_EQ(bolts.size(), 8u);
        for (BulletBolt4* bolt : bolts)
            EXPECT_FLOAT_EQ(bolt->speed, 256.0f);
    }
    // The small creatures: a swaying curve, then their end.
    bench->onServer([&] { boss->fire(boss->position, BossMothership::FIRE_SMALL_CREATURES); });
    bench->step();
    for (Peer peer : bench->peers()) {
        for (QuoblingExtra* young : bench->game->objectsOf<QuoblingExtra>(peer)) {
            Navigator* nav = young->getNavigator();
            ASSERT_NE(nav, nullptr);
            // Collects the commands in the order they run, whether or not the active one is still
            // in the navigator's child list. If the curve is active and already taken out, the
            // list holds just the kill command, and putting the curve in front gives curve, kill.
            // If it is still in the list, the search keeps it from being counted twice.
            std::vector<ZeqBase*> queue;
            for (ZeqBase* c = nav->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
                queue.push_back(c);
            if (NavCommand* active = nav->getActiveCommand();
                active && std::find(queue.begin(), queue.end(), active) == queue.end())
                queue.insert(queue.begin(), active);
            ASSERT_EQ(queue.size(), 2u);
            // The order matters: with the kill command first, the creature would end before flying
            // its curve.
            EXPECT_NE(dynamic_cast<NavCurveSine*>(queue[0]), nullptr);
            EXPECT_NE(dynamic_cast<NavKill*>(queue[1]), nullptr);
            EXPECT_FALSE(young->bCountsInStatistics);
        }
    }
    // The armoured ones wear the metal body in one of its 48 frames.
    bench->onServer([&] { boss->fire(boss->position, BossMothership::FIRE_ARMOURED_CREATURES); });
    bench->step();
    std::vector<QuoblinArmoredExtra*> armoured = bench->game->objectsOf<QuoblinArmoredExtra>(Peer::SERVER);
    ASSERT_EQ(armoured.size(), 4u);
    // The frame itself is not fixed by the test. It must be the same on each peer and lie in 0 to
    // 47, as the upper bound is exclusive.
    for (QuoblinArmoredExtra* q : armoured) {
        for (Peer peer : bench->peers()) {
            QuoblinArmoredExtra* copy = bench->twin(q, peer);
            EXPECT_EQ(copy->bodyStyle, Quoblin::BODY_METAL);
            EXPECT_EQ(copy->bodyFrame, q->bodyFrame);
            EXPECT_EQ(copy->lookMode, Quoblin::LOOK_AT_PLAYER);
        }
        EXPECT_GE(q->bodyFrame, 0);
        EXPECT_LT(q->bodyFrame, 48);
    }
}

TEST_F(BossMothershipTest, EggPairsComeFromNeighbouringTubePairsInTurn)
{
    auto* boss = spawnBoss<BossMothershipA>();
    bench->step(4);
    // Standing still at its start, the boss's tubes are fixed points.
    std::vector<int32_t> pairs;
    // Six volleys go once round the four pairs and two further, which shows the wrap from 3 back
    // to 0. The loop does not step the bench, so the eggs are measured where they were laid.
    for (int i = 0; i < 6; ++i) {
        std::vector<Egg5*> before = bench->game->objectsOf<Egg5>(Peer::SERVER);
        bench->onServer([&] { boss->fire(boss->position, BossMothership::FIRE_EGG_PAIR); });
        std::vector<Egg5*> after = bench->game->objectsOf<Egg5>(Peer::SERVER);
        ASSERT_EQ(after.size(), before.size() + 2);
        // One egg of the two is enough to tell the pair. It is compared with the tube at index 1
        // of each pair, within half a unit on both axes.
        Egg5* egg = after.back();
        // Stays -1 when no tube matches, which then fails the comparison with the expected
        // sequence.
        int32_t found = -1;
        for (int32_t p = 0; p < 4; ++p) {
            const V3 tube = boss->bossPoint(BossMothership::tubeOffset(1, p).x, BossMothership::tubeOffset(1, p).y);
            if (std::fabs(egg->position.x - tube.x) < 0.5f && std::fabs(egg->position.y - tube.y) < 0.5f) found = p;
        }
        pairs.push_back(found);
    }
    EXPECT_EQ(pairs, (std::vector<int32_t>{0, 1, 2, 3, 0, 1}));
    bench->step();
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->twin(boss, peer)->volleyCounter, 6);
    // A negative counter still names a pair 0-3.
    EXPECT_EQ(BossMothership::tubePair(-1), 3);
    // The remainder operator keeps the sign of its left side, so -1 % 4 alone is -1 and no valid
    // pair, while tubePair must give 3. For -4, a whole round back, the answer is pair 0 again.
    EXPECT_EQ(BossMothership::tubePair(-4), 0);
}

// The eighth of a turn is the whole width of the cone: PI / 8, or 22.5 degrees, to each side of
// the direction the boss fires in.
TEST_F(BossMothershipTest, TheAimedBallLeavesWithinAnEighthTurnAndNotAtADeadShip)
{
    auto* boss = spawnBoss<BossMothershipA>();
    bench->step(4);
    struct Case {
        V3 ship;
        // True where the ship lies outside the cone, so the ball must leave exactly at the limit.
        // Otherwise just the limit itself is checked.
        bool bClamped;
    };
    // The boss stands beyond the top edge, firing down: a ship far to the side is out of reach.
    for (const Case& c : {Case{V3(0.0f, -200.0f, 0.0f), false}, Case{V3(-380.0f, -280.0f, 0.0f), true}}) {
        bench->placeShip(c.ship);
        bench->onServer([&] { boss->fire(boss->position, BossMothership::FIRE_ENERGY_BALL); });
        bench->step();
        std::vector<BulletEnergyBall*> balls = bench->game->objectsOf<BulletEnergyBall>(Peer::SERVER);
        ASSERT_EQ(balls.size(), 1u);
        const float angle = balls[0]->travelAngle;
        // Signed, since the ball may leave on either side of the firing direction; the checks
        // below use its size.
        const float d = angleDifference(boss->firingAngle(), angle);
        EXPECT_LE(std::fabs(d), PI / 8.0f + 1e-3f);
        if (c.bClamped) {
            EXPECT_NEAR(std::fabs(d), PI / 8.0f, 1e-3f);
        }
        // Removes the ball so that the next pass finds exactly one again, and the shot without a
        // ship can be seen to add none.
        bench->onServer([&] { bench->gc(Peer::SERVER)->enemyShotLayer->netDeleteChildren(); });
        bench->step();
    }
    // Without a ship: no ball, but the cannon is heard.
    bench->dropShip();
    // The two balls fired above may have sounded too. Clearing the record makes the one cannon
    // sound below belong to the shot without a target.
    bench->clearSounds();
    bench->onServer([&] { boss->fire(boss->position, BossMothership::FIRE_ENERGY_BALL); });
    bench->step();
    EXPECT_TRUE(bench->game->objectsOf<BulletEnergyBall>(Peer::SERVER).empty());
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "mothershipCannon").size(), 1u);
}

TEST_F(BossMothershipTest, HitsBurnAndSoundButTheKillingHitIsSilent)
{
    auto* boss = spawnBoss<BossMothershipA>();
    bench->step(2);
    bench->clearSounds();
    damage(boss, 100);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionSmall").size(), 1u);
    // Sounds are expected on the client; the server records none for the same hit.
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "explosionSmall").empty());
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->twin(boss, peer)->health.get(), 59900);
    bench->clearSounds();
    // Exactly the health left after the first hit, 60000 - 100 = 59900, so this one brings it to 0
    // and takes the killing path, where the small explosion must not sound.
    damage(boss, 59900);
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "explosionSmall").empty());
}

TEST_F(BossMothershipTest, TheEngineSoundsLowerWhileTheBossStandsStill)
{
    auto* boss = spawnBoss<BossMothershipA>();
    // Flying in: commands are queued.
    bench->step(2);
    BossMothership* client = bench->twin(boss, Peer::CLIENT);
    // The flag follows the navigator's queue and is kept on the client, so the server's copy stays
    // false even though the same commands are queued there.
    EXPECT_TRUE(client->engineLoud);
    EXPECT_FALSE(boss->engineLoud) << "the server hears nothing";
    // Standing: the queue is empty from the moment the entry's four seconds are over.
    ASSERT_TRUE(bench->stepUntil([&] { return !client->engineLoud; }, 6.0));
    // Looked at right after the flag drops, with no step between, so the empty queue is the
    // condition that lowered it.
    Navigator* nav = client->getNavigator();
    EXPECT_EQ(nav->getFirstChild(), nullptr);
}

TEST_F(BossMothershipTest, TheKillEmptiesTheShotListAndLeavesOneWreck)
{
    auto* boss = spawnBoss<BossMothershipA>();
    bench->step(4);
    // Bolts go into the shot list and the small creatures under the boss, so the kill has to clear
    // objects from both places.
    bench->onServer([&] { boss->fire(boss->position, BossMothership::FIRE_BOLT_FAN); });
    bench->onServer([&] { boss->fire(boss->position, BossMothership::FIRE_SMALL_CREATURES); });
    bench->step();
    // Makes sure that the client has shots in the list beforehand; otherwise finding it empty
    // after the kill would prove nothing.
    ASSERT_FALSE(childrenOf<BulletBolt4>(bench->gc(Peer::CLIENT)->enemyShotLayer).empty());
    // The damage equals the full health of A, 60000, so a single hit kills.
    Bullet* shot = bench->playerShot(1.0f, 60000);
    // The score is compared as a difference, so points the player already had do not matter. The
    // gain must be A's 25000.
    const int32_t before = bench->player(Peer::CLIENT)->score.get();
    bench->hit(boss, shot, boss->position);
    EXPECT_EQ(bench->player(Peer::CLIENT)->score.get() - before, 25000);
    // Checked before the test steps again: the shot list is already empty and the wreck already
    // exists on both peers as a result of the hit itself.
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_EQ(bench->gc(peer)->enemyShotLayer->getFirstChild(), nullptr);
        std::vector<BossMothershipWreck*> wrecks = bench->game->objectsOf<BossMothershipWreck>(peer);
        ASSERT_EQ(wrecks.size(), 1u);
        EXPECT_FALSE(wrecks[0]->bFinalWreck);
        EXPECT_FALSE(wrecks[0]->bCountsInStatistics);
        EXPECT_TRUE(wrecks[0]->bRequired);
        EXPECT_EQ(wrecks[0]->health.get(), 0);
    }
    // The remaining changes are looked for after two steps: the boss and its creatures gone, and
    // the wreck in the enemy layer and no longer intangible.
    bench->step(2);
    // The boss, its back part and its creatures are gone; the wreck is in play and tangible.
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_EQ(bench->game->objectsOf<BossMothershipA>(peer).size(), 0u);
        EXPECT_EQ(bench->game->objectsOf<QuoblingExtra>(peer).size(), 0u);
        // One back part and not two: the boss's has gone with it, and the wreck has brought
        // another.
        EXPECT_EQ(bench->game->objectsOf<MothershipBackPart>(peer).size(), 1u) << "the wreck's own";
        std::vector<BossMothershipWreck*> placed = childrenOf<BossMothershipWreck>(bench->gc(peer)->enemyLayer);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_FALSE(placed[0]->bIntangible);
    }
    bench->game->expectSameObjects();
}

} // namespace boss_mothership_test
