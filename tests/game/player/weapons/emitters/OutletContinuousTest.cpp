// The continuous emitters: which circle a shot holds (nearest in the cone, a solid area across
// the line, the next one after a kill), what a shot deals and counts, and what the drawing peers
// alone make.
#include "game/player/weapons/emitters/OutletContinuous.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/effects/BurstEffects.h"
#include "game/effects/ElectricityArcSkin.h"
#include "game/effects/PathStripSkin.h"
#include "game/effects/WeaponBeams.h"
#include "game/player/weapons/LightningWeapon.h"
#include "game/player/weapons/PlasmaWeapon.h"
#include "game/player/weapons/PositronWeapon.h"
#include "game/session/GameHelpers.h"
#include "support/TestGlobal.h"
#include "tests/game/player/weapons/emitters/EmitterTestBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace emittertest
{
// Fires emitters on the server of a two-peer game and checks what each peer then holds, shows and
// counts. A test arms a weapon, puts targets in the server's circle list, fires and runs a frame,
// so that the calls have reached the client before its copy is read. Damage and shot counts are
// read on the server, beams on the client. The circle list lasts for the whole test, so tests that
// loop over cases with targets empty it after each one.
ZEQ_REGISTER_CLASS(Target, GameObject);
} // namespace emittertest

using emittertest::EmitterTest;
using emittertest::Target;
using testsupport::Peer;

namespace
{

struct OutletContinuousTest : EmitterTest {
    // A plasma weapon at level 0: one emitter at (20, 0), a cone of pi/8, 200 a shot.
    OutletContinuous* outlet(Peer peer)
    {
        // Armed on first use, so tests that arm a lightning or positron weapon themselves have no
        // plasma weapon beside it. Arming enters the server and runs frames itself, so the first
        // call belongs outside a game->on block.
        if (!weapon) weapon = arm(PlasmaWeapon::TYPE, 0);
        auto found = outlets<OutletContinuous>(peer, weapon);
        // Null for any count but one, so a weapon with two emitters can't pass with an arbitrary
        // one of them.
        return found.size() == 1 ? found[0] : nullptr;
    }

    void shoot(bool bDamage = true)
    {
        OutletContinuous* server = outlet(Peer::SERVER);
        game->on(Peer::SERVER, [&] { server->server_onFire(bDamage); });
        game->frame();
    }

    // The circle each peer's emitter holds.
    void expectTarget(Target* expected)
    {
        // The expected target is the server's object. Each peer has its own copy of the circle, so
        // the server's circle is mapped to that copy before pointers are compared. Null means that
        // neither peer may hold a circle.
        CollisionCircle* circle = expected ? circleOf(expected) : nullptr;
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            EXPECT_EQ(outlet(peer)->target.get(), circle ? game->copyOn(peer, circle) : nullptr)
                << (peer == Peer::SERVER ? "server" : "client");
    }

    int countGlints(Peer peer)
    {
        int n = 0;
        for (ChildIterator it(game->controller(peer)->effectsLayer); !it.bDone; it.next())
            n += dynamic_cast<GlintBurstEffect*>(it.current) != nullptr;
        return n;
    }

    Weapon* weapon = nullptr;
};

} // namespace

TEST_F(OutletContinuousTest, TheNearestCircleInTheConeIsHeldAndDamagedOncePerShot)
{
    // Listed before the nearer one, so a choice by list order would fail: from the emitter at x =
    // 20 the centres are 180 and 80 away.
    Target* far = addTarget(V3(200.0f, 0.0f, 0.0f), 10.0f);
    Target* near = addTarget(V3(100.0f, 0.0f, 0.0f), 10.0f);
    addTarget(V3(100.0f, 150.0f, 0.0f), 10.0f); // outside the cone
    const int32_t before = shotsFired();
    shoot();
    expectTarget(near);
    EXPECT_EQ(near->hits, (std::vector<std::pair<int32_t, int32_t>>{{200, 8}}));
    EXPECT_TRUE(far->hits.empty());
    EXPECT_EQ(shotsFired(), before + 1);
    EXPECT_TRUE(outlet(Peer::CLIENT)->bFiring) << "a chosen target switches the beam on";

    shoot();
    EXPECT_EQ(near->hits.size(), 2u) << "one hit per shot, not per frame";
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCOutletContinuousSetTarget").size(), 1u)
        << "the same target is not sent again";
}

TEST_F(OutletContinuousTest, TiesKeepTheEarlierCircleOfTheList)
{
    // Both centres are hypot(80, 5), about 80.2, from the emitter, so distance can't decide and
    // the list order has to.
    Target* first = addTarget(V3(100.0f, 5.0f, 0.0f), 10.0f);
    addTarget(V3(100.0f, -5.0f, 0.0f), 10.0f);
    shoot();
    expectTarget(first);
}

