// The straight player shots (fork, ion, neutron) on a server and a client: their values by
// class, the launch without z, the ion's growing speed, the strict sphere test in list order, and
// the hit effects that only drawing peers show.
#include "game/projectiles/StraightShot.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/effects/BurstEffects.h"
#include "game/effects/SmokeEffects.h"
#include "game/projectiles/BulletFork.h"
#include "game/projectiles/BulletIon.h"
#include "game/projectiles/BulletNeutron.h"
#include "support/TestGlobal.h"
#include "tests/game/projectiles/ProjectileTestBed.h"

#include <cmath>
#include <functional>

using namespace projectiletest;
using testsupport::Peer;

namespace
{

// Shots are launched on the server through the helper here, frames run, and both peers' copies,
// damage records and effect layers are compared. Some tests stop world time so that a shot stays
// where it was launched, others let it fly to a target or out of view. The configuration member is
// built after the base class has made the game and destroyed before the game is, so it covers the
// test body but not the setup of the solo game.
struct StraightShotTest : ProjectileTest {
    StraightShotTest()
    {
        game->addSprite(u"bulletIon", 96, 32, 2);
        game->addSprite(u"bulletNeutron", 96, 32, 3);
        game->addSprite(u"bulletFork", 64, 32, 2);
        game->addSprite(u"flareBig", 64, 64, 1);
        game->addSprite(u"spark", 64, 16, 2);
        game->addSprite(u"particleVent", 32, 32, 1);
    }

    // With a time scale of 0 on both peers frames still run and contacts are still looked for, but
    // shots do not advance, so positions can be compared with the launch point.
    void freezeWorld()
    {
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            gc(peer)->worldContext->timeScale = 0.0;
    }

    // The weapons' launch pattern, as the server alone runs it.
    template <class T> T* launch(const V3& at, float angle)
    {
        T* shot = nullptr;
        game->on(Peer::SERVER, [&] {
            shot = new T;
            game->server->registerObject(shot, 0);
            shot->launch(game->player(Peer::SERVER), at, angle);
            shot->netCallPostReplicate();
            shot->netCallPostReplicateTree();
            gc(Peer::SERVER)->playerShotLayer->netAddChild(shot);
        });
        // Read before the frame runs, because a shot that strikes in that frame is removed and its
        // pointer must not be used afterwards. For the same reason the result is looked up again
        // by id.
        lastLaunched = shot->objectUID;
        game->frame();
        // A shot that struck in that frame is gone: null.
        return dynamic_cast<T*>(game->server->lookupObject(lastLaunched));
    }
    // The id of the latest shot, still valid for lookups when launch returned null.
    int32_t lastLaunched = 0;

