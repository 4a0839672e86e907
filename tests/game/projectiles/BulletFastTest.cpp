// The fast streak shots on a server and a client: the nearest contact on the ray over the front
// of the streak, the impact told to every peer, the streak flying on until it has run into the
// target, what goes over the wire, the streak's cropping and the table of the guns' shots.
#include "game/projectiles/BulletFast.h"

#include "engine/core/stream/Packet.h"
#include "engine/media/effects/CroppedQuad.h"
#include "engine/media/effects/FlareFlash.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/SparkEffects.h"
#include "game/projectiles/BulletCorn.h"
#include "game/projectiles/BulletStreaks.h"
#include "support/TestGlobal.h"
#include "tests/game/projectiles/ProjectileTestBed.h"

#include <cmath>
#include <numbers>

using namespace projectiletest;
using testsupport::Peer;

namespace
{

// Length of a hypergun streak in world units; the removal distance and the cropping shares below
// are worked out from it.
constexpr float HYPER_STREAK = 32.0f;

struct BulletFastTest : ProjectileTest {
};

} // namespace

// The near edge of the target is at 300 - 18 = 282. The head is at 275 after eleven frames and at
// 300 after twelve, so the contact falls in the twelfth. The streak has run in once the head is
// beyond 282 + 32 = 314, which first happens at 325.
TEST_F(BulletFastTest, AHypergunShotStrikesOnceOnEveryPeerAndRunsIntoItsTarget)
{
    Target* target = addTarget(V3(300.0f, 0.0f, 0.0f), 18.0f);
    const int32_t firedBefore = gc(Peer::SERVER)->waveStatistics.shotsFired;
    game->expectSameObjects();
    // Adding the target may have sent calls of its own; clearing the list leaves only those made
    // from the shot's launch on.
    game->clearSentCalls();

    auto* shot = fire<BulletHyperGun1>(game->player(Peer::SERVER), V3(), 0.0f, 1500.0f);
    // The shot is deleted during the loop below, so later checks go by its id.
    const int32_t id = shot->objectUID;
    EXPECT_EQ(gc(Peer::SERVER)->waveStatistics.shotsFired, firedBefore + 1);

    // Follow the server's shot frame by frame until it is gone: 25 units a frame, struck in the
    // twelfth frame (head at 300), alive while the streak is not wholly past 282 (head at 314),
    // removed in the frame that takes its head to 325.
    std::vector<float> seen;
    // The bound of 60 frames keeps a shot that is never removed from hanging the test; the null
    // check after the loop then reports it.
    for (int n = 0; n < 60 && game->server->lookupObject(id); ++n) {
        game->frame();
        // The lookup is null in the frame that removes the shot, so that frame adds no entry and
        // twelve entries mean removal in the thirteenth.
        if (auto* s = dynamic_cast<BulletFast*>(game->server->lookupObject(id))) {
            EXPECT_FALSE(s->bDead) << s->distanceTravelled;
            seen.push_back(s->distanceTravelled);
        }
    }
    EXPECT_EQ(game->server->lookupObject(id), nullptr) << "the shot was never removed";
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_FLOAT_EQ(seen.back(), 300.0f);
    EXPECT_LE(seen.back(), 282.0f + HYPER_STREAK);
    EXPECT_GT(seen.back() + 25.0f, 282.0f + HYPER_STREAK);
    // The client follows the server's removal.
    game->frames(2);
    EXPECT_EQ(game->client->lookupObject(id), nullptr);

    const auto impacts = game->sentCalls(Peer::SERVER, "RPCBulletFastImpact");
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_EQ(impacts[0].targetId, id);
    // 16-bit floats step by 0.25 between 256 and 512, so 282 arrives without rounding and can be
    // compared exactly.
    EXPECT_EQ(readFloat16(impacts[0]), 282.0f);
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCBulletHit").size(), 1u);
    EXPECT_TRUE(game->sentCalls(Peer::SERVER, "RPCBulletHitTarget").empty());
    for (const testsupport::SentCall& call : game->sentCalls(Peer::CLIENT))
        EXPECT_NE(call.targetId, id) << "a client sends none of a shot's calls: " << call.className;

    // The server finds the hit and the client learns of it by the calls, yet both must end with
    // one hit and the same counts. A client that also counted hits of its own would show two.
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        SCOPED_TRACE(peer == Peer::SERVER ? "server" : "client");
        Target* copy = game->copyOn(peer, target);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->hits.size(), 1u);
        EXPECT_EQ(copy->hits[0].attackerId, id);
        EXPECT_EQ(copy->hits[0].amount, 150);
        EXPECT_EQ(copy->hits[0].kind, 8);
        EXPECT_EQ(copy->hits[0].at.x, 282.0f);
        EXPECT_EQ(copy->hits[0].at.z, 0.0f);
        EXPECT_EQ(gc(peer)->waveStatistics.shotsFired, firedBefore + 1);
        EXPECT_EQ(gc(peer)->waveStatistics.shotsImpacted, 1);
        EXPECT_EQ(game->player(peer)->damageDealt, 150);
    }
    game->expectSameObjects();
    game->expectSameRandom();
}