TEST_F(OutletContinuousTest, ASolidAreaAcrossTheLineTakesTheHitOneBesideItDoesNot)
{
    struct Case {
        const char* name;
        V3 solidAt;
        bool bBlocks;
    };
    // The middle row shows that a solid area isn't picked for being near. From the emitter it is
    // about 132 away against the enemy's 180, and about 11 degrees off the line, but its lowest
    // edge is at y = 15, clear of the line at y = 0.
    const Case cases[] = {
        {"across the line", V3(120.0f, 0.0f, 0.0f), true},
        {"beside the line", V3(150.0f, 25.0f, 0.0f), false},
        {"behind the enemy", V3(260.0f, 0.0f, 0.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target* enemy = addTarget(V3(200.0f, 0.0f, 0.0f), 10.0f);
        Target* solid = addTarget(c.solidAt, 10.0f, true);
        shoot();
        expectTarget(c.bBlocks ? solid : enemy);
        EXPECT_EQ(solid->hits.size(), c.bBlocks ? 1u : 0u);
        EXPECT_EQ(enemy->hits.size(), c.bBlocks ? 0u : 1u);
        // The same emitter fires in each case, so circles left from an earlier one would still be
        // candidates for the next shot.
        game->on(Peer::SERVER, [&] { game->controller(Peer::SERVER)->enemyCircles.deleteChildren(); });
    }
}

TEST_F(OutletContinuousTest, AKillReselectsAtOnceWithoutASecondHitOrShot)
{
    Target* near = addTarget(V3(100.0f, 0.0f, 0.0f), 10.0f);
    near->bDiesOnHit = true;
    int32_t nearHits = 0;
    near->hitLog = &nearHits;
    Target* far = addTarget(V3(200.0f, 0.0f, 0.0f), 10.0f);
    const int32_t before = shotsFired();
    shoot();
    EXPECT_EQ(nearHits, 1);
    // The new target is held within the same shot but not hit by it, and the count rises by 1, not
    // 2: choosing again neither deals damage nor counts as firing.
    EXPECT_TRUE(far->hits.empty());
    EXPECT_EQ(outlet(Peer::SERVER)->target.get(), circleOf(far));
    EXPECT_EQ(shotsFired(), before + 1);
}

TEST_F(OutletContinuousTest, WithNothingToHoldEveryShotStillCounts)
{
    Target* beyond = addTarget(V3(420.0f, 0.0f, 0.0f), 10.0f); // its near surface is past the view's edge
    const int32_t before = shotsFired();
    for (int i = 0; i < 3; ++i)
        shoot();
    EXPECT_TRUE(beyond->hits.empty());
    expectTarget(nullptr);
    EXPECT_EQ(shotsFired(), before + 3);
}

TEST_F(OutletContinuousTest, BeamsAndFlaresExistOnlyWhereTheRoleDraws)
{
    EXPECT_EQ(outlet(Peer::SERVER)->pBeam, nullptr);
    OutletContinuous* client = outlet(Peer::CLIENT);
    ASSERT_NE(client->pBeam, nullptr);
    EXPECT_NE(dynamic_cast<PlasmaBeam*>(client->pBeam), nullptr);
    EXPECT_NE(client->pMuzzleFlare, nullptr);
    EXPECT_NE(client->pImpactFlare, nullptr);
    EXPECT_TRUE(client->pBeam->bHidden) << "hidden until the weapon fires";
    // Intensity and damage are read from the client's copy, so the values of level 0 must be set
    // there too, not just on the server that deals the damage.
    EXPECT_FLOAT_EQ(client->intensity, 0.3f);
    EXPECT_EQ(client->damage, 200);
}

TEST_F(OutletContinuousTest, WithoutATargetTheBeamReachesPastTheViewByATenth)
{
    OutletContinuous* client = outlet(Peer::CLIENT);
    // The lookup above has already armed the weapon, so this one inside the server block finds it
    // without running frames.
    game->on(Peer::SERVER, [&] { outlet(Peer::SERVER)->setFiring(true); });
    game->frames(2);
    // The weapon is its ship's, not the tree's: its emitter is ticked here as the ship would.
    game->on(Peer::CLIENT, [&] { client->tick(1.0, 1.0 / 60.0); });
    auto* beam = dynamic_cast<PlasmaBeam*>(client->pBeam);
    ASSERT_NE(beam, nullptr);
    EXPECT_FALSE(beam->bHidden);
    // Along the client ship's heading to x = 440 (the view's right edge, 400, enlarged by 1.1).
    const V3 origin = client->muzzle();
    const float heading = client->travelAngle;
    const V3 end = rayExitPoint(heading, origin, FloatRect{-440.0f, 330.0f, 440.0f, -330.0f});
    // The arc keeps its length as a height scale, so the distance from muzzle to exit point is
    // converted before comparing. A muzzle at (20, 0) with heading 0, for instance, would need a
    // length of 420.
    EXPECT_NEAR(beam->arc()->heightScale, ArcBeam::heightScaleFor(std::hypot(end.x - origin.x, end.y - origin.y)),
                1e-4f);
}

TEST_F(OutletContinuousTest, AnEmitterSwaysOnlyTowardsTheShipsMiddleLine)
{
    Weapon* lightning = arm(LightningWeapon::TYPE, 6); // two emitters at (10, -10) and (10, 10)
    addTarget(V3(200.0f, 0.0f, 0.0f), 30.0f);
    auto server = outlets<OutletContinuous>(Peer::SERVER, lightning);
    ASSERT_EQ(server.size(), 2u);
    game->on(Peer::SERVER, [&] {
        for (OutletContinuous* emitter : server)
            emitter->server_onFire(true);
    });
    game->frame();
    auto client = outlets<OutletContinuous>(Peer::CLIENT, lightning);
    ASSERT_EQ(client.size(), 2u);
    ASSERT_NE(client[0]->target.get(), nullptr);
    // Both extremes start at 0, so one that is still exactly 0 after the ticks proves that the
    // sway never went to that side.
    float lowest[2] = {0.0f, 0.0f};
    float highest[2] = {0.0f, 0.0f};
    game->on(Peer::CLIENT, [&] {
        // Four seconds in steps of a 60th, with no game frame in between that could bring the
        // client a new target.
        for (int i = 0; i < 240; ++i) {
            for (int k = 0; k < 2; ++k) {
                client[k]->tick(i / 60.0, 1.0 / 60.0);
                lowest[k] = std::min(lowest[k], client[k]->sway.value);
                highest[k] = std::max(highest[k], client[k]->sway.value);
            }
        }
    });
    EXPECT_EQ(lowest[0], 0.0f) << "mounted below the middle: sways only towards positive values";
    EXPECT_GT(highest[0], 0.0f);
    EXPECT_EQ(highest[1], 0.0f) << "mounted above the middle: sways only towards negative values";
    EXPECT_LT(lowest[1], 0.0f);
}

TEST_F(OutletContinuousTest, HeldFireDamagesOncePerShotOfTheWeaponAndStopsWithTheBurst)
{
    Target* enemy = addTarget(V3(150.0f, 0.0f, 0.0f), 10.0f);
    Weapon* positron = arm(PositronWeapon::TYPE, 20);
    // 0.1 s between shots, 31 frames held.
    ship.recoils.clear();
    // 0.1 s is six frames, so shots fall on turns 0, 6, 12, 18, 24 and 30: six in all. If rounding
    // delays each shot by a frame they fall on 0, 7, 14, 21 and 28, which is why five also passes.
    // The last two turns tick with the trigger released, so that the burst can end.
    for (int i = 0; i < 33; ++i) {
        game->on(Peer::SERVER, [&] {
            game->player(Peer::SERVER)->bFire = i < 31;
            positron->tick(1.0 + i / 60.0, 1.0 / 60.0);
        });
        game->frame();
    }
    ASSERT_FALSE(enemy->hits.empty());
    EXPECT_EQ(enemy->hits.size(), ship.recoils.size()) << "one hit per shot";
    EXPECT_GE(enemy->hits.size(), 5u);
    EXPECT_LE(enemy->hits.size(), 6u) << "not one per frame";
    EXPECT_EQ(enemy->hits[0], (std::pair<int32_t, int32_t>{650, 16}));
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        auto found = outlets<OutletContinuous>(peer, positron);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_FALSE(found[0]->bFiring) << "the burst's end switches the beam off";
        EXPECT_EQ(found[0]->target.get(), nullptr);
    }
}

TEST_F(OutletContinuousTest, HitSparksShowOnDrawingPeersFromDetailOne)
{
    game->addSprite(u"glint", 64, 64, 1);
    testsupport::TestGlobal configuration;
    for (int32_t detail : {0, 1}) {
        SCOPED_TRACE(detail);
        configuration.configuration.detail = detail;
        Target* enemy = addTarget(V3(100.0f, 0.0f, 0.0f), 10.0f);
        shoot();
        EXPECT_EQ(enemy->hits.size(), 1u) << "damage at every detail level";
        EXPECT_EQ(countGlints(Peer::SERVER), 0);
        // The detail value doubles as the expected count: no glint at 0, one at 1.
        EXPECT_EQ(countGlints(Peer::CLIENT), detail);
        // Sparks of the first pass may still be alive and would be counted in the second.
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            game->controller(peer)->effectsLayer->deleteChildren();
        game->on(Peer::SERVER, [&] { game->controller(Peer::SERVER)->enemyCircles.deleteChildren(); });
    }
}

TEST_F(OutletContinuousTest, ThePositronRibbonWidensThroughItsSkinNotItsScale)
{
    Weapon* positron = arm(PositronWeapon::TYPE, 20);
    auto client = outlets<CrazyBeamOutlet>(Peer::CLIENT, positron);
    ASSERT_EQ(client.size(), 1u);
    auto* beam = dynamic_cast<CrazyBeam*>(client[0]->pBeam);
    ASSERT_NE(beam, nullptr);
    ASSERT_NE(beam->strip(), nullptr);
    EXPECT_NEAR(beam->strip()->widthScale, 1.1f, 1e-3f);
    // The tick updates the beam, so a widening done by stretching the whole effect would show in
    // scale.y afterwards.
    game->on(Peer::CLIENT, [&] { client[0]->tick(1.0, 1.0 / 60.0); });
    EXPECT_FLOAT_EQ(beam->scale.y, 1.0f);
}