    // Walks the direct children of the peer's effects layer and counts those that are an E or
    // derived from it; effects nested deeper are not seen.
    template <class E> int countEffects(Peer peer) const
    {
        int n = 0;
        for (ZeqBase* c = gc(peer)->effectsLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            n += dynamic_cast<E*>(c) ? 1 : 0;
        return n;
    }

    // The configuration's detail level is 1.
    testsupport::TestGlobal configuration;
};

} // namespace

TEST_F(StraightShotTest, ValuesByClass)
{
    const struct {
        std::function<Bullet*()> make;
        int32_t damage;
        uint32_t kind;
        float radius;
        float speed;
    } rows[] = {
        {[] { return new BulletFork; }, 300, 64, BulletFork::HIT_RADIUS, 512.0f},
        {[] { return new BulletFork1; }, 450, 64, BulletFork::HIT_RADIUS, 512.0f},
        {[] { return new BulletIon; }, 100, 2, 6.0f, 128.0f},
        {[] { return new BulletIon1; }, 200, 2, 10.0f, 128.0f},
        {[] { return new BulletNeutron; }, 175, 8, 3.0f, 512.0f},
        {[] { return new BulletNeutron1; }, 300, 8, 5.0f, 544.0f},
        {[] { return new BulletNeutron2; }, 500, 8, 8.0f, 576.0f},
    };
    // Each shot is constructed but never registered or launched, so the values checked are those
    // its constructor leaves. The radius column is compared for the ion and neutron rows; for the
    // fork rows it only names the class constant.
    for (const auto& row : rows) {
        std::unique_ptr<Bullet> shot(row.make());
        SCOPED_TRACE(N(shot->getClass()->name));
        EXPECT_EQ(shot->damage, row.damage);
        EXPECT_EQ(shot->damageKind, row.kind);
        EXPECT_FLOAT_EQ(shot->knockbackFactor, 1.0f);
        EXPECT_TRUE(shot->bRemoveOnHit);
        EXPECT_TRUE(shot->bCountForStatistics);
        EXPECT_NE(shot->pSkin, nullptr);
        // The casts also match derived classes, so BulletIon1 takes the ion branch and
        // BulletNeutron2 the neutron one.
        if (auto* ion = dynamic_cast<BulletIon*>(shot.get())) {
            EXPECT_FLOAT_EQ(ion->hitRadius, row.radius);
            EXPECT_FLOAT_EQ(ion->speed, row.speed);
            EXPECT_FLOAT_EQ(ion->acceleration, 384.0f);
        } else if (auto* neutron = dynamic_cast<BulletNeutron*>(shot.get())) {
            EXPECT_FLOAT_EQ(neutron->hitRadius, row.radius);
            EXPECT_FLOAT_EQ(neutron->speed, row.speed);
        } else {
            // Whatever is neither ion nor neutron is taken for a fork without a check, so a row
            // for another family needs its own branch before this one.
            EXPECT_FLOAT_EQ(static_cast<BulletFork*>(shot.get())->speed, row.speed);
        }
    }
}

TEST_F(StraightShotTest, TheLaunchCarriesNoZAndTurnsThePictureAlongTheFlight)
{
    freezeWorld();
    // Drops the calls made during setup, so that the count below covers this launch alone.
    game->clearSentCalls();
    auto* shot = launch<BulletNeutron1>(V3(10.0f, 20.0f, 9.0f), 0.4f);
    const auto calls = game->sentCalls(Peer::SERVER, "RPCBulletNeutronLaunch");
    ASSERT_EQ(calls.size(), 1u);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        auto* copy = game->copyOn(peer, shot);
        ASSERT_NE(copy, nullptr);
        EXPECT_FLOAT_EQ(copy->position.x, 10.0f);
        EXPECT_FLOAT_EQ(copy->position.y, 20.0f);
        EXPECT_EQ(copy->position.z, 0.0f);
        EXPECT_NEAR(copy->travelAngle, 0.4f, 1e-3f);
        // Compared with the copy's own angle rather than 0.4, since the angle may arrive slightly
        // rounded and picture and direction must agree with what the peer really flies.
        EXPECT_FLOAT_EQ(copy->rotation.z, copy->travelAngle);
        EXPECT_FLOAT_EQ(copy->travelDirection.x, std::cos(copy->travelAngle));
        EXPECT_EQ(copy->playerOwner.get(), game->player(peer));
        // Launched inside no fire call: each peer counts the launch it runs.
        EXPECT_EQ(gc(peer)->waveStatistics.shotsFired, 1);
    }
}

TEST_F(StraightShotTest, AnIonShotGains384UnitsPerSecondEverySecond)
{
    auto* shot = launch<BulletIon1>(V3(-300.0f, 0.0f, 0.0f), 0.0f);
    const int32_t id = shot->objectUID;
    // The launch helper has already run one frame, so 29 more make the 30 ticks used below.
    game->frames(29);
    auto* flying = dynamic_cast<BulletIon*>(game->server->lookupObject(id));
    ASSERT_NE(flying, nullptr);
    // 30 ticks of 1/60 s.
    EXPECT_NEAR(flying->speed, 128.0f + 384.0f * 0.5f, 1e-3f);
    // The speed grows before the shot moves in each tick, which is where the extra 1/60 comes
    // from: 64 units from the starting speed plus 49.6 from the growth, so x is about -186.4.
    // Moving first would give 46.4 instead of 49.6, far outside the tolerance.
    EXPECT_NEAR(flying->position.x, -300.0f + (128.0f * 0.5f + 384.0f * 0.5f * (0.5f + 1.0f / 60.0f) / 2.0f), 0.05f);

    // A joining peer gets the speed as it is.
    Packet packet(PACKET_NETWORK, 256);
    game->on(Peer::SERVER, [&] { flying->netSerializeState(packet); });
    BulletIon joined;
    Packet reader(PACKET_NETWORK, packet.data(), packet.getLength());
    game->on(Peer::SERVER, [&] { joined.netSerializeState(reader); });
    EXPECT_FALSE(reader.hasReadError());
    // The speed is 320 by now, so a joining copy that began again from the class value of 128
    // would fall behind.
    EXPECT_EQ(joined.speed, flying->speed);
}

