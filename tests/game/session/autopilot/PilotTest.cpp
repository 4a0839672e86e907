// The pilot at the keys of a two-peer game: the local ship flies low under the enemy and holds fire,
// dodges eggs dropped onto it while it hunts, keeps in the safe zone the wave marked until the wave
// changes (leaving it in a view turned for good for what it cannot shoot from there), and in a view
// that swings from diagonal to diagonal shoots from the middle.
#include "game/effects/WarningStrip.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/creatures/Egg5.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/autopilot/Flight.h"
#include "game/session/autopilot/Measures.h"
#include "game/session/autopilot/Zone.h"
#include "game/waves/Wave.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"
#include "tests/game/session/autopilot/PilotFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace testsupport;
using autopilot_test::PilotAtTheKeys;

TEST(PilotTest, TheLocalShipFliesLowUnderTheEnemyAndHoldsFire)
{
    NetTestEngine engine("autopilot-flight");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* gc = peers.controller(Peer::CLIENT);
    const V3 at(-150.0f, gc->playArea.top * 0.5f, 0.0f);
    Enemy* enemy = nullptr;
    peers.on(Peer::SERVER, [&] {
        enemy = new Enemy;
        peers.server->registerObject(enemy, 0);
        enemy->construct();
        enemy->netCallPostReplicate();
        enemy->netCallPostReplicateTree();
        peers.controller(Peer::SERVER)->enemyLayer->netAddChild(enemy);
    });
    peers.frames(2);
    autopilot_test::giveBodies(peers);
    // A plain enemy stays where it is put.
    ASSERT_NE(peers.copyOn(Peer::CLIENT, enemy), nullptr);
    enemy->position = peers.copyOn(Peer::CLIENT, enemy)->position = at;
    PlayerInfo* player = peers.player(Peer::CLIENT);
    const float low = gc->playArea.bottom + (gc->playArea.top - gc->playArea.bottom) * Autopilot::LOW_IN_PLAY_AREA;
    const float near = 2.0f * Autopilot::CLOSE_ENOUGH * gc->pixelScale;
    EXPECT_TRUE(peers.runUntil(
        [&] {
            return std::fabs(player->localWantedPosition.x - at.x) < near &&
                   std::fabs(player->localWantedPosition.y - low) < near;
        },
        6.0))
        << player->localWantedPosition.x << ", " << player->localWantedPosition.y;
    // The server hears the fire button held.
    EXPECT_TRUE(peers.player(Peer::SERVER)->bFire);
}

