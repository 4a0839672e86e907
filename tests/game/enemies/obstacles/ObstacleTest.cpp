// Every armoured obstacle on the two-peer bench: health and points by planet and factor, what a
// hit takes (the cap, weak and resisted kinds, nothing from a portal), the call classes of their
// hits and kills, the construct calls' bytes, and what a late joiner shows of each.
#include "engine/core/object/ClassRecord.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameHelpers.h"
#include "support/TestSupport.h"
#include "tests/game/enemies/obstacles/ObstacleBench.h"

#include <cmath>

namespace obstacle_test
{

using namespace obstacletest;

// Each kind is spawned on a given planet and its figures are read at once on every peer, with no
// hit in between, so health and maximum must be equal.
TEST_F(ObstacleTest, HealthAndPointsFollowThePlanetAndFactorOnEveryPeer)
{
    struct Case {
        const char* kind;
        int32_t planet;
        // Reaches only the barrier kinds, whose construct call takes it. The branches for the
        // shell and the safebox do not pass it on.
        float factor;
        int32_t health, points;
        // Expected both as the flag on each copy and as a rise of one in the client's count of
        // spawned enemies.
        bool bCounted;
    };
    // The sphere's rows fit (6000 + 100 a planet) times the factor: 7100 on planet 11, 3000 at a
    // half. With 0.7998 the product is 4798.8 and the fraction is dropped. The shell gains 200
    // health and 100 points a planet, the safebox 500 health and no points.
    const Case cases[] = {
        {"BarrierSphere", 11, 1.0f, 7100, 25000, false},
        {"BarrierSphere", 0, 0.5f, 3000, 25000, false},
        // Not a 16-bit float: every peer takes the factor as the wire carries it (0.7998).
        {"BarrierSphere", 0, 0.8f, 4798, 25000, false},
        {"Barrier5Type0", 0, 1.0f, 500, 10000, false},
        {"Barrier5Type1", 3, 1.0f, 1300, 12000, false},
        {"Barrier5Type2", 11, 2.0f, 6200, 15000, false},
        {"Barrier5Type3", 0, 1.5f, 1500, 10000, false},
        {"Barrier5Type4", 1, 1.0f, 2100, 12000, false},
        {"EggShell", 0, 0.0f, 500, 3000, true},
        {"EggShell", 11, 0.0f, 2700, 4100, true},
        {"Safebox", 0, 0.0f, 5000, 10000, true},
        {"Safebox", 11, 0.0f, 10500, 10000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " on planet " + std::to_string(c.planet));
        // Has to come before the spawn, since the figures are read straight after it.
        bench->setPlanet(c.planet);
        const std::string kind = c.kind;
        const float f = c.factor;
        // Earlier rows have already raised this counter, so only the difference made by this spawn
        // is compared.
        const int32_t spawned = bench->gc(Peer::CLIENT)->waveStatistics.enemiesSpawned.get();
        Enemy* e = nullptr;
        // `spawn` needs the class at compile time, hence a chain of names instead of a lookup. A
        // name that matches none of them ends up as a safebox, so a new kind needs its own branch.
        if (kind == "BarrierSphere")
            e = bench->spawn<BarrierSphere>([&](BarrierSphere* s) { s->construct(nullptr, f, 1.0f, 0.0f, 0.0f); });
        else if (kind == "Barrier5Type0")
            e = bench->spawn<Barrier5Type0>([&](Barrier5Type0* b) { b->construct(nullptr, f, 1.0f, 0.0f, 0.0f); });
        else if (kind == "Barrier5Type1")
            e = bench->spawn<Barrier5Type1>([&](Barrier5Type1* b) { b->construct(nullptr, f, 1.0f, 0.0f, 0.0f); });
        else if (kind == "Barrier5Type2")
            e = bench->spawn<Barrier5Type2>([&](Barrier5Type2* b) { b->construct(nullptr, f, 1.0f, 0.0f, 0.0f); });
        else if (kind == "Barrier5Type3")
            e = bench->spawn<Barrier5Type3>([&](Barrier5Type3* b) { b->construct(nullptr, f, 1.0f, 0.0f, 0.0f); });
        else if (kind == "Barrier5Type4")
            e = bench->spawn<Barrier5Type4>([&](Barrier5Type4* b) { b->construct(nullptr, f, 1.0f, 0.0f, 0.0f); });
        else if (kind == "EggShell")
            e = spawnShell(*bench);
        else
            e = bench->spawn<Safebox>();
        for (Peer peer : bench->peers()) {
            // All the kinds in the table share this base, which carries the health and points. A
            // null here means the peer has no copy or one of the wrong class.
            auto* copy = dynamic_cast<EnemyDamageStage*>(bench->twin(e, peer));
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->health.get(), c.health);
            EXPECT_EQ(copy->maxHealth, c.health);
            EXPECT_EQ(copy->points, c.points);
            EXPECT_EQ(copy->bCountsInStatistics, c.bCounted);
        }
        EXPECT_EQ(bench->gc(Peer::CLIENT)->waveStatistics.enemiesSpawned.get() - spawned, c.bCounted ? 1 : 0);
        bench->game->expectSameRandom();
    }
}

