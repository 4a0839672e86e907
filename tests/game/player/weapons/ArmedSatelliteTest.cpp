// The armed satellites on a server and a client: the firing machine's calls and their order,
// the wind-up, the microgun's barrels, the rocket's one shot per press, and the exhaustion that
// makes a satellite vanish after its last shot.
#include "game/player/weapons/ArmedSatellite.h"

#include "engine/core/stream/Packet.h"
#include "game/effects/BurstShards.h"
#include "game/effects/SparkEffects.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/SatelliteKinds.h"
#include "game/projectiles/BulletFlamethrower.h"
#include "game/projectiles/BulletRocket.h"
#include "game/projectiles/BulletStreaks.h"
#include "game/session/GameController.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using testsupport::Peer;

namespace
{

// Runs a server and a client together and drives a docked satellite through simulated input,
// judging it by the calls the server sends and by the state of both copies. Input enters on the
// client and reaches the server through the frames, so the helpers step until the effect shows
// rather than assume one frame. A test adds extra sprites first, then docks a satellite, presses
// until the trigger call appears, and counts frames from there. The log of sent calls is shared by
// the helpers and the tests and grows until it is cleared, so where it is cleared decides what an
// expectation covers.
struct ArmedSatelliteTest : ::testing::Test {
    ArmedSatelliteTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game = std::make_unique<testsupport::PeerGame>(engine);
        game->addSprite(u"satelliteMicrogunBullet", 64, 16, 1);
        game->addSprite(u"satelliteRocket", 256, 64, 4);
        game->addSprite(u"particleExhaust", 64, 64, 1);
    }
    ~ArmedSatelliteTest() override { game.reset(); }

    PlayerInfo* player(Peer peer) const { return game->player(peer); }
    PlayerObject* ship(Peer peer) const { return dynamic_cast<PlayerObject*>(player(peer)->ship.get()); }

    // A satellite of the type docked on a stand-in dock that the player owns, on both peers.
    template <class T> T* docked()
    {
        T* satellite = nullptr;
        // The dock is registered, owned and placed in the ship layer before the satellite is
        // installed on it. The satellite is likewise registered and spawned before it joins the
        // layer.
        game->on(Peer::SERVER, [&] {
            auto* dock = new GameObject;
            game->server->registerObject(dock, 0);
            dock->netSetPlayerOwner(player(Peer::SERVER));
            game->controller(Peer::SERVER)->shipLayer->netAddChild(dock);
            satellite = new T;
            game->server->registerObject(satellite, 0);
            satellite->spawn(0.0f, 0.0f);
            satellite->netCallPostReplicate();
            satellite->netCallPostReplicateTree();
            game->controller(Peer::SERVER)->shipLayer->netAddChild(satellite);
            satellite->installOnDock(dock);
        });
        // Two frames let the client receive its copies, which the tests fetch with copyOn straight
        // after docking.
        game->frames(2);
        // Firing needs an active ship, so the state is written directly instead of playing through
        // the ship's entry.
        ship(Peer::SERVER)->state = PlayerObject::ACTIVE;
        return satellite;
    }

    // One frame with the satellite-fire input held or not, as the server sees it.
    void frame(bool bHeld)
    {
        game->on(Peer::CLIENT, [&] { player(Peer::CLIENT)->notePendingInput(false, bHeld, false, 0, 0); });
        // Set again before each frame, so a state change during the previous one cannot silence
        // the satellite.
        ship(Peer::SERVER)->state = PlayerObject::ACTIVE;
        game->frame();
    }
    // Holds the input until the server sees it: the frame whose tick sent the trigger-down call.
    void pressUntilTriggerDown()
    {
        for (int n = 0; n < 5; ++n) {
            // Clearing before every try means that on return the log holds the calls of one frame
            // only. Tests rely on this to tell which calls were sent in the same frame as the
            // trigger-down.
            game->clearSentCalls();
            frame(true);
            if (!satelliteCalls().empty()) return;
        }
        ADD_FAILURE() << "the server never saw the input";
    }
    // Frames until the server has sent a satellite fire call (or `limit` frames); the frame count.
    int framesUntilFire(bool bHeld, int limit)
    {
        // The log is not cleared here, so it must hold no fire call on entry; an old one would
        // give 1 after the first frame. A timeout gives -1, which callers catch by asserting a
        // result above 0.
        for (int n = 1; n <= limit; ++n) {
            frame(bHeld);
            if (!game->sentCalls(Peer::SERVER, "RPCArmedSatelliteFire").empty()) return n;
        }
        return -1;
    }
    std::vector<std::string> satelliteCalls() const
    {
        std::vector<std::string> names;
        // Keeps the order of sending, which the tests compare. The match is on the name, so
        // RPCSatelliteExpire is left out and has to be looked up separately.
        for (const auto& call : game->sentCalls(Peer::SERVER))
            if (call.className.find("ArmedSatellite") != std::string::npos) names.push_back(call.className);
        return names;
    }