TEST(PilotTest, TheShipDodgesEggsDroppedOntoItWhileItHunts)
{
    NetTestEngine engine("autopilot-dodge");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* gc = peers.controller(Peer::CLIENT);
    PlayerInfo* player = peers.player(Peer::CLIENT);
    // An enemy to hunt, high above the middle, keeps the ship wanting to sit under it.
    peers.on(Peer::SERVER, [&] {
        auto* enemy = new Enemy;
        peers.server->registerObject(enemy, 0);
        enemy->construct();
        enemy->netCallPostReplicate();
        enemy->netCallPostReplicateTree();
        peers.controller(Peer::SERVER)->enemyLayer->netAddChild(enemy);
    });
    peers.frames(2);
    autopilot_test::giveBodies(peers);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        for (Enemy* e : peers.objectsOf<Enemy>(peer))
            e->position = V3(0.0f, gc->playArea.top * 0.5f, 0.0f);
    ASSERT_TRUE(peers.runUntil([&] { return std::fabs(player->localWantedPosition.x) < 8.0f; }, 6.0));

    // Every half second an egg falls from above the ship's place at that moment, quick enough to
    // hit a ship that stays; the ship is never where an egg passes.
    float nearest = 1e9f;
    for (int drop = 0; drop < 12; ++drop) {
        const V3 at(player->localWantedPosition.x, player->localWantedPosition.y + 160.0f, 0.0f);
        peers.on(Peer::SERVER, [&] { Egg5::drop(at, -std::numbers::pi_v<float> / 2.0f, 250.0f, 1.0f, true); });
        for (int frame = 0; frame < 30; ++frame) {
            peers.frame();
            for (ZeqBase* c = gc->enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
                if (auto* egg = dynamic_cast<Egg5*>(c))
                    nearest = std::min(nearest, std::hypot(egg->position.x - player->localWantedPosition.x,
                                                           egg->position.y - player->localWantedPosition.y));
        }
    }
    EXPECT_GT(nearest, Autopilot::SHIP_RADIUS + 4.0f);
    // And with the eggs gone it goes back under its prey.
    EXPECT_TRUE(peers.runUntil([&] { return std::fabs(player->localWantedPosition.x) < 8.0f; }, 6.0));
}

TEST(PilotTest, TheShipKeepsInsideTheSafeZoneTheWaveMarkedUntilTheWaveChanges)
{
    NetTestEngine engine("autopilot-safe-zone");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* gc = peers.controller(Peer::CLIENT);
    const V3 at(300.0f, gc->playArea.top * 0.5f, 0.0f);
    Enemy* enemy = nullptr;
    peers.on(Peer::SERVER, [&] {
        enemy = new Enemy;
        peers.server->registerObject(enemy, 0);
        enemy->construct();
        enemy->netCallPostReplicate();
        enemy->netCallPostReplicateTree();
        peers.controller(Peer::SERVER)->enemyLayer->netAddChild(enemy);
    });
    peers.frames(2);
    autopilot_test::giveBodies(peers);
    ASSERT_NE(peers.copyOn(Peer::CLIENT, enemy), nullptr);
    enemy->position = peers.copyOn(Peer::CLIENT, enemy)->position = at;
    // The ring a wave shows on the client round the spot that stays safe; it fades after three
    // seconds, and the pilot keeps to it all the same.
    ASSERT_NE(gc->layer(4), nullptr);
    const float radius = 60.0f;
    gc->layer(4)->addChild(new SafeZoneStrip(0.0f, 0.0f, 0.0f, radius));
    PlayerInfo* player = peers.player(Peer::CLIENT);
    const float room = radius - Autopilot::SHIP_RADIUS + Autopilot::CLOSE_ENOUGH * gc->pixelScale;
    peers.runUntil([] { return false; }, 6.0);
    EXPECT_LE(std::hypot(player->localWantedPosition.x, player->localWantedPosition.y), room)
        << player->localWantedPosition.x << ", " << player->localWantedPosition.y;
    // Towards the enemy as far as the ring allows.
    EXPECT_GT(player->localWantedPosition.x, 0.0f);

    // Eggs dropped onto it there are dodged, a little beyond the ring if need be, and no further.
    float nearest = 1e9f;
    float farthest = 0.0f;
    for (int drop = 0; drop < 6; ++drop) {
        const V3 over(player->localWantedPosition.x, player->localWantedPosition.y + 160.0f, 0.0f);
        peers.on(Peer::SERVER, [&] { Egg5::drop(over, -std::numbers::pi_v<float> / 2.0f, 250.0f, 1.0f, true); });
        for (int frame = 0; frame < 45; ++frame) {
            peers.frame();
            const V3& ship = player->localWantedPosition;
            farthest = std::max(farthest, std::hypot(ship.x, ship.y));
            for (ZeqBase* c = gc->enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
                if (auto* egg = dynamic_cast<Egg5*>(c))
                    nearest = std::min(nearest, std::hypot(egg->position.x - ship.x, egg->position.y - ship.y));
        }
    }
    EXPECT_GT(nearest, Autopilot::SHIP_RADIUS + 4.0f);
    EXPECT_LE(farthest, room + Autopilot::ZONE_DODGE + Autopilot::CLOSE_ENOUGH * gc->pixelScale);

    // The next wave's pilot hunts the enemy again, also when the next wave is made where the last one
    // was freed: the same address, the next number.
    Wave first;
    Wave second;
    struct Next {
        const char* name;
        bool bSameAddress;
    };
    for (const Next& next : {Next{"another object", false}, Next{"the same address", true}}) {
        gc->currentWave = &first;
        gc->layer(4)->addChild(new SafeZoneStrip(0.0f, 0.0f, 0.0f, radius));
        peers.runUntil([] { return false; }, 3.5);
        EXPECT_LE(std::hypot(player->localWantedPosition.x, player->localWantedPosition.y), room) << next.name;
        if (next.bSameAddress)
            gc->wave += 1;
        else
            gc->currentWave = &second;
        EXPECT_TRUE(peers.runUntil([&] { return std::fabs(player->localWantedPosition.x - at.x) < 8.0f; }, 6.0))
            << next.name << ": " << player->localWantedPosition.x;
    }
    gc->currentWave = nullptr;
}

TEST(PilotTest, InAViewTurnedForGoodTheShipLeavesTheSafeZoneForWhatItCannotShootFromThere)
{
    using namespace autopilot_test;
    NetTestEngine engine("autopilot-safe-zone-turned");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    GameController* gc = peers.controller(Peer::CLIENT);
    // The ship fires to the right; a creature rests in the upper right, above every line through
    // the ring round the middle.
    const V3 high(300.0f, gc->playArea.top * 0.8f, 0.0f);
    const V3 level(300.0f, 0.0f, 0.0f);
    auto spawn = [&] {
        peers.on(Peer::SERVER, [&] {
            auto* enemy = new Enemy;
            peers.server->registerObject(enemy, 0);
            enemy->construct();
            enemy->netCallPostReplicate();
            enemy->netCallPostReplicateTree();
            server->enemyLayer->netAddChild(enemy);
        });
        peers.frames(2);
    };
    spawn();
    giveBodies(peers);
    auto place = [&](size_t i, const V3& at) {
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            peers.objectsOf<Enemy>(peer).at(i)->position = at;
    };
    place(0, high);
    peers.on(Peer::SERVER, [&] { server->setCameraHeading(0.0f, 0.25f); });
    const float radius = 60.0f;
    gc->layer(4)->addChild(new SafeZoneStrip(0.0f, 0.0f, 0.0f, radius));
    PlayerInfo* player = peers.player(Peer::CLIENT);
    const float room = radius - Autopilot::SHIP_RADIUS + Autopilot::CLOSE_ENOUGH * gc->pixelScale;
    auto inZone = [&] { return std::hypot(player->localWantedPosition.x, player->localWantedPosition.y) <= room; };
    // Out to its line, from as near the ring as the line allows.
    EXPECT_TRUE(peers.runUntil(
        [&] { return std::fabs(player->localWantedPosition.y - high.y) < 2.0f * Autopilot::CLOSE_ENOUGH; }, 4.0))
        << player->localWantedPosition.x << ", " << player->localWantedPosition.y;
    EXPECT_LT(std::fabs(player->localWantedPosition.x), 50.0f) << player->localWantedPosition.x;
    // Back in the ring once another can be shot from there.
    spawn();
    withBody(peers.objectsOf<Enemy>(Peer::CLIENT).at(1));
    place(0, high);
    place(1, level);
    EXPECT_TRUE(peers.runUntil(inZone, 4.0)) << player->localWantedPosition.x << ", " << player->localWantedPosition.y;
    peers.runUntil([] { return false; }, 1.0);
    EXPECT_TRUE(inZone()) << player->localWantedPosition.x << ", " << player->localWantedPosition.y;
}

TEST(PilotTest, InAViewThatSwingsFromDiagonalToDiagonalTheShipShootsFromTheMiddle)
{
    using namespace autopilot_test;
    NetTestEngine engine("autopilot-swing");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    GameController* gc = peers.controller(Peer::CLIENT);
    // Four turrets on the diagonals of the view, three quarters of the way to its corners.
    const float hw = gc->halfVisibleWidth();
    const float hh = gc->halfVisibleHeight();
    std::vector<V3> posts;
    for (int32_t c = 0; c < 4; ++c)
        posts.emplace_back(0.75f * hw * float(2 * (c % 2) - 1), 0.75f * hh * float(2 * (c / 2) - 1), 0.0f);
    peers.on(Peer::SERVER, [&] {
        for (size_t i = 0; i < posts.size(); ++i) {
            auto* enemy = new Enemy;
            peers.server->registerObject(enemy, 0);
            enemy->construct();
            enemy->netCallPostReplicate();
            enemy->netCallPostReplicateTree();
            server->enemyLayer->netAddChild(enemy);
        }
    });
    peers.frames(2);
    autopilot_test::giveBodies(peers);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        const std::vector<Enemy*> turrets = peers.objectsOf<Enemy>(peer);
        ASSERT_EQ(turrets.size(), posts.size());
        for (size_t i = 0; i < posts.size(); ++i)
            turrets[i]->setPosition(posts[i]);
    }
    const V3 middle((gc->playArea.left + gc->playArea.right) * 0.5f, (gc->playArea.top + gc->playArea.bottom) * 0.5f,
                    0.0f);
    PlayerInfo* player = peers.player(Peer::CLIENT);
    auto fromMiddle = [&] {
        return std::hypot(player->localWantedPosition.x - middle.x, player->localWantedPosition.y - middle.y);
    };
    // Turned once, as a view that stays turned: as far back behind the upper right turret as may be.
    const float upperRight = std::atan2(hh, hw);
    peers.on(Peer::SERVER, [&] { server->setCameraHeading(upperRight, 2.0f); });
    peers.runUntil([] { return false; }, 2.5);
    const V3 once = player->localWantedPosition;
    EXPECT_LT(offLine(once, posts[3], upperRight), 8.0f) << once.x << ", " << once.y;
    EXPECT_GT(fromMiddle(), 100.0f) << once.x << ", " << once.y;
    // Swung on to the upper left one: from the middle, where both lines cross, and again on the
    // next swing, to the lower left one.
    for (const int32_t corner : {2, 0}) {
        const float heading = std::atan2(posts[size_t(corner)].y, posts[size_t(corner)].x);
        peers.on(Peer::SERVER, [&] { server->setCameraHeading(heading, 2.0f); });
        peers.runUntil([] { return false; }, 2.5);
        EXPECT_LT(fromMiddle(), 2.0f * Autopilot::CLOSE_ENOUGH * gc->pixelScale + 10.0f)
            << corner << ": " << player->localWantedPosition.x << ", " << player->localWantedPosition.y;
    }
    // The server hears the fire button held.
    EXPECT_TRUE(peers.player(Peer::SERVER)->bFire);
    // The gun's heat is kept while the view points into a corner with nothing that holds the wave.
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        peers.objectsOf<Enemy>(peer)[1]->bRequired = false;
    struct Swing {
        int32_t corner;
        bool bFire;
    };
    for (const Swing& swing : {Swing{1, false}, Swing{3, true}}) {
        const float heading = std::atan2(posts[size_t(swing.corner)].y, posts[size_t(swing.corner)].x);
        peers.on(Peer::SERVER, [&] { server->setCameraHeading(heading, 2.0f); });
        peers.runUntil([] { return false; }, 1.5);
        EXPECT_EQ(peers.player(Peer::SERVER)->bFire, swing.bFire) << swing.corner;
    }
}