TEST_F(ObstacleTest, AHitTakesWhatTheKindsWeaknessCapAndHealthAllow)
{
    struct Case {
        // Refers to the header's constants, which live as long as the program, so the table copies
        // no spawn functions.
        const Kind& kind;
        int32_t amount;
        uint32_t damageKind;
        int32_t taken;
    };
    // A weakness adds a quarter (100 becomes 125) and a resistance takes off 15 (100 becomes 85).
    // The same kind of damage can be either: corn is strong against the shell and weak against the
    // barrier and the safebox.
    const Case cases[] = {
        // No hit takes more than 500 of a barrier.
        {kSphere, 5000, Bullet::DAMAGE_NONE, 500},
        {kType2, 5000, Bullet::DAMAGE_NONE, 500},
        {kType2, 100, Bullet::DAMAGE_POSITRON, 125},
        {kType2, 100, Bullet::DAMAGE_CORN, 85},
        {kShell, 100, Bullet::DAMAGE_BURN, 125},
        {kShell, 100, Bullet::DAMAGE_CORN, 125},
        {kShell, 100, Bullet::DAMAGE_PIERCE, 100},
        {kSafebox, 100, Bullet::DAMAGE_PIERCE, 125},
        {kSafebox, 100, Bullet::DAMAGE_CORN, 85},
        // Its health is never set: nothing to take.
        {kPortal, 100, Bullet::DAMAGE_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + " " + std::to_string(c.amount) + " of kind " +
                     std::to_string(c.damageKind));
        // A fresh obstacle for each row, so damage from one row never lowers the health of the
        // next.
        Enemy* e = spawnAt(c.kind, V3(0.0f, 100.0f, 0.0f));
        // Taken from the server's copy but compared with every peer's, so the check also fails if
        // the peers disagreed on the starting health.
        const int32_t before = e->health.get();
        bench->game->clearSentCalls();
        bench->hit(e, bench->playerShot(1.0f, c.amount, c.damageKind), e->position);
        for (Peer peer : bench->peers())
            EXPECT_EQ(before - bench->twin(e, peer)->health.get(), c.taken);
        // None of the rows is meant to kill, the portal's included, although its health gives
        // nothing to take.
        EXPECT_TRUE(alive(Peer::CLIENT, e->objectUID));
    }
}

TEST_F(ObstacleTest, HitsAndKillsTravelAsTheCallsOfTheClassThatOverridesTheBody)
{
    struct Case {
        const Kind& kind;
        const char* hitCall;
        const char* killCall;
    };
    // The sphere has no hit or kill body of its own, so its calls carry the name of its base. The
    // other three override the body and send calls named after their own class.
    const Case cases[] = {
        {kSphere, "RPCDamageSkinEnemyOnHit", "RPCDamageSkinEnemyOnKilled"},
        {kType4, "RPCBarrier5OnHit", "RPCBarrier5OnKilled"},
        {kShell, "RPCEggShellOnHit", "RPCEggShellOnKilled"},
        {kSafebox, "RPCSafeboxOnHit", "RPCSafeboxOnKilled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        Enemy* e = spawnAt(c.kind, V3(0.0f, 100.0f, 0.0f));
        const int32_t id = e->objectUID;
        bench->game->clearSentCalls();
        // The server's own damage routine: its calls reach the client.
        bench->damage(e, nullptr, 10, e->position);
        // Counted before the loop below, which sends more hit calls.
        EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, c.hitCall).size(), 1u);
        // Hits of 500 stay within the barriers' cap. A sphere with 5990 left needs twelve, so 100
        // is only a stop for an obstacle that will not die. `alive` is tested by id first, because
        // `e` must not be touched after the kill.
        for (int i = 0; i < 100 && alive(Peer::SERVER, id); ++i)
            bench->damage(e, nullptr, 500, e->position);
        EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, c.killCall).size(), 1u);
        bench->step();
        EXPECT_FALSE(alive(Peer::CLIENT, id));
        // A call under the base enemy's name would run the wrong body on the client, so neither
        // may appear at all.
        EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, "RPCEnemyOnHit").empty());
        EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, "RPCEnemyOnKilled").empty());
    }
}