TEST_F(StraightShotTest, TheSphereTestIsStrictOverAllAxesAndTakesTheFirstCircleInListOrder)
{
    // At 512 units per second the shot would move about 8.5 units in a tick and spoil the
    // distances below; frozen, it stays at the origin.
    freezeWorld();
    // Each would touch in the plane; in list order: above the plane, exactly at reach, inside,
    // inside as well.
    Target* above = addTarget(V3(0.0f, 0.0f, 12.0f), 7.0f);
    // Its distance of 10 equals the reach, and touching needs a distance below the reach, so this
    // is a miss. The target before it is 12 away, all of it in z.
    Target* atReach = addTarget(V3(10.0f, 0.0f, 0.0f), 7.0f);
    // At 9.5 it is just within the reach of 10.
    Target* inside = addTarget(V3(0.0f, 9.5f, 0.0f), 7.0f);
    // Only 1 unit away, so a choice by distance would take this one; it goes unhit because it was
    // added after the target at 9.5.
    Target* later = addTarget(V3(0.0f, -1.0f, 0.0f), 7.0f);
    launch<BulletNeutron>(V3(0.0f, 0.0f, 0.0f), 0.0f); // reach 3 + 7 = 10
    // The shot can strike during the launch helper's own frame, which makes the returned pointer
    // null, so the id comes from the fixture.
    const int32_t id = lastLaunched;
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_TRUE(game->copyOn(peer, above)->hits.empty());
        EXPECT_TRUE(game->copyOn(peer, atReach)->hits.empty());
        EXPECT_TRUE(game->copyOn(peer, later)->hits.empty());
        ASSERT_EQ(game->copyOn(peer, inside)->hits.size(), 1u);
        EXPECT_EQ(game->copyOn(peer, inside)->hits[0].amount, 175);
        EXPECT_EQ(game->copyOn(peer, inside)->hits[0].kind, 8);
        EXPECT_EQ(game->role(peer).lookupObject(id), nullptr) << "removed on hit";
    }
    // The neutron's hit shows one vent particle where the client draws, none on the server.
    EXPECT_EQ(countEffects<VentBurstEffect>(Peer::SERVER), 0);
    EXPECT_EQ(countEffects<VentBurstEffect>(Peer::CLIENT), 1);
}

TEST_F(StraightShotTest, AnIonHitScattersSparksOnlyWhereTheGameIsDrawn)
{
    Target* target = addTarget(V3(60.0f, 0.0f, 0.0f), 4.0f);
    launch<BulletIon>(V3(0.0f, 0.0f, 0.0f), 0.0f);
    // The reach is 6 + 4 = 10, so contact comes after about 50 units, some 0.28 s at the growing
    // speed; the 2 s are only a limit.
    game->runUntil([&] { return !game->copyOn(Peer::CLIENT, target)->hits.empty(); }, 2.0);
    ASSERT_EQ(game->copyOn(Peer::SERVER, target)->hits.size(), 1u);
    EXPECT_EQ(game->copyOn(Peer::SERVER, target)->hits[0].amount, 100);
    EXPECT_EQ(countEffects<SparkExplosion>(Peer::SERVER), 0);
    EXPECT_EQ(countEffects<SparkExplosion>(Peer::CLIENT), 1);

    // At detail 0 no peer shows any.
    configuration.configuration.detail = 0;
    // Set 100 units to the side, so that the second shot cannot meet the first target.
    Target* second = addTarget(V3(60.0f, 100.0f, 0.0f), 4.0f);
    launch<BulletIon1>(V3(0.0f, 100.0f, 0.0f), 0.0f);
    game->runUntil([&] { return !game->copyOn(Peer::CLIENT, second)->hits.empty(); }, 2.0);
    EXPECT_EQ(game->copyOn(Peer::CLIENT, second)->hits.size(), 1u);
    // The one counted is the explosion of the first hit; the second hit added none.
    EXPECT_EQ(countEffects<SparkExplosion>(Peer::CLIENT), 1);
}

TEST_F(StraightShotTest, AForkShotLeavingTheViewIsRemovedOnEveryPeer)
{
    // The start must lie inside the view: a shot removed in the launch helper's frame would come
    // back as null, and the next call reads its id.
    auto* shot = launch<BulletFork1>(V3(350.0f, 0.0f, 0.0f), 0.0f);
    // The helper returns its limit when the shot is still there, so a result below 120 means that
    // it was removed.
    EXPECT_LT(runUntilRemoved(shot, 120), 120);
    game->frame();
    game->expectSameObjects();
}