TEST_F(BulletFastTest, TheLaunchPointTravelsAsXAndYAndIsFlatOnBothSides)
{
    // With a speed of nought the shot stays at its launch point, so the positions can still be
    // compared after some frames.
    auto* shot = fire<BulletHyperGun1>(nullptr, V3(0.1f, 0.0f, 5.0f), 0.0f, 0.0f);
    EXPECT_EQ(shot->position.x, 0.1f) << "the sender keeps its own value";
    EXPECT_EQ(shot->position.z, 0.0f);
    const auto launches = game->sentCalls(Peer::SERVER, "RPCBulletFastLaunch");
    ASSERT_EQ(launches.size(), 1u);
    game->frames(2);
    auto* copy = game->copyOn(Peer::CLIENT, shot);
    ASSERT_NE(copy, nullptr);
    // This is the 16-bit float nearest to 0.1: the client works from the rounded value while the
    // server keeps the full one.
    EXPECT_EQ(copy->position.x, 0.0999755859375f);
    EXPECT_EQ(copy->position.z, 0.0f);
    EXPECT_FALSE(copy->bTargetsEnemies);
    // Owner (none), x, y, angle, speed.
    game->on(Peer::CLIENT, [&] {
        // Arguments carry no names and must be read in the order they were written. x starts at 1
        // so that a read which leaves it alone is noticed.
        auto args = launches[0].readArguments();
        PlayerInfo* owner = nullptr;
        float x = 1.0f;
        args->doPointer(owner);
        args->doFloat16(x);
        EXPECT_EQ(owner, nullptr);
        EXPECT_EQ(x, 0.0999755859375f);
    });
}

// The contacts lie at 290 - 10 = 280 and 300 - 10 = 290, both on the twelfth frame's path from 275
// to 300. One ray therefore meets both circles, and the distance has to decide instead of the
// order in the list.
TEST_F(BulletFastTest, TheNearestContactOnTheRayWinsAndATieKeepsTheFirstInTheList)
{
    // Listed first but farther along the ray.
    Target* far = addTarget(V3(300.0f, 0.0f, 0.0f), 10.0f);
    Target* near = addTarget(V3(290.0f, 0.0f, 0.0f), 10.0f);
    auto* shot = fire<BulletHyperGun1>(game->player(Peer::SERVER), V3(), 0.0f, 1500.0f);
    runUntilRemoved(shot);
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_TRUE(game->copyOn(peer, far)->hits.empty());
        ASSERT_EQ(game->copyOn(peer, near)->hits.size(), 1u);
        EXPECT_EQ(game->copyOn(peer, near)->hits[0].at.x, 280.0f);
    }

    // Two equal circles give equal distances, so only a later contact that is strictly nearer may
    // replace the one already found. They stand on the other side of the muzzle, away from the
    // first pair.
    Target* first = addTarget(V3(-300.0f, 0.0f, 0.0f), 10.0f);
    Target* second = addTarget(V3(-300.0f, 0.0f, 0.0f), 10.0f);
    auto* back = fire<BulletHyperGun1>(game->player(Peer::SERVER), V3(), std::numbers::pi_v<float>, 1500.0f);
    runUntilRemoved(back);
    game->frames(2);
    EXPECT_EQ(game->copyOn(Peer::CLIENT, first)->hits.size(), 1u);
    EXPECT_TRUE(game->copyOn(Peer::CLIENT, second)->hits.empty());
}