TEST_F(ObstacleTest, ConstructCallsTravelInTheirWireForm)
{
    // Three objects are made after this, and each construct call is then found by its own name.
    bench->game->clearSentCalls();
    auto* barrier =
        bench->spawn<Barrier5Type2>([](Barrier5Type2* b) { b->construct(nullptr, 2.0f, 1.0f, 0.0f, 0.0f); });
    auto* shell = bench->spawn<EggShell>([](EggShell* s) { s->construct(0.8f, 0); });
    // The barrier has to exist first, since the sphere's call carries a reference to it.
    auto* sphere =
        bench->spawn<BarrierSphere>([&](BarrierSphere* s) { s->construct(barrier, 1.0f, 0.5f, -1.0f, 3.140625f); });
    const auto barrierCalls = bench->game->sentCalls(Peer::SERVER, "RPCBarrier5Type2Construct");
    ASSERT_EQ(barrierCalls.size(), 1u);
    // One zero byte for the missing parent, then four 16-bit floats with the low byte first: 2.0
    // is 00 40, 1.0 is 00 3C, and two zeros. The length is given because the text contains zero
    // bytes.
    EXPECT_EQ(barrierCalls[0].arguments, std::string("\x00\x00\x40\x00\x3C\x00\x00\x00\x00", 9));
    const auto shellCalls = bench->game->sentCalls(Peer::SERVER, N(fixedClassIdName(0x13d4cb93)));
    ASSERT_EQ(shellCalls.size(), 1u);
    // 0.8 travels as 0x3A66, low byte first, followed by one byte for the coin type.
    EXPECT_EQ(shellCalls[0].arguments, std::string("\x66\x3A\x00", 3));
    const auto sphereCalls = bench->game->sentCalls(Peer::SERVER, "RPCBarrierSphereConstruct");
    ASSERT_EQ(sphereCalls.size(), 1u);
    // The parent's reference, then 1.0, 0.5, -1.0 and 3.140625.
    const std::string parent = sphereCalls[0].arguments.substr(0, sphereCalls[0].arguments.size() - 8);
    // The four floats take the last 8 bytes, so whatever stands before them is the reference,
    // whose length the test leaves open.
    EXPECT_FALSE(parent.empty());
    // All four values fit a 16-bit float exactly, so the bytes show no rounding.
    EXPECT_EQ(sphereCalls[0].arguments.substr(parent.size()), std::string("\x00\x3C\x00\x38\x00\xBC\x48\x42", 8));
    for (Peer peer : bench->peers()) {
        // Each peer must resolve the reference to its own copy of the barrier.
        EXPECT_EQ(bench->twin(sphere, peer)->mount.parentObject.get(), bench->twin(barrier, peer));
        EXPECT_FLOAT_EQ(bench->twin(sphere, peer)->scale.x, 0.5f);
        // The loop includes the server, so the side that made the shell also uses the rounded
        // scale and not the 0.8 it was given.
        EXPECT_FLOAT_EQ(bench->twin(shell, peer)->scale.x, 0.7998047f);
    }
}

TEST_F(ObstacleTest, AConstructCallForAnotherKindIsDamagedData)
{
    auto* sphere = kSphere.spawn(*bench);
    auto* barrier = kType0.spawn(*bench);
    auto* shell = kShell.spawn(*bench);
    // The same bytes serve every barrier call below, so a refusal can only come from the class of
    // the target, not from a badly formed packet. The values are locals because the packet
    // functions take them by reference.
    auto writeBarrier = [](Packet& p) {
        ZeqBase* none = nullptr;
        float f = 1.0f, s = 1.0f, b = 0.0f, r = 0.0f;
        p.doPointer2(none);
        for (float* v : {&f, &s, &b, &r})
            p.doFloat16(*v);
    };
    EXPECT_TRUE(bench->clientRefuses(u"RPCBarrier5Type1Construct", barrier, writeBarrier));
    // The counterpart of the refusal above: the same packet is accepted when the call matches the
    // object's class.
    EXPECT_FALSE(bench->clientRefuses(u"RPCBarrier5Type0Construct", barrier, writeBarrier));
    EXPECT_TRUE(bench->clientRefuses(u"RPCBarrierSphereConstruct", barrier, writeBarrier));
    EXPECT_FALSE(bench->clientRefuses(u"RPCBarrierSphereConstruct", sphere, writeBarrier));
    // A shell holds another world object, never itself.
    const std::u16string contentsCall = fixedClassIdName(0x9603b8ed);
    // `object` is captured by value because the returned function runs after this one has ended
    // and its parameter is gone.
    auto holding = [&](ZeqBase* object) {
        return [&, object](Packet& p) {
            // The reference is made from the client's own copy, found by id, since the client is
            // the one that reads the packet.
            ZeqBase* o = object ? bench->game->client->lookupObject(object->objectUID) : nullptr;
            p.doPointer2(o);
        };
    };
    EXPECT_TRUE(bench->clientRefuses(contentsCall.c_str(), shell, holding(shell)));
    EXPECT_FALSE(bench->clientRefuses(contentsCall.c_str(), shell, holding(sphere)));
    // A null reference is valid data: it means an empty shell.
    EXPECT_FALSE(bench->clientRefuses(contentsCall.c_str(), shell, holding(nullptr)));
}

