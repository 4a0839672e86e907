// The projectile base on a server and a client: the hit on every peer, who counts what, the first
// circle in list order for shots that stop at their first contact, and removal out of view.
#include "game/projectiles/Bullet.h"

#include "engine/core/system/ZeqServices.h"
#include "game/projectiles/BulletStreaks.h"
#include "tests/game/projectiles/ProjectileTestBed.h"

using namespace projectiletest;
using testsupport::Peer;

namespace projectiletest
{

ZEQ_REGISTER_CLASS(Target, GameObject);

// A shot that stands still and strikes the first circle in the list that its point touches.
class ProbeShot : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    void tick(double time, double dt) override
    {
        if (ServerScope scope; scope.runs()) {
            removeWhenOutOfView();
            auto touches = [this](const CollisionCircle& c) { return c.sweepHitsPoint(position, 2.0f); };
            if (!bDead)
                if (CollisionCircle* c = firstTouchedCircle(playerOwner.isSet(), touches)) hitTarget(c);
        }
        GameObject::tick(time, dt);
    }
};

// A streak shot that stays out of the accuracy statistics, as the beam emitters do.
class QuietShot : public BulletHyperGun1
{
    ZEQ_DECLARE_CLASS();

public:
    QuietShot() { bCountForStatistics = false; }
};

ZEQ_REGISTER_CLASS(ProbeShot, Bullet);
ZEQ_REGISTER_CLASS(QuietShot, BulletHyperGun1);

} // namespace projectiletest

namespace
{

struct BulletTest : ProjectileTest {
    ProbeShot* place(const V3& at, bool bOwned)
    {
        ProbeShot* shot = nullptr;
        game->on(Peer::SERVER, [&] {
            shot = new ProbeShot;
            shot->position = at;
            shot->updateXform();
            game->server->registerObject(shot, 0);
            if (bOwned) shot->setPlayerOwner(game->player(Peer::SERVER));
            gc(Peer::SERVER)->playerShotLayer->netAddChild(shot);
        });
        return shot;
    }
    int32_t fired(Peer peer) const { return gc(peer)->waveStatistics.shotsFired; }
    int32_t impacted(Peer peer) const { return gc(peer)->waveStatistics.shotsImpacted; }
};

} // namespace

TEST_F(BulletTest, AShotWithoutOwnerCountsNothingWhenItHitsAShip)
{
    // Stands in for a ship: a circle in the player-circle list.
    Target* ship = addTarget(V3(200.0f, 0.0f, 0.0f), 18.0f, false);
    Target* enemy = addTarget(V3(100.0f, 0.0f, 0.0f), 18.0f, true);
    auto* shot = fire<BulletHyperGun1>(nullptr, V3(), 0.0f, 1500.0f);
    runUntilRemoved(shot);
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_TRUE(game->copyOn(peer, enemy)->hits.empty()) << "an enemy's shot passes the enemies";
        ASSERT_EQ(game->copyOn(peer, ship)->hits.size(), 1u);
        EXPECT_EQ(fired(peer), 0);
        EXPECT_EQ(impacted(peer), 0);
        EXPECT_EQ(game->player(peer)->damageDealt, 0);
    }
    game->expectSameObjects();
}

TEST_F(BulletTest, AShotOutOfTheStatisticsStillCountsItsImpactsAndDamage)
{
    addTarget(V3(100.0f, 0.0f, 0.0f), 18.0f);
    auto* shot = fire<QuietShot>(game->player(Peer::SERVER), V3(), 0.0f, 1500.0f);
    runUntilRemoved(shot);
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(fired(peer), 0);
        EXPECT_EQ(impacted(peer), 1);
        EXPECT_EQ(game->player(peer)->damageDealt, 150);
    }
}