TEST_F(BulletFastTest, TheRayCoversOnlyThePathFlownAndAStruckShotHitsNothingMore)
{
    // Behind the muzzle: never reached.
    Target* behind = addTarget(V3(-10.0f, 0.0f, 0.0f), 5.0f);
    // Within the first frame's flight (25 units), then one just behind it on the same line.
    Target* close = addTarget(V3(15.0f, 0.0f, 0.0f), 5.0f);
    // Its contact at 35 lies on the second frame's path from 25 to 50. The shot has already struck
    // at 10 by then, so a hit here would mean that a struck shot still tests.
    Target* next = addTarget(V3(40.0f, 0.0f, 0.0f), 5.0f);
    game->clearSentCalls();
    auto* shot = fire<BulletHyperGun1>(game->player(Peer::SERVER), V3(), 0.0f, 1500.0f);
    game->frame();
    const auto impacts = game->sentCalls(Peer::SERVER, "RPCBulletFastImpact");
    // The contact at 15 - 5 = 10 is inside the first 25 units, so a ray that began only at the
    // head's new place would miss it.
    ASSERT_EQ(impacts.size(), 1u) << "the first frame's ray reaches the close target";
    EXPECT_EQ(readFloat16(impacts[0]), 10.0f);
    EXPECT_TRUE(shot->bImpacted);
    runUntilRemoved(shot);
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        // With its head at 25, a streak of 32 would reach back to -7 and into this circle, which
        // spans -15 to -5. The ray must therefore start no farther back than the muzzle.
        EXPECT_TRUE(game->copyOn(peer, behind)->hits.empty());
        EXPECT_EQ(game->copyOn(peer, close)->hits.size(), 1u);
        EXPECT_TRUE(game->copyOn(peer, next)->hits.empty());
    }
    // The calls were last cleared before the launch, so this counts the impacts of the whole
    // flight.
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCBulletFastImpact").size(), 1u);
}

// The immune target still gets its hit call and uses up the shot, and the shot counts as impacted.
// Only the damage credited to the player stays at nought.
TEST_F(BulletFastTest, AnImmuneTargetStillEndsTheHitTestsAndCountsAsImpacted)
{
    Target* target = addTarget(V3(100.0f, 0.0f, 0.0f), 10.0f, true, Bullet::DAMAGE_ENERGY);
    Target* beyond = addTarget(V3(130.0f, 0.0f, 0.0f), 10.0f);
    auto* shot = fire<BulletHyperGun1>(game->player(Peer::SERVER), V3(), 0.0f, 1500.0f);
    runUntilRemoved(shot);
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(game->copyOn(peer, target)->hits.size(), 1u);
        EXPECT_TRUE(game->copyOn(peer, beyond)->hits.empty());
        EXPECT_EQ(gc(peer)->waveStatistics.shotsImpacted, 1);
        EXPECT_EQ(game->player(peer)->damageDealt, 0);
    }
}