namespace
{

// A network game, so that a third peer can join it.
struct ObstacleLateJoinerTest : ObstacleTest {
    // Static because it supplies the base class's argument, before any part of this object has
    // been built.
    static PeerGameOptions network()
    {
        PeerGameOptions o;
        o.gameType = NetRole::GAME_LAN;
        return o;
    }
    ObstacleLateJoinerTest() : ObstacleTest(network()) {}
};

} // namespace

TEST_F(ObstacleLateJoinerTest, ALateJoinerShowsTheSameStageFrameLightsSpinAndContents)
{
    auto* sphere =
        bench->spawn<BarrierSphere>([](BarrierSphere* s) { s->construct(nullptr, 0.25f, 1.0f, 0.0f, 0.0f); });
    auto* barrier =
        bench->spawn<Barrier5Type3>([](Barrier5Type3* b) { b->construct(nullptr, 1.0f, 1.0f, 0.0f, 0.0f); });
    auto* shell = static_cast<EggShell*>(spawnAt(kShell, V3(100.0f, 100.0f, 0.0f)));
    auto* safebox = kSafebox.spawn(*bench);
    auto* held = bench->game->create<Quoblin>([](Quoblin* q) { q->construct(); }, nullptr);
    bench->onServer([&] { shell->setContents(held); });
    // The sphere's 1500 in three stages of 500; the barrier's 1000 in five of 200.
    bench->hit(sphere, bench->playerShot(1.0f, 500), sphere->position);
    // 400 is two whole stages in one hit, so the joiner has to show stage 2 without having seen
    // stage 1.
    bench->hit(barrier, bench->playerShot(1.0f, 400), barrier->position);
    // Striking 30 above the centre gives the shell a spin of -1, and the 1 damage is too little to
    // crack it.
    bench->hit(shell, bench->playerShot(1.0f, 1), V3(shell->position.x, shell->position.y + 30.0f, 0.0f));
    bench->step(2);
    // The third peer joins after all the hits, so it can only know their results from the state it
    // is sent, not from the hit calls.
    ASSERT_TRUE(bench->game->join());
    // The joiner's own world looks up what the bench lacks: the ship, the backgrounds.
    linesBefore = engine.logLines().size();
    bench->step(2);
    // The client lived through the hits and the joiner did not, yet both must pass the same
    // checks.
    for (Peer peer : {Peer::CLIENT, Peer::JOINER}) {
        SCOPED_TRACE(static_cast<int>(peer));
        BarrierSphere* s = bench->twin(sphere, peer);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(frameIn(s->pSkin, u"barrierSphere"), 1);
        Barrier5Type3* b = bench->twin(barrier, peer);
        EXPECT_EQ(b->damageStage, 2);
        EXPECT_EQ(frameIn(b->ledPart.pSkin, u"barrier5damageLeds"), 2);
        EXPECT_EQ(b->ledPart.color, 0xFFFFFF00u);
        EggShell* e = bench->twin(shell, peer);
        // -1 fits a 16-bit float exactly, so no wider tolerance is needed here.
        EXPECT_FLOAT_EQ(e->spinRate, -1.0f);
        // The shell keeps turning, so the angle is compared with the server's current one and not
        // with a fixed number.
        EXPECT_NEAR(angleDifference(e->rotation.z, shell->rotation.z), 0.0f, 0.01f);
        EXPECT_EQ(e->getContents(), bench->twin(held, peer));
        EXPECT_TRUE(bench->twin(held, peer)->bIntangible);
        EXPECT_NEAR(bench->twin(safebox, peer)->rotation.z, safebox->rotation.z, 0.01f);
        EXPECT_NEAR(static_cast<Safebox*>(bench->twin(safebox, peer))->spinRate,
                    static_cast<Safebox*>(safebox)->spinRate, 1e-3f);
    }
    bench->game->expectSameObjects(Peer::JOINER);
}

} // namespace obstacle_test