    // Declared before the game because the game is built from it and must be destroyed first.
    testsupport::NetTestEngine engine;
    std::unique_ptr<testsupport::PeerGame> game;
};

} // namespace

TEST_F(ArmedSatelliteTest, TheMicrogunWindsUpThenFiresFromItsFourBarrels)
{
    auto* gun = docked<SatelliteMicrogun>();
    pressUntilTriggerDown();
    EXPECT_EQ(satelliteCalls(), std::vector<std::string>{"RPCArmedSatelliteTriggerDown"}) << "at once";
    game->clearSentCalls();
    // The count starts on the frame after the trigger-down, so a result of 44 stands for the 45th
    // held tick. The search stops at the first shot, so the log then holds just the start of
    // firing and that one call.
    const int n = framesUntilFire(true, 120);
    // Counting the trigger's tick, 0.75 s is the 45th tick held (one more when the sum falls short).
    EXPECT_GE(n + 1, 45);
    EXPECT_LE(n + 1, 46);
    EXPECT_EQ(satelliteCalls(), (std::vector<std::string>{"RPCArmedSatelliteStartFiring", "RPCArmedSatelliteFire"}));

    // Each shot starts at the satellite's muzzle, beside it by the barrel's offset.
    std::vector<float> sides;
    // A shot lives for many frames, so its ID is remembered to measure it once.
    std::vector<int32_t> seen;
    // Shots are examined before a frame is stepped, because the first one already exists when the
    // loop begins.
    for (int frames = 0; sides.size() < 4 && frames < 60; ++frames) {
        for (auto* shot : game->objectsOf<BulletSatelliteMicrogun>(Peer::SERVER)) {
            if (std::find(seen.begin(), seen.end(), shot->objectUID) != seen.end()) continue;
            seen.push_back(shot->objectUID);
            const V3 d = shot->travelDirection;
            // Walks the shot back along its direction by the distance it has flown, giving its
            // starting point whatever its age.
            const V3 start(shot->position.x - d.x * shot->distanceTravelled,
                           shot->position.y - d.y * shot->distanceTravelled, 0.0f);
            const float a = shot->travelAngle;
            // The part of the offset at right angles to the flight. At angle 0 this is simply
            // start.y minus the gun's y, so a shot starting 4 units below gives -4.
            sides.push_back(-std::sin(a) * (start.x - gun->position.x) + std::cos(a) * (start.y - gun->position.y));
            EXPECT_EQ(shot->getPlayerOwner(), player(Peer::SERVER));
        }
        if (sides.size() < 4) frame(true);
    }
    ASSERT_GE(sides.size(), 4u);
    const float expected[4] = {-4.0f, 0.0f, 4.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(sides[static_cast<size_t>(i)], expected[i], 1.0f) << i;
    EXPECT_EQ(game->copyOn(Peer::CLIENT, gun)->shotCount, gun->shotCount);

    // Letting go: the trigger goes up before the firing stops, in one tick.
    for (int i = 0; i < 3; ++i) {
        // Drops fire calls sent while the release was still on its way, so the list compared below
        // comes from one frame.
        game->clearSentCalls();
        frame(false);
        if (game->sentCalls(Peer::SERVER, "RPCArmedSatelliteTriggerUp").size() == 1u) break;
    }
    EXPECT_EQ(satelliteCalls(),
              (std::vector<std::string>{"RPCArmedSatelliteTriggerUp", "RPCArmedSatelliteStopFiring"}));
}

TEST_F(ArmedSatelliteTest, AboutOneMicrogunShotInTenThrowsASparkOnTheDrawingPeer)
{
    game->addSprite(u"sparkB", 64, 16, 1);
    testsupport::TestGlobal configuration;
    configuration.configuration.detail = 1;
    auto* gun = docked<SatelliteMicrogun>();
    pressUntilTriggerDown();
    ASSERT_GT(framesUntilFire(true, 120), 0);
    int sparks = 0;
    auto countAndClear = [&](Peer peer) {
        int n = 0;
        ZeqBase* layer = game->controller(peer)->lowEffectLayer;
        for (ZeqBase* c = layer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            n += dynamic_cast<SparkStreakEffect*>(c) ? 1 : 0;
        // Deleting what was just counted keeps a spark that lives several frames from being
        // counted again.
        game->on(peer, [&] { layer->deleteChildren(); });
        return n;
    };
    // Stops at 100 shots, with 600 frames (10 s) as a limit in case the gun stops firing.
    for (int n = 0; n < 600 && gun->shotCount < 100; ++n) {
        frame(true);
        sparks += countAndClear(Peer::CLIENT);
        EXPECT_EQ(countAndClear(Peer::SERVER), 0);
    }
    ASSERT_GE(gun->shotCount, 100);
    // Around 10 sparks are expected from 100 shots; the wide bounds leave room for chance.
    EXPECT_GE(sparks, 2);
    EXPECT_LE(sparks, 25) << "of " << gun->shotCount << " shots";
}

TEST_F(ArmedSatelliteTest, TheLastShotIsFiredInFullAndTheSatelliteVanishes)
{
    auto* gun = docked<SatelliteMicrogun>();
    // Both copies get the same small count, so five shots use it up instead of the default 125
    // checked at the end.
    gun->ammo = 5;
    game->copyOn(Peer::CLIENT, gun)->ammo = 5;
    const int32_t id = gun->objectUID;
    int frames = 0;
    game->clearSentCalls();
    // The satellite is looked up by ID because the pointer must not be used once the object is
    // gone. The log is left to grow, so the five fire calls are the total for its whole life.
    while (game->server->lookupObject(id) && frames < 400) {
        frame(true);
        ++frames;
    }
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCArmedSatelliteFire").size(), 5u);
    EXPECT_EQ(dynamic_cast<SatelliteMicrogun*>(game->client->lookupObject(id)), nullptr);
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCSatelliteExpire").size(), 1u);
    game->frames(2);
    EXPECT_EQ(game->client->lookupObject(id), nullptr);
    EXPECT_EQ(SatelliteMicrogun().ammo, 125);
}

TEST_F(ArmedSatelliteTest, TheRocketSatelliteFiresOncePerPressNeverTwiceInThreeSeconds)
{
    auto* rack = docked<SatelliteRocket>();
    const int32_t id = rack->objectUID;
    pressUntilTriggerDown();
    EXPECT_EQ(satelliteCalls(), (std::vector<std::string>{"RPCArmedSatelliteTriggerDown",
                                                          "RPCArmedSatelliteStartFiring", "RPCArmedSatelliteFire"}))
        << "no wind-up";
    game->clearSentCalls();
    for (int i = 0; i < 60; ++i)
        frame(true);
    EXPECT_TRUE(game->sentCalls(Peer::SERVER, "RPCArmedSatelliteFire").empty()) << "held: one rocket per press";
    EXPECT_EQ(game->objectsOf<BulletRocket>(Peer::CLIENT).size(), game->objectsOf<BulletRocket>(Peer::SERVER).size());

    // Tapped during the next second and a half: nothing until 3 s after the first rocket.
    for (int i = 0; i < 90; ++i)
        frame(i % 4 < 2);
    EXPECT_TRUE(game->sentCalls(Peer::SERVER, "RPCArmedSatelliteFire").empty()) << "a tap too soon";
    // 60 held and 90 tapped frames make 150 since the first rocket, and 3 s is 180, so about 30
    // remain; 40 leaves some slack.
    const int untilSecond = framesUntilFire(true, 200);
    EXPECT_GT(untilSecond, 0);
    EXPECT_LE(untilSecond, 40);
    // The release lets the next hold count as a new press, since a held input gives just one
    // rocket.
    frame(false);
    frame(false);
    game->clearSentCalls();
    const int untilThird = framesUntilFire(true, 400);
    // 180 frames less the two released ones is 178, and two more are allowed for rounding and
    // input delay.
    EXPECT_GE(untilThird, 176) << "3 s after the second";
    game->frames(3);
    EXPECT_EQ(game->server->lookupObject(id), nullptr) << "gone after the third";
    EXPECT_EQ(game->client->lookupObject(id), nullptr);
}

TEST_F(ArmedSatelliteTest, TheFluGunLobsAGlopEachSecondHeldAndTheSameGlopsOnBothPeers)
{
    game->addSprite(u"bulletFluGlop", 256, 64, 4);
    auto* gun = docked<SatelliteFluGun>();
    pressUntilTriggerDown();
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCArmedSatelliteFire").size(), 1u) << "no wind-up";
    // Frame 0 is the shot sent together with the trigger-down. The 130 frames after it reach the
    // shots at 60 and 120 but not one at 180, hence three in all.
    std::vector<int> shotFrames{0};
    for (int i = 1; i <= 130; ++i) {
        game->clearSentCalls();
        frame(true);
        if (!game->sentCalls(Peer::SERVER, "RPCArmedSatelliteFire").empty()) shotFrames.push_back(i);
    }
    ASSERT_EQ(shotFrames.size(), 3u);
    EXPECT_NEAR(shotFrames[1], 60, 1);
    EXPECT_NEAR(shotFrames[2], 120, 1);
    std::vector<testsupport::ObjectEntry> serverGlops = game->objects(Peer::SERVER, BulletFluGlop::staticClass());
    EXPECT_FALSE(serverGlops.empty());
    // Compares the whole list of entries rather than its length, so the two peers must hold the
    // same glops.
    EXPECT_EQ(game->objects(Peer::CLIENT, BulletFluGlop::staticClass()), serverGlops);
    EXPECT_EQ(game->copyOn(Peer::CLIENT, gun)->shotCount, 3);
    EXPECT_EQ(game->controller(Peer::CLIENT)->waveStatistics.satelliteShotsFired.get(), 3);
}

TEST_F(ArmedSatelliteTest, TheFlamethrowerPuffsOnlyOnTheDrawingPeerWhileFiringAndBothPeersShareItsShots)
{
    game->addSprite(u"explosion", 256, 64, 4);
    game->addSprite(u"bulletFlamethrower", 256, 64, 4);
    auto* gun = docked<SatelliteFlamethrower>();
    // Counts the puffs alive at this moment, not all those ever made.
    auto puffs = [&](Peer peer) {
        int n = 0;
        ZeqBase* layer = game->controller(peer)->lowEffectLayer;
        for (ZeqBase* c = layer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            n += dynamic_cast<ExplosionSpriteEffect*>(c) ? 1 : 0;
        return n;
    };
    pressUntilTriggerDown();
    EXPECT_EQ(puffs(Peer::CLIENT), 0) << "no puffs during the wind-up";
    ASSERT_GT(framesUntilFire(true, 30), 0) << "the flamethrower never fired";
    // Firing: a puff every 0.025 s of the drawing peer's own clock, two frames apart at 60 per
    // second, whatever the shot rhythm.
    frame(true);
    const int startPuffs = puffs(Peer::CLIENT);
    for (int n = 0; n < 20; ++n)
        frame(true);
    // 20 frames at one puff every two frames give 10. The difference holds only while no puff
    // counted at the start burns out within those frames.
    EXPECT_NEAR(puffs(Peer::CLIENT) - startPuffs, 10, 1);
    EXPECT_EQ(puffs(Peer::SERVER), 0) << "the server draws no flames";
    std::vector<testsupport::ObjectEntry> serverShots = game->objects(Peer::SERVER, BulletFlamethrower::staticClass());
    EXPECT_FALSE(serverShots.empty());
    EXPECT_EQ(game->objects(Peer::CLIENT, BulletFlamethrower::staticClass()), serverShots);
    // The counter agrees on both peers even though the server makes no puffs.
    EXPECT_EQ(game->copyOn(Peer::CLIENT, gun)->puffCounter, gun->puffCounter);

    // Released: the stream stops; the puffs already made burn out on their own.
    for (int n = 0; n < 10; ++n)
        frame(false);
    // The old puffs are removed once the release has had ten frames to take effect, so one found
    // later could only be newly made.
    game->on(Peer::CLIENT, [&] { game->controller(Peer::CLIENT)->lowEffectLayer->deleteChildren(); });
    for (int n = 0; n < 20; ++n)
        frame(false);
    EXPECT_EQ(puffs(Peer::CLIENT), 0);
    EXPECT_EQ(game->copyOn(Peer::CLIENT, gun)->bAnimating, 0);
}

TEST_F(ArmedSatelliteTest, TheRocketRackMovesTheRemainingRocketsUpDuringTheReload)
{
    auto* rack = docked<SatelliteRocket>();
    // One idle frame lets the client's copy lay out its rockets before they are inspected.
    frame(false);
    auto* shown = game->copyOn(Peer::CLIENT, rack);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->rocket1.bHidden);
    EXPECT_EQ(shown->rocket1.position, V3(-10.0f, 10.0f, 0.0f));
    EXPECT_EQ(shown->rocket1.scale.x, 0.5f);
    EXPECT_EQ(static_cast<uint32_t>(shown->rocket1.color), 0xFF808080u);
    pressUntilTriggerDown();
    frame(false);
    frame(false);
    EXPECT_EQ(shown->shotCount, 1);
    EXPECT_TRUE(shown->rocket1.bHidden);
    EXPECT_FALSE(shown->rocket3.bHidden);
    EXPECT_EQ(shown->rocket3.position, V3(-5.0f, -10.0f, 0.0f)) << "waits for the second half of the reload";
    EXPECT_EQ(shown->rocket3.scale.x, 0.75f);
    // 200 frames is about 3.3 s, past the 3 s between rockets, so the move has finished and
    // rocket3 stands at full size and colour.
    for (int i = 0; i < 200; ++i)
        frame(false);
    EXPECT_EQ(shown->rocket3.position, V3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(shown->rocket3.scale.x, 1.0f);
    EXPECT_EQ(static_cast<uint32_t>(shown->rocket3.color), 0xFFFFFFFFu);
    EXPECT_EQ(rack->rocket3.position, V3()) << "the server draws nothing";
}

TEST_F(ArmedSatelliteTest, TheMicrogunsBarrelSpinsOnTheClientAndRunsDownAfterFiring)
{
    // Added before docking so that the client's copy finds its four body frames; the size check
    // below confirms it.
    game->addSprite(u"satelliteMicrogun", 256, 64, 4);
    auto* gun = docked<SatelliteMicrogun>();
    auto* shown = game->copyOn(Peer::CLIENT, gun);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->bodySheet.size(), 4u);
    pressUntilTriggerDown();
    frame(true);
    // The states seen in this test run 1 while winding up, 2 while firing, 3 while slowing down
    // and 0 at rest.
    EXPECT_EQ(shown->spinState, 1);
    EXPECT_EQ(gun->spinState, 0) << "the server only counts";
    ASSERT_GT(framesUntilFire(true, 120), 0);
    frame(true);
    EXPECT_EQ(shown->spinState, 2);
    EXPECT_GT(shown->barrelCounter, 0);
    for (int i = 0; i < 3; ++i)
        frame(false);
    // The trigger goes up first and the firing stops second: the barrel runs down.
    EXPECT_EQ(shown->spinState, 3);
    for (int i = 0; i < 120; ++i)
        frame(false);
    EXPECT_EQ(shown->spinState, 0) << "halted once the slow-down is over";
}

TEST_F(ArmedSatelliteTest, AnUndockedSatelliteOrAnInactiveShipNeverFires)
{
    auto* gun = docked<SatelliteFluGun>();
    game->clearSentCalls();
    // The input is sent by hand because frame() would make the ship active again. Five frames is
    // as long as pressUntilTriggerDown allows for the input to arrive, so the silence is not just
    // delay.
    for (int i = 0; i < 5; ++i) {
        game->on(Peer::CLIENT, [&] { player(Peer::CLIENT)->notePendingInput(false, true, false, 0, 0); });
        ship(Peer::SERVER)->state = PlayerObject::DESTROYED;
        game->frame();
    }
    EXPECT_TRUE(satelliteCalls().empty());
    EXPECT_EQ(gun->shotCount, 0);
}

TEST(ArmedSatelliteDisplayTest, TheAmmunitionDisplayShowsTheSpentFraction)
{
    struct Case {
        int32_t frames, shots, ammo, frame;
    };
    // The frame is the spent share times the frame count, rounded down and kept to the last frame:
    // 74 of 100 with 4 frames is 2.96, so 2, while 100 of 100 would be 4 and is held at 3. With no
    // frames the result is 0.
    for (const Case& c : {Case{4, 0, 100, 0}, Case{4, 74, 100, 2}, Case{4, 75, 100, 3}, Case{4, 100, 100, 3},
                          Case{4, 150, 100, 3}, Case{0, 5, 10, 0}, Case{1, 5, 10, 0}})
        EXPECT_EQ(ArmedSatellite::ammoFrame(c.frames, c.shots, c.ammo), c.frame) << c.shots;
    // The sequence -1, 0, 1, 0 repeats every four shots, in step with the sides -4, 0, 4, 0
    // measured in the firing test.
    EXPECT_EQ(SatelliteMicrogun::barrelOf(0), -1);
    EXPECT_EQ(SatelliteMicrogun::barrelOf(1), 0);
    EXPECT_EQ(SatelliteMicrogun::barrelOf(2), 1);
    EXPECT_EQ(SatelliteMicrogun::barrelOf(3), 0);
    EXPECT_EQ(SatelliteMicrogun::barrelOf(4), -1);
}