// The two shots fired at heights 50 and 100 pass the target by and show the streak at its start.
// The third, at height 0, strikes at 120 - 5 = 115 and shows the cut at the front.
TEST_F(BulletFastTest, TheStreakGrowsOutOfTheMuzzleAndIsCutAtTheImpact)
{
    addTarget(V3(120.0f, 0.0f, 0.0f), 5.0f);
    auto* hyper = fire<BulletHyperGun1>(game->player(Peer::SERVER), V3(0.0f, 50.0f, 0.0f), 0.0f, 1500.0f);
    auto* gatling = fire<BulletGatling>(game->player(Peer::SERVER), V3(0.0f, 100.0f, 0.0f), 0.0f, 1500.0f);
    auto* struck = fire<BulletHyperGun1>(game->player(Peer::SERVER), V3(), 0.0f, 1500.0f);
    game->frame();
    // The shown part of the source, as fractions of its width from the left and the right.
    auto shown = [](BulletFast* b) {
        // Vertices 0 and 1 are the left and right ends. The results are the shares cut away, so 0
        // means that side is whole.
        const Vertex* s = b->streak->pSource->vertexBuffer.vertices;
        const Vertex* d = b->streak->vertexBuffer.vertices;
        const float w = s[1].x - s[0].x;
        return std::pair<float, float>{(d[0].x - s[0].x) / w, (s[1].x - d[1].x) / w};
    };
    auto* hyperCopy = game->copyOn(Peer::CLIENT, hyper);
    auto* gatlingCopy = game->copyOn(Peer::CLIENT, gatling);
    ASSERT_NE(hyperCopy, nullptr);
    ASSERT_NE(gatlingCopy, nullptr);
    // After one frame 25 of the 32 units are out of the muzzle, so the tail loses 7 / 32, about
    // 0.22.
    EXPECT_FLOAT_EQ(shown(hyperCopy).first, (HYPER_STREAK - 25.0f) / HYPER_STREAK);
    EXPECT_FLOAT_EQ(shown(gatlingCopy).first, 0.0f) << "a gatling streak is whole from the first frame";
    EXPECT_FLOAT_EQ(shown(gatlingCopy).second, 0.0f);

    // Struck at 115 in the fifth frame, when the head is 10 beyond.
    game->frames(4);
    // The copy still exists, because the head at 125 is short of 115 + 32 = 147, where the streak
    // would have run in.
    auto* struckCopy = game->copyOn(Peer::CLIENT, struck);
    ASSERT_NE(struckCopy, nullptr);
    EXPECT_TRUE(struckCopy->bImpacted);
    EXPECT_EQ(struckCopy->impactDistance, 115.0f);
    EXPECT_FLOAT_EQ(struckCopy->distanceTravelled, 125.0f);
    // The head is 125 - 115 = 10 units beyond the impact, and that part is cut from the front: 10
    // / 32, about 0.31.
    EXPECT_NEAR(shown(struckCopy).second, 10.0f / HYPER_STREAK, 1e-5f);
}

TEST_F(BulletFastTest, AClientNeverTestsHits)
{
    // A standing shot neither strikes nor leaves the view, so the client's copy is there to be
    // called.
    auto* shot = fire<BulletHyperGun1>(game->player(Peer::SERVER), V3(), 0.0f, 0.0f);
    game->frames(2);
    auto* copy = game->copyOn(Peer::CLIENT, shot);
    ASSERT_NE(copy, nullptr);
    // The check is about the role, so the call has to run as the client; the expected text is the
    // condition of the assertion that stops it.
    game->on(Peer::CLIENT, [&] { EXPECT_FATAL(copy->testHits(), "THEROLE->isServer()"); });
}