TEST_F(BulletTest, AStraightShotStrikesTheFirstTouchedCircleInListOrderOnEveryPeerAndGoes)
{
    // Both touch the shot's point; the second in the list is the nearer one.
    Target* first = addTarget(V3(6.0f, 0.0f, 0.0f), 5.0f);
    Target* nearer = addTarget(V3(0.0f, 0.0f, 0.0f), 5.0f);
    game->clearSentCalls();
    ProbeShot* shot = place(V3(0.0f, 0.0f, 3.0f), true);
    const int32_t id = shot->objectUID;
    game->frames(3);
    EXPECT_EQ(game->server->lookupObject(id), nullptr) << "a shot that goes on hit is removed";
    EXPECT_EQ(game->client->lookupObject(id), nullptr);
    const auto hitTargets = game->sentCalls(Peer::SERVER, "RPCBulletHitTarget");
    ASSERT_EQ(hitTargets.size(), 1u);
    EXPECT_TRUE(game->sentCalls(Peer::SERVER, "RPCBulletHit").empty()) << "the nested hit is not forwarded";
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        ASSERT_EQ(game->copyOn(peer, first)->hits.size(), 1u);
        EXPECT_TRUE(game->copyOn(peer, nearer)->hits.empty());
        const Target::Hit& hit = game->copyOn(peer, first)->hits[0];
        EXPECT_EQ(hit.amount, 1);
        EXPECT_EQ(hit.kind, 0);
        // Each peer hits at its own replica's position, flat on every peer.
        EXPECT_EQ(hit.at.x, 0.0f);
        EXPECT_EQ(hit.at.z, 0.0f);
        EXPECT_EQ(impacted(peer), 1);
        // The owner was set by a call outside any launch: only the calling peer counted the shot.
        EXPECT_EQ(fired(peer), peer == Peer::SERVER ? 1 : 0);
    }
    game->expectSameObjects();
}

TEST_F(BulletTest, AShotLeavingTheViewIsRemovedUnlessHidden)
{
    ProbeShot* inside = place(V3(0.0f, 100.0f, 0.0f), true);
    const int32_t outside = place(V3(1000.0f, 0.0f, 0.0f), true)->objectUID;
    ProbeShot* hidden = place(V3(0.0f, -100.0f, 0.0f), true);
    game->frames(2);
    ASSERT_NE(game->server->lookupObject(inside->objectUID), nullptr);
    EXPECT_EQ(game->server->lookupObject(outside), nullptr) << "the server's camera sees no farther";
    game->frames(1);
    EXPECT_EQ(game->client->lookupObject(outside), nullptr);

    // Hidden, it keeps the answer it had when it was last in view.
    game->on(Peer::SERVER, [&] {
        hidden->bHidden = true;
        hidden->position = V3(0.0f, -2000.0f, 0.0f);
        hidden->updateXform();
    });
    game->frames(2);
    EXPECT_NE(game->server->lookupObject(hidden->objectUID), nullptr);
    game->expectSameObjects();
}

TEST_F(BulletTest, VisibilityIsComputedAtMostOncePerEngineFrame)
{
    ProbeShot* shot = place(V3(), true);
    game->frames(2);
    game->on(Peer::SERVER, [&] {
        // Outside any context the game's world camera is asked.
        ASSERT_EQ(zeq->currentContext, nullptr);
        EXPECT_TRUE(shot->updateVisibility());
        shot->position = V3(5000.0f, 0.0f, 0.0f);
        shot->updateXform();
        EXPECT_TRUE(shot->updateVisibility()) << "the same frame keeps its answer";
    });
    ++engine.engine->frameCount;
    game->on(Peer::SERVER, [&] { EXPECT_FALSE(shot->updateVisibility()); });
}

TEST_F(BulletTest, OnlyTheServerLooksForContacts)
{
    ProbeShot* shot = place(V3(), true);
    game->frames(2);
    auto* copy = game->copyOn(Peer::CLIENT, shot);
    ASSERT_NE(copy, nullptr);
    game->on(Peer::CLIENT, [&] {
        EXPECT_FATAL(copy->firstTouchedCircle(true, [](const CollisionCircle&) { return true; }),
                     "THEROLE->isServer()");
    });
}