TEST_F(BulletFastTest, TheGunsShotsCarryTheirDamageKindAndSizes)
{
    // One row holds what a freshly made shot must carry, before any launch: its picture, its
    // damage and the sizes used for drawing and hit tests.
    struct Row {
        std::function<BulletFast*()> make;
        const char16_t* source;
        int32_t damage;
        uint32_t kind;
        float thickness, lengthScale, bandWidth, knockback;
        bool bGrow;
    };
    const Row rows[] = {
        {[] { return new BulletCorn0; }, u"bulletCorn:0", 400, 128, 1.0f, 1.0f, 0.0f, 3.0f, true},
        {[] { return new BulletGatling; }, u"bulletGatling:0", 70, 2, 0.5f, 1.0f, 0.0f, 1.0f, false},
        {[] { return new BulletGatling1; }, u"bulletGatling:0", 90, 2, 0.85f, 1.0f, 0.0f, 1.0f, false},
        {[] { return new BulletGatling2; }, u"bulletGatling:0", 120, 2, 1.0f, 1.0f, 0.0f, 1.0f, false},
        {[] { return new BulletHeavyMachineGun; }, u"bulletMachineGun:5", 50, 2, 1.0f, 1.0f, 0.0f, 1.0f, true},
        {[] { return new BulletHyperGun0; }, u"bulletHyperGun:0", 90, 8, 1.0f, 1.0f, 0.0f, 1.0f, true},
        {[] { return new BulletHyperGun1; }, u"bulletHyperGun:1", 150, 8, 1.0f, 1.0f, 0.0f, 1.0f, true},
        {[] { return new BulletMachineGun0; }, u"bulletMachineGun:0", 70, 64, 1.0f, 1.0f, 0.0f, 1.0f, true},
        {[] { return new BulletMachineGun1; }, u"bulletMachineGun:1", 100, 64, 1.0f, 1.0f, 0.0f, 1.0f, true},
        {[] { return new BulletMachineGun2; }, u"bulletMachineGun:2", 150, 64, 1.0f, 1.0f, 0.0f, 1.0f, true},
        {[] { return new BulletSatelliteMicrogun; }, u"satelliteMicrogunBullet:0", 300, 64, 1.0f, 1.0f, 0.0f, 1.0f,
         true},
        {[] { return new BulletThickLaser; }, u"thickLaserRed:0", 1, 0, 1.0f, 3.0f, 32.0f, 1.0f, true},
    };
    for (const Row& row : rows) {
        // These shots are never registered with a game, so the test owns them and deletes each at
        // the end of its turn.
        std::unique_ptr<BulletFast> shot(row.make());
        SCOPED_TRACE(N(shot->getClass()->name));
        EXPECT_TRUE(shot->getClass()->isKindOf(Bullet::staticClass()));
        EXPECT_EQ(shot->damage, row.damage);
        EXPECT_EQ(shot->damageKind, row.kind);
        EXPECT_EQ(shot->thickness, row.thickness);
        EXPECT_EQ(shot->lengthScale, row.lengthScale);
        EXPECT_EQ(shot->bandWidth, row.bandWidth);
        EXPECT_EQ(shot->knockbackFactor, row.knockback);
        EXPECT_EQ(shot->bGrowFromMuzzle, row.bGrow);
        // A streak has to outlive its hit to run into the target, so none of these shots may be
        // removed by the hit itself.
        EXPECT_FALSE(shot->bRemoveOnHit);
        EXPECT_TRUE(shot->bCountForStatistics);
        // Pointers are compared: the shot has to use the very skin that the resource manager holds
        // under that name.
        EXPECT_EQ(shot->streak->pSource, engine.engine->pResourceManager->find(false, row.source));
    }
}

TEST_F(BulletFastTest, MachineGunShotsTakeTheHeroShipsPicturesOnEveryPeer)
{
    // Each peer picks its pictures from its own state, so the flag is set on both, and before the
    // shots are made.
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        gc(peer)->unlockables[12] = true;
    auto* shot = fire<BulletMachineGun1>(game->player(Peer::SERVER), V3(), 0.0f, 0.0f);
    auto* heavy = fire<BulletHeavyMachineGun>(game->player(Peer::SERVER), V3(), 0.0f, 0.0f);
    game->frames(2);
    // Without the flag the table above gives these two shots pictures 1 and 5; with it they take 4
    // and 2.
    Skin* hero = engine.engine->pResourceManager->find<Skin>(false, u"bulletMachineGun:4");
    Skin* heavyHero = engine.engine->pResourceManager->find<Skin>(false, u"bulletMachineGun:2");
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(game->copyOn(peer, shot)->streak->pSource, hero);
        EXPECT_EQ(game->copyOn(peer, heavy)->streak->pSource, heavyHero);
    }
}

TEST_F(BulletFastTest, AShotThatStrikesNothingLivesUntilItLeavesTheView)
{
    auto* shot = fire<BulletHyperGun1>(game->player(Peer::SERVER), V3(), 0.0f, 1500.0f);
    const int32_t id = shot->objectUID;
    // 25 units a frame: past the view's right edge (400) in the seventeenth frame.
    game->frames(15);
    // After 15 frames the head is at 375, still inside the edge at 400. The four frames that
    // follow take the count to 19, past the seventeenth.
    EXPECT_NE(game->server->lookupObject(id), nullptr);
    game->frames(4);
    EXPECT_EQ(game->server->lookupObject(id), nullptr);
    game->frames(1);
    EXPECT_EQ(game->client->lookupObject(id), nullptr);
    game->expectSameObjects();
    EXPECT_EQ(gc(Peer::CLIENT)->waveStatistics.shotsImpacted, 0);
}

TEST_F(BulletFastTest, HitFlashesAreTheClientsAloneAndTheCornKernelIsKnockedOffEverywhere)
{
    addTarget(V3(100.0f, 0.0f, 0.0f), 10.0f);
    // Walks the children of the peer's effects layer along their sibling links and counts those of
    // the wanted type.
    auto countFlares = [&](Peer peer) {
        int n = 0;
        for (ZeqBase* c = gc(peer)->effectsLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            n += dynamic_cast<FlareFlash*>(c) ? 1 : 0;
        return n;
    };
    // The layers may already hold flashes, so the checks below compare with these counts instead
    // of with nought.
    const int serverBefore = countFlares(Peer::SERVER);
    const int clientBefore = countFlares(Peer::CLIENT);
    // The thick laser flashes at every detail level; its band is 96 units wide.
    auto* laser = fire<BulletThickLaser>(game->player(Peer::SERVER), V3(0.0f, 40.0f, 0.0f), 0.0f, 1500.0f);
    game->frames(5);
    EXPECT_EQ(countFlares(Peer::SERVER), serverBefore);
    EXPECT_EQ(countFlares(Peer::CLIENT), clientBefore + 1);
    // The laser flies 40 units beside the target's centre, 30 from its edge. Half of the 96 units
    // is 48, so the band still touches the circle, where a thin ray would miss.
    EXPECT_TRUE(game->copyOn(Peer::CLIENT, laser)->bImpacted);

    auto* corn = fire<BulletCorn0>(game->player(Peer::SERVER), V3(), 0.0f, 1500.0f);
    game->frames(4);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        auto* copy = game->copyOn(peer, corn);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->bKernelGone);
        EXPECT_EQ(copy->kernel.position.x, copy->position.x) << "the kernel rides at the head";
    }
}

TEST_F(BulletFastTest, CornAndMicrogunHitsThrowSparksAndTheKernelOnDrawingPeersOnly)
{
    game->addSprite(u"sparkB", 64, 16, 1);
    testsupport::TestGlobal configuration;
    // The pointer argument only names the type to count. It is passed as null and never followed.
    auto count = [&](Peer peer, auto* kind) {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        int n = 0;
        for (ZeqBase* c = gc(peer)->effectsLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            n += dynamic_cast<Kind*>(c) ? 1 : 0;
        return n;
    };
    struct Case {
        const char* name;
        int32_t detail;
        bool bCorn;
        int sparks;    // spark streak effects on the drawing peer
        int fragments; // falling kernels on the drawing peer
    };
    const Case cases[] = {
        {"corn at detail 0", 0, true, 0, 1},
        {"corn at detail 1", 1, true, 1, 1},
        {"microgun at detail 0", 0, false, 0, 0},
        {"microgun at detail 1", 1, false, 1, 0},
    };
    // The lanes run at -90, -30, 30 and 90. Being 60 apart, they keep the shots clear of the
    // circles of radius 10 left by earlier cases.
    float lane = -150.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the shot is fired, because the detail at the time of the hit decides whether
        // sparks are thrown.
        configuration.configuration.detail = c.detail;
        lane += 60.0f;
        Target* target = addTarget(V3(100.0f, lane, 0.0f), 10.0f);
        // Only this case's effects are counted: the earlier ones are cleared away.
        game->on(Peer::CLIENT, [&] { gc(Peer::CLIENT)->effectsLayer->deleteChildren(); });
        const int sparksBefore = count(Peer::CLIENT, static_cast<SparkStreakEffect*>(nullptr));
        const int fragmentsBefore = count(Peer::CLIENT, static_cast<FallingFragment*>(nullptr));
        // Counting the base type takes in each child of the layer, so an effect of an unexpected
        // kind on the server would show as well.
        const int serverEffectsBefore = count(Peer::SERVER, static_cast<ZeqBase*>(nullptr));
        if (c.bCorn)
            fire<BulletCorn0>(game->player(Peer::SERVER), V3(0.0f, lane, 0.0f), 0.0f, 1500.0f);
        else
            fire<BulletSatelliteMicrogun>(game->player(Peer::SERVER), V3(0.0f, lane, 0.0f), 0.0f, 3000.0f);
        // Five frames carry the corn 125 units and the microgun, at twice the speed, 250; both are
        // past the contact at 90.
        game->frames(5);
        ASSERT_EQ(game->copyOn(Peer::CLIENT, target)->hits.size(), 1u);
        EXPECT_EQ(count(Peer::CLIENT, static_cast<SparkStreakEffect*>(nullptr)) - sparksBefore, c.sparks);
        EXPECT_EQ(count(Peer::CLIENT, static_cast<FallingFragment*>(nullptr)) - fragmentsBefore, c.fragments);
        EXPECT_EQ(count(Peer::SERVER, static_cast<ZeqBase*>(nullptr)), serverEffectsBefore)
            << "the server draws no hit effects";
    }
}

TEST_F(BulletFastTest, AJoiningPeerTakesTheFlightFromTheState)
{
    // The target is set 60 units out along the firing angle of 0.5, so the contact is at 60 - 10 =
    // 50 on a slanted flight that gives both velocity parts a value.
    addTarget(V3(60.0f * std::cos(0.5f), 60.0f * std::sin(0.5f), 0.0f), 10.0f);
    auto* shot = fire<BulletHyperGun1>(game->player(Peer::SERVER), V3(), 0.5f, 1500.0f);
    // Three frames put the head at 75: past the contact, but short of 50 + 32 = 82, so the shot
    // has struck and still exists.
    game->frames(3);
    ASSERT_TRUE(shot->bImpacted);
    game->on(Peer::SERVER, [&] {
        Packet packet(PACKET_NETWORK, 4096);
        shot->netSerializeState(packet);
        packet.rewindToRead();
        // This copy was never launched, so what it holds beyond its class defaults can only come
        // from the packet.
        BulletHyperGun1 copy;
        copy.netSerializeState(packet);
        EXPECT_FALSE(packet.hasReadError());
        EXPECT_TRUE(copy.bImpacted);
        EXPECT_NEAR(copy.velocity.x, 1500.0f * std::cos(0.5f), 1.0f);
        EXPECT_NEAR(copy.velocity.y, 1500.0f * std::sin(0.5f), 1.0f);
        EXPECT_EQ(copy.velocity.z, 0.0f);
        EXPECT_NEAR(copy.impactDistance, shot->impactDistance, 0.25f);
        EXPECT_EQ(copy.distanceTravelled, 75.0f);
        EXPECT_EQ(copy.speed, 1500.0f);
        EXPECT_EQ(copy.playerOwner.get(), game->player(Peer::SERVER));
    });
}
